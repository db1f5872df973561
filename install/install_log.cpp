#include "install_log.h"

#include "ascii_case.h"
#include "boot_drive.h"
#include "installer_variables.h"
#include "log_records.h"
#include "os2.h"

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

std::atomic<bool> SectionEnded{false};

namespace {

// The log file, 0 while no section is open. Written by the installation thread, then by the
// wizard's thread once the installation thread waits in its final send; the mutex makes each
// line one write and the hand-over visible.
std::mutex logMutex;
HFILE logFile = 0;
// Records that may wait for the next one and go to the file in the same write.
std::string heldLines;
// The paths the open section made ("<NewDir>", "<FileInst>"), as hashes of their upper-case
// form: eight bytes a path, even for a package of a hundred thousand files, and a table of three
// to six times that once asked. Asked for every entry of the folders a setup script may have
// written to: looked up in an open-addressing table of the hashes, filled from the list when
// asked (a sorted list cost a dozen cache misses a question).
class MadePaths {
public:
    void Add(std::uint64_t hash) { added_.push_back(hash); }

    bool Contains(std::uint64_t hash) {
        // A folder's entries are asked in name order, mostly the order they were made in: the
        // paths after the last one found are tried first, where they lie in order.
        const std::size_t end = std::min(next_ + kNextTried, added_.size());
        for (std::size_t i = next_; i < end; ++i)
            if (added_[i] == hash) {
                next_ = i + 1;
                return true;
            }
        if (2 * added_.size() > table_.size()) {
            std::size_t size = 16;
            while (size < 2 * added_.size())
                size *= 2;
            table_.assign(size, 0);
            where_.assign(size, 0);
            inTable_ = 0;
        }
        for (; inTable_ < added_.size(); ++inTable_) {
            const std::uint64_t key = Key(added_[inTable_]);
            std::size_t at = Home(key);
            while (table_[at] != 0 && table_[at] != key)
                at = (at + 1) & (table_.size() - 1);
            table_[at] = key;
            where_[at] = static_cast<std::uint32_t>(inTable_);
        }
        if (table_.empty()) return false;
        const std::uint64_t key = Key(hash);
        for (std::size_t at = Home(key); table_[at] != 0; at = (at + 1) & (table_.size() - 1))
            if (table_[at] == key) {
                next_ = where_[at] + 1;
                return true;
            }
        return false;
    }

    void Clear() {
        added_ = {};
        table_ = {};
        where_ = {};
        inTable_ = 0;
        next_ = 0;
    }

private:
    // 0 marks an empty slot: a hash of 0 is kept as 1.
    static std::uint64_t Key(std::uint64_t hash) { return hash ? hash : 1; }
    std::size_t Home(std::uint64_t key) const {
        return static_cast<std::size_t>(key ^ (key >> 32)) & (table_.size() - 1);
    }

    static constexpr std::size_t kNextTried = 4;

    std::vector<std::uint64_t> added_;
    std::vector<std::uint64_t> table_;
    std::vector<std::uint32_t> where_; // beside table_: where in added_ it was put last
    std::size_t inTable_ = 0;          // of added_, those put in table_
    std::size_t next_ = 0;             // in added_, behind the last path found
};
MadePaths madePaths;
std::vector<std::string> madeFolders;

std::uint64_t FoldedHash(const std::string& path) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : path)
        h = (h ^ static_cast<unsigned char>(cp::AsciiUpper(c))) * 1099511628211ull;
    return h;
}

void NoteMadePath(const char* tag, std::initializer_list<std::string> values) {
    if (values.size() != 1 ||
        (std::strcmp(tag, logtag::NewDir) != 0 && std::strcmp(tag, logtag::FileInst) != 0))
        return;
    madePaths.Add(FoldedHash(*values.begin()));
    if (std::strcmp(tag, logtag::NewDir) == 0) madeFolders.push_back(*values.begin());
}

bool AtOrBelow(const std::string& path, const std::string& top) {
    if (path.size() < top.size() ||
        !cp::EqualsIgnoringCase(std::string_view(path).substr(0, top.size()), top))
        return false;
    return path.size() == top.size() || path[top.size()] == '\\' || top.back() == '\\';
}

void WriteLocked(const std::string& line, bool toDisk) {
    if (logFile == 0) return;
    ULONG written = 0;
    if (!heldLines.empty()) {
        heldLines += line;
        DosWrite(logFile, heldLines.data(), static_cast<ULONG>(heldLines.size()), &written);
        heldLines.clear();
    } else {
        DosWrite(logFile, line.data(), static_cast<ULONG>(line.size()), &written);
    }
    if (toDisk) DosResetBuffer(logFile);
}

void HoldLocked(const std::string& line) {
    if (logFile == 0) return;
    heldLines += line;
    // A run of held records does not grow without bound.
    constexpr std::size_t kHeldBytes = 64 * 1024;
    if (heldLines.size() >= kHeldBytes) WriteLocked({}, false);
}

} // namespace

