// Every text the extraction driver puts in front of the user. Formats keep their printf
// placeholders.
#pragma once

#include "ace/extract_messages.h"

namespace ace {

inline constexpr const char kMsgWriteError[] = "\nWrite error\n";
inline constexpr const char kMsgUserBreak[] = "\nUser break\n";
inline constexpr const char kMsgCannotCreateDirMember[] = "Could not create directory %s.";
inline constexpr const char kMsgCannotCreateParentDir[] = "Error while creating directory \"%s\".";
inline constexpr const char kMsgCannotDelete[] =
    "Could not delete file or directory: \"%s\" Access denied.";
inline constexpr const char kMsgCannotCreateFile[] = "Could not create destination file \"%s\".";
// A package that ends before the member count its marker gives: the installer file is damaged.
inline constexpr const char kMsgPackageIncomplete[] =
    "The installer is damaged: package %d holds %lu of its %lu files.";

// Newer-file question; the path is the full path the log names.
inline constexpr const char kAskNewer[] = "File \"%s\" has a newer modification time. Overwrite?";

// The text that replaces this word in member names is the user's destination directory.
inline constexpr const char kUserDirWord[] = "USERDIR";

} // namespace ace
