#include "ace/writer/archive_writer.h"

#include "ace/crc32.h"
#include "ace/writer/archive_headers.h"
#include "ace/writer/lz77_encoder.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>

namespace ace {
namespace {

// The reader keeps the first 2039 header bytes; a longer name would reach it cut short.
constexpr std::size_t kMaxNameBytes = 2039 - 31;

void CheckEntry(const WriterEntry& entry) {
    if (entry.name.empty()) throw std::runtime_error("member without a name");
    if (entry.name.size() > kMaxNameBytes)
        throw std::runtime_error("member name too long: " + entry.name);
    if (entry.data.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::runtime_error("file too large for the archive format: " + entry.name);
    if (entry.IsDirectory() && !entry.data.empty())
        throw std::runtime_error("directory with data: " + entry.name);
}

} // namespace

std::vector<std::uint8_t> WriteArchive(const std::vector<WriterEntry>& entries,
                                       const WriterOptions& options) {
    std::uint32_t created = 0;
    for (const auto& e : entries) {
        CheckEntry(e);
        created = std::max(created, e.dosDateTime); // deterministic, unlike the clock
    }
    std::vector<std::uint8_t> out;
    AppendArchiveHeader(out, options.solid, created);

    // A solid archive is one stream: later members may copy from earlier ones.
    std::vector<std::uint8_t> solidStream;
    std::unique_ptr<Lz77Encoder> solidEncoder;
    if (options.solid && !options.store) {
        std::size_t total = 0;
        for (const auto& e : entries)
            total += e.data.size();
        solidStream.reserve(total);
        for (const auto& e : entries)
            solidStream.insert(solidStream.end(), e.data.begin(), e.data.end());
        solidEncoder = std::make_unique<Lz77Encoder>(solidStream, options.level);
    }

    std::size_t streamPos = 0;
    for (const auto& entry : entries) {
        MemberHeaderFields h;
        h.name = entry.name;
        h.flags = kFlagData | (options.solid ? kMemberSolid : 0);
        h.dosDateTime = entry.dosDateTime;
        h.attributes = entry.attributes;
        h.unpackedSize = static_cast<std::uint32_t>(entry.data.size());
        h.crc = Crc32Update(kCrcStart, entry.data.data(), entry.data.size());

        std::vector<std::uint8_t> packed;
        if (!options.store && !entry.data.empty()) {
            if (solidEncoder) {
                packed = solidEncoder->EncodeMember(streamPos, streamPos + entry.data.size());
            } else {
                Lz77Encoder encoder(entry.data, options.level);
                packed = encoder.EncodeMember(0, entry.data.size());
            }
        }
        streamPos += entry.data.size();

        const bool compressed = !packed.empty() && packed.size() < entry.data.size();
        h.type = compressed ? kTypeLz77 : kTypeStored;
        const std::vector<std::uint8_t>& body = compressed ? packed : entry.data;
        h.packedSize = static_cast<std::uint32_t>(body.size());
        AppendMemberHeader(out, h);
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

} // namespace ace
