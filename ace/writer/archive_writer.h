// Writes ACE archives: an archive header, then one member header (and its data) per entry.
// Files are compressed with type 1 or stored (type 0) when compression does not pay. Files are
// streamed through the encoder, so memory stays bounded whatever the tree's size.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace ace {

class ArchiveOutput;

struct WriterEntry {
    std::string name;               // archive name, '\' separators, relative
    std::vector<std::uint8_t> data; // the bytes when `source` is empty; empty for directories
    std::filesystem::path source;   // else a host file, read while the archive is written
    std::uint64_t sourceSize = 0;   // its size when it was collected
    std::uint32_t dosDateTime = 0;  // DOS date (high 16) and time (low 16)
    std::uint32_t attributes = 0;   // OS/2 bits; 0x10 = directory
    bool IsDirectory() const { return attributes & 0x10; }
    std::uint64_t Size() const { return source.empty() ? data.size() : sourceSize; }
};

struct WriterOptions {
    bool solid = false;
    bool store = false;
    int level = 5; // 1..9
    // Levels 5 to 9 search large streams for copies on a second thread, ahead of the parse; the
    // archive is the same either way.
    bool searchAhead = true;
};

// Throws std::runtime_error for entries the format cannot hold (a file of 4 GiB or more, a name
// too long for a header), for a host file that cannot be read or changed size, and for output
// failures.
void WriteArchive(const std::vector<WriterEntry>& entries, const WriterOptions& options,
                  ArchiveOutput& out);
std::vector<std::uint8_t> WriteArchive(const std::vector<WriterEntry>& entries,
                                       const WriterOptions& options);

// Entries for a host folder's tree, files by their paths (not read yet): directories as
// directory members, names relative to dir with '\', DOS times from the files' modification times
// (local time), sorted so that a folder comes before its contents. Throws std::runtime_error when
// something cannot be read.
std::vector<WriterEntry> CollectTree(const std::filesystem::path& dir);

// Local time, 2-second resolution, clamped to 1980..2107.
std::uint32_t ToDosDateTime(std::time_t t);

} // namespace ace
