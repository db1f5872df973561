/*
 * Builds shapes as inside/outside tests and paints as point-to-colour functions, each a lambda
 * that copies its arguments, and combines shapes with Intersect and Subtract. Canvas::Fill samples
 * a shape 16 times per pixel and turns the hit fraction times opacity into coverage. It then
 * blends the paint's colour, taken at the pixel centre, over the stored straight-alpha colour.
 * Each fill covers what earlier fills left, so the order of calls sets the stacking.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>

namespace artwork {

namespace {
// 4 x 4 gives 16 samples per pixel, so coverage moves in steps of 1/16.
constexpr int Samples = 4; // per axis and pixel
} // namespace

Shape Circle(float cx, float cy, float radius) {
    return [=](float x, float y) {
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
    };
}

Shape Ring(float cx, float cy, float inner, float outer) {
    return [=](float x, float y) {
        // Squared distances are compared with squared radii, so no square root is taken and both
        // bounds are inclusive.
        float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return d <= outer * outer && d >= inner * inner;
    };
}

Shape Box(float x0, float y0, float x1, float y1) {
    // Half-open on the right and bottom, so two boxes sharing an edge never both claim the same
    // sample.
    return [=](float x, float y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
}

Shape RoundBox(float x0, float y0, float x1, float y1, float radius) {
    return [=](float x, float y) {
        if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
        // The point is clamped into the box shrunk by the radius. The distance to that clamped
        // point is zero along the straight parts and rounds only the corners: in a box 0..10 with
        // radius 2, (0.5, 0.5) clamps to (2, 2), 4.5 > 4, so it is outside.
        float cx = std::clamp(x, x0 + radius, x1 - radius);
        float cy = std::clamp(y, y0 + radius, y1 - radius);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
    };
}

Shape Polygon(std::vector<Point> points) {
    return [pts = std::move(points)](float x, float y) {
        bool inside = false;
        // Even-odd crossing test: j trails i, so each pass checks the edge from pts[j] to pts[i],
        // and the first pass covers the closing edge from the last point to the first.
        for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const Point& a = pts[i];
            const Point& b = pts[j];
            // The first test only passes when the edge straddles the horizontal through y, so b.y
            // - a.y cannot be zero in the division.
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
        return inside;
    };
}

Shape Line(Point a, Point b, float width) {
    return [=](float x, float y) {
        float dx = b.x - a.x, dy = b.y - a.y;
        float len2 = dx * dx + dy * dy;
        // t projects the point onto the segment, clamped to its ends, so the stroke is a capsule
        // with round caps; a zero-length segment becomes a disc around a.
        float t = len2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.0f, 1.0f) : 0;
        float px = a.x + t * dx - x, py = a.y + t * dy - y;
        // Compared with (width / 2) squared, so width is the full stroke thickness.
        return px * px + py * py <= width * width / 4;
    };
}

Shape Intersect(Shape a, Shape b) {
    return [=](float x, float y) { return a(x, y) && b(x, y); };
}

Shape Subtract(Shape a, Shape b) {
    return [=](float x, float y) { return a(x, y) && !b(x, y); };
}

Paint Solid(Rgb c) {
    return [=](float, float) { return c; };
}

Paint Vertical(Rgb top, Rgb bottom, float y0, float y1) {
    return [=](float, float y) {
        return Mix(top, bottom, std::clamp((y - y0) / (y1 - y0), 0.0f, 1.0f));
    };
}

Paint Radial(Rgb centre, Rgb edge, float cx, float cy, float radius) {
    return [=](float x, float y) {
        float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / radius;
        return Mix(centre, edge, std::clamp(d, 0.0f, 1.0f));
    };
}

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), rgb_(static_cast<std::size_t>(width) * height),
      alpha_(static_cast<std::size_t>(width) * height, 0.0f) {}

void Canvas::Fill(const Shape& shape, const Paint& paint, float opacity) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            int hits = 0;
            for (int sy = 0; sy < Samples; ++sy)
                for (int sx = 0; sx < Samples; ++sx)
                    hits += shape(x + (sx + 0.5f) / Samples, y + (sy + 0.5f) / Samples);
            // Pixels no sample hit keep their colour and alpha untouched.
            if (!hits) continue;
            // For example, 8 of 16 hits at opacity 0.5 give cover 0.25.
            float cover = opacity * hits / (Samples * Samples);
            std::size_t i = static_cast<std::size_t>(y) * width_ + x;
            // Straight-alpha "over", so icons keep clean edges on a transparent ground.
            float below = alpha_[i] * (1 - cover);
            // With the old alpha at 1 and cover 0.25, below is 0.75 and out stays 1.
            float out = cover + below;
            Rgb c = paint(x + 0.5f, y + 0.5f);
            const Rgb& d = rgb_[i];
            // Each colour is weighted by its share of the result and divided by out, so the stored
            // colour stays unpremultiplied.
            rgb_[i] = {(c.r * cover + d.r * below) / out, (c.g * cover + d.g * below) / out,
                       (c.b * cover + d.b * below) / out};
            alpha_[i] = out;
        }
}

} // namespace artwork
