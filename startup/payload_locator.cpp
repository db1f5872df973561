#include "payload_locator.h"

#include <array>
#include <cstring>

std::int64_t FindBytes(std::string_view text, const std::uint8_t* window, std::size_t length) {
    // The library's search skips ahead on the first byte; a byte-by-byte compare at every
    // position made each package selection a noticeable part of an installation.
    const std::string_view bytes(reinterpret_cast<const char*>(window), length);
    const std::size_t at = bytes.find(text);
    return at == std::string_view::npos ? -1 : static_cast<std::int64_t>(at);
}

std::int64_t FindInExecutable(PayloadReader& self, std::string_view marker) {
    if (!self.Seek(0)) return -1;
    std::array<std::uint8_t, kSearchWindow> window{};
    // Only the bytes actually read are searched: stale bytes from an earlier window behind a
    // short last read must not produce a hit.
    std::size_t filled = self.Read(window.data(), kSearchWindow);
    std::int64_t base = 0;
    std::int64_t index = FindBytes(marker, window.data(), filled);
    if (index >= 0) return base + index;
    bool atEnd = filled < kSearchWindow;
    while (!atEnd) {
        std::memmove(window.data(), window.data() + kSearchStep, kSearchWindow - kSearchStep);
        std::size_t got = self.Read(window.data() + kSearchStep, kSearchStep);
        atEnd = got < kSearchStep;
        filled = kSearchStep + got;
        base += kSearchStep;
        index = FindBytes(marker, window.data(), filled);
        if (index >= 0) return base + index;
    }
    return -1;
}
