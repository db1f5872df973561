#include "ftp_client.h"

#include "curl_library.h"
#include "drive_paths.h"
#include "file_attributes.h"
#include "file_kinds.h"
#include "machine_config.h"
#include "os2_process.h"
#include "os2_stdio.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <system_error>

namespace cp {

namespace {

std::mutex timeoutsMutex;
FtpTimeouts currentTimeouts;
thread_local FtpError lastError = FtpError::None;

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool SameHostName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

bool IsLoopbackLiteral(const std::string& host) {
    unsigned char addr[16];
    if (inet_pton(AF_INET, host.c_str(), addr) == 1) return addr[0] == 127;
    in6_addr v6;
    return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

// "addr", "addr:port", "[v6]" or "[v6]:port" -> "addr:port" with v6 addresses in brackets.
std::optional<std::string> WithPort(const std::string& target) {
    if (target.empty()) return std::nullopt;
    if (target.front() == '[') {
        auto close = target.find(']');
        if (close == std::string::npos) return std::nullopt;
        if (close + 1 == target.size()) return target + ":21";
        if (target[close + 1] != ':') return std::nullopt;
        return target;
    }
    auto colon = target.find(':');
    if (colon == std::string::npos) return target + ":21";
    if (target.find(':', colon + 1) != std::string::npos) return "[" + target + "]:21";
    return target;
}

bool HasControlCharacters(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

// ftp://address:port/seg1/seg2 with every segment escaped, so that nothing in the remote name
// can add a query, a fragment or another host to the URL.
std::optional<std::string> BuildUrl(const CurlLibrary& lib, CURL* curl, const std::string& hostPort,
                                    const std::string& remotePath) {
    // A leading "/" names the server's root, not the login directory: "%2F" makes curl start
    // with "CWD /".
    std::string url = "ftp://" + hostPort;
    bool absolute = !remotePath.empty() && remotePath[0] == '/';
    if (absolute) url += "/%2F";
    std::size_t start = 0;
    bool any = false;
    while (start <= remotePath.size()) {
        std::size_t end = remotePath.find('/', start);
        if (end == std::string::npos) end = remotePath.size();
        std::string segment = remotePath.substr(start, end - start);
        bool last = end == remotePath.size();
        if (!segment.empty() || last) {
            if (segment.empty()) return std::nullopt; // a directory is not a file to fetch
            auto escaped = lib.Escape(curl, segment);
            if (!escaped) return std::nullopt;
            if (any || !absolute) url += "/";
            url += *escaped;
            any = true;
        }
        start = end + 1;
    }
    if (!any) return std::nullopt;
    return url;
}

FtpError FromCurl(CURLcode code) {
    switch (code) {
    case CURLE_OK:
        return FtpError::None;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
        return FtpError::Connect;
    case CURLE_OPERATION_TIMEDOUT:
        return FtpError::Timeout;
    case CURLE_LOGIN_DENIED:
        return FtpError::Login;
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_FTP_COULDNT_RETR_FILE:
        return FtpError::RemoteFile;
    case CURLE_WRITE_ERROR:
        return FtpError::LocalFile;
    default:
        return FtpError::Transfer;
    }
}

// Where the fetched bytes go, and how many may come.
struct Sink {
    std::FILE* file;
    std::uintmax_t written = 0, maxBytes = 0;
    bool tooLarge = false;
};

size_t WriteToFile(char* data, size_t size, size_t count, void* context) {
    Sink& sink = *static_cast<Sink*>(context);
    const std::uintmax_t bytes = std::uintmax_t(size) * count;
    if (sink.maxBytes && bytes > sink.maxBytes - sink.written) {
        sink.tooLarge = true;
        return 0; // curl ends the transfer with a write error
    }
    sink.written += bytes;
    return std::fwrite(data, 1, bytes, sink.file);
}

constexpr std::string_view kTemporaryMark = ".ftp-";
constexpr std::size_t kTemporarySuffix = 6; // mkstemp's XXXXXX

bool SameNameNoCase(std::string_view a, std::string_view b) {
    return SameHostName(a, b);
}

// Temporaries of fetches to this target whose process ended before it could remove them. A
// running fetch holds a lock on its temporary, which the kernel drops when the process ends, so
// only orphans are taken.
void RemoveOrphanedTemporaries(const std::filesystem::path& hostTarget) {
    const std::string prefix = "." + hostTarget.filename().string() + std::string(kTemporaryMark);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(hostTarget.parent_path(), ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + kTemporarySuffix ||
            !SameNameNoCase(std::string_view(name).substr(0, prefix.size()), prefix))
            continue;
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || it->is_symlink(typeError)) continue;
        const int fd = open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) unlink(it->path().c_str());
        close(fd);
    }
}

bool CopyInto(const std::filesystem::path& from, std::FILE* to) {
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(from.c_str(), "rb"));
    if (!in) return false;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0)
        if (std::fwrite(buffer, 1, n, to) != n) return false;
    return !std::ferror(in.get());
}

} // namespace

