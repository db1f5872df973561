/*
 * Starts pyftpdlib as a child process on a free loopback port, serving a fresh temporary folder
 * that has an update subfolder. It then waits for the server to accept, for at most 200 probes 50
 * ms apart (about 10 s). Two more loopback sockets stay open for the object's lifetime: one is
 * only bound, so connects are refused; the other listens, but its connections are never accepted.
 * Offer writes the file the server hands out, Running probes the port again, and the destructor
 * stops the child, closes both sockets and removes the folder.
 */
#include "ftp_test_server.h"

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

sockaddr_in LoopbackAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A socket bound to a free loopback port; the port is written to `port`.
int BoundSocket(int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = LoopbackAddress(0);
    // Binding port 0 lets the kernel pick a free port, and getsockname reads back which one.
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

// Each probe is a full connect followed by an immediate close.
bool Accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = LoopbackAddress(port);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

} // namespace

FtpTestServer::FtpTestServer() {
    std::string pattern = (fs::temp_directory_path() / "kv-ftp-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    fs::create_directories(folder_ / "update");

    // The port is only found here and then released, so that the child can bind it.
    close(BoundSocket(port_));
    const std::string port = std::to_string(port_);
    pid_ = fork();
    if (pid_ == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execl("/usr/bin/python3", "python3", "-m", "pyftpdlib", "-i", "127.0.0.1", "-p",
              port.c_str(), "-d", folder_.c_str(), static_cast<char*>(nullptr));
        // _exit rather than exit, so the forked copy runs none of the parent's exit handlers. 127
        // marks a failed exec.
        _exit(127);
    }
    // Bounded: a missing pyftpdlib fails the tests instead of hanging them.
    for (int i = 0; i < 200 && !Accepts(port_); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));

    refusingFd_ = BoundSocket(refusingPort_); // bound, never listening: connections are refused
    silentFd_ = BoundSocket(silentPort_);
    // The backlog lets the kernel finish handshakes that no accept ever takes.
    listen(silentFd_, 8); // the kernel completes connections; nobody ever answers
}

FtpTestServer::~FtpTestServer() {
    // pid_ is positive only after a successful fork. waitpid reaps the terminated server.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    close(refusingFd_);
    close(silentFd_);
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code error;
    fs::remove_all(folder_, error);
}

bool FtpTestServer::Running() const {
    return Accepts(port_);
}

void FtpTestServer::Offer(const std::string& description) const {
    std::ofstream(folder_ / "update" / "zader2.ini", std::ios::binary) << description;
}
