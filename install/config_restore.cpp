#include "config_restore.h"

#include "ascii_case.h"
#include "log_records.h"

#include <algorithm>

namespace {

bool SameLine(const std::string& a, const std::string& b) {
    return cp::EqualsIgnoringCase(a, b);
}

// The last line equal to text, or npos.
std::size_t FindLast(const std::vector<std::string>& lines, const std::string& text) {
    for (std::size_t i = lines.size(); i-- > 0;)
        if (SameLine(lines[i], text)) return i;
    return std::string::npos;
}

std::size_t FindFirst(const std::vector<std::string>& lines, const std::string& text) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (SameLine(lines[i], text)) return i;
    return std::string::npos;
}

// Puts a line that was taken out back where it stood: after the line that stood before it in the
// file the installation started from, else before the one after it, else at the end.
void PutBack(std::vector<std::string>& lines, const std::string& text,
             const std::vector<std::string>& before) {
    if (FindFirst(lines, text) != std::string::npos) return; // it is there again
    const std::size_t k = FindFirst(before, text);
    if (k != std::string::npos) {
        if (k == 0) {
            lines.insert(lines.begin(), text);
            return;
        }
        const std::size_t previous = FindFirst(lines, before[k - 1]);
        if (previous != std::string::npos) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(previous) + 1, text);
            return;
        }
        if (k + 1 < before.size()) {
            const std::size_t next = FindFirst(lines, before[k + 1]);
            if (next != std::string::npos) {
                lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(next), text);
                return;
            }
        }
    }
    lines.push_back(text);
}

void Reverse(std::vector<std::string>& lines, const ConfigEdits& edits) {
    const std::vector<LogRecord>& records = edits.records;
    std::vector<bool> done(records.size(), false);
    for (std::size_t j = records.size(); j-- > 0;) {
        if (done[j]) continue;
        const std::string text = ConfigRecordLine(records[j]);
        if (records[j].tag == logtag::CfAddLine) {
            // A SET or list statement rewritten in place is logged as its old text taken out,
            // then its new text put in: it gets its old text back where it stands.
            const bool rewritten = j > 0 && !done[j - 1] &&
                                   records[j - 1].tag == logtag::CfRemLine &&
                                   !SameLine(ConfigRecordLine(records[j - 1]), text);
            const std::size_t at = FindLast(lines, text);
            if (rewritten) {
                done[j - 1] = true;
                const std::string old = ConfigRecordLine(records[j - 1]);
                if (at != std::string::npos)
                    lines[at] = old;
                else
                    PutBack(lines, old, edits.before);
            } else if (at != std::string::npos) {
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
            }
        } else if (records[j].tag == logtag::CfRemLine) {
            PutBack(lines, text, edits.before);
        }
    }
}

} // namespace

std::string ConfigRecordLine(const LogRecord& record) {
    const std::size_t comma = record.text.find(',');
    return comma == std::string::npos ? std::string() : record.text.substr(comma + 1);
}

std::vector<std::string> ReverseConfigEdits(std::vector<std::string> lines,
                                            const std::vector<ConfigEdits>& newestFirst) {
    for (const ConfigEdits& edits : newestFirst)
        Reverse(lines, edits);
    return lines;
}
