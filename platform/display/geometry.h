// Points and rectangles in Presentation Manager convention: origin at the lower left, y grows
// upward, and a rectangle includes its left and bottom edges but not its right and top edges.
#pragma once

#include <algorithm>

namespace display {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    int xLeft = 0;
    int yBottom = 0;
    int xRight = 0; // exclusive
    int yTop = 0;   // exclusive

    int Width() const { return xRight - xLeft; }
    int Height() const { return yTop - yBottom; }
    bool Empty() const { return xRight <= xLeft || yTop <= yBottom; }
    bool Contains(Point p) const {
        return p.x >= xLeft && p.x < xRight && p.y >= yBottom && p.y < yTop;
    }
    Rect Offset(int dx, int dy) const { return {xLeft + dx, yBottom + dy, xRight + dx, yTop + dy}; }
    // Shrinks by n on every side (grows when n is negative).
    Rect Inset(int n) const { return {xLeft + n, yBottom + n, xRight - n, yTop - n}; }
    Point Centre() const { return {xLeft + Width() / 2, yBottom + Height() / 2}; }

    friend bool operator==(const Rect&, const Rect&) = default;
};

inline Rect MakeRect(int x, int y, int width, int height) {
    return {x, y, x + width, y + height};
}

// An empty result is normalised to {0,0,0,0} so that empty rectangles compare equal.
inline Rect Intersect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.xLeft, b.xLeft), std::max(a.yBottom, b.yBottom), std::min(a.xRight, b.xRight),
           std::min(a.yTop, b.yTop)};
    return r.Empty() ? Rect{} : r;
}

// The smallest rectangle holding both; an empty operand contributes nothing.
inline Rect Union(const Rect& a, const Rect& b) {
    if (a.Empty()) return b.Empty() ? Rect{} : b;
    if (b.Empty()) return a;
    return {std::min(a.xLeft, b.xLeft), std::min(a.yBottom, b.yBottom),
            std::max(a.xRight, b.xRight), std::max(a.yTop, b.yTop)};
}

inline bool Intersects(const Rect& a, const Rect& b) {
    return !Intersect(a, b).Empty();
}

} // namespace display
