/*
 * Holds the installer variables: a constant table of names, initial values and sizes, and one
 * lock-guarded VariableTable of current values indexed in the same order. Set and Value find an
 * entry by exact name; ExpandVariables replaces each name in turn from a snapshot of all values.
 */
#include "installer_variables.h"

const std::array<VariableEntry, kVariableCount> kVariableEntries = {{
    {"%INSTALLPATH%", "C:\\", 0, false},
    {"%BOOTDRIVE%", "C", 2, false},
    {"%ANYSTRING%", "", 0, true},
    {"%WINPATH%", "C:\\OS2\\MDOS\\WINOS2", kPathValueSize, false},
    {"%WINJPATH%", "C:\\OS2\\MDOS\\WINJOS2", kPathValueSize, false},
    {"%WINTPATH%", "C:\\OS2\\MDOS\\WINTOS2", kPathValueSize, false},
    {"%WINHPATH%", "C:\\OS2\\MDOS\\WINHOS2", kPathValueSize, false},
    {"%USERPATH%", "C:\\ORV", kPathValueSize, false},
    {"%VERSION%", "7.1.0", 0, true},
    {"%WEB_VER%", "", kWebValueSize, false},
    {"%WEB_DATE%", "", kWebValueSize, false},
    {"%WEB_LOCATION1%", "", kWebValueSize, false},
    {"%WEB_LOCATION2%", "", kWebValueSize, false},
    {"%WEB_LOCATION3%", "", kWebValueSize, false},
    {"%WEB_LOCATION4%", "", kWebValueSize, false},
    {"%PRI%", "SVGA", 0, true},
}};

namespace {

// Linear search by exact, case-sensitive name over the 16 entries.
int EntryIndex(std::string_view name) {
    for (std::size_t i = 0; i < kVariableEntries.size(); ++i)
        if (kVariableEntries[i].name == name) return static_cast<int>(i);
    return -1;
}

} // namespace

VariableTable::VariableTable() {
    ResetToInitialValues();
}

bool VariableTable::Set(std::string_view name, std::string_view value) {
    int i = EntryIndex(name);
    // The lookup takes no lock: the entry table is constant and only values_ change.
    if (i < 0 || kVariableEntries[i].fixed) return false;
    std::size_t room = kVariableEntries[i].valueSize;
    // Room counts the terminator: %BOOTDRIVE% has room 2 and keeps one character, so 'D:' becomes
    // 'D'.
    if (room && value.size() > room - 1) value = value.substr(0, room - 1);
    std::lock_guard lock(mutex_);
    values_[i] = std::string(value);
    return true;
}

std::string VariableTable::Value(std::string_view name) const {
    int i = EntryIndex(name);
    if (i < 0) return {};
    std::lock_guard lock(mutex_);
    return values_[i];
}

std::array<std::string, kVariableCount> VariableTable::Values() const {
    std::lock_guard lock(mutex_);
    return values_;
}

void VariableTable::ResetToInitialValues() {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < kVariableEntries.size(); ++i)
        values_[i] = std::string(kVariableEntries[i].initialValue);
}

VariableTable& Variables() {
    // A function-local static is constructed once, thread-safely, on first use.
    static VariableTable table;
    return table;
}

std::string ReplaceAll(std::string_view text, std::string_view name, std::string_view value) {
    // An empty name would match at every position without advancing.
    if (name.empty()) return std::string(text);
    // Every member name of a package passes here: the text between matches goes over whole.
    std::string result;
    result.reserve(text.size());
    std::size_t i = 0;
    // Each search resumes after the previous match, so 'aaa' with name 'aa' is replaced once and
    // keeps its final 'a'.
    for (std::size_t found; (found = text.find(name, i)) != std::string_view::npos;
         i = found + name.size()) {
        result.append(text, i, found - i);
        result.append(value);
    }
    result.append(text, i);
    return result;
}

std::string ExpandVariables(std::string_view text, const VariableTable& table) {
    // One snapshot, so a value changed by another thread meanwhile cannot mix two states.
    const auto values = table.Values();
    std::string result(text);
    for (std::size_t i = 0; i < kVariableEntries.size(); ++i)
        result = ReplaceAll(result, kVariableEntries[i].name, values[i]);
    return result;
}

std::string ExpandVariables(std::string_view text) {
    return ExpandVariables(text, Variables());
}
