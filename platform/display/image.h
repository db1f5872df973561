// Decoded bitmaps: BMP (Windows and OS/2 1.x/2.x headers, OS/2 bitmap arrays, OS/2 pointer
// and icon files with their masks as alpha) and PNG.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace display {

struct Image {
    int width = 0;
    int height = 0;
    // 0xAARRGGBB, row 0 at the BOTTOM; alpha 0xFF is opaque, 0 fully transparent.
    std::vector<std::uint32_t> pixels;
    // Pointers only: the hot spot, from the lower left.
    int hotspotX = 0;
    int hotspotY = 0;

    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// nullopt for anything that is not a well-formed BMP or PNG; never reads out of bounds.
std::optional<Image> DecodeImage(std::span<const std::uint8_t> bytes);

} // namespace display
