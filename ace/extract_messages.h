// Every text the extractor puts in front of the user, and the install-log record formats it
// writes. Formats keep their printf placeholders; the reader formats the archive name in.
#pragma once

namespace ace {

// The name shown for a package archive in the invalid-archive message.
inline constexpr const char kArchiveName[] = "installer";

// Reader and decoder.
inline constexpr const char kMsgInvalidArchiveFormat[] = "\nInvalid archive file: %s\n";
inline constexpr const char kMsgInvalidArchive[] = "\nInvalid archive file: installer\n";
inline constexpr const char kMsgReadError[] = "\nRead error\n";
inline constexpr const char kMsgEncrypted[] =
    "\nFound passworded file. Decryption not supported.\n";
inline constexpr const char kMsgDictionaryTooLarge[] =
    "\nNot enough memory or dictionary of archive too large.\n";
inline constexpr const char kMsgUnknownMethod[] =
    "\nFile compressed with unknown method. Decompression not possible.\n";

// Extraction driver.
inline constexpr const char kMsgCrcError[] = "CRC check error!";
inline constexpr const char kMsgWriteError[] = "\nWrite error\n";
inline constexpr const char kMsgUserBreak[] = "\nUser break\n";
inline constexpr const char kMsgCannotCreateDirMember[] = "Could not create directory %s.";
inline constexpr const char kMsgCannotCreateParentDir[] = "Error while creating directory \"%s\".";
inline constexpr const char kMsgCannotDelete[] =
    "Could not delete file or directory: \"%s\" Access denied.";
inline constexpr const char kMsgCannotCreateFile[] = "Could not create destination file \"%s\".";

// Newer-file question: drive-qualified path; install path ending in '\'; any other install path.
inline constexpr const char kAskNewerQualified[] =
    "File \"%s\" has a newer modification time. Overwrite?";
inline constexpr const char kAskNewerJoined[] =
    "File \"%s%s\" has a newer modification time. Overwrite?";
inline constexpr const char kAskNewerSeparated[] =
    "File \"%s\\%s\" has a newer modification time. Overwrite?";

// Install-log records, in the same three forms.
inline constexpr const char kLogFileInstQualified[] = "<FileInst>,%s\r\n";
inline constexpr const char kLogFileInstJoined[] = "<FileInst>,%s%s\r\n";
inline constexpr const char kLogFileInstSeparated[] = "<FileInst>,%s\\%s\r\n";
inline constexpr const char kLogNewDirQualified[] = "<NewDir>,%s\r\n";
inline constexpr const char kLogNewDirJoined[] = "<NewDir>,%s%s\r\n";
inline constexpr const char kLogNewDirSeparated[] = "<NewDir>,%s\\%s\r\n";

// The text that replaces this word in member names is the user's destination directory.
inline constexpr const char kUserDirWord[] = "USERDIR";

} // namespace ace
