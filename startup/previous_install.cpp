#include "previous_install.h"

#include "boot_drive.h"
#include "os2_stdio.h"

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

// One read takes at most this many characters, line end included.
constexpr int kLineBufferSize = 8196;

std::array<char, kInstallDirSize> previousInstallDir;

} // namespace

const char* FindPreviousInstallDir() {
    std::strcpy(previousInstallDir.data(), "C:\\ORV");
    previousInstallDir[0] = BootDriveLetter;

    std::unique_ptr<OS2FILE, FileCloser> log(Os2Fopen(defaultPaths.InstallLog.c_str(), "rb"));
    if (!log) return previousInstallDir.data();

    std::string line(kLineBufferSize, '\0');
    std::string taken;
    while (Os2Fgets(line.data(), kLineBufferSize, log.get())) {
        std::string_view read(line.data());
        // A last line without its line end may be a record cut off while it was written.
        bool complete = (!read.empty() && read.back() == '\n') || !Os2Feof(log.get());
        if (complete && read.starts_with('<') && read.find("qzoption.exe") != read.npos)
            taken = read;
    }
    if (taken.empty()) return previousInstallDir.data();

    // "<FileInst>,D:\ORV\qzoption.exe" gives D:\ORV. Records without a path keep the default.
    std::size_t comma = taken.find(',');
    if (comma == taken.npos) return previousInstallDir.data();
    std::string_view path = std::string_view(taken).substr(comma + 1);
    std::size_t slash = path.rfind('\\');
    if (slash == path.npos || slash >= kInstallDirSize) return previousInstallDir.data();
    path = path.substr(0, slash);
    std::memcpy(previousInstallDir.data(), path.data(), path.size());
    previousInstallDir[path.size()] = '\0';
    return previousInstallDir.data();
}
