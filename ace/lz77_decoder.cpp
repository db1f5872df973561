#include "ace/lz77_decoder.h"

#include "ace/archive_reader.h"
#include "ace/byte_order.h"
#include "ace/code_tables.h"
#include "ace/crc32.h"
#include "ace/extract_messages.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

namespace ace {
namespace {

// Combined table entries: symbol below kEntryShift bits, consumed length above.
constexpr unsigned kEntryShift = 9;
constexpr unsigned kEntrySymbol = (1u << kEntryShift) - 1;

constexpr std::uint16_t Entry(unsigned symbol, unsigned consumed) {
    return static_cast<std::uint16_t>(symbol | consumed << kEntryShift);
}

// A window below this size could not hold one chunk; a run that cannot have it gives up.
constexpr int kSmallestWindowBits = 12;

// Copies `length` bytes from `src` to `dst` as a forward byte-by-byte copy would, including
// copies that overlap their own output.
[[gnu::always_inline]] inline void CopyMatch(std::uint8_t* dst, const std::uint8_t* src,
                                             unsigned length) {
    if (src < dst) {
        const std::size_t gap = static_cast<std::size_t>(dst - src);
        if (length < 8 && gap >= length) {
            // Source and target apart: two pieces that may overlap each other cover the copy
            // (every match is at least two bytes long).
            const unsigned piece = length >= 4 ? 4 : 2;
            std::uint32_t head = 0, tail = 0;
            std::memcpy(&head, src, piece);
            std::memcpy(&tail, src + length - piece, piece);
            std::memcpy(dst, &head, piece);
            std::memcpy(dst + length - piece, &tail, piece);
        } else if (gap >= 8) {
            // Eight bytes a step never read a byte this copy has yet to write. The last step
            // ends exactly at the copy's end (overlapping the one before), so no byte behind
            // it changes: those are the window's oldest bytes, which later copies may read.
            const std::uint8_t* const last = src + length - 8;
            std::uint8_t* const lastDst = dst + length - 8;
            for (; src < last; dst += 8, src += 8)
                std::memcpy(dst, src, 8);
            std::memcpy(lastDst, last, 8);
        } else if (gap == 1) {
            std::memset(dst, *src, length);
        } else if (length >= 16) {
            // A short gap repeats a pattern of `gap` bytes, so a byte also equals the one a
            // multiple of the gap back. Once the first (step - gap) bytes are out, the rest copies
            // from `step` >= 8 bytes back, eight bytes a step.
            const std::size_t step = gap * ((8 + gap - 1) / gap);
            const std::size_t head = step - gap;
            for (std::size_t i = 0; i < head; ++i)
                dst[i] = src[i];
            const std::uint8_t* from = dst + head - step;
            std::uint8_t* to = dst + head;
            const std::uint8_t* const last = from + (length - head) - 8;
            std::uint8_t* const lastTo = to + (length - head) - 8;
            for (; from < last; to += 8, from += 8)
                std::memcpy(to, from, 8);
            std::memcpy(lastTo, last, 8);
        } else {
            while (length-- > 0)
                *dst++ = *src++;
        }
    } else if (src > dst) {
        std::memmove(dst, src, length); // reads stay ahead of the writes
    }
}

// Fills `count` entries, a power of two, four a step where there are that many.
inline void FillEntries(std::uint16_t* at, std::uint32_t count, std::uint16_t entry) {
    if (count < 4) {
        for (std::uint32_t i = 0; i < count; ++i)
            at[i] = entry;
        return;
    }
    const std::uint64_t four = std::uint64_t{entry} * 0x0001000100010001u;
    for (std::uint32_t i = 0; i < count; i += 4)
        std::memcpy(at + i, &four, sizeof four);
}

void CopyFromWindow(const ExtractorState& s, std::uint32_t start, std::uint8_t* out,
                    std::size_t count) {
    const std::size_t size = std::size_t{1} << s.windowBits;
    const std::size_t first = std::min(count, size - start);
    std::memcpy(out, s.window.get() + start, first);
    if (count > first) std::memcpy(out + first, s.window.get(), count - first);
}

} // namespace

bool AllocateWindow(ExtractorState& state, int largestBits) {
    state.firstMember = true;
    state.window.reset();
    state.windowBits = 0;
    state.windowMask = 0;
    for (int bits = largestBits; bits >= kSmallestWindowBits; --bits) {
        state.window.reset(new (std::nothrow) std::uint8_t[std::size_t{1} << bits]());
        if (state.window) {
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
    const std::uint8_t* words = state.bitBytes.data();
    cursor.bits = (std::uint64_t{LoadLe32(words)} << 32) | LoadLe32(words + 4);
    cursor.available = 64;
    cursor.nextWord = 2;
}

// Called as the word index reaches the refill word; the word behind it (now word 1) is the one
// that comes in next.
BitCursor RefillBits(ExtractorState& state, BitCursor cursor) {
    constexpr std::size_t kKeptFrom = 4 * kRefillWord;
    std::memcpy(state.bitBytes.data(), state.bitBytes.data() + kKeptFrom, 8);
    const std::size_t kept = cursor.loadedBytes > kKeptFrom
                                 ? std::min<std::size_t>(cursor.loadedBytes - kKeptFrom, 8)
                                 : 0;
    const std::size_t got =
        ReadMemberData(state, state.bitBytes.data() + 8, state.bitBytes.size() - 8);
    cursor.loadedBytes = static_cast<std::uint16_t>(got > 0 ? 8 + got : kept);
    cursor.nextWord = 1;
    return cursor;
}

bool ReadCodeLengths(ExtractorState& s, BitCursor& bits, int tableBits, std::uint16_t* table,
                     std::uint8_t* lengths, int maxSymbol) {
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
    // The pre-code's table stands where the code's first entries will; entries a code leaves
    // unreached keep what stood there before (the pre-code's symbols, zero behind them).
    std::uint16_t* const pre = s.preTable.data();
    std::memset(pre, 0, sizeof s.preTable);
    if (!BuildDecodeTable(s, kPreTableBits, u, s.preLengths.data(), pre)) return false;

    // One lookup per pre-code symbol: the symbol in the low byte, its length above.
    std::uint16_t preEntries[1 << kPreTableBits];
    for (std::size_t i = 0; i < std::size(preEntries); ++i)
        preEntries[i] = static_cast<std::uint16_t>(pre[i] | s.preLengths[pre[i]] << 8);

    // The symbols are differences modulo u from the previous length; both terms are below u, so
    // one subtraction reduces their sum. A nonzero length then gets `lo` added.
    int length = 0;
    for (int j = 0; j <= n;) {
        const unsigned entry = preEntries[PeekBits(bits, kPreTableBits)];
        SkipBits(s, bits, static_cast<int>(entry >> 8));
        const int sym = static_cast<int>(entry & 0xFF);
        if (sym < u) {
            length += sym;
            if (length >= u) length -= u;
            lengths[j++] = static_cast<std::uint8_t>(length != 0 ? length + lo : 0);
        } else {
            const auto same = static_cast<std::uint8_t>(length != 0 ? length + lo : 0);
            for (int run = take(4) + 4; run > 0 && j <= n; --run)
                lengths[j++] = same;
        }
    }

    const std::uint32_t size = std::uint32_t{1} << tableBits;
    std::uint32_t filled = 0;
    const bool built =
        LayOutTable(tableBits, n, lengths, s.sortLengths.data(), s.sortSymbols.data(),
                    [&](const TableSlot& slot) {
                        const std::uint32_t count = std::uint32_t{1}
                                                    << (tableBits - slot.tableLength);
                        FillEntries(table + slot.first, count, Entry(slot.symbol, slot.consumed));
                        filled = slot.first + count;
                    });
    if (!built) return false;
    const std::uint32_t preEnd = std::min<std::uint32_t>(size, s.preTable.size());
    for (std::uint32_t i = filled; i < preEnd; ++i)
        table[i] = Entry(pre[i], lengths[pre[i]]);
    if (filled < size) {
        const std::uint32_t from = std::max(filled, preEnd);
        std::fill_n(table + from, size - from, Entry(0, lengths[0]));
    }
    return true;
}

int ReadBlockTables(ExtractorState& s, BitCursor& bits) {
    if (!ReadCodeLengths(s, bits, kTableBits, s.mainEntries.data(), s.mainLengths.data(),
                         kMainSymbols - 1) ||
        !ReadCodeLengths(s, bits, kTableBits, s.lengthEntries.data(), s.lengthLengths.data(),
                         kLengthSymbols - 1))
        return -1;
    const int count = static_cast<int>(PeekBits(bits, 15));
    SkipBits(s, bits, 15);
    return count;
}

namespace {

// The copy distance less one for a match symbol, with the recent-distance list updated, and the
// bonus its length symbol gets. The distance bits are read behind the symbol's `used` bits.
inline std::uint32_t MatchDistance(ExtractorState& s, BitCursor& bits, unsigned& used, unsigned sym,
                                   unsigned& bonus) {
    auto& recent = s.recentDistances;
    if (sym >= static_cast<unsigned>(kDistanceSymbolBase)) {
        const unsigned k = sym - kDistanceSymbolBase;
        std::uint32_t distance = k;
        if (k >= 2) {
            const unsigned extra = k - 1;
            MakeRoom(s, bits, used, extra);
            distance =
                (std::uint32_t{1} << extra) + PeekBitsAfter(bits, used, static_cast<int>(extra));
            used += extra;
        }
        s.recentFront = (s.recentFront + 3) & 3; // the oldest entry becomes the front
        recent[s.recentFront] = distance;
        bonus = 2 + (distance > 255) + (distance > 8191); // no branch: the class is random
        return distance;
    }
    const int e = static_cast<int>(sym) - kRepeatSymbolBase;
    const int front = s.recentFront;
    const std::uint32_t distance = recent[(front + e) & 3];
    for (int i = e; i > 0; --i)
        recent[(front + i) & 3] = recent[(front + i - 1) & 3];
    recent[front] = distance;
    bonus = 2 + (e > 1);
    return distance;
}

// The symbol loop. kFlat: the chunk cannot reach the window's end (checked by the caller), so
// the write position needs no wrapping and the count produced follows from it.
template <bool kFlat> void DecodeSymbolsIn(ExtractorState& s) {
    // The hot state lives in locals so that the window stores cannot force it back to memory;
    // the cursor is handed to the table reading by reference and written back once, at the end.
    std::uint8_t* const window = s.window.get();
    const std::uint32_t mask = s.windowMask;
    const std::uint32_t safeEnd = mask + 1 - kMaxMatch;
    const std::uint32_t first = s.position;
    std::uint32_t pos = first;
    int produced = s.produced;
    const std::uint32_t end = first + static_cast<std::uint32_t>(s.target - produced);
    BitCursor bits = s.bits;
    // A signed 16-bit count: a block that announces 0 symbols runs on through -1 and wraps.
    std::int16_t symbolsLeft = s.blockSymbolsLeft;
    bool failed = false;

    while (kFlat ? pos < end : produced < s.target) {
        if (symbolsLeft == 0) {
            // Through a copy: a reference to `bits` itself would keep it out of registers.
            BitCursor reading = bits;
            const int count = ReadBlockTables(s, reading);
            bits = reading;
            if (count < 0) {
                failed = true;
                break;
            }
            symbolsLeft = static_cast<std::int16_t>(count);
        }
        const unsigned entry = s.mainEntries[PeekBits(bits, kTableBits)];
        const unsigned sym = entry & kEntrySymbol;
        // A match's fields are read ahead and skipped together, with one refill test.
        unsigned used = entry >> kEntryShift;
        symbolsLeft = static_cast<std::int16_t>(symbolsLeft - 1);
        if (sym < 256) {
            SkipBits(s, bits, static_cast<int>(used));
            window[pos] = static_cast<std::uint8_t>(sym);
            if constexpr (kFlat) {
                ++pos;
            } else {
                pos = (pos + 1) & mask;
                ++produced;
            }
            continue;
        }

        unsigned bonus;
        const std::uint32_t distance = MatchDistance(s, bits, used, sym, bonus);
        MakeRoom(s, bits, used, kTableBits);
        const unsigned lengthEntry = s.lengthEntries[PeekBitsAfter(bits, used, kTableBits)];
        const unsigned lengthBits = lengthEntry >> kEntryShift;
        MakeRoom(s, bits, used, lengthBits);
        SkipBits(s, bits, static_cast<int>(used + lengthBits));
        const unsigned length = (lengthEntry & kEntrySymbol) + bonus;
        std::uint32_t src = (pos - distance - 1) & mask;
        if ((kFlat || pos < safeEnd) && src < safeEnd) {
            CopyMatch(window + pos, window + src, length);
            pos += length;
        } else {
            for (unsigned i = 0; i < length; ++i) {
                window[pos] = window[src];
                pos = kFlat ? pos + 1 : (pos + 1) & mask;
                src = (src + 1) & mask;
            }
        }
        if constexpr (!kFlat) produced += static_cast<int>(length);
    }

    if constexpr (kFlat) produced += static_cast<int>(pos - first);
    if (failed) {
        // The chunk counts as complete and P stays; the next chunk reads new codes.
        produced = s.target;
    }
    s.bits = bits;
    s.blockSymbolsLeft = symbolsLeft;
    s.position = pos;
    s.produced = produced;
}

} // namespace

void DecodeSymbols(ExtractorState& s) {
    // The last match may run up to kMaxMatch - 1 bytes past the target.
    const std::uint64_t reach =
        std::uint64_t{s.position} + static_cast<std::uint64_t>(s.target - s.produced) + kMaxMatch;
    if (reach <= s.windowMask)
        DecodeSymbolsIn<true>(s);
    else
        DecodeSymbolsIn<false>(s);
}

std::size_t DecodeChunk(ExtractorState& s, std::uint8_t* buffer, std::size_t size) {
    const std::uint32_t start = s.position;
    s.produced = 0;
    // A damaged member may claim far more bytes than its packed data can hold; once that data is
    // used up the member ends here, short of its size, and fails its CRC check.
    if (PackedDataUsedUp(s, s.bits)) return 0;
    std::uint32_t target = size > kMaxMatch ? static_cast<std::uint32_t>(size - kMaxMatch) : 0;
    if (static_cast<std::uint32_t>(s.remaining) < target)
        target = static_cast<std::uint32_t>(s.remaining);
    s.target = static_cast<int>(target);
    if (s.remaining > 0 && target != 0) {
        DecodeSymbols(s);
        CopyFromWindow(s, start, buffer, static_cast<std::size_t>(s.produced));
    }
    s.remaining -= s.produced;
    return static_cast<std::size_t>(s.produced);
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
    s.recentFront = 0;
    s.firstMember = false;
}

std::size_t ReadMemberChunk(ExtractorState& s, std::uint8_t* buffer, std::size_t size) {
    std::size_t count = 0;
    switch (s.member.compressionType) {
    case 0:
        count = CopyStored(s, buffer, size);
        break;
    case 1:
        count = DecodeChunk(s, buffer, size);
        break;
    default:
        s.Report(kMsgUnknownMethod);
        s.extractError = ErrUnsupported;
        break;
    }
    s.memberCrc = Crc32Update(s.memberCrc, buffer, count);
    return count;
}

} // namespace ace
