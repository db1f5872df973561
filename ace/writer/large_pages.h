// Memory in large pages where the host gives them on request (Linux's transparent huge pages):
// tables and windows read at random then miss the address cache far less often, and a window
// filled page by page takes one fault where it took hundreds.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ace {

// The large page of x86-64 and most others; elsewhere the request is merely ignored.
constexpr std::size_t kLargePage = std::size_t{2} << 20;

// `size` bytes, zeroed, aligned to a large page and rounded up to whole ones, so that none of it
// sits in small pages; nullptr when the host has no memory for it.
std::uint8_t* AllocateLargePages(std::size_t size);
// Gives back what AllocateLargePages(size) returned.
void ReleaseLargePages(std::uint8_t* bytes, std::size_t size);

} // namespace ace
