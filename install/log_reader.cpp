/*
 * Parses the install log line by line, each line cut to kLogLineLimit bytes. A bracketed line
 * opens a new section. Before <Start>, only <Version> is kept. After it, each line becomes a
 * record split at its first comma, until <End>; later lines of an ended section are ignored until
 * the next bracketed line. Two helpers split the compound values of the saved-copy and file-stamp
 * records.
 */
#include "log_reader.h"

#include "log_records.h"
#include "os2.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Removes every trailing CR and LF, so "a\r\n" gives "a".
void StripLineEnd(std::string& line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
}

// Reads one line of at most kLogLineLimit bytes; the rest of a longer line is skipped.
// complete tells whether the line had its line end.
bool ReadLine(OS2FILE* file, std::string& line, bool& complete) {
    line.clear();
    complete = false;
    char buffer[kLogLineLimit + 1];
    bool any = false;
    // A long line arrives in several chunks. Only up to the limit is kept, and reading goes on
    // until the '\n' so the next call starts on a new line. For example, with a 20000-byte line
    // the first 8195 bytes are kept and the rest is read and dropped.
    while (Os2Fgets(buffer, sizeof buffer, file) != nullptr) {
        any = true;
        const std::size_t length = std::strlen(buffer);
        if (line.size() < kLogLineLimit)
            line.append(buffer, std::min(length, kLogLineLimit - line.size()));
        if (length > 0 && buffer[length - 1] == '\n') {
            complete = true;
            break;
        }
    }
    StripLineEnd(line);
    // True when anything was read, so a last line without its line end is still returned, with
    // complete false.
    return any;
}

bool IsSectionStart(const std::string& line) {
    // "[]" is the shortest section line and gives an empty product.
    return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

LogRecord ParseRecord(const std::string& line) {
    LogRecord record;
    const std::size_t comma = line.find(',');
    // Without a comma, substr up to npos makes the whole line the tag and leaves hasValue false.
    record.tag = line.substr(0, comma);
    if (comma != std::string::npos) {
        record.text = line.substr(comma + 1);
        record.hasValue = true;
    }
    return record;
}

} // namespace

std::vector<LogSection> ReadLogSections(const std::string& path, bool* readable) {
    std::vector<LogSection> sections;
    std::unique_ptr<OS2FILE, FileCloser> file(Os2Fopen(path.c_str(), "rb"));
    if (readable) *readable = file != nullptr;
    if (!file) return sections;
    std::string line;
    std::size_t lineNumber = 0;
    LogSection* current = nullptr;
    bool started = false;
    bool complete = true;
    while (ReadLine(file.get(), line, complete)) {
        ++lineNumber;
        if (IsSectionStart(line)) {
            sections.emplace_back();
            current = &sections.back();
            current->product = line.substr(1, line.size() - 2);
            // lineCount advances only with lines the section takes, so it stops at the <End> line.
            current->lineCount = lineNumber;
            started = false;
            continue;
        }
        // Lines before the first section and lines after an <End> are skipped.
        if (current == nullptr || current->ended) continue;
        current->lineCount = lineNumber;
        LogRecord record = ParseRecord(line);
        record.complete = complete;
        // started is reset for each section, so only that section's own <Start> opens its records.
        if (!started) {
            if (record.tag == logtag::Version) current->version = record.text;
            if (record.tag == logtag::Start) started = true;
            continue;
        }
        // <End> and <Removed> set flags instead of becoming records; blank lines, which have empty
        // tags, are dropped.
        if (record.tag == logtag::End) {
            current->ended = true;
        } else if (record.tag == logtag::Removed) {
            current->removed = true;
        } else if (!record.tag.empty()) {
            current->records.push_back(std::move(record));
        }
    }
    return sections;
}

const LogSection* NewestSection(const std::vector<LogSection>& sections,
                                const std::string& productName, const std::string& version) {
    // Searching from the back returns the newest match. Version is matched as a substring, so
    // "2.1" also matches "2.1 beta".
    for (auto it = sections.rbegin(); it != sections.rend(); ++it)
        if (it->product == productName && it->version.find(version) != std::string::npos)
            return &*it;
    return nullptr;
}

bool SplitSavedRecord(const LogRecord& record, const std::string& backupRoot, std::string& original,
                      std::string& saved) {
    // Both paths may hold commas; the saved copy is the one that starts with the backup root.
    const std::string marker = "," + backupRoot;
    // The last ",<backupRoot>" marks the split, so commas inside either path do no harm. For
    // example, "C:\A,B\f.txt,D:\BK\r1\f.txt" with root "D:\BK" gives "C:\A,B\f.txt" and
    // "D:\BK\r1\f.txt".
    const std::size_t cut = record.text.rfind(marker);
    // An empty root, or an empty original (cut 0), is rejected.
    if (backupRoot.empty() || cut == std::string::npos || cut == 0) return false;
    original = record.text.substr(0, cut);
    saved = record.text.substr(cut + 1);
    return true;
}

bool SplitFileStamp(const LogRecord& record, unsigned long& size, unsigned long& dosDateTime,
                    std::string_view& path) {
    const std::string& text = record.text;
    const std::size_t first = text.find(',');
    if (first == std::string::npos || first == 0) return false;
    const std::size_t second = text.find(',', first + 1);
    // Exactly eight hex digits must lie between the two commas. In "1024,5A3C7B21,C:\x", first is
    // 4 and second is 13.
    if (second != first + 9) return false;
    char* end = nullptr;
    // Each strtoul must end exactly at the next comma, so text like "12a" or a blank inside a
    // field fails.
    size = std::strtoul(text.c_str(), &end, 10);
    if (end != text.c_str() + first) return false;
    dosDateTime = std::strtoul(text.c_str() + first + 1, &end, 16);
    if (end != text.c_str() + second) return false;
    // The view points into record.text and is only usable while the record lives.
    path = std::string_view(text).substr(second + 1);
    return !path.empty();
}
