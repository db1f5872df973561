#include "payload_locator.h"

#include <array>
#include <cstring>

std::int64_t FindBytes(std::string_view text, const std::uint8_t* window, std::size_t length) {
    if (text.size() > length) return -1;
    for (std::size_t i = 0; i + text.size() <= length; ++i) {
        if (std::memcmp(window + i, text.data(), text.size()) == 0)
            return static_cast<std::int64_t>(i);
    }
    return -1;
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
