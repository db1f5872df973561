// Takes an installation's CONFIG.SYS edits back: each line it added goes, each line it took out
// comes back at its place, a SET or list statement it rewrote gets its old text. Lines the user
// changed or added since stay as they are.
#pragma once

#include "log_reader.h"

#include <string>
#include <vector>

// A line's edits as one installation recorded them ("<CFAddLine>", "<CFRemLine>" in order) and
// the CONFIG.SYS it started from (its saved copy; empty when none was kept).
struct ConfigEdits {
    std::vector<LogRecord> records;
    std::vector<std::string> before;
};

// The lines of CONFIG.SYS with the edits taken back, newest installation first. Reversing what
// is already reversed changes nothing.
std::vector<std::string> ReverseConfigEdits(std::vector<std::string> lines,
                                            const std::vector<ConfigEdits>& newestFirst);

// A "<CFAddLine>" or "<CFRemLine>" record's line (the text after the CONFIG.SYS path).
std::string ConfigRecordLine(const LogRecord& record);
