// The decoder's window in huge pages where the host has them: filling a 1 MiB window page by page
// takes hundreds of page faults, a noticeable share of a whole `kvpack ace test`.
#pragma once

#include <cstdint>

// Makes the windows allocated from now on come from huge pages when an archive of `packedBytes`
// is likely to fill much of its window, from the heap otherwise: a huge page is zeroed whole at
// its first touch, which costs a small archive more than its few ordinary page faults.
void UseHostWindowMemory(std::uint64_t packedBytes);
