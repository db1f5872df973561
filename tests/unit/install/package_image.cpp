/*
 * Builds test archives with the archive writer from package specifications, finds and patches
 * member headers in the result, and wraps archives into a payload of filler and per-archive
 * markers. BuildArchive turns each PackageMember into a writer entry with one fixed DOS time.
 * MemberHeaderOffset walks the block headers the writer produced, so a test can find a member and
 * change its header or data; FixHeaderCheck then makes the header check match again.
 * SupportPackage and MainPackage supply the member lists, mixing product files read from the
 * source tree with generated text and poorly compressing noise.
 */
#include "package_image.h"

#include "ace/crc32.h"
#include "ace/writer/archive_writer.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Little-endian reads go through at(), so reading past the end throws std::out_of_range instead of
// reading beyond the buffer.
std::uint16_t Le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b.at(at) | (b.at(at + 1) << 8));
}
// Joins two 16-bit halves, low half first: bytes 01 02 03 04 give 0x04030201.
std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return Le16(b, at) | (static_cast<std::uint32_t>(Le16(b, at + 2)) << 16);
}

std::string ProductFile(const std::string& relative) {
    std::ifstream in(std::string(KV_SOURCE_DIR) + "/product/" + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Bytes that compress poorly, so the solid window has work across members.
std::string Noise(std::size_t size, std::uint32_t seed) {
    std::string out(size, '\0');
    for (char& c : out) {
        seed = seed * 1103515245u + 12345u;
        // Keeps bits 23 to 30 of each state as the byte, so the same size and seed always give the
        // same bytes.
        c = static_cast<char>(seed >> 23);
    }
    return out;
}

std::string Lines(const std::string& word, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += word + " line " + std::to_string(i) + "\r\n";
    return out;
}

} // namespace

std::vector<std::uint8_t> BuildArchive(const PackageSpec& package) {
    std::vector<ace::WriterEntry> entries;
    for (const PackageMember& m : package.members) {
        ace::WriterEntry e;
        e.name = m.name;
        e.data.assign(m.data.begin(), m.data.end());
        e.dosDateTime = kMemberDosTime;
        // 0x10 is the DOS directory attribute and 0x20 the archive attribute.
        e.attributes = m.directory ? 0x10 : 0x20;
        entries.push_back(std::move(e));
    }
    ace::WriterOptions options;
    options.solid = package.solid;
    options.store = package.store;
    return ace::WriteArchive(entries, options);
}

// Walks block headers from offset 0. Bytes 2-3 hold the header size counted after the first four
// bytes, byte 4 the type, bytes 5-6 the flags, and, when flag bit 0 is set, bytes 7-10 the size of
// the data after the header. Only type 1 blocks count toward index, and running off the end
// throws.
std::size_t MemberHeaderOffset(const std::vector<std::uint8_t>& archive, std::size_t index) {
    std::size_t at = 0;
    std::size_t members = 0;
    while (at + 4 <= archive.size()) {
        const std::size_t size = Le16(archive, at + 2);
        const std::uint8_t type = archive.at(at + 4);
        const std::uint16_t flags = Le16(archive, at + 5);
        const std::uint32_t data = (flags & 1) ? Le32(archive, at + 7) : 0;
        if (type == 1 && members++ == index) return at;
        // A header at offset 10 with size 30 and 500 data bytes moves the walk to 10 + 4 + 30 +
        // 500 = 544.
        at += 4 + size + data;
    }
    throw std::runtime_error("no member " + std::to_string(index) + " in the archive");
}

std::size_t MemberDataOffset(const std::vector<std::uint8_t>& archive, std::size_t index) {
    const std::size_t at = MemberHeaderOffset(archive, index);
    return at + 4 + Le16(archive, at + 2);
}

void FixHeaderCheck(std::vector<std::uint8_t>& archive, std::size_t offset) {
    const std::size_t size = Le16(archive, offset + 2);
    // CRC-32 over the header bytes after the first four, so the check field itself is not covered;
    // its low 16 bits go little-endian into bytes 0-1.
    const std::uint32_t crc = ace::Crc32Update(ace::kCrcStart, archive.data() + offset + 4, size);
    archive[offset] = static_cast<std::uint8_t>(crc);
    archive[offset + 1] = static_cast<std::uint8_t>(crc >> 8);
}

std::vector<std::uint8_t> BuildPayload(const std::vector<std::vector<std::uint8_t>>& archives,
                                       const std::vector<std::size_t>& memberCounts) {
    std::vector<std::uint8_t> bytes(4096, 'x');
    for (std::size_t i = 0; i < archives.size(); ++i) {
        // Index and member count are joined without a separator, so package 1 with 8 members and
        // 1234 bytes gives "KAVRIN-ACE18-1234~". memberCounts needs an entry for each archive,
        // since [] does not check the index.
        const std::string marker = "KAVRIN-ACE" + std::to_string(i) +
                                   std::to_string(memberCounts[i]) + "-" +
                                   std::to_string(archives[i].size()) + "~";
        bytes.insert(bytes.end(), marker.begin(), marker.end());
        bytes.insert(bytes.end(), archives[i].begin(), archives[i].end());
    }
    return bytes;
}

PackageSpec SupportPackage() {
    return {{{"driver.tab", ProductFile("support/driver.tab")},
             {"license.txt", Lines("licence", 40)},
             {"readme.txt", Lines("readme", 60)},
             {"history.txt", Lines("history", 30)}},
            false,
            false};
}

PackageSpec MainPackage() {
    // Fields in order: members, solid, store. This package is solid and compressed, and its two
    // folder members carry no data and come before the files inside them.
    return {{{"USERDIR", "", true},
             {"USERDIR\\disk", "", true},
             {"USERDIR\\disk\\setup.cmd", ProductFile("main/USERDIR/disk/setup.cmd")},
             {"USERDIR\\disk\\zizoro.dll", Noise(30000, 7) + Lines("zizoro", 200)},
             {"USERDIR\\disk\\orvmode.dat", Lines("mode 1024x768", 80)},
             {"USERDIR\\readme.txt", Lines("readme", 60)},
             {"OS2\\drivers\\tessarn\\graphics.bpd", Lines("graphics", 900) + Noise(5000, 3)},
             {"USERDIR\\whatsnew.txt", Lines("whatsnew", 50)}},
            true,
            false};
}
