// PNG through libpng, read from memory; any libpng error gives nullopt.
#include "image_decoders.h"

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstring>

namespace display {

namespace {
static_assert(std::endian::native == std::endian::little, "pixels are read as BGRA bytes");
constexpr png_uint_32 MaxSide = 16384;

struct MemoryReader {
    std::span<const std::uint8_t> data;
    std::size_t pos = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t n) {
    auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (n > r->data.size() - r->pos) png_error(png, "truncated");
    std::memcpy(out, r->data.data() + r->pos, n);
    r->pos += n;
}

void IgnoreWarning(png_structp, png_const_charp) {}
// A corrupt file is an ordinary outcome here: no message, just back to the setjmp.
[[noreturn]] void Fail(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
} // namespace

std::optional<Image> DecodePng(std::span<const std::uint8_t> data) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, IgnoreWarning);
    if (!png) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
    }
    MemoryReader reader{data, 0};
    // Declared before setjmp so a longjmp leaves them in a defined state.
    Image* volatile result = nullptr;
    std::vector<png_bytep>* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        delete result;
        delete rows;
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    if (width == 0 || height == 0 || width > MaxSide || height > MaxSide) png_error(png, "size");
    // Everything becomes 8-bit BGRA in memory, i.e. 0xAARRGGBB words on little-endian hosts.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    result = new Image;
    result->width = static_cast<int>(width);
    result->height = static_cast<int>(height);
    result->pixels.resize(static_cast<std::size_t>(width) * height);
    rows = new std::vector<png_bytep>(height);
    // PNG stores the top row first; ours is at the bottom.
    for (png_uint_32 y = 0; y < height; ++y)
        (*rows)[y] = reinterpret_cast<png_bytep>(result->pixels.data() +
                                                 static_cast<std::size_t>(height - 1 - y) * width);
    png_read_image(png, rows->data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    Image out = std::move(*result);
    delete result;
    delete rows;
    return out;
}

} // namespace display
