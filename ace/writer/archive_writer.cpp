#include "ace/writer/archive_writer.h"

#include "ace/writer/archive_headers.h"
#include "ace/writer/archive_output.h"
#include "ace/writer/entry_reader.h"
#include "ace/writer/lz77_encoder.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>

namespace ace {
namespace {

// The reader keeps the first 2039 header bytes; a longer name would reach it cut short.
constexpr std::size_t kMaxNameBytes = 2039 - 31;

constexpr std::size_t kCopyChunk = std::size_t{1} << 16;

void CheckEntry(const WriterEntry& entry) {
    if (entry.name.empty()) throw std::runtime_error("member without a name");
    if (entry.name.size() > kMaxNameBytes)
        throw std::runtime_error("member name too long: " + entry.name);
    if (entry.Size() > std::numeric_limits<std::uint32_t>::max())
        throw std::runtime_error("file too large for the archive format: " + entry.name);
    if (entry.IsDirectory() && entry.Size() != 0)
        throw std::runtime_error("directory with data: " + entry.name);
}

// The bytes of all entries in a row, as one solid stream; keeps each entry's CRC once it has
// been read to its end.
class SolidStream {
public:
    explicit SolidStream(const std::vector<WriterEntry>& entries)
        : entries_(entries), crcs_(entries.size()) {}

    std::size_t Read(std::uint8_t* to, std::size_t max) {
        while (next_ < entries_.size()) {
            if (!reader_) reader_.emplace(entries_[next_]);
            const std::size_t got = reader_->Read(to, max);
            if (reader_->AtEnd()) {
                reader_->Read(to, 0); // checks that the file did not grow
                crcs_[next_++] = reader_->Crc();
                reader_.reset();
            }
            if (got) return got;
        }
        return 0;
    }

    // Only for an entry whose bytes were all read.
    std::uint32_t Crc(std::size_t index) const {
        if (index >= next_) throw std::logic_error("CRC of an entry not read yet");
        return crcs_[index];
    }

private:
    const std::vector<WriterEntry>& entries_;
    std::vector<std::uint32_t> crcs_;
    std::size_t next_ = 0;
    std::optional<EntryReader> reader_;
};

// Copies the entry's bytes as they are; returns their CRC.
std::uint32_t CopyStored(const WriterEntry& entry, ArchiveOutput& out) {
    EntryReader reader(entry);
    std::vector<std::uint8_t> chunk(
        static_cast<std::size_t>(std::min<std::uint64_t>(entry.Size(), kCopyChunk)));
    while (const std::size_t got = reader.Read(chunk.data(), chunk.size()))
        out.Write(std::span(chunk.data(), got));
    return reader.Crc();
}

void PutHeader(ArchiveOutput& out, std::uint64_t offset, const MemberHeaderFields& h) {
    std::vector<std::uint8_t> header;
    AppendMemberHeader(header, h);
    if (offset == out.Position())
        out.Write(header);
    else
        out.Overwrite(offset, header);
}

} // namespace

void WriteArchive(const std::vector<WriterEntry>& entries, const WriterOptions& options,
                  ArchiveOutput& out) {
    std::uint32_t created = 0;
    std::uint64_t total = 0;
    for (const auto& e : entries) {
        CheckEntry(e);
        created = std::max(created, e.dosDateTime); // deterministic, unlike the clock
        total += e.Size();
    }
    {
        std::vector<std::uint8_t> header;
        AppendArchiveHeader(header, options.solid, created);
        out.Write(header);
    }

    // A solid archive is one stream: later members may copy from earlier ones.
    std::unique_ptr<SolidStream> solidStream;
    std::unique_ptr<Lz77Encoder> solidEncoder;
    if (options.solid && !options.store) {
        solidStream = std::make_unique<SolidStream>(entries);
        solidEncoder = std::make_unique<Lz77Encoder>(
            total, options.level, options.searchAhead,
            [s = solidStream.get()](std::uint8_t* to, std::size_t max) {
                return s->Read(to, max);
            });
    }

    for (std::size_t i = 0; i < entries.size(); ++i) {
        const WriterEntry& entry = entries[i];
        const std::uint64_t size = entry.Size();
        MemberHeaderFields h;
        h.name = entry.name;
        h.flags = kFlagData | (options.solid ? kMemberSolid : 0);
        h.dosDateTime = entry.dosDateTime;
        h.attributes = entry.attributes;
        h.unpackedSize = static_cast<std::uint32_t>(size);

        // The header goes first with its data fields open, and is completed after the data.
        const std::uint64_t headerOffset = out.Position();
        PutHeader(out, headerOffset, h);
        const std::uint64_t dataOffset = out.Position();

        std::optional<std::uint32_t> crc;
        std::uint64_t packed = 0;
        bool paid = false;
        if (!options.store && size > 0) {
            // Packed bytes that reach the plain size are not written: the member is stored.
            paid = true;
            const PackedSink sink = [&](std::span<const std::uint8_t> bytes) {
                if (!paid) return;
                if (packed + bytes.size() >= size) {
                    paid = false;
                    return;
                }
                out.Write(bytes);
                packed += bytes.size();
            };
            if (solidEncoder) {
                solidEncoder->EncodeMember(size, sink);
                crc = solidStream->Crc(i);
            } else {
                EntryReader reader(entry);
                Lz77Encoder encoder(
                    size, options.level, options.searchAhead,
                    [&](std::uint8_t* to, std::size_t max) { return reader.Read(to, max); });
                encoder.EncodeMember(size, sink);
                reader.Read(nullptr, 0); // checks that the file did not grow
                crc = reader.Crc();
            }
            if (!paid) out.Truncate(dataOffset);
        }
        if (!paid) {
            const std::uint32_t storedCrc = CopyStored(entry, out);
            if (crc && *crc != storedCrc)
                throw std::runtime_error(entry.name + " changed while being archived");
            crc = storedCrc;
            packed = size;
        }
        h.type = paid ? kTypeLz77 : kTypeStored;
        h.packedSize = static_cast<std::uint32_t>(packed);
        h.crc = *crc;
        PutHeader(out, headerOffset, h);
    }
}

std::vector<std::uint8_t> WriteArchive(const std::vector<WriterEntry>& entries,
                                       const WriterOptions& options) {
    VectorOutput out;
    WriteArchive(entries, options, out);
    return out.Take();
}

} // namespace ace
