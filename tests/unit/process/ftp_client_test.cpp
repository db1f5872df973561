// ftpget against a real FTP server on loopback (Debian's pyftpdlib), started here.
#include "ftp_client.h"
#include "ftp_test_server.h"
#include "os2_cp.h"
#include "os2_process.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <optional>

namespace fs = std::filesystem;

namespace {

// The payload has every byte value and bare CR, LF and CR LF: a text-mode transfer would alter it.
std::string BinaryPayload() {
    std::string bytes = "version=7.1.1\r\nlf only\ncr only\r";
    for (int i = 0; i < 256; ++i)
        bytes.push_back(char(i));
    // The total is 15 + 8 + 8 header bytes, plus 256, plus 60000, which is 60287 bytes and below
    // 65536.
    return bytes + std::string(60000, 'z'); // within ftpget's 64 KiB
}

class FtpGet : public ::testing::Test {
protected:
    // One server serves the whole suite. The payload is written once into its update folder, so
    // every test fetches /update/zader2.ini.
    static void SetUpTestSuite() {
        server_ = new FtpTestServer;
        std::ofstream(server_->Folder() / "update" / "zader2.ini", std::ios::binary)
            << BinaryPayload();
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(server_->Running()) << "the FTP test server did not start";
        // The [network] table maps three names to the server's working, silent and refusing
        // addresses; any other name stays unmapped.
        std::string hosts = "[network]\nhosts = { \"ftp.kelvane.example\" = \"" +
                            server_->Address() + "\", \"silent.example\" = \"" +
                            server_->SilentAddress() + "\", \"refused.example\" = \"" +
                            server_->RefusingAddress() + "\" }\n";
        machine_ = std::make_unique<TestMachine>(hosts);
        // The two timeouts are in milliseconds, so the silent server's case fails within seconds.
        cp::SetFtpTimeoutsForTesting({2000, 3000});
    }

    int Get(const char* host, const char* local, const char* remote) {
        // Every call logs in anonymously and asks for a binary transfer; it returns 0 on success
        // and -1 on failure.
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

    static inline FtpTestServer* server_ = nullptr;
    std::unique_ptr<TestMachine> machine_;
};

TEST_F(FtpGet, FetchesBinaryFileIntoTheOs2Path) {
    ASSERT_EQ(Get("ftp.kelvane.example", "C:\\zader2.ini", "/update/zader2.ini"), 0);
    EXPECT_EQ(cp::LastFtpError(), cp::FtpError::None);
    EXPECT_EQ(TestMachine::Read(machine_->Drive('C') / "zader2.ini"), BinaryPayload());
    // Only zader2.ini is on C: after the fetch, so no temporary file stayed behind.
    EXPECT_EQ(Names(machine_->Drive('C')), std::vector<std::string>{"zader2.ini"});

    // A second fetch replaces the file whole; a bare name lands in the current directory.
    machine_->WriteFile(machine_->Drive('D') / "ORV" / "zader2.ini", std::string(200000, 'o'));
    // DosSetDefaultDisk numbers drives from 1, so 4 is D:. The bare local name then lands in
    // D:\ORV, and the host name is found despite its different case.
    ASSERT_EQ(DosSetDefaultDisk(4), NO_ERROR);
    ASSERT_EQ(DosSetCurrentDir("\\ORV"), NO_ERROR);
    ASSERT_EQ(Get("FTP.Kelvane.Example", "zader2.ini", "/update/zader2.ini"), 0);
    // The 200000-byte file ends up holding just the shorter payload, with no tail of the old
    // content left.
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
    // Before each case the target is reset to "old". Each failure returns -1, sets LastFtpError to
    // the case's kind, and leaves the file and the folder as they were.
    for (const auto& c : cases) {
        machine_->WriteFile(machine_->Drive('C') / "zader2.ini", "old");
        EXPECT_EQ(Get(c.host, "C:\\zader2.ini", c.remote), -1) << c.host << c.remote;
        EXPECT_EQ(cp::LastFtpError(), c.error) << c.host << c.remote;
        EXPECT_EQ(TestMachine::Read(machine_->Drive('C') / "zader2.ini"), "old");
        EXPECT_EQ(Names(machine_->Drive('C')), std::vector<std::string>{"zader2.ini"});
    }
}

TEST_F(FtpGet, LocalTargetMustLieOnADrive) {
    // A path above the drive, a drive that does not exist, and a missing folder are each a
    // LocalFile error.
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
