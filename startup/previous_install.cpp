#include "previous_install.h"

#include "boot_drive.h"
#include "log_reader.h"
#include "log_records.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>

namespace {

std::array<char, kInstallDirSize> previousInstallDir;

// The product's own program, whose directory is the installation's.
constexpr std::string_view kMarkerFile = "\\qzoption.exe";

} // namespace

const char* FindPreviousInstallDir() {
    std::strcpy(previousInstallDir.data(), "C:\\ORV");
    previousInstallDir[0] = BootDriveLetter;

    // Only the file records name installed files; a desktop object's record may name the
    // program too, with other values around it. A run whose files were taken away again counts
    // for nothing, nor does a record cut off while it was written.
    std::string taken;
    for (const LogSection& section : ReadLogSections(defaultPaths.InstallLog)) {
        if (section.removed) continue;
        // A finished removal of the product: what was installed before it is gone.
        if (!section.records.empty() && section.records.front().tag == logtag::Uninstall) {
            if (section.ended) taken.clear();
            continue;
        }
        for (const LogRecord& record : section.records) {
            if (record.tag != logtag::FileInst || !record.complete) continue;
            const std::string_view path = record.text;
            if (path.size() > kMarkerFile.size() && path.ends_with(kMarkerFile))
                taken = record.text.substr(0, path.size() - kMarkerFile.size());
        }
    }
    if (taken.empty() || taken.size() >= kInstallDirSize) return previousInstallDir.data();
    std::memcpy(previousInstallDir.data(), taken.data(), taken.size());
    previousInstallDir[taken.size()] = '\0';
    return previousInstallDir.data();
}
