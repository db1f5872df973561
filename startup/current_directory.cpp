#include "current_directory.h"

#include "installer_variables.h"
#include "os2_cp.h"

#include <string>

APIRET ChangeToBootRoot() {
    std::string root = ExpandVariables("%BOOTDRIVE%:\\");
    if (root.size() > 3 && root.back() == '\\') root.pop_back();
    for (char& c : root)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return ChangeDriveAndDir(root.c_str());
}

APIRET ChangeDriveAndDir(const char* path) {
    char letter = path[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    // Only a real drive letter is passed on; anything else would name no drive at all.
    if (letter >= 'A' && letter <= 'Z') DosSetDefaultDisk(static_cast<ULONG>(letter - '@'));
    return DosSetCurrentDir(path);
}
