// The CONFIG.SYS edits the installer header asks for.
#pragma once

#include <string>
#include <vector>

struct ConfigSysEditResult {
    // The new CONFIG.SYS is in place (or nothing had to change). When false the old file is
    // untouched and nothing was logged.
    bool written = false;
    // When not written: the lines the edits would have put into CONFIG.SYS, in file order, for
    // the user to add by hand.
    std::vector<std::string> linesToAdd;
};

// Applies the edits, replaces CONFIG.SYS whole, then logs each removed and added line. Shows no
// box: the caller tells the user about a failure.
ConfigSysEditResult EditConfigSys();

// The lines to add by hand as one text for a notice, two blanks between them.
inline std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "  ") + line;
    return text;
}
