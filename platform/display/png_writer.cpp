#include "png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace display {

bool WritePng(const Framebuffer& fb, const std::filesystem::path& path) {
    if (fb.Width() <= 0 || fb.Height() <= 0) return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // One RGB row at a time, flipped: the file starts with the top row.
    std::vector<png_byte> row(static_cast<std::size_t>(fb.Width()) * 3);
    bool ok = false;
    if (png && info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, f);
        png_set_IHDR(png, info, static_cast<png_uint_32>(fb.Width()),
                     static_cast<png_uint_32>(fb.Height()), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        // Screenshots are taken while the installer runs: speed over the last few bytes.
        png_set_compression_level(png, 3);
        png_write_info(png, info);
        for (int y = fb.Height() - 1; y >= 0; --y) {
            const Color* src = fb.Row(y);
            for (int x = 0; x < fb.Width(); ++x) {
                row[3 * x] = static_cast<png_byte>(src[x] >> 16);
                row[3 * x + 1] = static_cast<png_byte>(src[x] >> 8);
                row[3 * x + 2] = static_cast<png_byte>(src[x]);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        std::error_code ec;
        std::filesystem::remove(path, ec); // no half-written screenshot left behind
    }
    return ok;
}

} // namespace display
