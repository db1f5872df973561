// Wraps raw fuzz bytes as the packed data of one member inside an archive whose headers carry
// correct checks, so that the decoder sees the mutations instead of the header check.
#pragma once

#include "ace/crc32.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace acefuzz {

inline void Put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void PutBlock(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& header) {
    Put16(out, ace::Crc32Update(ace::kCrcStart, header.data(), header.size()) & 0xFFFF);
    Put16(out, static_cast<std::uint32_t>(header.size()));
    out.insert(out.end(), header.begin(), header.end());
}

// `control` picks solid or not, the method and the unpacked size (below 8 KiB, to keep runs fast).
inline std::vector<std::uint8_t> WrapAsMember(const std::uint8_t* control, const std::uint8_t* data,
                                              std::size_t size) {
    const bool solid = control[0] & 2;
    const std::uint8_t method = (control[0] & 4) ? 0 : 1;
    const std::uint32_t unpacked = control[1] | ((control[2] & 0x1F) << 8);
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> h{0,   0,   static_cast<std::uint8_t>(solid ? 0x90 : 0x10),
                                '*', '*', 'A',
                                'C', 'E', '*',
                                '*', 10,  12,
                                1,   0};
    h.resize(h.size() + 13, 0); // creation time, reserved, no verification text
    PutBlock(out, h);
    for (int copy = 0; copy < 2; ++copy) { // two members: the second runs on in a solid window
        std::vector<std::uint8_t> m{1, 0x01, static_cast<std::uint8_t>(solid ? 0x80 : 0)};
        auto put32 = [&](std::uint32_t v) {
            Put16(m, v & 0xFFFF);
            Put16(m, v >> 16);
        };
        put32(static_cast<std::uint32_t>(size));
        put32(unpacked);
        put32(0);
        put32(0x20);
        put32(0);
        m.push_back(method);
        m.push_back(3);
        Put16(m, 10);
        Put16(m, 0);
        Put16(m, 1);
        m.push_back('f');
        PutBlock(out, m);
        out.insert(out.end(), data, data + size);
    }
    return out;
}

// Rewrites the check of every block header found walking from the start, so that mutated
// header fields get past the check.
inline void RepairChecks(std::vector<std::uint8_t>& b) {
    std::size_t at = 0;
    while (at + 4 <= b.size()) {
        const std::size_t size = b[at + 2] | (b[at + 3] << 8);
        if (at + 4 + size > b.size()) break;
        const std::uint32_t reg = ace::Crc32Update(ace::kCrcStart, b.data() + at + 4, size);
        b[at] = static_cast<std::uint8_t>(reg);
        b[at + 1] = static_cast<std::uint8_t>(reg >> 8);
        std::size_t data = 0;
        if (size >= 7 && (b[at + 5] & 1))
            data = b[at + 7] | (b[at + 8] << 8) | (b[at + 9] << 16) |
                   (static_cast<std::size_t>(b[at + 10]) << 24);
        at += 4 + size + data;
    }
}

} // namespace acefuzz
