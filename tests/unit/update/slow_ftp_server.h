// A pyftpdlib server on loopback whose data connections send at most a given number of bytes a
// second (pyftpdlib's own throttled data channel), serving /update/zader2.ini from a folder.
#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>

class SlowFtpServer {
public:
    explicit SlowFtpServer(int bytesPerSecond);
    ~SlowFtpServer();
    SlowFtpServer(const SlowFtpServer&) = delete;
    SlowFtpServer& operator=(const SlowFtpServer&) = delete;

    bool Running() const;
    void Offer(const std::string& description) const;
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    std::filesystem::path folder_;
    pid_t pid_ = -1;
    int port_ = 0;
};
