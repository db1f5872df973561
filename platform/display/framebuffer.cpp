/*
 * Holds the pixels row-major at y * width + x, with bounds-checked accessors and a damage list.
 * AddDamage clips each rectangle, merges it into the rectangles it touches and caps how many are
 * kept; TakeDamage hands the list over and empties it. Negative sizes become 0.
 */
#include "framebuffer.h"

namespace display {

namespace {
// Past this many separate rectangles, tracking them costs more than presenting their union.
constexpr std::size_t MaxDamageRects = 16;

bool TouchOrOverlap(const Rect& a, const Rect& b) {
    // The comparisons use <=, so rectangles whose edges only meet also merge. Example: {0,0,10,10}
    // and {10,0,20,10}.
    return a.xLeft <= b.xRight && b.xLeft <= a.xRight && a.yBottom <= b.yTop && b.yBottom <= a.yTop;
}
} // namespace

Framebuffer::Framebuffer(int width, int height, Color fill)
    : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0),
      pixels_(static_cast<std::size_t>(width_) * height_, fill) {}

Color Framebuffer::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void Framebuffer::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<std::size_t>(y) * width_ + x] = c;
}

void Framebuffer::AddDamage(const Rect& r) {
    Rect add = Intersect(r, Bounds());
    // Rectangles lying wholly outside the bounds are dropped.
    if (add.Empty()) return;
    // Merging may make the grown rectangle touch others, so repeat until nothing merges.
    bool merged = true;
    while (merged) {
        merged = false;
        for (std::size_t i = 0; i < damage_.size(); ++i) {
            if (TouchOrOverlap(damage_[i], add)) {
                add = Union(damage_[i], add);
                // Erasing shifts later indices, so the scan restarts after each merge.
                damage_.erase(damage_.begin() + static_cast<std::ptrdiff_t>(i));
                merged = true;
                break;
            }
        }
    }
    damage_.push_back(add);
    // A seventeenth rectangle collapses the whole list into the union of all of them.
    if (damage_.size() > MaxDamageRects) {
        Rect all;
        for (const Rect& d : damage_)
            all = Union(all, d);
        damage_.assign(1, all);
    }
}

std::vector<Rect> Framebuffer::TakeDamage() {
    std::vector<Rect> out;
    // The swap leaves the list empty for the next frame.
    out.swap(damage_);
    return out;
}

} // namespace display
