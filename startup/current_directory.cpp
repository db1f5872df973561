#include "current_directory.h"

#include "ascii_case.h"
#include "installer_variables.h"
#include "os2_cp.h"

#include <string>

APIRET ChangeToBootRoot() {
    std::string root = ExpandVariables("%BOOTDRIVE%:\\");
    if (root.size() > 3 && root.back() == '\\') root.pop_back();
    return ChangeDriveAndDir(cp::AsciiUpper(root).c_str());
}

APIRET ChangeDriveAndDir(const char* path) {
    const char letter = cp::AsciiUpper(path[0]);
    // Only a real drive letter is passed on; anything else would name no drive at all.
    if (letter >= 'A' && letter <= 'Z') DosSetDefaultDisk(static_cast<ULONG>(letter - '@'));
    return DosSetCurrentDir(path);
}
