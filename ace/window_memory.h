// Where the dictionary window's memory comes from. By default the C heap; a host can hand out
// memory that comes in larger pages, so that filling the window takes fewer page faults.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ace {

struct WindowMemory {
    // `size` zeroed bytes, or nullptr.
    std::uint8_t* (*allocate)(std::size_t size);
    // Gives back what `allocate` returned for the same `size`.
    void (*release)(std::uint8_t* bytes, std::size_t size);
};

// The memory of the windows allocated from now on; each window is released as it came.
void UseWindowMemory(const WindowMemory& memory);
const WindowMemory& CurrentWindowMemory();

} // namespace ace
