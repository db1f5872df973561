// A real FTP server on loopback (Debian's pyftpdlib) serving a folder, and two ports that are no
// server: one refuses connections, one accepts them in the kernel and never answers.
#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>

class FtpTestServer {
public:
    FtpTestServer();
    ~FtpTestServer();
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    bool Running() const;
    // Puts the file the server offers as /update/zader2.ini.
    void Offer(const std::string& description) const;
    // The folder the server serves: anything put below it is offered.
    const std::filesystem::path& Folder() const { return folder_; }

    // "127.0.0.1:PORT" of the server, the refusing port and the silent port.
    std::string Address() const { return Loopback(port_); }
    std::string RefusingAddress() const { return Loopback(refusingPort_); }
    std::string SilentAddress() const { return Loopback(silentPort_); }

private:
    static std::string Loopback(int port) { return "127.0.0.1:" + std::to_string(port); }

    std::filesystem::path folder_;
    pid_t pid_ = -1;
    int port_ = 0, refusingPort_ = 0, silentPort_ = 0;
    int refusingFd_ = -1, silentFd_ = -1;
};
