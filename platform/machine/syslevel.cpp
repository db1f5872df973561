/*
 * Builds and reads the byte image of a SYSLEVEL file: a 37-byte header whose bytes 33 to 36 hold
 * the little-endian offset of a data record. BuildSyslevel writes the header, points that offset
 * at the byte right after it, and fills the record with the version byte, the level text (twice)
 * and a name. ParseSyslevel, for bytes in memory, and ReadSyslevelFile, for a host file, both find
 * the record through RecordOffset and hand its first 15 bytes to ParseRecord. For a version byte
 * such as 0x40, a built image reads back the same version and the FixPak clamped to 0 to 999.
 */
#include "syslevel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace machine {
namespace {

// Byte offsets in the header and the record; they must agree with kSyslevelHeaderSize, since the
// offset field fills the header's last four bytes.
constexpr std::size_t kRecordOffsetField = 33;
constexpr std::size_t kVersionInRecord = 3;
constexpr std::size_t kLevelInRecord = 7;
constexpr std::size_t kLevelLength = 8;
constexpr std::size_t kPreviousLevelInRecord = 15;
constexpr std::size_t kNameInRecord = 23;
constexpr std::size_t kNameLength = 80;

// Reading stops at the end of the level text, so 15 bytes of a record are enough and the name is
// never read.
constexpr std::size_t kRecordNeeded = kLevelInRecord + kLevelLength;

// Little endian: bytes 25 00 00 00 give offset 37.
std::uint32_t RecordOffset(const std::uint8_t* header) {
    std::uint32_t offset = 0;
    for (int i = 0; i < 4; ++i)
        offset |= std::uint32_t(header[kRecordOffsetField + i]) << (8 * i);
    return offset;
}

// The first kRecordNeeded bytes of a data record.
SyslevelInfo ParseRecord(const std::uint8_t* record) {
    SyslevelInfo info;
    info.version = record[kVersionInRecord];
    char level[kLevelLength + 1] = {};
    std::memcpy(level, record + kLevelInRecord, kLevelLength);
    // The buffer has one more byte than the text, and it stays zero, so strtol stops there.
    // Parsing "XR04015" from its fifth character reads "015", which gives 15.
    info.fixpak = static_cast<int>(std::strtol(level + 4, nullptr, 10));
    return info;
}

void PutText(std::vector<std::uint8_t>& bytes, std::size_t at, const std::string& text,
             std::size_t room) {
    // Copies at most room bytes and writes no terminator; the vector starts zeroed, so a shorter
    // text is followed by zero bytes.
    std::memcpy(bytes.data() + at, text.data(), std::min(text.size(), room));
}

} // namespace

std::vector<std::uint8_t> BuildSyslevel(std::uint8_t version, int fixpak, const std::string& name) {
    // Zero-filled, so every byte left unwritten, including the one after each text, is zero.
    std::vector<std::uint8_t> bytes(kSyslevelHeaderSize + kSyslevelRecordSize, 0);
    bytes[0] = 0xFF;
    bytes[1] = 0xFF;
    PutText(bytes, 2, "SYSLEVEL", 8);
    bytes[15] = 1; // layout version of the table
    const std::uint32_t recordOffset = kSyslevelHeaderSize;
    for (int i = 0; i < 4; ++i)
        bytes[kRecordOffsetField + i] = static_cast<std::uint8_t>(recordOffset >> (8 * i));

    std::uint8_t* record = bytes.data() + recordOffset;
    record[0] = 0x00; // system id, little endian
    record[1] = 0x10;
    record[2] = 1; // edition
    record[kVersionInRecord] = version;
    char level[16];
    // Version 0x40 with FixPak 15 gives "XR04015", seven characters. A FixPak below 0 is written
    // as 0 and one above 999 as 999.
    std::snprintf(level, sizeof level, "XR0%u%03d", (version >> 4) & 0x0F,
                  fixpak < 0 ? 0 : (fixpak > 999 ? 999 : fixpak));
    PutText(bytes, recordOffset + kLevelInRecord, level, kLevelLength - 1);
    PutText(bytes, recordOffset + kPreviousLevelInRecord, level, kLevelLength - 1);
    PutText(bytes, recordOffset + kNameInRecord, name, kNameLength - 1);
    return bytes;
}

std::optional<SyslevelInfo> ParseSyslevel(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < kSyslevelHeaderSize) return std::nullopt;
    const std::uint32_t offset = RecordOffset(bytes.data());
    // Checking offset > size first keeps size - offset from wrapping around.
    if (offset > bytes.size() || bytes.size() - offset < kRecordNeeded) return std::nullopt;
    return ParseRecord(bytes.data() + offset);
}

std::optional<SyslevelInfo> ReadSyslevelFile(const std::filesystem::path& hostFile) {
    // Without O_NONBLOCK a FIFO in the file's place would hold the open for good.
    const int fd = ::open(hostFile.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st;
    std::uint8_t header[kSyslevelHeaderSize];
    std::uint8_t record[kRecordNeeded];
    // A file shorter than the header, or one that ends before the record's first 15 bytes, makes
    // pread return fewer bytes, and the result is nothing.
    const bool read =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        ::pread(fd, header, sizeof header, 0) == ssize_t(sizeof header) &&
        ::pread(fd, record, sizeof record, off_t(RecordOffset(header))) == ssize_t(sizeof record);
    ::close(fd);
    if (!read) return std::nullopt;
    return ParseRecord(record);
}

} // namespace machine