bool OpenLog() {
    std::lock_guard lock(logMutex);
    if (logFile != 0) return true;
    HFILE file = 0;
    ULONG action = 0;
    if (DosOpen(defaultPaths.InstallLog.c_str(), &file, &action, 0, FILE_NORMAL,
                OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
                OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYWRITE, nullptr) != NO_ERROR)
        return false;
    // A run that was killed may have left its last line without its end: the new section must
    // not be joined to it.
    ULONG position = 0;
    char last = '\n';
    ULONG got = 0;
    if (DosSetFilePtr(file, -1, FILE_END, &position) == NO_ERROR) DosRead(file, &last, 1, &got);
    DosSetFilePtr(file, 0, FILE_END, &position);
    logFile = file;
    if (got == 1 && last != '\n') WriteLocked("\r\n", false);
    madePaths.Clear();
    madeFolders.clear();
    return true;
}

bool LogIsOpen() {
    std::lock_guard lock(logMutex);
    return logFile != 0;
}

void WriteSectionHeader(const char* productName, const char* version) {
    WriteRecord("[%s]\r\n<Version>,%s\r\n<Start>\r\n", productName, version);
}

void WriteRecord(const char* format, ...) {
    std::va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string line;
    if (length > 0) {
        line.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(line.data(), line.size(), format, again);
        line.pop_back();
    }
    va_end(again);
    std::lock_guard lock(logMutex);
    WriteLocked(line, false);
}

void WriteLogRecord(const char* tag, std::initializer_list<std::string> values, bool toDisk) {
    std::lock_guard lock(logMutex);
    if (logFile == 0) return;
    NoteMadePath(tag, values);
    // The line goes behind the records held back, and all of them to the file in one write.
    std::string& line = heldLines;
    line += tag;
    for (const std::string& value : values) {
        line += ',';
        line += value;
    }
    line += "\r\n";
    WriteLocked({}, toDisk);
}

std::vector<std::string> FoldersMadeThisRun(const std::string& top) {
    std::lock_guard lock(logMutex);
    std::vector<std::string> folders;
    for (const std::string& folder : madeFolders)
        if (AtOrBelow(folder, top)) folders.push_back(folder);
    return folders;
}

void WriteFolderFoundRecord(const std::string& path) {
    std::lock_guard lock(logMutex);
    WriteLocked(std::string(logtag::NewDir) + ',' + path + "\r\n", false);
}

bool LoggedThisRun(const std::string& path) {
    std::lock_guard lock(logMutex);
    return madePaths.Contains(FoldedHash(path));
}

void LogRecordBatch::Add(const char* tag, std::initializer_list<std::string_view> values) {
    lines_ += tag;
    for (std::string_view value : values) {
        lines_ += ',';
        lines_ += value;
    }
    lines_ += "\r\n";
    constexpr std::size_t kBatchBytes = 256 * 1024;
    if (lines_.size() >= kBatchBytes) Flush();
}

void LogRecordBatch::Flush() {
    if (lines_.empty()) return;
    std::lock_guard lock(logMutex);
    WriteLocked(lines_, false);
    lines_.clear();
}

void WriteLogRecord(const char* tag) {
    WriteLogRecord(tag, {});
}

void WriteFileStamp(const std::string& path, unsigned long size, unsigned long dosDateTime,
                    StampTiming timing) {
    // ",size,DDDDTTTT," in decimal and eight upper-case hex digits, put together by hand: this
    // runs for every file extracted.
    char numbers[48];
    char* at = std::to_chars(numbers, numbers + 24, size).ptr;
    *at++ = ',';
    for (int shift = 28; shift >= 0; shift -= 4)
        *at++ = "0123456789ABCDEF"[(dosDateTime >> shift) & 0xF];
    const std::string_view fields(numbers, static_cast<std::size_t>(at - numbers));
    if (timing == StampTiming::Now) {
        WriteLogRecord(logtag::FileStamp, {std::string(fields), path});
        return;
    }
    std::lock_guard lock(logMutex);
    if (logFile == 0) return;
    heldLines += logtag::FileStamp;
    heldLines += ',';
    heldLines += fields;
    heldLines += ',';
    heldLines += path;
    heldLines += "\r\n";
    HoldLocked({});
}

void WriteRemovedMark() {
    WriteLogRecord(logtag::Removed, {}, true);
}

void EndSection(bool removing) {
    std::lock_guard lock(logMutex);
    if (logFile == 0) return;
    WriteLocked(removing ? "<Removed>\r\n<End>\r\n" : "<End>\r\n", true);
    DosClose(logFile);
    heldLines.clear();
    madePaths.Clear();
    madeFolders = {};
    logFile = 0;
}

std::string LoggedPath(const std::string& path) {
    if (path.size() > 1 && path[1] == ':') return path;
    std::string base = Variables().Value("%INSTALLPATH%");
    if (base.empty() || base.back() != '\\') base += '\\';
    return base + path;
}
