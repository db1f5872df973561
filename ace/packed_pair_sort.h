// The partition-exchange sort of code lengths, pair by pair, on pairs packed one to a word: the
// length above bit `lengthShift`, what travels with it (a symbol, a position) below. Only lengths
// are compared, through bounds taken from the pivot's length, so the order in which equal
// lengths end is the one the pair sort gives. Both forms of the sort that work pair by pair use
// it.
#pragma once

#include <utility>

namespace ace {

template <typename Word, unsigned lengthShift> void SortPackedPairs(Word* v, int left, int right) {
    constexpr Word kBelowLength = static_cast<Word>((Word{1} << lengthShift) - 1);
    const Word above = static_cast<Word>(v[right] | kBelowLength);  // beyond: a longer length
    const Word below = static_cast<Word>(v[right] & ~kBelowLength); // before: a shorter length
    int a = left;
    int b = right;
    do {
        while (v[a] > above)
            ++a;
        while (v[b] < below)
            --b;
        if (a <= b) {
            std::swap(v[a], v[b]);
            ++a;
            --b;
        }
    } while (a < b);
    if (left < b) {
        if (left < b - 1)
            SortPackedPairs<Word, lengthShift>(v, left, b);
        else if ((v[left] >> lengthShift) < (v[b] >> lengthShift))
            std::swap(v[left], v[b]);
    }
    // With a pivot of length zero everything from a + 1 on has length zero: their order decides
    // no code, and the pair at a, if longer, is already where the sort would leave it.
    if (a < right && below != 0) {
        if (a < right - 1)
            SortPackedPairs<Word, lengthShift>(v, a, right);
        else if ((v[a] >> lengthShift) < (v[right] >> lengthShift))
            std::swap(v[a], v[right]);
    }
}

} // namespace ace