std::optional<std::string> MapFtpHost(std::string_view host,
                                      const std::map<std::string, std::string>& hosts) {
    for (const auto& [name, target] : hosts)
        if (SameHostName(name, host)) return WithPort(target);
    std::string literal(host);
    if (IsLoopbackLiteral(literal)) return WithPort(literal);
    return std::nullopt;
}

FtpError FtpFetch(const FtpRequest& request, const std::filesystem::path& hostTarget,
                  const std::map<std::string, std::string>& hosts, const FtpTimeouts& timeouts) {
    // Control characters could smuggle extra commands onto the control connection.
    for (const std::string* field :
         {&request.host, &request.user, &request.password, &request.account, &request.remotePath})
        if (HasControlCharacters(*field)) return FtpError::BadArgument;
    if (request.remotePath.empty() || hostTarget.filename().empty()) return FtpError::BadArgument;

    auto hostPort = MapFtpHost(request.host, hosts);
    if (!hostPort) return FtpError::UnknownHost;

    const CurlLibrary* lib = CurlLibrary::Get();
    if (lib == nullptr) return FtpError::NoLibrary;
    auto curl = lib->NewEasy();
    if (!curl) return FtpError::Transfer;
    auto url = BuildUrl(*lib, curl.get(), *hostPort, request.remotePath);
    if (!url) return FtpError::BadArgument;

    RemoveOrphanedTemporaries(hostTarget);
    // The temporary lies beside the target so that the final rename stays on one file system.
    std::string pattern =
        (hostTarget.parent_path() / ("." + hostTarget.filename().string() + ".ftp-XXXXXX"))
            .string();
    int fd = mkstemp(pattern.data());
    if (fd < 0) return FtpError::LocalFile;
    std::filesystem::path tempPath = pattern;
    flock(fd, LOCK_EX); // held until the descriptor closes: the temporary is in use
    fchmod(fd, 0644);   // mkstemp's 0600 would make the fetched file private to us
    std::unique_ptr<std::FILE, FileCloser> temp(fdopen(fd, "wb"));
    if (!temp) {
        close(fd);
        unlink(tempPath.c_str());
        return FtpError::LocalFile;
    }
    auto discard = [&](FtpError error) {
        temp.reset();
        unlink(tempPath.c_str());
        return error;
    };
    std::error_code ec;
    if (request.append && std::filesystem::exists(hostTarget, ec) &&
        !CopyInto(hostTarget, temp.get()))
        return discard(FtpError::LocalFile);
    Sink sink{temp.get(), 0, request.maxBytes, false};

    // Every option is checked: one that did not take could leave the transfer less confined.
    CURL* c = curl.get();
    CURLcode set = CURLE_OK;
    auto option = [&](CURLoption name, auto value) {
        if (set == CURLE_OK) set = lib->SetOption(c, name, value);
    };
    option(CURLOPT_URL, url->c_str());
    option(CURLOPT_PROTOCOLS_STR, "ftp");
    option(CURLOPT_REDIR_PROTOCOLS_STR, "ftp");
    option(CURLOPT_PROXY, ""); // no proxy from the host's environment
    option(CURLOPT_NOSIGNAL, 1L);
    option(CURLOPT_NOPROGRESS, 1L);
    // The data connection goes to the address of the control connection, never elsewhere.
    option(CURLOPT_FTP_SKIP_PASV_IP, 1L);
    option(CURLOPT_FTPPORT, nullptr);
    option(CURLOPT_CONNECTTIMEOUT_MS, timeouts.connectMs);
    option(CURLOPT_TIMEOUT_MS, timeouts.totalMs);
    option(CURLOPT_SERVER_RESPONSE_TIMEOUT, (timeouts.totalMs + 999) / 1000);
    option(CURLOPT_USERNAME, request.user.c_str());
    option(CURLOPT_PASSWORD, request.password.c_str());
    if (!request.account.empty()) option(CURLOPT_FTP_ACCOUNT, request.account.c_str());
    option(CURLOPT_TRANSFERTEXT, request.binary ? 0L : 1L);
    option(CURLOPT_WRITEFUNCTION, &WriteToFile);
    option(CURLOPT_WRITEDATA, static_cast<void*>(&sink));
    // A size the server announces is checked before the transfer; the sink checks the rest.
    if (request.maxBytes) option(CURLOPT_MAXFILESIZE_LARGE, request.maxBytes);
    if (set != CURLE_OK) return discard(FtpError::Transfer);

    CURLcode code = lib->Perform(c);
    if (sink.tooLarge || code == CURLE_FILESIZE_EXCEEDED) return discard(FtpError::TooLarge);
    if (code != CURLE_OK) return discard(FromCurl(code));
    long response = 0;
    lib->GetInfo(c, CURLINFO_RESPONSE_CODE, &response);
    if (response >= 400) return discard(FtpError::RemoteFile);

    std::FILE* f = temp.release();
    bool written = std::fflush(f) == 0 && fsync(fileno(f)) == 0;
    written = (std::fclose(f) == 0) && written;
    if (!written || std::rename(tempPath.c_str(), hostTarget.c_str()) != 0) {
        unlink(tempPath.c_str());
        return FtpError::LocalFile;
    }
    return FtpError::None;
}

