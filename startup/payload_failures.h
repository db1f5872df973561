// What start-up shows, and with which exit code it ends, when the payload cannot be used.
#pragma once

#include "installer_header.h"
#include "package_marker.h"

struct PayloadFailure {
    const char* text; // for the NoticeBox; nullptr: no failure
    int exitCode;
};

inline constexpr const char* kNoHeaderText = "Could not find Selfinstaller header in executable.";
inline constexpr const char* kHeaderIncompleteText = "Could not load all required variables!";
inline constexpr const char* kTooManyPackagesText =
    "The installer header lists more than 20 packages!";
inline constexpr const char* kNoPackageText = "Could not find ACE header in executable.";

PayloadFailure DescribeFailure(HeaderResult result);
// A damaged marker ends the program like a missing one: the archive's start is unknown.
PayloadFailure DescribeFailure(SelectResult result);
