// Where a range of equal lengths ends up in the partition-exchange sort of the code lengths
// (see SortLengthPairs): the sort moves such a range by its count alone.
#pragma once

#include <array>
#include <cstdint>

namespace ace {

// Where a range of k equal lengths ends up: the sort moves them by their count alone. It turns
// the range around, then sorts its two halves, which are again ranges of equal lengths (for an
// odd count the middle pair belongs to both, the first half going first). So the orders are
// built up from the smaller ones at compile time. Entry j of the order for k names the pair
// (counted from the range's start) that ends at j.
constexpr int kLargestEqualRange = 256;

struct EqualRangeOrders {
    std::array<std::uint8_t, kLargestEqualRange*(kLargestEqualRange + 1) / 2 - 1> order{};
    std::array<std::uint16_t, kLargestEqualRange + 1> start{};

    constexpr EqualRangeOrders() {
        int at = 0;
        for (int k = 2; k <= kLargestEqualRange; ++k) {
            start[k] = static_cast<std::uint16_t>(at);
            std::uint8_t* range = order.data() + at;
            for (int i = 0; i < k; ++i)
                range[i] = static_cast<std::uint8_t>(k - 1 - i);
            const int b = (k - 1) / 2;       // where the scan from the right ends
            const int a = k % 2 ? b : b + 1; // and the one from the left
            // Ranges of two equal lengths keep their order.
            if (b >= 2) SortHalf(range, 0, b + 1);
            if (a < k - 2) SortHalf(range, a, k - a);
            at += k;
        }
    }
    // Applies the order for `count` (already built) to range[from, from + count).
    constexpr void SortHalf(std::uint8_t* range, int from, int count) {
        std::array<std::uint8_t, kLargestEqualRange> before{};
        for (int i = 0; i < count; ++i)
            before[i] = range[from + i];
        const std::uint8_t* half = order.data() + start[count];
        for (int j = 0; j < count; ++j)
            range[from + j] = before[half[j]];
    }
    constexpr const std::uint8_t* For(int k) const { return order.data() + start[k]; }
};

inline constexpr EqualRangeOrders kEqualOrders;

} // namespace ace
