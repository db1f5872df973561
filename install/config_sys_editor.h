// The CONFIG.SYS edits the installer header asks for.
#pragma once

#include <string>

struct ConfigEditResult {
    bool written = false;   // the edited CONFIG.SYS is in place
    std::string linesToAdd; // when it is not: the lines the user must add by hand
};

// Applies the header's edits to CONFIG.SYS. The file is replaced whole or left as it was.
ConfigEditResult EditConfigSys();
