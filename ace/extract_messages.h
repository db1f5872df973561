// Every text the archive reader and the decoder put in front of the user. Formats keep their
// printf placeholders; the reader formats the archive name in.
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
// A member whose decoded bytes do not match its CRC.
inline constexpr const char kMsgCrcError[] = "CRC check error!";

} // namespace ace
