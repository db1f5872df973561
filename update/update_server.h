// Where the update description comes from: the product maker's FTP server, anonymous login.
#pragma once

inline constexpr const char* kUpdateServer = "ftp.kelvane.example";
inline constexpr const char* kUpdateUser = "anonymous";
// An anonymous login gives an e-mail address as its password; it is no secret.
inline constexpr const char* kUpdatePassword = "kvinst@kelvane.example";
inline constexpr const char* kUpdateRemoteFile = "/update/zader2.ini";
// Fetched into, and read from, the boot drive's root.
inline constexpr const char* kUpdateLocalFile = "zader2.ini";
