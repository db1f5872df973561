// The installer header: the text fields behind the header marker that describe this build's
// product, its desktop objects, its CONFIG.SYS changes and its packages.
#pragma once

#include "payload_reader.h"

#include <cstddef>
#include <string>
#include <vector>

// The header from the byte after its marker up to its '~' is at most this long.
inline constexpr std::size_t kHeaderLimit = 32384;
// The name table and the per-package selection flags hold this many.
inline constexpr int kMaxPackages = 20;

struct InstallerHeader {
    std::string ProductName;
    std::string Version;
    std::string Title;
    std::string InstallPath;
    std::string FolderGroup;
    std::string ProgramGroup;
    std::string ShadowGroup;
    std::string ObjectGroup;
    std::string ConfigSetEntries;
    std::string ConfigListEntries;
    std::string ConfigLines;
    int PictureWidth = 0;
    int PictureHeight = 0;
    int PackageCount = 0;
    std::vector<std::string> PackageNames; // at most kMaxPackages
};

enum HeaderResult {
    HeaderNoEndMark = 0,       // no '~' within kHeaderLimit bytes
    HeaderComplete = 1,        // read up to its '~'
    HeaderMarkerMissing = 2,   // the executable carries no header
    HeaderTooManyPackages = 3, // more than kMaxPackages packages or names
};

// Fills header from the payload of self; fields the walk does not reach stay empty or 0.
HeaderResult ReadInstallerHeader(PayloadReader& self, InstallerHeader& header);
