// The edits on CONFIG.SYS's lines: whole lines, SET variables and list statements such as
// LIBPATH=.;C:\OS2\DLL;. Statement names compare without regard to ASCII case; blanks in a name
// part are skipped.
#include "config_line_table.h"

#include "install_log.h"
#include "installer_variables.h"

#include <algorithm>

namespace {

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperCopy(std::string text) {
    for (char& c : text)
        c = Upper(c);
    return text;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && UpperCopy(a) == UpperCopy(b);
}

// Whether text, from position from on, begins with key once every blank is skipped; at most
// key.size() non-blank characters are taken. end receives the position after the last one.
bool BeginsWithSkippingBlanks(const std::string& text, std::size_t from, const std::string& key,
                              std::size_t& end) {
    std::size_t matched = 0;
    std::size_t i = from;
    for (; i < text.size() && matched < key.size(); ++i) {
        if (text[i] == ' ') continue;
        if (Upper(text[i]) != Upper(key[matched])) return false;
        ++matched;
    }
    end = i;
    return matched == key.size();
}

void LogRemoved(const ConfigLineTable& table, const std::string& line) {
    WriteRecord("<CFRemLine>,%s,%s\r\n", table.path.c_str(), line.c_str());
}

void LogAdded(const ConfigLineTable& table, const std::string& line) {
    WriteRecord("<CFAddLine>,%s,%s\r\n", table.path.c_str(), line.c_str());
}

} // namespace

void RemoveEqualLines(ConfigLineTable& table, const std::string& line) {
    auto& lines = table.lines;
    for (auto it = lines.begin(); it != lines.end();) {
        if (EqualNoCase(*it, line)) {
            LogRemoved(table, *it);
            it = lines.erase(it);
        } else {
            ++it;
        }
    }
}

void AddConfigLine(ConfigLineTable& table, const std::string& line) {
    RemoveEqualLines(table, line);
    table.lines.push_back(line);
    LogAdded(table, line);
}

void SetVariableLine(ConfigLineTable& table, const std::string& name, const std::string& value,
                     int mode) {
    const std::string expanded = ExpandVariables(value);
    const std::string key = name + "=";
    const std::string newLine = "SET " + name + "=" + expanded;
    for (auto& entry : table.lines) {
        if (entry.size() < key.size()) continue;
        // Any "SET " counts, so REM SET NAME=x is a setting of NAME too.
        const std::size_t set = UpperCopy(entry).find("SET ");
        std::size_t end = 0;
        if (set == std::string::npos || !BeginsWithSkippingBlanks(entry, set + 4, key, end))
            continue;
        if (mode != 1) return;
        LogRemoved(table, entry);
        entry = newLine;
        LogAdded(table, entry);
        return;
    }
    table.lines.push_back(newLine);
    LogAdded(table, newLine);
}

void AppendToListLine(ConfigLineTable& table, const std::string& name, const std::string& value) {
    const std::string expanded = ExpandVariables(value);
    const std::string key = name + "=";
    for (auto& entry : table.lines) {
        std::size_t end = 0;
        if (entry.size() < key.size() || !BeginsWithSkippingBlanks(entry, 0, key, end)) continue;
        // Part of a longer element counts as present too: C:\OS2 is in C:\OS2\DLL.
        if (UpperCopy(entry.substr(end)).find(UpperCopy(expanded)) != std::string::npos) return;
        LogRemoved(table, entry);
        if (entry.empty() || entry.back() != ';') entry += ';';
        entry += expanded + ";";
        LogAdded(table, entry);
        return;
    }
    const std::string newLine = name + "=" + expanded + ";";
    table.lines.push_back(newLine);
    LogAdded(table, newLine);
}
