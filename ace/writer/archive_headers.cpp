/*
 * Serializes the archive header and member headers into byte vectors. Each builder lays out its
 * fields little-endian in a body vector starting with the block type, then AppendBlock prefixes
 * the body's 16-bit check and length.
 */
#include "ace/writer/archive_headers.h"

#include "ace/crc32.h"

#include <stdexcept>

namespace ace {
namespace {

// Little-endian: low byte first, so 0x1234 becomes 0x34, 0x12.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Wraps header bytes (from the block type on) with their check and size.
void AppendBlock(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& body) {
    // The length prefix is 16 bits, so a longer body could not be described.
    if (body.size() > 0xFFFF) throw std::runtime_error("header too long for the archive format");
    // Only the low 16 bits of the CRC are stored as the header check, ahead of the length.
    const std::uint32_t reg = Crc32Update(kCrcStart, body.data(), body.size());
    Put16(out, reg & 0xFFFF);
    Put16(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
}

} // namespace

void AppendArchiveHeader(std::vector<std::uint8_t>& out, bool solid, std::uint32_t created) {
    std::vector<std::uint8_t> body;
    body.push_back(0); // block type: archive header
    // Flags word: always marked verified, with the solid flag only for solid archives.
    Put16(body, kArchiveVerified | (solid ? kArchiveSolid : 0));
    for (char c : std::string("**ACE**"))
        body.push_back(static_cast<std::uint8_t>(c));
    body.push_back(10); // version needed to extract
    body.push_back(12); // version that wrote it
    body.push_back(1);  // host system
    body.push_back(0);  // volume number
    Put32(body, created);
    Put16(body, 0);
    Put16(body, 0);
    Put32(body, 0);
    body.push_back(0); // no verification text
    AppendBlock(out, body);
}

void AppendMemberHeader(std::vector<std::uint8_t>& out, const MemberHeaderFields& f) {
    // The fixed fields before the name take 31 bytes (1 + 2 + 5×4 + 1 + 1 + 2 + 2 + 2), so this
    // bound keeps the whole body within 0xFFFF.
    if (f.name.size() > 0xFFFF - 31) throw std::runtime_error("member name too long: " + f.name);
    std::vector<std::uint8_t> body;
    body.push_back(1); // block type: member header
    Put16(body, f.flags);
    Put32(body, f.packedSize);
    Put32(body, f.unpackedSize);
    Put32(body, f.dosDateTime);
    Put32(body, f.attributes);
    Put32(body, f.crc);
    body.push_back(f.type);
    body.push_back(f.quality);
    Put16(body, f.parameter);
    Put16(body, 0);
    Put16(body, static_cast<std::uint32_t>(f.name.size()));
    body.insert(body.end(), f.name.begin(), f.name.end());
    AppendBlock(out, body);
}

} // namespace ace
