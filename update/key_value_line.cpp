/*
 * Splits one line in a single pass over a copy capped at 255 characters. Quote characters are
 * erased from the copy as they are met and toggle quoting, so separators inside quotes stay text.
 * Example: name="a=b"=rest gives key "name", value "a=b" and rest "rest".
 */
#include "key_value_line.h"

#include <cstring>

KeyValueLine ParseKeyValueLine(const char* line, char comment, char separator, char quote) {
    KeyValueLine result;
    std::string copy(line, strnlen(line, kKeyValueLineMax));
    if (!copy.empty() && copy.back() == '\n') copy.pop_back();
    if (!copy.empty() && copy[0] == comment) return result;

    bool quoting = false;
    int separators = 0;
    std::size_t valueStart = 0;
    std::size_t i = 0;
    while (i < copy.size()) {
        if (!quoting && copy[i] == separator) {
            const std::size_t textEnd = i;
            // A run of separators counts as one, so a==b gives key a and value b.
            while (i < copy.size() && copy[i] == separator)
                ++i;
            if (++separators == 1) {
                result.key = copy.substr(0, textEnd);
                valueStart = i;
            } else {
                result.value = copy.substr(valueStart, textEnd - valueStart);
                result.rest = copy.substr(i);
                return result;
            }
        }
        // Quotes go as they are met; the character behind one is looked at afresh.
        if (i < copy.size() && copy[i] == quote) {
            copy.erase(i, 1);
            quoting = !quoting;
            continue;
        }
        ++i;
    }
    if (separators == 0)
        result.key = copy;
    else
        result.value = copy.substr(valueStart);
    return result;
}
