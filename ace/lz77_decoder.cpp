#include "ace/lz77_decoder.h"

#include "ace/archive_reader.h"
#include "ace/byte_order.h"
#include "ace/code_tables.h"
#include "ace/crc32.h"
#include "ace/extract_messages.h"
#include "ace/window_memory.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__) && __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#define KV_LOOP_V3 1
#endif

namespace ace {
namespace {

// New distance classes k: k itself for k < 2, else 2^(k-1) plus k - 1 bits. A new distance's
// length bonus is 2, plus 1 above 255 and 1 more above 8191; as the classes end at powers of
// two, the bonus is the class's own: one from class 9 on, two from class 14 on.
struct DistanceClass {
    std::uint32_t base;
    std::uint32_t mask; // of the extra bits
    std::uint8_t extraBits;
    std::uint8_t bonus;
};
constexpr auto kDistanceClasses = [] {
    std::array<DistanceClass, kMainSymbols - kDistanceSymbolBase> classes{};
    for (std::uint32_t k = 0; k < classes.size(); ++k) {
        const std::uint32_t base = k < 2 ? k : std::uint32_t{1} << (k - 1);
        const std::uint32_t extra = k < 2 ? 0 : k - 1;
        classes[k] = {base, (std::uint32_t{1} << extra) - 1, static_cast<std::uint8_t>(extra),
                      static_cast<std::uint8_t>(2 + (k >= 9) + (k >= 14))};
    }
    return classes;
}();
static_assert(kDistanceClasses[8].base + (1u << kDistanceClasses[8].extraBits) - 1 == 255 &&
              kDistanceClasses[13].base + (1u << kDistanceClasses[13].extraBits) - 1 == 8191);

// Each symbol with the distance bits its entry consumes (symbols of both codes are below
// kMainSymbols).
constexpr auto kEntryStarts = [] {
    std::array<std::uint16_t, kMainSymbols> starts{};
    for (unsigned symbol = 0; symbol < starts.size(); ++symbol) {
        const unsigned extra = symbol >= static_cast<unsigned>(kDistanceSymbolBase)
                                   ? kDistanceClasses[symbol - kDistanceSymbolBase].extraBits
                                   : 0u;
        starts[symbol] = static_cast<std::uint16_t>(symbol << kEntrySkipBits | extra);
    }
    return starts;
}();

// The entry starts by arithmetic, as BuildCompleteTable makes them: distance bits from this symbol
// on, one more each.
constexpr unsigned kFirstExtraBitsSymbol = kDistanceSymbolBase + 2;
static_assert([] {
    for (unsigned symbol = 0; symbol < kEntryStarts.size(); ++symbol)
        if (kEntryStarts[symbol] !=
            (symbol << kEntrySkipBits) +
                (symbol >= kFirstExtraBitsSymbol ? symbol - (kFirstExtraBitsSymbol - 1) : 0u))
            return false;
    return true;
}());

// The entry of a symbol whose code is `length` bits long. A new distance's bits follow its symbol
// at once, so its entry consumes them too: the symbol loop takes both with one shift, and reads
// the distance bits off the bits as they stood before it.
constexpr std::uint16_t Entry(unsigned symbol, unsigned length) {
    return static_cast<std::uint16_t>(kEntryStarts[symbol] + length);
}
constexpr unsigned kEntrySkip = (1u << kEntrySkipBits) - 1;

// A window below this size could not hold one chunk; a run that cannot have it gives up.
constexpr int kSmallestWindowBits = 12;

// The most bits one match takes: main symbol with its distance bits, and length symbol, each
// code at most kTableBits long. One top-up before the symbol covers them, even behind a literal.
constexpr unsigned kLongestDistanceBits = 21;
static_assert(kDistanceClasses.back().extraBits == kLongestDistanceBits);
static_assert(kTableBits + kLongestDistanceBits <= kEntrySkip);
static_assert(3 * kTableBits + kLongestDistanceBits <= kTopUpBits);

// The most bits a match takes, its main symbol included.
constexpr unsigned kMatchBits = 2 * kTableBits + kLongestDistanceBits;
static_assert(kTopUpBits - kMatchBits >= kTableBits);

// How far a fast copy may write past its end.
constexpr unsigned kCopySpill = 32;
static_assert(kCopySpill <= kWindowSlack);

// Copies `length` bytes from `src` to `dst` as a forward byte-by-byte copy would, including
// copies that overlap their own output, writing nothing past the end.
[[gnu::always_inline]] inline void CopyMatch(std::uint8_t* dst, const std::uint8_t* src,
                                             unsigned length) {
    if (src < dst) {
        const std::size_t gap = static_cast<std::size_t>(dst - src);
        if (gap >= 8 && length >= 8) {
            // Eight bytes a step never read a byte this copy has yet to write. The last step
            // ends exactly at the copy's end (overlapping the one before).
            const std::uint8_t* const last = src + length - 8;
            std::uint8_t* const lastDst = dst + length - 8;
            for (; src < last; dst += 8, src += 8)
                std::memcpy(dst, src, 8);
            std::memcpy(lastDst, last, 8);
        } else {
            while (length-- > 0)
                *dst++ = *src++;
        }
    } else if (src > dst) {
        std::memmove(dst, src, length); // reads stay ahead of the writes
    }
}

inline void Copy8(std::uint8_t* dst, const std::uint8_t* src) {
    std::uint64_t v;
    std::memcpy(&v, src, 8);
    std::memcpy(dst, &v, 8);
}

inline void Copy16(std::uint8_t* dst, const std::uint8_t* src) {
    std::uint64_t v[2];
    std::memcpy(v, src, 16);
    std::memcpy(dst, v, 16);
}

// The same result as CopyMatch, but in whole steps that may write up to kCopySpill bytes past the
// end (and read as far past the source's end): fewer and more predictable branches. Those bytes
// must be unwritten ones, or saved and put back by the caller.
[[gnu::always_inline]] inline void CopyMatchSpilling(std::uint8_t* dst, const std::uint8_t* src,
                                                     unsigned length) {
    std::uint8_t* const end = dst + length;
    // A source ahead of the target counts as far behind: its reads stay ahead of the writes.
    const std::uintptr_t gap =
        reinterpret_cast<std::uintptr_t>(dst) - reinterpret_cast<std::uintptr_t>(src);
    if (gap >= 16) {
        // Sixteen bytes a step never read a byte this copy has yet to write.
        Copy16(dst, src);
        Copy16(dst + 16, src + 16);
        if (length > 32) {
            dst += 32;
            src += 32;
            do {
                Copy16(dst, src);
                dst += 16;
                src += 16;
            } while (dst < end);
        }
    } else if (gap >= 8) {
        for (int i = 0; i < 32; i += 8)
            Copy8(dst + i, src + i);
        if (length > 32) {
            dst += 32;
            src += 32;
            do {
                Copy8(dst, src);
                dst += 8;
                src += 8;
            } while (dst < end);
        }
    } else if (gap == 1) {
        const std::uint64_t run = *src * std::uint64_t{0x0101010101010101u};
        const std::uint64_t runs[2] = {run, run};
        for (; dst < end; dst += 16)
            std::memcpy(dst, runs, 16);
    } else {
        // A short gap repeats a pattern of `gap` bytes, so a byte also equals the one a multiple
        // of the gap back. Once the first eight bytes are out one at a time, the rest copies
        // from `step` >= 8 bytes back, eight bytes a step.
        for (int i = 0; i < 8; ++i)
            dst[i] = src[i];
        const std::uintptr_t step = gap * ((8 + gap - 1) / gap);
        for (dst += 8; dst < end; dst += 8)
            Copy8(dst, dst - step);
    }
}

// Fills `count` entries, a power of two, eight a step, writing eight even when there are fewer:
// for a table filled from its start upward, whose next fill overwrites those behind the count,
// and which has room for them behind its end (kEntriesBehind). Fewer branches on the count than
// FillEntries, which a table's many short counts would mostly take wrongly.
inline void FillEntriesInOrder(std::uint16_t* at, std::uint32_t count, std::uint16_t entry) {
    const std::uint64_t four = std::uint64_t{entry} * 0x0001000100010001u;
    const std::uint64_t eight[2] = {four, four};
    std::memcpy(at, eight, sizeof eight);
    for (std::uint32_t i = 8; i < count; i += 8)
        std::memcpy(at + i, eight, sizeof eight);
}

// Fills `count` entries, a power of two, as many a step as there are.
inline void FillEntries(std::uint16_t* at, std::uint32_t count, std::uint16_t entry) {
    if (count < 4) {
        at[0] = entry;
        if (count == 2) at[1] = entry;
        return;
    }
    const std::uint64_t four = std::uint64_t{entry} * 0x0001000100010001u;
    if (count == 4) {
        std::memcpy(at, &four, sizeof four);
        return;
    }
    const std::uint64_t eight[2] = {four, four};
    for (std::uint32_t i = 0; i < count; i += 8)
        std::memcpy(at + i, eight, sizeof eight);
}

void CopyFromWindow(const ExtractorState& s, std::uint32_t start, std::uint8_t* out,
                    std::size_t count) {
    const std::size_t size = std::size_t{1} << s.windowBits;
    const std::size_t first = std::min(count, size - start);
    std::memcpy(out, s.window.get() + start, first);
    if (count > first) std::memcpy(out + first, s.window.get(), count - first);
}

// The bit stream buffer from the words as read: the bytes of each word turned around, for the
// words that changed among the first `count` bytes (the others are already in step).
void TurnWords(ExtractorState& s, std::size_t count) {
    const std::uint8_t* from = s.bitBytes.data();
    std::uint8_t* to = s.bitStream.data();
    const std::size_t stop = std::min((count + 15) & ~std::size_t{15}, s.bitBytes.size());
#if defined(__SSE2__)
    for (std::size_t i = 0; i < stop; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        // Bytes within each half-word, then the half-words within each word.
        const __m128i pairs = _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
        const __m128i words = _mm_or_si128(_mm_slli_epi32(pairs, 16), _mm_srli_epi32(pairs, 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), words);
    }
#else
    for (std::size_t i = 0; i < stop; i += 4) {
        const std::uint32_t word = __builtin_bswap32(LoadLe32(from + i));
        std::memcpy(to + i, &word, 4);
    }
#endif
}

// Notes that window bytes up to `end` (exclusive) have been written; `wrapped` when the writing
// went round the window's end.
void MarkWritten(ExtractorState& s, std::uint32_t end, bool wrapped) {
    if (wrapped)
        s.windowUnwrittenFrom = s.windowMask + 1 + kWindowSlack;
    else
        s.windowUnwrittenFrom = std::max(s.windowUnwrittenFrom, end);
}

} // namespace

bool AllocateWindow(ExtractorState& state, int largestBits) {
    state.firstMember = true;
    state.window.reset();
    state.windowBits = 0;
    state.windowMask = 0;
    state.windowUnwrittenFrom = 0;
    for (int bits = largestBits; bits >= kSmallestWindowBits; --bits) {
        const WindowMemory& memory = CurrentWindowMemory();
        const std::size_t size = (std::size_t{1} << bits) + kWindowSlack;
        if (std::uint8_t* const bytes = memory.allocate(size)) {
            state.window = {bytes, FreeWindow{memory.release, size}};
            state.windowBits = bits;
            state.windowMask = (std::uint32_t{1} << bits) - 1;
            return true;
        }
    }
    state.extractError = ErrNoMemory;
    return false;
}

void FillBits(ExtractorState& state, BitCursor& cursor) {
    cursor.loadedBytes = static_cast<std::uint16_t>(
        ReadMemberData(state, state.bitBytes.data(), state.bitBytes.size()));
    TurnWords(state, cursor.loadedBytes);
    cursor.bits = 0;
    cursor.available = 0;
    cursor.next = 0;
    TopUpBits(state.bitStream.data(), cursor);
}

// Called once the reader has reached the refill word; what it has consumed of it stays consumed.
BitCursor RefillBits(ExtractorState& state, BitCursor cursor) {
    constexpr std::size_t kKeptFrom = 4 * kRefillWord;
    const std::uint32_t consumed = cursor.Consumed() - kRefillBit;
    std::memcpy(state.bitBytes.data(), state.bitBytes.data() + kKeptFrom, 8);
    const std::size_t kept = cursor.loadedBytes > kKeptFrom
                                 ? std::min<std::size_t>(cursor.loadedBytes - kKeptFrom, 8)
                                 : 0;
    const std::size_t got =
        ReadMemberData(state, state.bitBytes.data() + 8, state.bitBytes.size() - 8);
    cursor.loadedBytes = static_cast<std::uint16_t>(got > 0 ? 8 + got : kept);
    TurnWords(state, 8 + got);
    cursor.bits = 0;
    cursor.available = 0;
    cursor.next = static_cast<std::int32_t>(consumed >> 3);
    TopUpBits(state.bitStream.data(), cursor);
    cursor.bits <<= consumed & 7;
    cursor.available -= static_cast<std::int32_t>(consumed & 7);
    TopUpBits(state.bitStream.data(), cursor);
    return cursor;
}

bool ReadCodeLengths(ExtractorState& s, BitCursor& cursor, BlockCode& code, std::uint8_t* lengths,
                     int maxSymbol) {
    // The cursor in a local, so that the steps below keep it in registers rather than storing and
    // loading it through `cursor` at every step; it goes back however the function returns.
    BitCursor bits = cursor;
    struct PutBack {
        BitCursor& to;
        const BitCursor& from;
        ~PutBack() { to = from; }
    } putBack{cursor, bits};
    std::memset(lengths, 0, static_cast<std::size_t>(maxSymbol));
    auto take = [&](int n) {
        const std::uint32_t v = PeekBits(bits, n);
        SkipBits(s, bits, n);
        return static_cast<int>(v);
    };
    const int n = std::min(take(9), maxSymbol);
    const int lo = take(4);
    const int u = take(4);
    for (int k = 0; k <= u; ++k)
        s.preLengths[k] = static_cast<std::uint8_t>(take(3));
    // One lookup per pre-code symbol: its length in the low byte, the symbol above, so that a
    // shift by the whole entry consumes the symbol (as in a BlockCode). A complete pre-code's
    // table is as deep as its longest code, any other's 7 bits deep; entries it leaves unreached
    // hold symbol 0 with its length. The table of the format, whose unreached entries a code
    // that leaves entries unreached shows through, is the symbols of these entries at 7 bits.
    std::uint16_t preEntries[1 << kPreTableBits];
    int preDepth = 0;
    if (!BuildCompleteTable(s.preLengths.data(), u, kPreTableBits, 8, 0xFFFF, preEntries,
                            preDepth)) {
        preDepth = kPreTableBits;
        std::uint32_t preFilled = 0;
        if (!LayOutTable(kPreTableBits, u, s.preLengths.data(), s.sortLengths.data(),
                         s.sortSymbols.data(), [&](const TableSlot& slot) {
                             const std::uint32_t count = std::uint32_t{1}
                                                         << (kPreTableBits - slot.tableLength);
                             FillEntries(
                                 preEntries + slot.first, count,
                                 static_cast<std::uint16_t>(slot.consumed | slot.symbol << 8));
                             preFilled = slot.first + count;
                         }))
            return false;
        std::fill(preEntries + preFilled, std::end(preEntries),
                  static_cast<std::uint16_t>(s.preLengths[0]));
    }
    const int preShift = 64 - preDepth;

    // The symbols are differences modulo u from the previous length; both terms are below u, so
    // one subtraction reduces their sum. A nonzero length then gets `lo` added. A pre-code symbol
    // and a run take at most 7 + 4 bits, so one top-up a step covers them.
    // A run is written as 32 bytes at once into room behind the lengths, then cut to n + 1.
    constexpr int kLongestRun = 19;
    std::uint8_t decoded[kMainSymbols + 32];
    int length = 0;
    // A top-up leaves kTopUpBits valid, enough for this many steps of at most 7 + 4 bits.
    constexpr int kStepsPerTopUp = kTopUpBits / (kPreTableBits + 4);
    static_assert(kStepsPerTopUp >= 1);
    for (int j = 0; j <= n;) {
        EnsureBits(s, bits);
        for (int step = 0; step < kStepsPerTopUp && j <= n; ++step) {
            // A difference and a run take the same steps, so that nothing waits on a guess of
            // which comes: a run adds no difference and writes the length as it stands, with its
            // count from the 4 bits behind the symbol; a difference writes one position.
            const unsigned entry = preEntries[bits.bits >> preShift];
            const int sym = static_cast<int>(entry >> 8);
            const bool run = sym >= u;
            const std::uint64_t after = bits.bits << (entry & 63); // the length alone, at most 7
            const int runLength = static_cast<int>(after >> 60) + 4;
            int next = length + (run ? 0 : sym);
            next -= next >= u ? u : 0;
            length = next;
            const auto value = static_cast<std::uint8_t>(next != 0 ? next + lo : 0);
            static_assert(kLongestRun <= 32);
            std::memset(decoded + j, value, 32);
            const int skip = static_cast<int>(entry & 0xFF) + (run ? 4 : 0);
            bits.bits <<= skip;
            bits.available -= skip;
            j += run ? runLength : 1;
        }
    }
    std::memcpy(lengths, decoded, static_cast<std::size_t>(n) + 1);
    EnsureBits(s, bits);

    // The table is filled only as deep as the longest length (the first sorted one) where the code
    // fills the width; one that does not is filled at full width (with what stood there) below.
    constexpr std::uint32_t kSize = std::uint32_t{1} << kTableBits;
    std::uint16_t* const table = code.entries.data();
    if (int complete = 0; BuildCompleteTable(lengths, n, kTableBits, kEntrySkipBits,
                                             kFirstExtraBitsSymbol - 1, table, complete)) {
        code.lookupShift = 64 - complete;
        return true;
    }
    unsigned depth = 0;
    int placed = 0;
    std::uint32_t filled = 0;
    const bool built =
        LayOutTable(kTableBits, n, lengths, s.sortLengths.data(), s.sortSymbols.data(),
                    [&](const TableSlot& slot) {
                        if (depth == 0)
                            depth = std::clamp<unsigned>(s.sortLengths[0], 1, kTableBits);
                        FillEntriesInOrder(table + (slot.first >> (kTableBits - depth)),
                                           std::uint32_t{1} << (depth - slot.tableLength),
                                           Entry(slot.symbol, slot.consumed));
                        filled = slot.first + (std::uint32_t{1} << (kTableBits - slot.tableLength));
                        ++placed;
                    });
    if (!built) return false;
    if (filled < kSize && depth != kTableBits) {
        // Every used symbol was placed, from the last sorted one on.
        std::uint32_t at = 0;
        for (int pos = placed - 1; pos >= 0; --pos) {
            const std::uint16_t symbol = s.sortSymbols[pos];
            const std::uint32_t entries = std::uint32_t{1} << (kTableBits - s.sortLengths[pos]);
            FillEntriesInOrder(table + at, entries, Entry(symbol, lengths[symbol]));
            at += entries;
        }
    }
    if (filled < kSize) depth = kTableBits;
    // No code taken by an entry is longer than kTableBits, which the symbol loop relies on: a
    // placed symbol's length was checked against the width, and where the code leaves entries
    // unreached every used symbol was placed, so the lengths the entries below take are checked
    // ones too.
    if (filled < kSize) {
        const std::uint32_t preEnd = std::uint32_t{1} << kPreTableBits;
        for (std::uint32_t i = filled; i < preEnd; ++i) {
            const unsigned symbol = preEntries[i >> (kPreTableBits - preDepth)] >> 8;
            table[i] = Entry(symbol, lengths[symbol]);
        }
        const std::uint32_t from = std::max(filled, preEnd);
        std::fill_n(table + from, kSize - from, Entry(0, lengths[0]));
    }
    code.lookupShift = static_cast<int>(64 - depth);
    return true;
}

int ReadBlockTables(ExtractorState& s, BitCursor& bits) {
    if (!ReadCodeLengths(s, bits, s.mainCode, s.mainLengths.data(), kMainSymbols - 1) ||
        !ReadCodeLengths(s, bits, s.lengthCode, s.lengthLengths.data(), kLengthSymbols - 1))
        return -1;
    const int count = static_cast<int>(PeekBits(bits, 15));
    SkipBits(s, bits, 15);
    return count;
}

namespace {

// The recent distances, the most recent first.
struct RecentDistances {
    alignas(16) std::uint32_t list[4];

