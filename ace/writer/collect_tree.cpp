// Host folder → writer entries.
#include "ace/writer/archive_writer.h"

#include <algorithm>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace ace {
namespace {

// Attribute bits stored in the entries: read-only, directory and archive.
constexpr std::uint32_t kAttrReadOnly = 0x01;
constexpr std::uint32_t kAttrDirectory = 0x10;
constexpr std::uint32_t kAttrArchive = 0x20;

// stat follows symlinks, so a linked file gets its target's time and size; any failure throws.
struct stat StatOf(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw std::runtime_error("cannot read " + path.string());
    return st;
}

// Appends entries depth-first, each folder just before its contents, with names joined by a
// backslash under `prefix`: folder "a" holding "b.txt" gives "a", then "a\b.txt".
void CollectFolder(const std::filesystem::path& dir, const std::string& prefix,
                   std::vector<WriterEntry>& out) {
    std::vector<std::filesystem::directory_entry> children;
    std::error_code ec;
    // The error_code form ends the loop on a failure at opening or during iteration, which then
    // throws below.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        children.push_back(*it);
    if (ec) throw std::runtime_error("cannot read folder " + dir.string());
    // Sorting by filename gives the same order whatever order the directory lists its children in.
    std::sort(children.begin(), children.end(), [](const auto& a, const auto& b) {
        return a.path().filename().string() < b.path().filename().string();
    });
    // Children that are neither folders nor regular files, such as sockets, devices or dangling
    // links, are left out.
    for (const auto& child : children) {
        WriterEntry entry;
        entry.name = prefix + child.path().filename().string();
        // Symlinked folders are not followed (they could loop); symlinked files are archived
        // with what they point to.
        if (child.is_directory() && !child.is_symlink()) {
            entry.attributes = kAttrDirectory;
            entry.dosDateTime = ToDosDateTime(StatOf(child.path()).st_mtime);
            out.push_back(std::move(entry));
            // The entry was moved into `out`, so its name is read back from there.
            CollectFolder(child.path(), out.back().name + "\\", out);
        } else if (child.is_regular_file()) {
            entry.attributes = kAttrArchive;
            // Read-only here means this process may not write the file.
            if (::access(child.path().c_str(), W_OK) != 0) entry.attributes |= kAttrReadOnly;
            const struct stat st = StatOf(child.path());
            entry.dosDateTime = ToDosDateTime(st.st_mtime);
            // Read while the archive is written, so the tree need not fit in memory; an
            // unreadable file is refused now rather than halfway through the archive.
            if (::access(child.path().c_str(), R_OK) != 0)
                throw std::runtime_error("cannot read " + child.path().string());
            entry.source = child.path();
            // The size is fixed now; EntryReader later throws if the file no longer has it.
            entry.sourceSize = static_cast<std::uint64_t>(st.st_size);
            out.push_back(std::move(entry));
        }
    }
}

} // namespace

std::vector<WriterEntry> CollectTree(const std::filesystem::path& dir) {
    if (!std::filesystem::is_directory(dir))
        throw std::runtime_error("not a folder: " + dir.string());
    std::vector<WriterEntry> entries;
    CollectFolder(dir, "", entries);
    return entries;
}

// Packs the local time as a DOS date and time, the date in the high 16 bits. For 2000-03-15
// 10:20:31 the date is (20<<9)|(3<<5)|15 = 10351 and the time is (10<<11)|(20<<5)|15 = 21135,
// seconds being halved.
std::uint32_t ToDosDateTime(std::time_t t) {
    std::tm local{};
    // A time that cannot be converted falls back to 1980-01-01, like years before 1980.
    if (!::localtime_r(&t, &local)) return (1u << 21) | (1u << 16);
    const int year = local.tm_year + 1900;
    if (year < 1980) return (1u << 21) | (1u << 16); // 1980-01-01 00:00:00
    // The year field is 7 bits, so 2107 is the last year it holds; later times clamp to 2107-12-31
    // 23:59:58.
    if (year > 2107)
        return (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
    const std::uint32_t date = static_cast<std::uint32_t>(
        ((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    const std::uint32_t time = static_cast<std::uint32_t>((local.tm_hour << 11) |
                                                          (local.tm_min << 5) | (local.tm_sec / 2));
    return (date << 16) | time;
}

} // namespace ace
