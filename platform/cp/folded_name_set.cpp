/*
 * Keeps a folder's names by position in names_, with a linear-probing slot array keyed by a hash
 * taken ignoring case. Insert and Erase match the exact spelling. ContainsFolded and FirstFolded
 * compare ignoring ASCII case among slots with an equal hash. Erase marks its slot kErased and
 * recycles the name's position through free_, and Grow rebuilds the array without those marks.
 */
#include "folded_name_set.h"

#include "ascii_case.h"

namespace cp {
namespace {

constexpr std::size_t kFirstSlots = 16;

} // namespace

// Each byte is upper-cased before it is mixed in, so names that differ only in ASCII case hash
// alike and meet on one probe chain. The 64-bit result is folded to 32 bits by xoring its halves.
std::uint32_t FoldedNameSet::FoldedHash(std::string_view name) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : name)
        h = (h ^ static_cast<unsigned char>(AsciiUpper(c))) * 1099511628211ull;
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

void FoldedNameSet::Grow() {
    // Three times the room the live names need at least (a table of a large folder stays small
    // enough for the processor's cache); erased slots go.
    std::size_t size = kFirstSlots;
    // With 20 live names, 3 × 21 = 63, so the size doubles from 16 to 32 to 64.
    while (size < 3 * (live_ + 1))
        size *= 2;
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(size, Slot{});
    const std::size_t mask = size - 1;
    for (const Slot& slot : old) {
        // Only live slots move across, so afterwards used_ equals live_.
        if (slot.where < kFirstName) continue;
        std::size_t at = slot.hash & mask;
        while (slots_[at].where != kEmpty)
            at = (at + 1) & mask;
        slots_[at] = slot;
    }
    used_ = live_;
}

void FoldedNameSet::Insert(std::string_view name) {
    // At most half the slots in use (erased ones count): probes stay short.
    if (2 * (used_ + 1) > slots_.size()) Grow();
    const std::uint32_t hash = FoldedHash(name);
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash & mask;
    std::size_t reuse = slots_.size(); // the first erased slot on the way
    for (;; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.where == kEmpty) break;
        if (slot.where == kErased) {
            if (reuse == slots_.size()) reuse = at;
        } else if (slot.hash == hash && names_[slot.where - kFirstName] == name) {
            return;
        }
    }
    std::uint32_t position;
    if (!free_.empty()) {
        position = free_.back();
        free_.pop_back();
        names_[position] = name;
    } else {
        position = static_cast<std::uint32_t>(names_.size());
        names_.emplace_back(name);
    }
    // Refilling an erased slot leaves used_ as it was, because that slot was already counted.
    if (reuse != slots_.size()) {
        at = reuse;
    } else {
        ++used_;
    }
    slots_[at] = Slot{hash, position + kFirstName};
    ++live_;
}

void FoldedNameSet::Erase(std::string_view name) {
    if (slots_.empty()) return;
    const std::uint32_t hash = FoldedHash(name);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask; slots_[at].where != kEmpty; at = (at + 1) & mask) {
        Slot& slot = slots_[at];
        if (slot.where < kFirstName || slot.hash != hash) continue;
        const std::uint32_t position = slot.where - kFirstName;
        if (names_[position] != name) continue;
        names_[position] = std::string();
        free_.push_back(position);
        slot.where = kErased;
        --live_;
        return;
    }
}

bool FoldedNameSet::ContainsFolded(std::string_view name) const {
    if (slots_.empty()) return false;
    const std::uint32_t hash = FoldedHash(name);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask; slots_[at].where != kEmpty; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.where >= kFirstName && slot.hash == hash &&
            EqualsIgnoringCase(names_[slot.where - kFirstName], name))
            return true;
    }
    return false;
}

std::optional<std::string> FoldedNameSet::FirstFolded(std::string_view name) const {
    if (slots_.empty()) return std::nullopt;
    const std::uint32_t hash = FoldedHash(name);
    const std::size_t mask = slots_.size() - 1;
    const std::string* first = nullptr;
    for (std::size_t at = hash & mask; slots_[at].where != kEmpty; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.where < kFirstName || slot.hash != hash) continue;
        const std::string& candidate = names_[slot.where - kFirstName];
        // Several spellings can match; the smallest in byte order wins, so "README" beats "Readme"
        // because 'E' sorts before 'e'.
        if (EqualsIgnoringCase(candidate, name) && (!first || candidate < *first))
            first = &candidate;
    }
    if (!first) return std::nullopt;
    return *first;
}

} // namespace cp
