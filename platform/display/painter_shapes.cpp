// Anti-aliased shapes: discs, shaded rings, triangles and thick lines, by sub-sample coverage.
#include "painter.h"

#include <algorithm>
#include <cmath>

namespace display {

// Splits each clipped screen pixel into a 4x4 grid of sample points and counts how many fall
// inside the shape. That count sets the blend alpha: 16 hits give 255, and 6 hits give 6*255/16 =
// 95. The colour is asked for once, at the pixel centre.
template <typename Inside, typename ColorAt>
void Painter::Coverage(const Rect& bounds, Inside inside, ColorAt colorAt) {
    constexpr int N = 4;
    // Only the part of the bounds inside clip_ is visited. That same clipped box is reported as
    // damage, even if no pixel in it was hit.
    Rect s = Intersect(ToScreen(bounds), clip_);
    for (int sy = s.yBottom; sy < s.yTop; ++sy)
        for (int sx = s.xLeft; sx < s.xRight; ++sx) {
            // Goes back to painter coordinates, because the shape predicates compare against
            // points given in painter space.
            int x = sx - origin_.x, y = sy - origin_.y;
            int hits = 0;
            for (int j = 0; j < N; ++j)
                for (int i = 0; i < N; ++i)
                    if (inside(x + (i + 0.5) / N, y + (j + 0.5) / N)) ++hits;
            // Pixels with no hits are left untouched rather than blended at zero alpha.
            if (hits) BlendPixel(sx, sy, colorAt(x + 0.5, y + 0.5), hits * 255 / (N * N));
        }
    fb_.AddDamage(s);
}

namespace {

// Floors the low corner and adds one to the ceiling of the high corner, so an edge lying on a
// whole number still gets its pixel. For example, x from 2.3 to 5.0 gives columns 2 up to 6.
Rect BoundsOf(double x0, double y0, double x1, double y1) {
    return {static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
            static_cast<int>(std::ceil(x1)) + 1, static_cast<int>(std::ceil(y1)) + 1};
}

} // namespace

void Painter::FillDisc(double cx, double cy, double radius, Color c) {
    // Squared distances are compared, so no square root is taken per sample.
    double r2 = radius * radius;
    Coverage(
        BoundsOf(cx - radius, cy - radius, cx + radius, cy + radius),
        [&](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r2; },
        [&](double, double) { return c; });
}

void Painter::DrawShadedRing(double cx, double cy, double radius, double width, Color upperLeft,
                             Color lowerRight) {
    // A sample counts when its squared distance lies between both squared radii, edges included.
    double outer = radius * radius, inner = (radius - width) * (radius - width);
    Coverage(
        BoundsOf(cx - radius, cy - radius, cx + radius, cy + radius),
        [&](double x, double y) {
            double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            // The colour is not decided here; the shade is picked per pixel centre by the second
            // lambda.
            return d <= outer && d >= inner;
        },
        // y grows upward: the upper left half lies above the falling diagonal.
        [&](double x, double y) { return (y - cy) - (x - cx) > 0 ? upperLeft : lowerRight; });
}

void Painter::FillTriangle(double ax, double ay, double bx, double by, double cx, double cy,
                           Color c) {
    // This is the cross product of edge p→q with p→point, positive on the left. For edge
    // (0,0)→(1,0) and the point (0,1) it gives 1.
    auto side = [](double px, double py, double qx, double qy, double x, double y) {
        return (qx - px) * (y - py) - (qy - py) * (x - px);
    };
    Coverage(
        BoundsOf(std::min({ax, bx, cx}), std::min({ay, by, cy}), std::max({ax, bx, cx}),
                 std::max({ay, by, cy})),
        [&](double x, double y) {
            double d1 = side(ax, ay, bx, by, x, y), d2 = side(bx, by, cx, cy, x, y),
                   d3 = side(cx, cy, ax, ay, x, y);
            // All three signs must agree, so either winding order fills. A sample exactly on an
            // edge gives zero and counts as inside.
            return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
        },
        [&](double, double) { return c; });
}

void Painter::DrawThickLine(double ax, double ay, double bx, double by, double thickness, Color c) {
    double half = thickness / 2, dx = bx - ax, dy = by - ay;
    // The floor keeps a zero-length line from dividing by zero. Then t becomes 0 and the line is
    // drawn as a disc around a.
    double len2 = std::max(dx * dx + dy * dy, 1e-9);
    Coverage(
        BoundsOf(std::min(ax, bx) - half, std::min(ay, by) - half, std::max(ax, bx) + half,
                 std::max(ay, by) + half),
        [&](double x, double y) {
            // t projects the sample onto the segment and is clamped, which rounds off the ends.
            // With a=(0,0), b=(10,0) and the sample (12,1), t=1.2 is clamped to 1, giving a
            // squared distance of 5.
            double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0, 1.0);
            double px = ax + t * dx - x, py = ay + t * dy - y;
            return px * px + py * py <= half * half;
        },
        [&](double, double) { return c; });
}

} // namespace display
