/*
 * Streams one entry's bytes in order, from its in-memory data or from the host file opened at
 * construction, adding each chunk to a running CRC and byte count. The host file is checked
 * against the size recorded when it was collected: a short read or any byte left past that size
 * throws.
 */
#include "ace/writer/entry_reader.h"

#include "ace/crc32.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace ace {

// Only a reference to the entry is kept, so the WriterEntry must outlive the reader.
EntryReader::EntryReader(const WriterEntry& entry) : entry_(entry), crc_(kCrcStart) {
    if (entry.source.empty()) return;
    file_.open(entry.source, std::ios::binary);
    if (!file_) throw std::runtime_error("cannot read " + entry.source.string());
}

std::size_t EntryReader::Read(std::uint8_t* to, std::size_t max) {
    const std::uint64_t left = entry_.Size() - done_;
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(max, left));
    // All bytes are delivered; peeking one more byte catches a file that grew since collection.
    if (want == 0) {
        // A file that grew since it was collected would not match its header.
        if (!entry_.source.empty() && file_.peek() != std::ifstream::traits_type::eof())
            throw std::runtime_error(entry_.source.string() + " changed while being archived");
        return 0;
    }
    if (entry_.source.empty()) {
        std::memcpy(to, entry_.data.data() + done_, want);
    } else {
        file_.read(reinterpret_cast<char*>(to), static_cast<std::streamsize>(want));
        // A short read is a read error when the stream went bad, otherwise the file shrank.
        if (static_cast<std::size_t>(file_.gcount()) != want)
            throw std::runtime_error(file_.bad() ? "cannot read " + entry_.source.string()
                                                 : entry_.source.string() +
                                                       " changed while being archived");
    }
    crc_ = Crc32Update(crc_, to, want);
    done_ += want;
    return want;
}

std::uint32_t EntryReader::Crc() const {
    return crc_;
}

} // namespace ace
