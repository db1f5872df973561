#include "display/image.h"
#include "display/png_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace display;

namespace {

struct Writer {
    std::vector<std::uint8_t> b;
    void U8(unsigned v) { b.push_back(static_cast<std::uint8_t>(v)); }
    void U16(unsigned v) { U8(v & 0xFF), U8(v >> 8); }
    void U32(std::uint32_t v) { U16(v & 0xFFFF), U16(v >> 16); }
    void FileHeader(std::uint32_t bitsOffset) {
        U8('B'), U8('M'), U32(0), U16(0), U16(0), U32(bitsOffset);
    }
};

// A 10x2 1-bit OS/2 1.x bitmap: palette black/white; bottom row alternates, top row all white.
std::vector<std::uint8_t> Os2OneBit() {
    Writer w;
    w.FileHeader(14 + 12 + 6);
    w.U32(12), w.U16(10), w.U16(2), w.U16(1), w.U16(1);
    w.U8(0), w.U8(0), w.U8(0);                // black
    w.U8(0xFF), w.U8(0xFF), w.U8(0xFF);       // white
    w.U8(0xAA), w.U8(0x80), w.U8(0), w.U8(0); // bottom row: 1010101010, padded to 4 bytes
    w.U8(0xFF), w.U8(0xC0), w.U8(0), w.U8(0);
    return w.b;
}

// A 2x2 24-bit Windows bitmap, top-down when height is negative.
std::vector<std::uint8_t> Windows24(bool topDown) {
    Writer w;
    w.FileHeader(14 + 40);
    w.U32(40), w.U32(2), w.U32(topDown ? static_cast<std::uint32_t>(-2) : 2u), w.U16(1), w.U16(24);
    w.U32(0), w.U32(0), w.U32(0), w.U32(0), w.U32(0), w.U32(0);
    // First stored row: blue, green; second: red, white (BGR order, padded to 8 bytes).
    for (std::uint32_t px : {0x0000FFu, 0x00FF00u})
        w.U8(px & 0xFF), w.U8((px >> 8) & 0xFF), w.U8(px >> 16);
    w.U16(0);
    for (std::uint32_t px : {0xFF0000u, 0xFFFFFFu})
        w.U8(px & 0xFF), w.U8((px >> 8) & 0xFF), w.U8(px >> 16);
    w.U16(0);
    return w.b;
}

// An OS/2 2.x bitmap array holding one 4-bit bitmap with a 64-byte header, 2x1 pixels.
std::vector<std::uint8_t> Os2ArrayFourBit() {
    Writer w;
    w.U8('B'), w.U8('A'), w.U32(40), w.U32(0), w.U16(0), w.U16(0);
    std::uint32_t bits = 14 + 14 + 64 + 16 * 4;
    w.FileHeader(bits);
    w.U32(64), w.U32(2), w.U32(1), w.U16(1), w.U16(4);
    for (int i = 0; i < 12; ++i)
        w.U32(0); // compression 0, the rest unused
    for (int i = 0; i < 16; ++i)
        w.U8(i * 16), w.U8(i * 16), w.U8(i * 16), w.U8(0); // grey ramp, BGR0
    w.U8(0x3F), w.U8(0), w.U8(0), w.U8(0);                 // indices 3 and 15
    return w.b;
}

// A 2x1 colour pointer: a red pixel, then a transparent one; hot spot (1,0).
std::vector<std::uint8_t> Os2ColourPointer() {
    Writer w;
    auto header = [&](std::uint32_t bits) {
        w.U8('C'), w.U8('I'), w.U32(0), w.U16(1), w.U16(0), w.U32(bits);
    };
    header(58);
    w.U32(12), w.U16(2), w.U16(2), w.U16(1), w.U16(1); // the mask, twice the height
    w.U8(0), w.U8(0), w.U8(0), w.U8(0xFF), w.U8(0xFF), w.U8(0xFF);
    header(66);
    w.U32(12), w.U16(2), w.U16(1), w.U16(1), w.U16(24);
    w.U32(0x00000000);                                                    // lower half, XOR: 00
    w.U32(0x00000040);                                                    // upper half, AND: 01
    w.U8(0), w.U8(0), w.U8(0xFF), w.U8(0), w.U8(0xFF), w.U8(0), w.U16(0); // red, green
    return w.b;
}

TEST(Image, DecodesBitmapsOfEachHeaderKind) {
    auto one = DecodeImage(Os2OneBit());
    ASSERT_TRUE(one);
    EXPECT_EQ(one->width, 10);
    EXPECT_EQ(one->height, 2);
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(one->At(x, 0), x % 2 ? 0xFF000000u : 0xFFFFFFFFu) << x;
        EXPECT_EQ(one->At(x, 1), 0xFFFFFFFFu) << x;
    }
    for (bool topDown : {false, true}) {
        auto rgb = DecodeImage(Windows24(topDown));
        ASSERT_TRUE(rgb);
        // Row 0 of an Image is the bottom row whatever the file's order.
        std::uint32_t bottomLeft = topDown ? 0xFFFF0000u : 0xFF0000FFu;
        std::uint32_t topRight = topDown ? 0xFF00FF00u : 0xFFFFFFFFu;
        EXPECT_EQ(rgb->At(0, 0), bottomLeft);
        EXPECT_EQ(rgb->At(1, 1), topRight);
    }
    auto pointer = DecodeImage(Os2ColourPointer());
    ASSERT_TRUE(pointer);
    EXPECT_EQ(pointer->width, 2);
    EXPECT_EQ(pointer->height, 1);
    EXPECT_EQ(pointer->At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(pointer->At(1, 0) >> 24, 0u);
    EXPECT_EQ(pointer->hotspotX, 1);
    auto grey = DecodeImage(Os2ArrayFourBit());
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->At(0, 0), 0xFF303030u);
    EXPECT_EQ(grey->At(1, 0), 0xFFF0F0F0u);
}

