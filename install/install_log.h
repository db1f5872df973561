// The install log on the boot drive: one section per installation run. This module writes every
// record; log_reader.h reads sections back.
//
// Order of writing: a record that announces a change is written before the change, one that
// reports a finished change after it. Every record reaches the system at once (a killed program
// loses nothing); those that guard data which cannot be made again (a saved original, the
// CONFIG.SYS copy, the end of the extraction) are also forced to the disk before the change.
// The one exception is the "<FileStamp>" of an extracted member, which may wait for the next
// record and go with it: a run killed before its extraction ended is undone, never finished,
// and needs no stamps, and the end of the extraction is a record that takes them along.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

// Opens the log for appending; false when it cannot be opened.
bool OpenLog();
// Writes the section's three header lines.
void WriteSectionHeader(const char* productName, const char* version);
// Writes one record line; format is one of the record formats ("<FileInst>,%s\r\n", ...).
// Does nothing while no log is open.
void WriteRecord(const char* format, ...) __attribute__((format(printf, 1, 2)));

// One record: the tag, then each value behind a comma. Does nothing while no log is open.
// toDisk: the line is on the disk, not only handed to the system, when the call returns.
void WriteLogRecord(const char* tag, std::initializer_list<std::string> values,
                    bool toDisk = false);
void WriteLogRecord(const char* tag);

// Many records written as one: the lines gather in memory and reach the log in large writes
// (CONFIG.SYS edits may log millions of lines). Values are taken byte for byte, NUL bytes too.
class LogRecordBatch {
public:
    LogRecordBatch() = default;
    LogRecordBatch(const LogRecordBatch&) = delete;
    LogRecordBatch& operator=(const LogRecordBatch&) = delete;
    ~LogRecordBatch() { Flush(); }

    void Add(const char* tag, std::initializer_list<std::string_view> values);
    void Flush();

private:
    std::string lines_;
};

// Writes "<FileStamp>" for a file as it was installed; WithNextRecord lets it wait for the next
// record written (only while members are extracted: see above).
enum class StampTiming { Now, WithNextRecord };
void WriteFileStamp(const std::string& path, unsigned long size, unsigned long dosDateTime,
                    StampTiming timing = StampTiming::Now);

// Writes "<Removed>" (on the disk): the copied files are about to be taken away again.
void WriteRemovedMark();
// Ends the section ("<Removed>" first when removing is true) and closes the log.
void EndSection(bool removing);
// Whether a section is open for writing.
bool LogIsOpen();
// Whether the open section names the path (in any case) in a "<NewDir>" or "<FileInst>" record
// of its own. Kept as a small hash per record, so a name of another path may in rare cases be
// taken for one: callers use it only to pass over what the run itself made.
bool LoggedThisRun(const std::string& path);
// The folders the open section's "<NewDir>" records made, at or below `top` (in any case), in
// the order they were made.
std::vector<std::string> FoldersMadeThisRun(const std::string& top);
// "<NewDir>" for a directory member that was there already: read back as any other, but not
// among the paths and folders this run made.
void WriteFolderFoundRecord(const std::string& path);

// Set once the running section was undone; the Completion page then writes no "<End>" of its own.
extern std::atomic<bool> SectionEnded;

// The full path a log record names for a member path: drive-qualified paths as they are, others
// behind the install base directory with one backslash between.
std::string LoggedPath(const std::string& path);
