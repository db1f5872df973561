// An allocator for the match finders' big tables, which are read at random: it asks the kernel
// for large pages where it gives them on request (Linux's transparent huge pages), so that a walk
// through megabytes of links does not miss the address cache at nearly every step. Small
// allocations, and systems without the request, get ordinary memory.
#pragma once

#include "ace/writer/large_pages.h"

#include <cstddef>
#include <new>

namespace ace {

template <typename T> class LargePageAllocator {
public:
    using value_type = T;

    LargePageAllocator() = default;
    template <typename U> LargePageAllocator(const LargePageAllocator<U>&) {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kLargeFrom) return static_cast<T*>(::operator new(bytes));
        void* p = AllocateLargePages(bytes);
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }

    void deallocate(T* p, std::size_t n) {
        if (n * sizeof(T) < kLargeFrom)
            ::operator delete(p);
        else
            ReleaseLargePages(reinterpret_cast<std::uint8_t*>(p), n * sizeof(T));
    }

    template <typename U> bool operator==(const LargePageAllocator<U>&) const { return true; }

private:
    // Tables from this size on are worth a large page, even half of one unused.
    static constexpr std::size_t kLargeFrom = std::size_t{1} << 20;
};

} // namespace ace
