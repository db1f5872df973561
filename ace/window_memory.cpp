#include "ace/window_memory.h"

#include <cstdlib>

namespace ace {
namespace {

std::uint8_t* HeapAllocate(std::size_t size) {
    // calloc: fresh pages arrive zeroed without being written first.
    return static_cast<std::uint8_t*>(std::calloc(size, 1));
}

void HeapRelease(std::uint8_t* bytes, std::size_t) {
    std::free(bytes);
}

WindowMemory current{HeapAllocate, HeapRelease};

} // namespace

void UseWindowMemory(const WindowMemory& memory) {
    current = memory;
}

const WindowMemory& CurrentWindowMemory() {
    return current;
}

} // namespace ace
