// A small software canvas for the installer's artwork: shapes filled with anti-aliased edges
// (4 x 4 samples per pixel) into floating-point RGBA, y downward.
#pragma once

#include <functional>
#include <vector>

namespace artwork {

struct Rgb {
    float r = 0, g = 0, b = 0;
};

inline Rgb Mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// 0x RRGGBB as a colour.
inline Rgb Hex(unsigned v) {
    return {((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f};
}

struct Point {
    float x = 0, y = 0;
};

// Whether a point lies inside a shape.
using Shape = std::function<bool(float x, float y)>;
// The colour a shape paints at a point (gradients).
using Paint = std::function<Rgb(float x, float y)>;

Shape Circle(float cx, float cy, float radius);
Shape Ring(float cx, float cy, float inner, float outer);
Shape Box(float x0, float y0, float x1, float y1);
Shape RoundBox(float x0, float y0, float x1, float y1, float radius);
Shape Polygon(std::vector<Point> points);
Shape Line(Point a, Point b, float width);
Shape Intersect(Shape a, Shape b);
Shape Subtract(Shape a, Shape b);

Paint Solid(Rgb c);
Paint Vertical(Rgb top, Rgb bottom, float y0, float y1);
Paint Radial(Rgb centre, Rgb edge, float cx, float cy, float radius);

class Canvas {
public:
    Canvas(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Paints the shape over what is there; opacity scales the edge coverage.
    void Fill(const Shape& shape, const Paint& paint, float opacity = 1.0f);
    void Fill(const Shape& shape, Rgb colour, float opacity = 1.0f) {
        Fill(shape, Solid(colour), opacity);
    }

    Rgb At(int x, int y) const { return rgb_[static_cast<std::size_t>(y) * width_ + x]; }
    float Alpha(int x, int y) const { return alpha_[static_cast<std::size_t>(y) * width_ + x]; }

private:
    int width_, height_;
    std::vector<Rgb> rgb_;
    std::vector<float> alpha_;
};

} // namespace artwork
