// The edits on CONFIG.SYS's lines: whole lines, SET variables and list statements such as
// LIBPATH=.;C:\OS2\DLL;. Statement names compare without regard to ASCII case; blanks in a name
// part are skipped. Each edit is one pass over the table, whatever the file holds.
#include "config_line_table.h"

#include "install_log.h"
#include "installer_variables.h"
#include "log_records.h"

namespace {

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Whether text, from position from on, begins with key once every blank is skipped; at most
// key.size() non-blank characters are taken. end receives the position after the last one.
bool BeginsWithSkippingBlanks(std::string_view text, std::size_t from, std::string_view key,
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

// Where the name part of a SET statement starts: after leading blanks, the word SET and at least
// one blank. npos for any other line, REM SET NAME=x among them.
std::size_t SetStatementName(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    if (line.size() - i < 4 || !EqualNoCase(line.substr(i, 3), "SET") || !IsBlank(line[i + 3]))
        return std::string_view::npos;
    return i + 4;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A list element as it is compared: blanks around it and one trailing backslash aside, so that
// C:\OS2\ and c:\os2 are the same directory.
std::string_view ElementKey(std::string_view element) {
    element = TrimBlanks(element);
    if (element.size() > 1 && element.back() == '\\') element.remove_suffix(1);
    return element;
}

// Calls visit with each ';'-separated element of list, empty ones included.
template <class Visit> void ForEachElement(std::string_view list, Visit visit) {
    for (;;) {
        const std::size_t semicolon = list.find(';');
        visit(list.substr(0, semicolon));
        if (semicolon == std::string_view::npos) return;
        list.remove_prefix(semicolon + 1);
    }
}

bool ListHolds(std::string_view list, std::string_view element) {
    const std::string_view key = ElementKey(element);
    bool found = false;
    ForEachElement(list,
                   [&](std::string_view e) { found = found || EqualNoCase(ElementKey(e), key); });
    return found;
}

} // namespace

void RemoveEqualLines(ConfigLineTable& table, const std::string& line) {
    table.RemoveIf([&](std::string_view entry) { return EqualNoCase(entry, line); });
}

void AddConfigLine(ConfigLineTable& table, const std::string& line) {
    RemoveEqualLines(table, line);
    table.Append(line);
}

void SetVariableLine(ConfigLineTable& table, const std::string& name, const std::string& value,
                     int mode) {
    const std::string expanded = ExpandVariables(value);
    const std::string key = name + "=";
    const std::string newLine = "SET " + name + "=" + expanded;
    for (std::size_t i = 0; i < table.Size(); ++i) {
        const std::string_view entry = table.Line(i);
        // Only a SET statement is a setting: REM SET NAME=x is a remark.
        const std::size_t nameStart = SetStatementName(entry);
        std::size_t end = 0;
        if (nameStart == std::string_view::npos ||
            !BeginsWithSkippingBlanks(entry, nameStart, key, end))
            continue;
        if (mode == 1) table.Replace(i, newLine);
        return;
    }
    table.Append(newLine);
}

void AppendToListLine(ConfigLineTable& table, const std::string& name, const std::string& value) {
    const std::string expanded = ExpandVariables(value);
    const std::string key = name + "=";
    for (std::size_t i = 0; i < table.Size(); ++i) {
        const std::string_view entry = table.Line(i);
        std::size_t end = 0;
        if (entry.size() < key.size() || !BeginsWithSkippingBlanks(entry, 0, key, end)) continue;
        // Whole elements compare: C:\OS2 is not in C:\OS2\DLL. A value of several elements adds
        // the ones the statement lacks.
        const std::string_view list = entry.substr(end);
        std::string missing;
        ForEachElement(expanded, [&](std::string_view element) {
            if (ElementKey(element).empty() || ListHolds(list, element) ||
                ListHolds(missing, element))
                return;
            missing.append(element);
            missing += ';';
        });
        if (missing.empty()) return;
        std::string newLine(entry);
        if (newLine.empty() || newLine.back() != ';') newLine += ';';
        table.Replace(i, newLine + missing);
        return;
    }
    table.Append(name + "=" + expanded + ";");
}

void WriteConfigRecords(const ConfigLineTable& table) {
    LogRecordBatch batch;
    for (std::size_t i = 0; i < table.ChangeCount(); ++i) {
        const ConfigLineTable::Change change = table.ChangeAt(i);
        batch.Add(change.added ? logtag::CfAddLine : logtag::CfRemLine, {table.path, change.text});
    }
}
