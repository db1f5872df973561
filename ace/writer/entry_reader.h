// Reads the bytes of one writer entry in order, from its data or from its host file, and keeps
// their CRC.
#pragma once

#include "ace/writer/archive_writer.h"

#include <cstdint>
#include <fstream>

namespace ace {

class EntryReader {
public:
    explicit EntryReader(const WriterEntry& entry);

    // Up to `max` next bytes; 0 once all Size() bytes were read. Throws std::runtime_error when
    // the host file cannot be read or no longer has the size it had when it was collected.
    std::size_t Read(std::uint8_t* to, std::size_t max);

    bool AtEnd() const { return done_ == entry_.Size(); }
    std::uint32_t Crc() const; // of the bytes read so far

private:
    const WriterEntry& entry_;
    std::ifstream file_;
    std::uint64_t done_ = 0;
    std::uint32_t crc_;
};

} // namespace ace
