// ftpget against a real FTP server on loopback (Debian's pyftpdlib), started here.
#include "ftp_client.h"
#include "os2_cp.h"
#include "os2_process.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <thread>

namespace fs = std::filesystem;

namespace {

int BoundSocket(int& port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

int FreePort() {
    int port = 0;
    close(BoundSocket(port));
    return port;
}

bool Accepts(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

// The payload has every byte value and bare CR, LF and CR LF: a text-mode transfer would alter it.
std::string BinaryPayload() {
    std::string bytes = "version=7.1.1\r\nlf only\ncr only\r";
    for (int i = 0; i < 256; ++i)
        bytes.push_back(char(i));
    return bytes + std::string(70000, 'z');
}

class FtpGet : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "kv-ftp-XXXXXX").string();
        serverDir_ = mkdtemp(pattern.data());
        fs::create_directories(serverDir_ / "update");
        std::ofstream(serverDir_ / "update" / "zader2.ini", std::ios::binary) << BinaryPayload();

        serverPort_ = FreePort();
        std::string port = std::to_string(serverPort_);
        serverPid_ = fork();
        if (serverPid_ == 0) {
            freopen("/dev/null", "w", stdout);
            freopen("/dev/null", "w", stderr);
            execl("/usr/bin/python3", "python3", "-m", "pyftpdlib", "-i", "127.0.0.1", "-p",
                  port.c_str(), "-d", serverDir_.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // Wait for the server to listen (bounded: a missing pyftpdlib fails the tests, it
        // does not hang them).
        for (int i = 0; i < 200 && !Accepts(serverPort_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));

        silentFd_ = BoundSocket(silentPort_);
        listen(silentFd_, 4); // accepts connections in the kernel, never answers
        // Bound but not listening: connections are refused and nobody else can take the port.
        refusedFd_ = BoundSocket(refusedPort_);
    }

    static void TearDownTestSuite() {
        if (serverPid_ > 0) {
            kill(serverPid_, SIGTERM);
            waitpid(serverPid_, nullptr, 0);
        }
        close(silentFd_);
        close(refusedFd_);
        std::error_code ec;
        fs::remove_all(serverDir_, ec);
    }

    void SetUp() override {
        ASSERT_TRUE(Accepts(serverPort_)) << "the FTP test server did not start";
        std::string hosts =
            "[network]\nhosts = { \"ftp.kelvane.example\" = \"127.0.0.1:" +
            std::to_string(serverPort_) +
            "\", \"silent.example\" = \"127.0.0.1:" + std::to_string(silentPort_) +
            "\", \"refused.example\" = \"127.0.0.1:" + std::to_string(refusedPort_) + "\" }\n";
        machine_ = std::make_unique<TestMachine>(hosts);
        cp::SetFtpTimeoutsForTesting({2000, 3000});
    }

    int Get(const char* host, const char* local, const char* remote) {
        return cp::FtpGetEntry(host, "anonymous", "setup@example.org", nullptr, local, remote, "w",
                               T_BINARY);
    }

    // Nothing but the expected names in the folder: no temporary left behind.
    static std::vector<std::string> Names(const fs::path& dir) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static inline fs::path serverDir_;
    static inline pid_t serverPid_ = -1;
    static inline int serverPort_ = 0, silentPort_ = 0, refusedPort_ = 0, silentFd_ = -1,
                      refusedFd_ = -1;
    std::unique_ptr<TestMachine> machine_;
};

TEST_F(FtpGet, FetchesBinaryFileIntoTheOs2Path) {
    ASSERT_EQ(Get("ftp.kelvane.example", "C:\\zader2.ini", "/update/zader2.ini"), 0);
    EXPECT_EQ(cp::LastFtpError(), cp::FtpError::None);
    EXPECT_EQ(TestMachine::Read(machine_->Drive('C') / "zader2.ini"), BinaryPayload());
    EXPECT_EQ(Names(machine_->Drive('C')), std::vector<std::string>{"zader2.ini"});

    // A second fetch replaces the file whole; a bare name lands in the current directory.
    machine_->WriteFile(machine_->Drive('D') / "ORV" / "zader2.ini", std::string(200000, 'o'));
    ASSERT_EQ(DosSetDefaultDisk(4), NO_ERROR);
    ASSERT_EQ(DosSetCurrentDir("\\ORV"), NO_ERROR);
    ASSERT_EQ(Get("FTP.Kelvane.Example", "zader2.ini", "/update/zader2.ini"), 0);
    EXPECT_EQ(TestMachine::Read(machine_->Drive('D') / "ORV" / "zader2.ini"), BinaryPayload());
    EXPECT_EQ(Names(machine_->Drive('D') / "ORV"), std::vector<std::string>{"zader2.ini"});
}

TEST_F(FtpGet, FailuresLeaveTheTargetAsItWas) {
    const struct {
        const char* host;
        const char* remote;
        cp::FtpError error;
    } cases[] = {
        {"ftp.kelvane.example", "/update/missing.ini", cp::FtpError::RemoteFile},
        {"ftp.kelvane.example", "/nowhere/zader2.ini", cp::FtpError::RemoteFile},
        {"refused.example", "/update/zader2.ini", cp::FtpError::Connect},
        {"silent.example", "/update/zader2.ini", cp::FtpError::Timeout},
        {"ftp.unmapped.example", "/update/zader2.ini", cp::FtpError::UnknownHost},
        {"ftp.kelvane.example", "/update/zader2.ini\r\nDELE x", cp::FtpError::BadArgument},
    };
    for (const auto& c : cases) {
        machine_->WriteFile(machine_->Drive('C') / "zader2.ini", "old");
        EXPECT_EQ(Get(c.host, "C:\\zader2.ini", c.remote), -1) << c.host << c.remote;
        EXPECT_EQ(cp::LastFtpError(), c.error) << c.host << c.remote;
        EXPECT_EQ(TestMachine::Read(machine_->Drive('C') / "zader2.ini"), "old");
        EXPECT_EQ(Names(machine_->Drive('C')), std::vector<std::string>{"zader2.ini"});
    }
}

TEST_F(FtpGet, LocalTargetMustLieOnADrive) {
    for (const char* local : {"C:\\..\\..\\outside.ini", "Q:\\zader2.ini", "C:\\NODIR\\z.ini"}) {
        EXPECT_EQ(Get("ftp.kelvane.example", local, "/update/zader2.ini"), -1) << local;
        EXPECT_EQ(cp::LastFtpError(), cp::FtpError::LocalFile) << local;
    }
    EXPECT_FALSE(fs::exists(machine_->Folder() / "outside.ini"));
}

TEST(FtpHostMapping, OnlyMappedNamesAndLoopbackLiterals) {
    const std::map<std::string, std::string> hosts = {{"ftp.kelvane.example", "127.0.0.1:2121"},
                                                      {"v6.example", "::1"},
                                                      {"plain.example", "10.1.2.3"}};
    const struct {
        const char* host;
        std::optional<std::string> target;
    } cases[] = {
        {"ftp.kelvane.example", "127.0.0.1:2121"},
        {"FTP.KELVANE.EXAMPLE", "127.0.0.1:2121"},
        {"v6.example", "[::1]:21"},
        {"plain.example", "10.1.2.3:21"},
        {"127.0.0.1", "127.0.0.1:21"},
        {"::1", "[::1]:21"},
        {"ftp.other.example", std::nullopt},
        {"10.1.2.3", std::nullopt},
        {"localhost", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cp::MapFtpHost(c.host, hosts), c.target) << c.host;
}

} // namespace
