// Pointer pictures as character art: '#' black, '.' white, ' ' transparent; the first row is
// the top.
#include "pointer_shapes.h"

#include <array>
#include <cmath>
#include <string_view>
#include <utility>

namespace display {

namespace {

constexpr std::uint32_t Opaque = 0xFF000000;

template <std::size_t N>
Image FromArt(const std::array<std::string_view, N>& rows, int hotX, int hotYFromTop) {
    Image img;
    img.height = static_cast<int>(N);
    img.width = static_cast<int>(rows[0].size());
    img.pixels.assign(static_cast<std::size_t>(img.width) * img.height, 0);
    for (int r = 0; r < img.height; ++r) {
        const int y = img.height - 1 - r; // row 0 at the bottom
        for (int x = 0; x < img.width && x < static_cast<int>(rows[r].size()); ++x) {
            char c = rows[r][x];
            std::uint32_t px = c == '#' ? Opaque : c == '.' ? Opaque | 0xFFFFFF : 0;
            img.pixels[static_cast<std::size_t>(y) * img.width + x] = px;
        }
    }
    img.hotspotX = hotX;
    img.hotspotY = img.height - 1 - hotYFromTop;
    return img;
}

// PM's arrow: white with a black edge, its tip the hot spot.
Image MakeArrow() {
    static constexpr std::array<std::string_view, 21> art = {
        "#           ", "##          ", "#.#         ", "#..#        ", "#...#       ",
        "#....#      ", "#.....#     ", "#......#    ", "#.......#   ", "#........#  ",
        "#.........# ", "#......#####", "#...#..#    ", "#..# #..#   ", "#.#  #..#   ",
        "##    #..#  ", "#     #..#  ", "       #..# ", "       #..# ", "        ##  ",
        "            ",
    };
    return FromArt(art, 0, 0);
}

// The clock PM shows while a program is busy: a white face in a black ring with two hands
// at ten past ten, hot spot in the middle.
Image MakeWait() {
    constexpr int size = 21;
    constexpr double mid = (size - 1) / 2.0;
    Image img;
    img.width = img.height = size;
    img.pixels.assign(static_cast<std::size_t>(size) * size, 0);
    auto put = [&](int x, int y, std::uint32_t c) {
        if (x >= 0 && y >= 0 && x < size && y < size)
            img.pixels[static_cast<std::size_t>(y) * size + x] = c;
    };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double d = std::hypot(x - mid, y - mid);
            if (d <= mid - 2.2)
                put(x, y, Opaque | 0xFFFFFF);
            else if (d <= mid + 0.4)
                put(x, y, Opaque);
        }
    // Hands from the centre: the minute hand up and right, the hour hand up and left.
    auto hand = [&](double angle, double length) {
        for (double t = 0; t <= length; t += 0.25) {
            int x = static_cast<int>(std::lround(mid + t * std::sin(angle)));
            int y = static_cast<int>(std::lround(mid + t * std::cos(angle)));
            put(x, y, Opaque);
        }
    };
    hand(0.35, mid - 3.5);
    hand(-1.05, mid - 5.5);
    // Ticks at twelve, three, six and nine.
    for (auto [dx, dy] : {std::pair{0, 1}, {1, 0}, {0, -1}, {-1, 0}}) {
        int x = static_cast<int>(mid + dx * (mid - 3));
        int y = static_cast<int>(mid + dy * (mid - 3));
        put(x, y, Opaque);
    }
    img.hotspotX = static_cast<int>(mid);
    img.hotspotY = static_cast<int>(mid);
    return img;
}

} // namespace

const Image& ArrowPointerImage() {
    static const Image arrow = MakeArrow();
    return arrow;
}

const Image& WaitPointerImage() {
    static const Image wait = MakeWait();
    return wait;
}

} // namespace display
