// The transfer of the FTPAPI module ("ftpget"), on libcurl (loaded on the first fetch): binary or
// ASCII fetch of one file into a temporary beside the target, renamed over it only when the whole
// file arrived. Host names go through the machine's [network] hosts; nothing else is contacted
// except a literal loopback address. ftpget fetches files of at most kFtpGetMaxBytes: the one
// thing fetched through it is the installer's update description, a few hundred bytes, and a
// server must not be able to fill the drive.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace cp {

enum class FtpError {
    None,
    BadArgument, // null or malformed argument, unsupported mode or transfer type
    UnknownHost, // not in the hosts mapping and not a loopback address
    Connect,     // connection refused or unreachable
    Login,       // the server refused the user or password
    RemoteFile,  // no such remote file or directory, or no permission
    Timeout,     // the server stayed silent past the limits
    LocalFile,   // the local target could not be written, or is read-only
    TooLarge,    // the remote file is larger than the fetch may be
    Transfer,    // anything else the transfer reported
    NoLibrary,   // libcurl could not be loaded
};

struct FtpTimeouts {
    long connectMs = 10000;
    long totalMs = 60000;
};

struct FtpRequest {
    std::string host, user, password, account, remotePath;
    bool binary = true;
    bool append = false; // mode "a": the fetched bytes go after the target's current content
    std::uintmax_t maxBytes = 0; // the transfer stops with TooLarge past this many bytes; 0: none
};

// The most ftpget fetches in one call.
inline constexpr std::uintmax_t kFtpGetMaxBytes = 64 * 1024;

// "address:port" to connect to for host, or nothing when host may not be contacted.
std::optional<std::string> MapFtpHost(std::string_view host,
                                      const std::map<std::string, std::string>& hosts);

// Fetches into hostTarget; the target is replaced (or extended) only on success. The temporary,
// ".NAME.ftp-XXXXXX" beside the target, is removed on any failure; ones a killed process left
// behind are removed by the next fetch to the same target.
FtpError FtpFetch(const FtpRequest& request, const std::filesystem::path& hostTarget,
                  const std::map<std::string, std::string>& hosts, const FtpTimeouts& timeouts);

// The limits ftpget uses; tests shorten them.
FtpTimeouts CurrentFtpTimeouts();
void SetFtpTimeoutsForTesting(const FtpTimeouts& timeouts);

// Why the last ftpget on this thread failed (None after a success).
FtpError LastFtpError();

// "ftpget": 0 on success, -1 on any failure. local is an OS/2 path, relative ones against the
// current drive and directory; mode "w" replaces it, "a" appends; transferType T_ASCII or
// T_BINARY.
int FtpGetEntry(const char* host, const char* userid, const char* passwd, const char* acct,
                const char* local, const char* remote, const char* mode, int transferType);

} // namespace cp
