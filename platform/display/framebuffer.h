// The desktop's pixels. Row 0 is the BOTTOM row, as in PM; only backends and screenshots flip.
// Not synchronised: the Presentation Manager serialises drawing and presenting.
#pragma once

#include "geometry.h"

#include <cstdint>
#include <vector>

namespace display {

using Color = std::uint32_t; // 0x00RRGGBB

class Framebuffer {
public:
    Framebuffer(int width, int height, Color fill = 0);

    int Width() const { return width_; }
    int Height() const { return height_; }
    Rect Bounds() const { return {0, 0, width_, height_}; }

    // Out-of-range reads give 0; writes through SetPixel do not record damage (Painter does).
    Color Pixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);
    Color* Row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    const Color* Row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    const std::vector<Color>& Pixels() const { return pixels_; }

    // Damage: what changed since the last TakeDamage, clipped to the bounds. Overlapping or
    // touching rectangles are merged; past a small number they collapse into their union.
    void AddDamage(const Rect& r);
    std::vector<Rect> TakeDamage();
    bool HasDamage() const { return !damage_.empty(); }

private:
    int width_;
    int height_;
    std::vector<Color> pixels_;
    std::vector<Rect> damage_;
};

} // namespace display
