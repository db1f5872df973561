/*
 * Turns a Canvas into image files. WriteBmp256 rounds each pixel to 8-bit RGB and fits a 256-entry
 * palette to them by median cut. It maps every pixel to its closest entry and builds a bottom-up
 * 8-bit BMP in memory before writing it in one go, dropping the canvas alpha. WritePngRgba streams
 * the rows, alpha included, through libpng. Both throw std::runtime_error when the file cannot be
 * opened or written.
 */
#include "image_files.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace artwork {

namespace {

using Colour = std::array<std::uint8_t, 3>;

std::uint8_t Byte(float v) {
    // Clamped to 0..1 and rounded, so 0.5 gives 128 and values outside the range saturate at 0 or
    // 255.
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

// Median cut: split the box with the widest channel range at its median until there are 256
// boxes; each palette entry is the mean of its box.
std::vector<Colour> FitPalette(std::vector<Colour> pixels) {
    // Half-open index range into pixels; nth_element reorders pixels in place so that every box
    // stays contiguous.
    struct Span {
        std::size_t begin, end;
    };
    // Returns the largest max-minus-min over the three channels and stores that channel; the
    // strict comparison keeps the lower channel on ties.
    auto range = [&](const Span& s, int& channel) {
        int best = -1;
        for (int c = 0; c < 3; ++c) {
            auto [lo, hi] =
                std::minmax_element(pixels.begin() + s.begin, pixels.begin() + s.end,
                                    [c](const Colour& a, const Colour& b) { return a[c] < b[c]; });
            int r = (*hi)[c] - (*lo)[c];
            if (r > best) best = r, channel = c;
        }
        return best;
    };
    std::vector<Span> boxes{{0, pixels.size()}};
    while (boxes.size() < 256) {
        int widest = -1, bestRange = 0, bestChannel = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            int channel = 0;
            // Single-pixel boxes count as range 0, so they are never chosen for splitting.
            int r = boxes[i].end - boxes[i].begin > 1 ? range(boxes[i], channel) : 0;
            if (r > bestRange) bestRange = r, widest = static_cast<int>(i), bestChannel = channel;
        }
        // A zero range everywhere means no box can be split, so fewer than 256 boxes may remain.
        if (widest < 0) break; // every box holds one colour
        Span s = boxes[widest];
        auto first = pixels.begin() + s.begin, last = pixels.begin() + s.end;
        auto mid = first + (last - first) / 2;
        std::nth_element(first, mid, last, [c = bestChannel](const Colour& a, const Colour& b) {
            return a[c] < b[c];
        });
        // m is the same index as mid, so both halves are ordered around the median: a span 10..15
        // splits into 10..12 and 12..15.
        std::size_t m = s.begin + (s.end - s.begin) / 2;
        boxes[widest] = {s.begin, m};
        boxes.push_back({m, s.end});
    }
    std::vector<Colour> palette;
    for (const Span& s : boxes) {
        std::array<double, 3> sum{};
        for (std::size_t i = s.begin; i < s.end; ++i)
            for (int c = 0; c < 3; ++c)
                sum[c] += pixels[i][c];
        // Only an empty box (when there are no pixels at all) has no members; dividing by 1 then
        // gives black.
        double n = static_cast<double>(std::max<std::size_t>(s.end - s.begin, 1));
        palette.push_back({static_cast<std::uint8_t>(std::lround(sum[0] / n)),
                           static_cast<std::uint8_t>(std::lround(sum[1] / n)),
                           static_cast<std::uint8_t>(std::lround(sum[2] / n))});
    }
    // Pads to exactly 256 entries, which Nearest and the BMP palette both rely on.
    palette.resize(256, Colour{0, 0, 0});
    return palette;
}

std::uint8_t Nearest(const std::vector<Colour>& palette, const Colour& c) {
    // Squared RGB distance; the strict comparison keeps the lowest index when entries tie, as
    // padding duplicates do.
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i < 256; ++i) {
        int d = 0;
        for (int k = 0; k < 3; ++k)
            d += (palette[i][k] - c[k]) * (palette[i][k] - c[k]);
        if (d < bestDistance) bestDistance = d, best = i;
    }
    return static_cast<std::uint8_t>(best);
}

// Little-endian byte order, as the BMP headers need.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(v & 255);
    out.push_back((v >> 8) & 255);
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

} // namespace

void WriteBmp256(const Canvas& canvas, const std::filesystem::path& path) {
    int w = canvas.Width(), h = canvas.Height();
    std::vector<Colour> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgb c = canvas.At(x, y);
            pixels.push_back({Byte(c.r), Byte(c.g), Byte(c.b)});
        }
    std::vector<Colour> palette = FitPalette(pixels);
    // Each row is padded to a multiple of 4 bytes: a width of 100 stays 100, a width of 101
    // becomes 104.
    std::uint32_t stride = (static_cast<std::uint32_t>(w) + 3) & ~3u;
    // 14-byte file header, 40-byte info header, then 256 four-byte palette entries: pixels start
    // at 1078.
    std::uint32_t bitsOffset = 14 + 40 + 256 * 4;
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    // Total file size, followed by the reserved field.
    Put32(out, bitsOffset + stride * h);
    Put32(out, 0);
    Put32(out, bitsOffset);
    Put32(out, 40); // BITMAPINFOHEADER
    Put32(out, static_cast<std::uint32_t>(w));
    Put32(out, static_cast<std::uint32_t>(h)); // rows bottom-up
    Put16(out, 1);
    Put16(out, 8);
    Put32(out, 0); // uncompressed
    Put32(out, stride * h);
    Put32(out, 3780); // 96 dpi
    Put32(out, 3780);
    // 256 palette entries used; the following zero counts all of them as important.
    Put32(out, 256);
    Put32(out, 0);
    // Palette entries are stored blue, green, red, then a zero byte.
    for (const Colour& c : palette) {
        out.push_back(c[2]);
        out.push_back(c[1]);
        out.push_back(c[0]);
        out.push_back(0);
    }
    // A positive height in the header means the last canvas row is stored first.
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x)
            out.push_back(Nearest(palette, pixels[static_cast<std::size_t>(y) * w + x]));
        for (std::uint32_t pad = w; pad < stride; ++pad)
            out.push_back(0);
    }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    // A failed open also leaves the stream failed, so that case throws here too.
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

void WritePngRgba(const Canvas& canvas, const std::filesystem::path& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot write " + path.string());
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng long-jumps back to this setjmp on any later encoding error, which lands in the same
    // cleanup and throw.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        throw std::runtime_error("cannot encode " + path.string());
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, canvas.Width(), canvas.Height(), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One row buffer, reused for every row.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(canvas.Width()) * 4);
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            Rgb c = canvas.At(x, y);
            std::uint8_t* p = &row[static_cast<std::size_t>(x) * 4];
            p[0] = Byte(c.r);
            p[1] = Byte(c.g);
            p[2] = Byte(c.b);
            // The canvas keeps straight alpha, which is the form PNG RGBA expects.
            p[3] = Byte(canvas.Alpha(x, y));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // fclose flushes buffered output, so a late write failure is still reported.
    if (std::fclose(file) != 0) throw std::runtime_error("cannot write " + path.string());
}

} // namespace artwork