    explicit RecentDistances(const std::array<std::uint32_t, 4>& from)
        : list{from[0], from[1], from[2], from[3]} {}
    std::array<std::uint32_t, 4> List() const { return {list[0], list[1], list[2], list[3]}; }
};

// What a match symbol (kRepeatSymbolBase on) does to the distance: a new distance is `base` plus
// the distance bits under `mask`; a repeat takes entry `entry` of the list (`fromList` all ones).
// Either way the distance then goes to the front, and the entries before `removed` move back by
// one over it: the entry taken for a repeat, the oldest for a new distance.
struct MatchSymbol {
    std::uint32_t base;
    std::uint32_t mask;
    std::uint32_t fromList;
    std::uint8_t entry;
    std::uint8_t removed;
    std::uint8_t bonus;
};
constexpr auto kMatchSymbols = [] {
    std::array<MatchSymbol, kMainSymbols - kRepeatSymbolBase> symbols{};
    for (unsigned e = 0; e < 4; ++e)
        symbols[e] = {0,
                      0,
                      ~std::uint32_t{0},
                      static_cast<std::uint8_t>(e),
                      static_cast<std::uint8_t>(e),
                      static_cast<std::uint8_t>(2 + (e > 1))};
    for (unsigned k = 0; k < kDistanceClasses.size(); ++k) {
        const DistanceClass& c = kDistanceClasses[k];
        symbols[kDistanceSymbolBase - kRepeatSymbolBase + k] = {c.base, c.mask, 0, 0, 3, c.bonus};
    }
    return symbols;
}();

// Per removed entry: the lanes of the list that take the list moved back by one (the new front
// and the entries up to the removed one); the others keep theirs.
alignas(16) constexpr std::uint32_t kMovedLanes[4][4] = {
    {~0u, 0, 0, 0}, {~0u, ~0u, 0, 0}, {~0u, ~0u, ~0u, 0}, {~0u, ~0u, ~0u, ~0u}};

// The distance of a match symbol (one less than the copy's), with the recent distances moved.
// `before` holds the bits as they stood before the symbol's entry consumed `consumed` of them,
// its distance bits last. Without branches: whether a repeat or a new distance comes next is
// what the processor would most often guess wrong.
struct MatchStart {
    std::uint32_t distance;
    unsigned bonus;
};
[[gnu::always_inline]] inline MatchStart TakeDistance(std::uint64_t before, unsigned consumed,
                                                      unsigned sym, RecentDistances& recent) {
    const MatchSymbol& m = kMatchSymbols[sym - kRepeatSymbolBase];
    const std::uint32_t fresh =
        m.base + (static_cast<std::uint32_t>(before >> (64 - consumed)) & m.mask);
    const std::uint32_t distance = fresh | (recent.list[m.entry] & m.fromList);
#if defined(__SSE2__)
    const __m128i old = _mm_load_si128(reinterpret_cast<const __m128i*>(recent.list));
    const __m128i moved =
        _mm_or_si128(_mm_slli_si128(old, 4), _mm_cvtsi32_si128(static_cast<int>(distance)));
    const __m128i lanes = _mm_load_si128(reinterpret_cast<const __m128i*>(kMovedLanes[m.removed]));
    _mm_store_si128(reinterpret_cast<__m128i*>(recent.list),
                    _mm_or_si128(_mm_and_si128(lanes, moved), _mm_andnot_si128(lanes, old)));
#else
    for (unsigned i = m.removed; i > 0; --i)
        recent.list[i] = recent.list[i - 1];
    recent.list[0] = distance;
#endif
    return {distance, m.bonus};
}

// The general symbol loop: any codes and any write position. Each field of a match is topped up
// on its own, and positions wrap at the window's end.
void DecodeSymbolsGeneral(ExtractorState& s) {
    std::uint8_t* const window = s.window.get();
    const std::uint32_t mask = s.windowMask;
    const std::uint32_t safeEnd = mask + 1 - kMaxMatch;
    std::uint32_t pos = s.position;
    int produced = s.produced;
    BitCursor bits = s.bits;
    // A signed 16-bit count: a block that announces 0 symbols runs on through -1 and wraps.
    std::int16_t symbolsLeft = s.blockSymbolsLeft;
    RecentDistances recent(s.recentDistances);
    bool failed = false;
    auto consume = [&bits](unsigned n) {
        bits.bits <<= n;
        bits.available -= static_cast<int>(n);
    };
    while (produced < s.target) {
        EnsureBits(s, bits);
        if (symbolsLeft == 0) {
            const int count = ReadBlockTables(s, bits);
            if (count < 0) {
                failed = true;
                break;
            }
            symbolsLeft = static_cast<std::int16_t>(count);
            EnsureBits(s, bits);
        }
        const unsigned entry = s.mainCode.entries[bits.bits >> s.mainCode.lookupShift];
        const std::uint64_t before = bits.bits;
        consume(entry & kEntrySkip);
        const unsigned sym = entry >> kEntrySkipBits;
        symbolsLeft = static_cast<std::int16_t>(symbolsLeft - 1);
        if (sym < 256) {
            window[pos] = static_cast<std::uint8_t>(sym);
            pos = (pos + 1) & mask;
            ++produced;
            continue;
        }
        const MatchStart match = TakeDistance(before, entry & kEntrySkip, sym, recent);
        EnsureBits(s, bits);
        const unsigned lengthEntry = s.lengthCode.entries[bits.bits >> s.lengthCode.lookupShift];
        consume(lengthEntry & kEntrySkip);
        const unsigned length = (lengthEntry >> kEntrySkipBits) + match.bonus;
        std::uint32_t src = (pos - match.distance - 1) & mask;
        if (pos < safeEnd && src < safeEnd) {
            CopyMatch(window + pos, window + src, length);
            pos += length;
        } else {
            for (unsigned i = 0; i < length; ++i) {
                window[pos] = window[src];
                pos = (pos + 1) & mask;
                src = (src + 1) & mask;
            }
        }
        produced += static_cast<int>(length);
    }
    // The format refills the buffer as soon as the reader reaches the refill word, within the
    // symbol that reaches it: so here, not at the next chunk.
    if (AtRefillWord(bits)) bits = RefillBits(s, bits);
    MarkWritten(s, pos, true);
    if (failed) {
        // The chunk counts as complete and P stays; the next chunk reads new codes.
        produced = s.target;
    }
    s.bits = bits;
    s.blockSymbolsLeft = symbolsLeft;
    s.recentDistances = recent.List();
    s.position = pos;
    s.produced = produced;
}

// EnsureBits out of line, for a rare case in the symbol loop.
[[gnu::noinline, gnu::cold]] BitCursor EnsureBitsApart(ExtractorState& s, BitCursor bits) {
    EnsureBits(s, bits);
    return bits;
}

// Whether a copy within the next `bytes` bytes may come from nearly a window back (or more),
// where it would read bytes just ahead of P. Only distances of the window's own class and above
// reach that far; a recent distance may hold one, and the codes may change with a new block.
bool MayCopyFromAhead(const ExtractorState& s, std::uint32_t bytes) {
    // A block's symbols produce a byte or more each.
    if (s.blockSymbolsLeft == 0 || static_cast<std::uint16_t>(s.blockSymbolsLeft) < bytes)
        return true;
    const std::uint32_t near = s.windowMask + 1 - 2 * kMaxMatch;
    for (const std::uint32_t distance : s.recentDistances)
        if (distance >= near) return true;
    for (int sym = kDistanceSymbolBase + s.windowBits; sym < kMainSymbols; ++sym)
        if (s.mainLengths[sym] != 0) return true;
    return false;
}

// The fast symbol loop, for a chunk that stays clear of the window's end (checked by the caller).
// No code is longer than kTableBits (see ReadCodeLengths), so one top-up covers a whole match, or
// a literal and the symbol after it.
[[gnu::always_inline]] inline void DecodeSymbolsFastBody(ExtractorState& s) {
    // The hot state lives in locals so that the window stores cannot force it back to memory.
    std::uint8_t* const window = s.window.get();
    const std::uint32_t windowSize = s.windowMask + 1;
    const std::uint32_t first = s.position;
    std::uint32_t pos = first;
    const std::uint32_t end = first + static_cast<std::uint32_t>(s.target - s.produced);
    // Copies spill past their end over bytes that the next output overwrites. Unless those were
    // never written, the bytes behind the last copy are put back at the end, and if a copy from
    // nearly a window back may read spilled-over bytes ahead of P, the chunk's whole reach is
    // saved first.
    const std::uint32_t reach = end - first + kMaxMatch + kCopySpill;
    const bool aheadWritten = first < s.windowUnwrittenFrom;
    const bool keepAhead = aheadWritten && MayCopyFromAhead(s, end - first);
    if (keepAhead)
        std::memcpy(s.windowAhead.data(), window + first, reach);
    else if (aheadWritten)
        std::memcpy(s.windowAhead.data(), window + end, kMaxMatch + kCopySpill);
    // The bit buffer, the tables and their shifts are read through `s` itself: at fixed offsets
    // from the one register that holds it, rather than from locals that spill.
    BitCursor bits = s.bits;
    std::int16_t symbolsLeft = s.blockSymbolsLeft;
    RecentDistances recent(s.recentDistances);
    bool failed = false;

    auto consume = [&bits](unsigned n) {
        bits.bits <<= n;
        bits.available -= static_cast<int>(n);
    };
    auto ensure = [&] {
        if (AtRefillWord(bits)) [[unlikely]]
            bits = RefillBits(s, bits);
        TopUpBits(s.bitStream.data(), bits);
    };

    // The next symbol's entry is looked up from the bits as they stand, while the top-up that the
    // rest of the step needs comes in beside the lookup rather than before it: every step leaves
    // at least kTableBits valid bits (a match alone takes at most kMatchBits of the kTopUpBits;
    // behind a literal it may need a top-up of its own, below).
    ensure();
    while (pos < end) {
        std::uint64_t peek = bits.bits;
        ensure();
        if (symbolsLeft == 0) [[unlikely]] {
            // Through a copy: a reference to `bits` itself would keep it out of registers.
            BitCursor reading = bits;
            const int count = ReadBlockTables(s, reading);
            bits = reading;
            if (count < 0) {
                failed = true;
                break;
            }
            symbolsLeft = static_cast<std::int16_t>(count);
            ensure();
            peek = bits.bits;
        }
        unsigned entry = s.mainCode.entries[peek >> s.mainCode.lookupShift];
        std::uint64_t before = bits.bits;
        consume(entry & kEntrySkip);
        unsigned sym = entry >> kEntrySkipBits;
        symbolsLeft = static_cast<std::int16_t>(symbolsLeft - 1);
        if (sym < 256) {
            window[pos++] = static_cast<std::uint8_t>(sym);
            // At most kTableBits bits are gone: enough stay for any next symbol.
            if (pos >= end || symbolsLeft == 0) continue;
            entry = s.mainCode.entries[bits.bits >> s.mainCode.lookupShift];
            before = bits.bits;
            consume(entry & kEntrySkip);
            sym = entry >> kEntrySkipBits;
            symbolsLeft = static_cast<std::int16_t>(symbolsLeft - 1);
            if (sym < 256) {
                window[pos++] = static_cast<std::uint8_t>(sym);
                continue;
            }
        }

        const MatchStart match = TakeDistance(before, entry & kEntrySkip, sym, recent);
        const unsigned lengthEntry = s.lengthCode.entries[bits.bits >> s.lengthCode.lookupShift];
        consume(lengthEntry & kEntrySkip);
        // Only a literal and a match with long codes and many distance bits leave too few bits for
        // the next lookup; they are topped up out of line, which keeps the loop's registers.
        if (bits.available < static_cast<int>(kTableBits)) [[unlikely]]
            bits = EnsureBitsApart(s, bits);
        const unsigned length = (lengthEntry >> kEntrySkipBits) + match.bonus;
        const std::uint32_t src = (pos - match.distance - 1) & s.windowMask;
        // From behind P, or from far enough ahead (nearly a window back) that neither this copy
        // nor the spill of the one before has touched the source. Both tests below hold for nearly
        // every match, whichever side of P the source lies on (which the distance decides, and
        // which the processor would often guess wrong): behind P, src - pos wraps round to a large
        // unsigned value, and the copy ends before P + kMaxMatch, inside the window (see
        // DecodeSymbols).
        if (src - pos >= kCopySpill && src + length <= windowSize) [[likely]] {
            CopyMatchSpilling(window + pos, window + src, length);
        } else if (keepAhead) {
            // The source runs into the bytes ahead of P, which are saved.
            const std::uint8_t* const ahead = s.windowAhead.data();
            std::uint32_t from = src;
            for (unsigned i = 0; i < length; ++i) {
                const bool spilled = from >= pos + i && from - first < reach;
                window[pos + i] = spilled ? ahead[from - first] : window[from];
                from = (from + 1) & s.windowMask;
            }
        } else {
            std::uint32_t from = src;
            for (unsigned i = 0; i < length; ++i) {
                window[pos + i] = window[from];
                from = (from + 1) & s.windowMask;
            }
        }
        pos += length;
    }
    if (AtRefillWord(bits)) bits = RefillBits(s, bits);
    if (keepAhead)
        std::memcpy(window + pos, s.windowAhead.data() + (pos - first), kCopySpill);
    else if (aheadWritten)
        std::memcpy(window + pos, s.windowAhead.data() + (pos - end), kCopySpill);
    MarkWritten(s, pos, false);
    s.produced = failed ? s.target : s.produced + static_cast<int>(pos - first);
    s.bits = bits;
    s.blockSymbolsLeft = symbolsLeft;
    s.recentDistances = recent.List();
    s.position = pos;
}

} // namespace

namespace {

bool newerInstructions = true;

void DecodeSymbolsFast(ExtractorState& s) {
    DecodeSymbolsFastBody(s);
}

#if KV_LOOP_V3
// The same loop compiled for processors with BMI2 (shifts by any register, without the flags),
// MOVBE (a load that turns the bytes round) and AVX2: fewer instructions for the bit reader.
__attribute__((target("arch=x86-64-v3"))) void DecodeSymbolsFastV3(ExtractorState& s) {
    DecodeSymbolsFastBody(s);
}

// The C library has surveyed the processor before main: asking it costs no CPUID.
bool UseV3() {
    static const bool have = CPU_FEATURE_ACTIVE(AVX2) && CPU_FEATURE_ACTIVE(BMI1) &&
                             CPU_FEATURE_ACTIVE(BMI2) && CPU_FEATURE_ACTIVE(LZCNT) &&
                             CPU_FEATURE_ACTIVE(MOVBE) && CPU_FEATURE_ACTIVE(FMA) &&
                             CPU_FEATURE_ACTIVE(F16C);
    return have && newerInstructions;
}
#endif

} // namespace

void UseNewerInstructions(bool use) {
    newerInstructions = use;
    SortWithNewerInstructions(use);
}

void DecodeSymbols(ExtractorState& s) {
    // The last match may run up to kMaxMatch - 1 bytes past the target.
    const std::uint64_t reach =
        std::uint64_t{s.position} + static_cast<std::uint64_t>(s.target - s.produced) + kMaxMatch;
    if (reach <= s.windowMask) {
#if KV_LOOP_V3
        if (UseV3())
            DecodeSymbolsFastV3(s);
        else
#endif
            DecodeSymbolsFast(s);
    }
    if (s.produced < s.target) DecodeSymbolsGeneral(s);
}

namespace {

// Decodes the chunk into the window and returns where its bytes start there, or nullptr when
// there are none.
const std::uint8_t* DecodeChunkInWindow(ExtractorState& s, std::size_t size) {
    const std::uint32_t start = s.position;
    s.produced = 0;
    // A damaged member may claim far more bytes than its packed data can hold; once that data is
    // used up the member ends here, short of its size, and fails its CRC check.
    if (PackedDataUsedUp(s, s.bits)) return nullptr;
    std::uint32_t target = size > kMaxMatch ? static_cast<std::uint32_t>(size - kMaxMatch) : 0;
    if (static_cast<std::uint32_t>(s.remaining) < target)
        target = static_cast<std::uint32_t>(s.remaining);
    s.target = static_cast<int>(target);
    if (s.remaining > 0 && target != 0) DecodeSymbols(s);
    s.remaining -= s.produced;
    return s.produced > 0 ? s.window.get() + start : nullptr;
}

// The chunk's bytes, copied from the window when they run round its end.
MemberChunk ChunkFromWindow(const ExtractorState& s, const std::uint8_t* at, std::uint8_t* buffer) {
    if (at == nullptr) return {buffer, 0};
    const auto count = static_cast<std::size_t>(s.produced);
    const auto start = static_cast<std::uint32_t>(at - s.window.get());
    if (std::size_t{start} + count <= std::size_t{s.windowMask} + 1) return {at, count};
    CopyFromWindow(s, start, buffer, count);
    return {buffer, count};
}

} // namespace

std::size_t DecodeChunk(ExtractorState& s, std::uint8_t* buffer, std::size_t size) {
    const std::uint8_t* const at = DecodeChunkInWindow(s, size);
    if (at != nullptr)
        CopyFromWindow(s, static_cast<std::uint32_t>(at - s.window.get()), buffer,
                       static_cast<std::size_t>(s.produced));
    return at != nullptr ? static_cast<std::size_t>(s.produced) : 0;
}

std::size_t CopyStored(ExtractorState& s, std::uint8_t* buffer, std::size_t size) {
    std::size_t got = 0;
    std::size_t left = size;
    const std::size_t wanted = s.remaining > 0 ? static_cast<std::size_t>(s.remaining) : 0;
    for (;;) {
        const std::size_t ask = std::min({left, wanted, kScratchSize});
        const std::size_t count = ReadMemberData(s, buffer + got, ask);
        if (count == 0) break;
        got += count;
        left -= count;
    }
    s.remaining -= static_cast<std::int32_t>(got);
    // Keep the window in step: a later member of a solid archive may copy from these bytes.
    const std::size_t windowSize = std::size_t{1} << s.windowBits;
    for (std::size_t done = 0; done < got;) {
        const std::size_t piece = std::min(got - done, windowSize - s.position);
        std::memcpy(s.window.get() + s.position, buffer + done, piece);
        MarkWritten(s, s.position + static_cast<std::uint32_t>(piece), piece < got - done);
        s.position = static_cast<std::uint32_t>((s.position + piece) & s.windowMask);
        done += piece;
    }
    return got;
}

void StartMember(ExtractorState& s) {
    if ((s.member.flags & kMemberEncrypted) != 0) {
        s.Report(kMsgEncrypted);
        s.extractError = ErrUnsupported;
        return;
    }
    s.memberCrc = kCrcStart;
    s.remaining = static_cast<std::int32_t>(s.member.unpackedSize);
    if (!s.window) {
        s.Report(kMsgDictionaryTooLarge);
        s.extractError = ErrNoMemory;
        return;
    }
    if (s.member.compressionType == 1) {
        if ((s.member.parameter & 15) + 10 > s.windowBits) {
            s.Report(kMsgDictionaryTooLarge);
            s.extractError = ErrNoMemory;
            return;
        }
        FillBits(s, s.bits);
        s.blockSymbolsLeft = 0;
    }
    if (!s.archiveInfo.solid || s.firstMember) s.position = 0;
    s.recentDistances = {};
    s.firstMember = false;
}

namespace {

std::size_t ReadMemberChunkNoCrc(ExtractorState& s, std::uint8_t* buffer, std::size_t size) {
    switch (s.member.compressionType) {
    case 0:
        return CopyStored(s, buffer, size);
    case 1:
        return DecodeChunk(s, buffer, size);
    default:
        s.Report(kMsgUnknownMethod);
        s.extractError = ErrUnsupported;
        return 0;
    }
}

} // namespace

std::size_t ReadMemberChunk(ExtractorState& s, std::uint8_t* buffer, std::size_t size) {
    const std::size_t count = ReadMemberChunkNoCrc(s, buffer, size);
    s.memberCrc = Crc32Update(s.memberCrc, buffer, count);
    return count;
}

MemberChunk ReadMemberChunkInPlaceNoCrc(ExtractorState& s, std::uint8_t* buffer, std::size_t size) {
    if (s.member.compressionType != kTypeLz77)
        return {buffer, ReadMemberChunkNoCrc(s, buffer, size)};
    return ChunkFromWindow(s, DecodeChunkInWindow(s, size), buffer);
}

MemberChunk ReadMemberChunkInPlace(ExtractorState& s, std::uint8_t* buffer, std::size_t size) {
    const MemberChunk chunk = ReadMemberChunkInPlaceNoCrc(s, buffer, size);
    s.memberCrc = Crc32Update(s.memberCrc, chunk.data, chunk.size);
    return chunk;
}

} // namespace ace
