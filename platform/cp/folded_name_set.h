// The names of one folder, looked up ignoring ASCII case: an open-addressing table of the names'
// folded hashes beside the names themselves. A name that is not there, the usual question while
// files are made, costs one look at a small slot and no comparison of text; the node-based sets
// of the standard library cost a chain of pointers each, with a cache miss on every one (a
// folder of fifty thousand names no longer fits any cache).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cp {

class FoldedNameSet {
public:
    // Adds the name unless that very spelling is there already.
    void Insert(std::string_view name);
    // Takes out that very spelling, when there.
    void Erase(std::string_view name);
    // Whether a name equal to `name` ignoring ASCII case is there.
    bool ContainsFolded(std::string_view name) const;
    // Of the names equal to `name` ignoring ASCII case, the first in byte order.
    std::optional<std::string> FirstFolded(std::string_view name) const;
    std::size_t Size() const { return live_; }

private:
    // A slot: the name's folded hash and where the name is kept (kEmpty, kErased, or the
    // position in names_ plus kFirstName).
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t where = 0;
    };
    static constexpr std::uint32_t kEmpty = 0;
    static constexpr std::uint32_t kErased = 1;
    static constexpr std::uint32_t kFirstName = 2;

    static std::uint32_t FoldedHash(std::string_view name);
    void Grow();

    std::vector<Slot> slots_;        // a power of two of them, or none
    std::vector<std::string> names_; // by position; an erased one is empty and listed in free_
    std::vector<std::uint32_t> free_;
    std::size_t live_ = 0;
    std::size_t used_ = 0; // slots not empty: live and erased ones
};

} // namespace cp
