/*
 * Reads the update description line by line and splits each line at '=', with '"' quoting and '#'
 * comment lines. The values of six known keys go into installer variables, and the filename key
 * goes into a mutex-guarded string that UpdateFileName copies out. Unknown keys are ignored, and a
 * later line with the same key overwrites an earlier one.
 */
#include "update_description.h"

#include "ini_line_reader.h"
#include "installer_variables.h"
#include "key_value_line.h"

#include <array>
#include <memory>
#include <mutex>
#include <string_view>

namespace {

constexpr char kComment = '#';
constexpr char kSeparator = '=';
constexpr char kQuote = '"';
constexpr const char* kFileNameKey = "filename";

struct KeyTarget {
    const char* key;
    std::string_view variable;
};

constexpr std::array<KeyTarget, 6> kVariableKeys = {{
    {"location1", "%WEB_LOCATION1%"},
    {"location2", "%WEB_LOCATION2%"},
    {"location3", "%WEB_LOCATION3%"},
    {"location4", "%WEB_LOCATION4%"},
    {"version", "%WEB_VER%"},
    {"date", "%WEB_DATE%"},
}};

struct DescriptionFileName {
    std::mutex mutex;
    std::string value;
};

// A function-local static, built on first use; C++ makes that first construction thread-safe.
DescriptionFileName& FileNameValue() {
    static DescriptionFileName fileName;
    return fileName;
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Keys compare without regard to case; names are lower case.
bool SameKey(std::string_view key, std::string_view name) {
    // Example: the key "VERSION" matches the name "version", and a difference in size ends the
    // test at once.
    if (key.size() != name.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i)
        if (AsciiLower(key[i]) != name[i]) return false;
    return true;
}

void StoreValue(const KeyValueLine& line) {
    for (const KeyTarget& target : kVariableKeys)
        if (SameKey(line.key, target.key)) {
            Variables().Set(target.variable, line.value);
            return;
        }
    if (SameKey(line.key, kFileNameKey)) {
        DescriptionFileName& fileName = FileNameValue();
        std::lock_guard lock(fileName.mutex);
        fileName.value = line.value;
    }
}

} // namespace

bool ReadUpdateDescription(const char* fileName) {
    const std::unique_ptr<OS2FILE, FileCloser> file(Os2Fopen(fileName, "r"));
    if (!file) return false;
    // A line longer than 254 characters arrives as several pieces, and each piece is parsed as a
    // line of its own.
    char line[kIniLineSize];
    while (ReadIniLine(file.get(), line))
        StoreValue(ParseKeyValueLine(line, kComment, kSeparator, kQuote));
    return true;
}

std::string UpdateFileName() {
    DescriptionFileName& fileName = FileNameValue();
    std::lock_guard lock(fileName.mutex);
    return fileName.value;
}
