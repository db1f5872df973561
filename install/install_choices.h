// The user's choices: written by the wizard's thread, read by the installation thread once the
// Progress page has opened. Each word is written whole, so plain atomics do; the destination
// text is written before the installation thread starts and only read afterwards.
#pragma once

#include "installer_header.h"

#include <array>
#include <atomic>
#include <cstddef>

// The destination directory holds at most this many characters. The other limits of a
// destination path (the browsed path, the entry field, the %USERPATH% buffer, the earlier
// installation's directory) follow from this one.
inline constexpr std::size_t DestinationDirMax = 399;

struct InstallChoicesState {
    std::atomic<bool> LicenceAccepted{false};
    std::atomic<bool> CheckForUpdates{true};
    std::atomic<bool> KeepCurrentVersion{false};
    std::atomic<int> DownloadSiteIndex{0}; // 0..3
    std::atomic<bool> ExpressInstall{true};
    char DestinationDir[DestinationDirMax + 1] = {}; // the value of %USERPATH%
    std::atomic<bool> ActivateDriver{true};
    std::array<std::atomic<int>, kMaxPackages> PackageSelected{}; // 1 = extract this package
};

inline InstallChoicesState InstallChoices;
