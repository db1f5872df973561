// CONFIG.SYS in memory while the editor works on it: its lines without line ends, and the path
// it was read from, which every "<CFRemLine>" and "<CFAddLine>" record names.
#pragma once

#include <string>
#include <vector>

struct ConfigLineTable {
    std::string path;
    // Any number of lines of any length: a line is never split and a file never cut short.
    std::vector<std::string> lines;
};

// Reads the file; 0, or 1 (and an empty path) when it cannot be opened.
int LoadConfigFile(ConfigLineTable& table, const char* path);

// Writes the lines back with CR LF and empties the table. The new content goes into a temporary
// file beside the old one, which it then replaces whole: on any failure the old file stays as it
// was and the result is 1.
int SaveConfigFile(ConfigLineTable& table, const char* path);

// The header's three CONFIG.SYS fields applied in order: whole lines, SET entries, list entries.
void ApplyConfigEntries(ConfigLineTable& table, const std::string& configLines,
                        const std::string& setEntries, const std::string& listEntries);

// The edits; each logs what it takes out and puts in.
void RemoveEqualLines(ConfigLineTable& table, const std::string& line);
void AddConfigLine(ConfigLineTable& table, const std::string& line);
void SetVariableLine(ConfigLineTable& table, const std::string& name, const std::string& value,
                     int mode);
void AppendToListLine(ConfigLineTable& table, const std::string& name, const std::string& value);