TEST(Image, RejectsMalformedInput) {
    auto truncated = Os2OneBit();
    truncated.erase(truncated.end() - 3, truncated.end());
    auto badDepth = Windows24(false);
    badDepth[14 + 14] = 7;
    auto huge = Windows24(false);
    huge[14 + 4 + 3] = 0x7F; // width 2 + 0x7F000000
    auto pngHead = std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0};
    const std::vector<std::uint8_t> cases[] = {{}, {'B', 'M'}, truncated, badDepth, huge, pngHead};
    for (const auto& bytes : cases)
        EXPECT_FALSE(DecodeImage(bytes)) << bytes.size();
    // Every sample ends with its last pixel row, so each shorter prefix is incomplete.
    for (const auto& sample : {Os2OneBit(), Windows24(true), Os2ArrayFourBit(), Os2ColourPointer()})
        for (std::size_t n = 0; n < sample.size(); ++n)
            EXPECT_FALSE(DecodeImage(std::span(sample).first(n))) << n;
}

TEST(Image, DecodesPngTopRowFirstInTheFile) {
    // 1x2 RGB: the file's first row red, second blue.
    const std::vector<std::uint8_t> png = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00,
        0x00, 0x16, 0xE3, 0x21, 0x70, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
        0x9C, 0x63, 0xF8, 0xCF, 0x00, 0x02, 0xFF, 0x01, 0x08, 0x00, 0x01, 0xFF, 0xD9, 0x90,
        0xBB, 0x35, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    auto img = DecodeImage(png);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->At(0, 1), 0xFFFF0000u);
    EXPECT_EQ(img->At(0, 0), 0xFF0000FFu);
    auto corrupt = png;
    corrupt[45] ^= 0x55; // inside the compressed data
    EXPECT_FALSE(DecodeImage(corrupt));
}

TEST(Image, ScreenshotPngReadsBack) {
    Framebuffer fb(3, 2, 0x123456);
    fb.SetPixel(0, 1, 0xFF0000); // top left
    fb.SetPixel(2, 0, 0x00FF00); // bottom right
    auto path = std::filesystem::path(KV_BINARY_DIR) / "display_screenshot_test.png";
    ASSERT_TRUE(WritePng(fb, path));
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(path);
    auto img = DecodeImage(bytes);
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width, 3);
    ASSERT_EQ(img->height, 2);
    EXPECT_EQ(img->At(0, 1), 0xFFFF0000u);
    EXPECT_EQ(img->At(2, 0), 0xFF00FF00u);
    EXPECT_EQ(img->At(1, 0), 0xFF123456u);
    EXPECT_FALSE(WritePng(fb, "/nonexistent-dir/x.png"));
}

} // namespace
