// Reads the install log back as sections of records: the one parser every reader of the log
// uses (the undo, the recovery at start-up, the previous installation's directory).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct LogRecord {
    std::string tag;       // "<FileInst>", "<NewDir>", ... (the line up to its first comma)
    std::string text;      // everything after the first comma, line end removed; empty without one
    bool hasValue = false; // the line had a comma
    bool complete = true;  // the line had its line end (a record cut off while written has not)
};

struct LogSection {
    std::string product;            // between the brackets of the section's first line
    std::string version;            // the value of its <Version> line
    std::vector<LogRecord> records; // the lines after <Start>, up to <End> (both excluded)
    bool removed = false;      // a <Removed> line: the run's files were taken away (or were being)
    bool ended = false;        // an <End> line closed it
    std::size_t lineCount = 0; // lines of the file up to and including the section's last one
};

// Longest log line read whole; longer ones are cut there (the rest of the line is passed over).
inline constexpr std::size_t kLogLineLimit = 8195;

// Every section of the log, in file order; an empty list when the file cannot be read (readable
// then says so). Lines before the first section are passed over.
std::vector<LogSection> ReadLogSections(const std::string& path, bool* readable = nullptr);

// The newest section of productName whose version line holds version (as a substring, as the
// undo has always matched it); nullptr when there is none.
const LogSection* NewestSection(const std::vector<LogSection>& sections,
                                const std::string& productName, const std::string& version);

// The two paths of a "<FileSaved>" or "<ConfigSaved>" record: the original, then its saved copy,
// which lies under backupRoot. False when the record does not have that shape.
bool SplitSavedRecord(const LogRecord& record, const std::string& backupRoot, std::string& original,
                      std::string& saved);

// The values of a "<FileStamp>" record, the path a view of the record's text; false when the
// record does not have that shape.
bool SplitFileStamp(const LogRecord& record, unsigned long& size, unsigned long& dosDateTime,
                    std::string_view& path);