FtpTimeouts CurrentFtpTimeouts() {
    std::lock_guard lock(timeoutsMutex);
    return currentTimeouts;
}

void SetFtpTimeoutsForTesting(const FtpTimeouts& timeouts) {
    std::lock_guard lock(timeoutsMutex);
    currentTimeouts = timeouts;
}

FtpError LastFtpError() {
    return lastError;
}

} // namespace cp

namespace cp {

int FtpGetEntry(const char* host, const char* userid, const char* passwd, const char* acct,
                const char* local, const char* remote, const char* mode, int transferType) {
    auto fail = [](FtpError error) {
        lastError = error;
        return -1;
    };
    if (host == nullptr || local == nullptr || remote == nullptr || mode == nullptr)
        return fail(FtpError::BadArgument);
    std::string modeText = mode;
    if (modeText != "w" && modeText != "a") return fail(FtpError::BadArgument);
    if (transferType != T_BINARY && transferType != T_ASCII) return fail(FtpError::BadArgument);

    ResolvedPath target;
    if (ResolvePath(local, target) != NO_ERROR || target.IsRoot() || target.selfExecutable)
        return fail(FtpError::LocalFile);
    std::error_code ec;
    // Only a file is fetched into: appending would otherwise read a FIFO and block. A read-only
    // file is not replaced, as on OS/2.
    if (target.exists && (std::filesystem::is_directory(target.host, ec) ||
                          CheckFileKind(target.host) != NO_ERROR || IsReadOnly(target.host)))
        return fail(FtpError::LocalFile);

    FtpRequest request;
    request.host = host;
    request.user = userid ? userid : "anonymous";
    request.password = passwd ? passwd : "";
    request.account = acct ? acct : "";
    request.remotePath = remote;
    request.binary = transferType == T_BINARY;
    request.append = modeText == "a";
    request.maxBytes = kFtpGetMaxBytes;
    lastError = FtpFetch(request, target.host, machine::CurrentMachine().networkHosts,
                         CurrentFtpTimeouts());
    return lastError == FtpError::None ? 0 : -1;
}

} // namespace cp
