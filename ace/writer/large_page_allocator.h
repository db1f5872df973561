// An allocator for the match finders' big tables, which are read at random: it asks the kernel
// for large pages where it gives them on request (Linux's transparent huge pages), so that a walk
// through megabytes of links does not miss the address cache at nearly every step. Small
// allocations, and systems without the request, get ordinary memory.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace ace {

template <typename T> class LargePageAllocator {
public:
    using value_type = T;

    LargePageAllocator() = default;
    template <typename U> LargePageAllocator(const LargePageAllocator<U>&) {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kLargeFrom) return static_cast<T*>(::operator new(bytes));
        // Whole large pages, aligned to one, so that none of the table sits in small pages.
        const std::size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
        void* p = std::aligned_alloc(kLargePage, rounded);
        if (!p) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        madvise(p, rounded, MADV_HUGEPAGE); // only advice: without it the table still works
#endif
        return static_cast<T*>(p);
    }

    void deallocate(T* p, std::size_t n) {
        if (n * sizeof(T) < kLargeFrom)
            ::operator delete(p);
        else
            std::free(p);
    }

    template <typename U> bool operator==(const LargePageAllocator<U>&) const {
        return true;
    }

private:
    static constexpr std::size_t kLargePage = std::size_t{2} << 20;
    // Tables from this size on are worth a large page, even half of one unused.
    static constexpr std::size_t kLargeFrom = std::size_t{1} << 20;
};

} // namespace ace
