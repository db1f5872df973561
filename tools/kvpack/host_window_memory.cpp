#include "host_window_memory.h"

#include "ace/window_memory.h"
#include "ace/writer/large_pages.h"

void UseHostWindowMemory(std::uint64_t packedBytes) {
    // Packed data of this size unpacks to a quarter of the 1 MiB window or more at the usual
    // ratios, where one huge page costs less than the ordinary faults.
    constexpr std::uint64_t kHugeFrom = std::uint64_t{128} << 10;
    static const ace::WindowMemory heap = ace::CurrentWindowMemory();
    ace::UseWindowMemory(packedBytes >= kHugeFrom
                             ? ace::WindowMemory{ace::AllocateLargePages, ace::ReleaseLargePages}
                             : heap);
}
