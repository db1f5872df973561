/*
 * Gives zeroed memory aligned to a large page. On Linux it maps anonymous memory with one spare
 * large page, trims the unaligned ends and advises huge pages; elsewhere it uses aligned_alloc and
 * memset. Allocate and release both round the size the same way, so release must be passed the
 * size that was allocated.
 */
#include "ace/writer/large_pages.h"

#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace ace {
namespace {

// Rounds up to whole large pages by masking, which needs kLargePage to be a power of two: 3 MiB
// becomes 4 MiB.
std::size_t Rounded(std::size_t size) {
    return (size + kLargePage - 1) & ~(kLargePage - 1);
}

} // namespace

#if defined(__linux__)

std::uint8_t* AllocateLargePages(std::size_t size) {
    const std::size_t length = Rounded(size);
    // One large page more than needed, then the ends cut off to align the rest.
    void* const mapped = ::mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const auto from = reinterpret_cast<std::uintptr_t>(mapped);
    // For a mapping that starts 0.5 MiB past a boundary, start is 1.5 MiB in; that head is
    // unmapped, and the tail below is then 2 - 1.5 = 0.5 MiB.
    const std::uintptr_t start = (from + kLargePage - 1) & ~std::uintptr_t{kLargePage - 1};
    if (start > from) ::munmap(mapped, start - from);
    if (const std::size_t tail = from + length + kLargePage - (start + length); tail > 0)
        ::munmap(reinterpret_cast<void*>(start + length), tail);
    auto* const bytes = reinterpret_cast<std::uint8_t*>(start);
#if defined(MADV_HUGEPAGE)
    ::madvise(bytes, length, MADV_HUGEPAGE); // advice only: without it, ordinary pages
#endif
    return bytes;
}

void ReleaseLargePages(std::uint8_t* bytes, std::size_t size) {
    // Unmaps the rounded length, which matches the aligned span kept after trimming.
    if (bytes) ::munmap(bytes, Rounded(size));
}

#else

std::uint8_t* AllocateLargePages(std::size_t size) {
    void* const bytes = std::aligned_alloc(kLargePage, Rounded(size));
    if (bytes) std::memset(bytes, 0, Rounded(size));
    return static_cast<std::uint8_t*>(bytes);
}

void ReleaseLargePages(std::uint8_t* bytes, std::size_t) {
    std::free(bytes);
}

#endif

} // namespace ace
