/*
 * Runs the embedded Python script under python3 -c. The script serves a fresh temporary folder
 * anonymously on a loopback port, with data connections throttled to the given rate. The port
 * comes from FreePort, and the constructor waits up to about 10 s for the server to accept. Offer
 * writes update/zader2.ini below the folder, Running probes the port again, and the destructor
 * terminates and reaps the server and then removes the folder.
 */
#include "slow_ftp_server.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Anonymous read-only access to argv[2], data sent at argv[3] bytes a second.
constexpr const char* kServer = R"(
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer
authorizer = DummyAuthorizer()
authorizer.add_anonymous(sys.argv[2])
class Slow(ThrottledDTPHandler):
    write_limit = int(sys.argv[3])
FTPHandler.authorizer = authorizer
FTPHandler.dtp_handler = Slow
FTPServer(("127.0.0.1", int(sys.argv[1])), FTPHandler).serve_forever()
)";

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool Accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(port);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

// The socket is closed before returning, so the kernel's chosen port is free for the server to
// bind.
int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

} // namespace

SlowFtpServer::SlowFtpServer(int bytesPerSecond) {
    std::string pattern = (fs::temp_directory_path() / "kv-slow-ftp-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    fs::create_directories(folder_ / "update");
    port_ = FreePort();
    const std::string port = std::to_string(port_), rate = std::to_string(bytesPerSecond);
    pid_ = fork();
    if (pid_ == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        // Under -c, sys.argv[0] is "-c", so the port, the folder and the rate become argv[1],
        // argv[2] and argv[3] of the script.
        execl("/usr/bin/python3", "python3", "-c", kServer, port.c_str(), folder_.c_str(),
              rate.c_str(), static_cast<char*>(nullptr));
        // _exit keeps the forked copy from running the parent's exit handlers; 127 marks a failed
        // exec.
        _exit(127);
    }
    // Bounded: a missing pyftpdlib fails the tests instead of hanging them.
    for (int i = 0; i < 200 && !Accepts(port_); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

SlowFtpServer::~SlowFtpServer() {
    // pid_ is positive only after a successful fork; waitpid reaps the stopped server.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    std::error_code error;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(folder_, error);
}

bool SlowFtpServer::Running() const {
    return Accepts(port_);
}

void SlowFtpServer::Offer(const std::string& description) const {
    std::ofstream(folder_ / "update" / "zader2.ini", std::ios::binary) << description;
}
