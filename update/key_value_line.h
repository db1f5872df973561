// Splitting one line of an INI-like text into key, value and rest.
#pragma once

#include <cstddef>
#include <string>

// Longest line taken into account; what lies beyond is ignored.
inline constexpr std::size_t kKeyValueLineMax = 255;

struct KeyValueLine {
    std::string key, value, rest;
};

// A line starting with the comment character gives three empty texts. Otherwise the key runs
// up to the first separator outside quotes, the value from behind that separator (and any
// separators directly after it) up to the next separator outside quotes, and the rest from
// behind that one. Every quote character is removed and switches quoting on or off. Nothing is
// trimmed; a line without a separator is all key. One trailing line feed is dropped.
KeyValueLine ParseKeyValueLine(const char* line, char comment, char separator, char quote);
