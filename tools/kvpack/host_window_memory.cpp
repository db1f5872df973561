#include "host_window_memory.h"

#include "ace/window_memory.h"

#include <cstdint>
#include <sys/mman.h>

namespace {

// The huge page size of x86-64 and most others; elsewhere the advice is merely ignored.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t Rounded(std::size_t size) {
    return (size + kHugePage - 1) & ~(kHugePage - 1);
}

// Anonymous memory (zeroed), aligned to a huge page so that the kernel can back it with one.
std::uint8_t* HugeAllocate(std::size_t size) {
    const std::size_t length = Rounded(size);
    void* const mapped = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const auto from = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t start = (from + kHugePage - 1) & ~std::uintptr_t{kHugePage - 1};
    if (start > from) ::munmap(mapped, start - from);
    if (const std::size_t tail = from + length + kHugePage - (start + length); tail > 0)
        ::munmap(reinterpret_cast<void*>(start + length), tail);
    auto* const bytes = reinterpret_cast<std::uint8_t*>(start);
#if defined(MADV_HUGEPAGE)
    ::madvise(bytes, length, MADV_HUGEPAGE); // advice only: without it, ordinary pages
#endif
    return bytes;
}

void HugeRelease(std::uint8_t* bytes, std::size_t size) {
    ::munmap(bytes, Rounded(size));
}

} // namespace

void UseHostWindowMemory(std::uint64_t packedBytes) {
    // Packed data of this size unpacks to a quarter of the 1 MiB window or more at the usual
    // ratios, where one huge page costs less than the ordinary faults.
    constexpr std::uint64_t kHugeFrom = std::uint64_t{128} << 10;
    static const ace::WindowMemory heap = ace::CurrentWindowMemory();
    ace::UseWindowMemory(packedBytes >= kHugeFrom ? ace::WindowMemory{HugeAllocate, HugeRelease}
                                                  : heap);
}
