// Runs the built os2machine tool and reads back what `create` wrote, with a reader of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes; a missing or unreadable file yields an empty vector, not an
// error.
std::vector<unsigned char> Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

struct Level {
    int version;
    int fixpak;
};

// The installer's way: a 37-byte header, a record offset at 33, the version byte at record
// offset 3, the FixPak number from the fifth character of the level text at record offset 7.
std::optional<Level> ReadSyslevel(const fs::path& file) {
    const auto b = Bytes(file);
    if (b.size() < 37) return std::nullopt;
    // Bytes 33 to 36 hold the record offset, least significant first. The top byte is widened to
    // uint32 before shifting so the shift cannot overflow a signed int.
    const std::uint32_t at = b[33] | b[34] << 8 | b[35] << 16 | std::uint32_t(b[36]) << 24;
    // Requiring 128 bytes from the record start also keeps the reads at at+3 and at+7 to at+14
    // inside the file.
    if (at + 128 > b.size()) return std::nullopt;
    // Copies at most eight characters and stops at a zero byte; the ninth element stays zero to
    // end the string.
    char level[9] = {};
    for (int i = 0; i < 8 && b[at + 7 + i]; ++i)
        level[i] = static_cast<char>(b[at + 7 + i]);
    // atoi starts at the fifth character, so a level text whose fifth character begins '15' gives
    // FixPak 15. Non-digits there give 0.
    return Level{b[at + 3], std::atoi(level + 4)};
}

// Discards the tool's output and returns its exit code, or -1 when it did not exit normally.
int RunTool(const std::string& arguments) {
    const std::string command =
        std::string(KV_BINARY_DIR) + "/os2machine " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct ToolOutput {
    int status;
    std::string out, err;
};

// Runs the tool with an environment prefix ("OS2_MACHINE=..." or "") and keeps what it printed.
ToolOutput RunToolOutput(const fs::path& scratch, const std::string& env,
                         const std::string& arguments) {
    const std::string command = "env " + env + " " + std::string(KV_BINARY_DIR) + "/os2machine " +
                                arguments + " >" + (scratch / "out").string() + " 2>" +
                                (scratch / "err").string();
    const int status = std::system(command.c_str());
    // Reads back what the shell redirected into the scratch folder; each run overwrites both
    // files.
    const auto text = [](const fs::path& f) {
        const auto b = Bytes(f);
        return std::string(b.begin(), b.end());
    };
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text(scratch / "out"),
            text(scratch / "err")};
}

// Each test gets its own new directory under /tmp, which TearDown removes with everything in it.
class CreateTool : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kv-create-test-XXXXXX";
        folder_ = ::mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

// Each case creates its own numbered machine. It checks the boot drive's SYSLEVEL.OS2 version byte
// and FixPak, whether SYSLEVEL.FPK exists, the standard folders and CONFIG.SYS. With no options
// the defaults are version byte 0x40 and FixPak 15 on C, and the drive letter is taken in either
// case ('e' gives E).
TEST_F(CreateTool, SyslevelFilesAndSystemFolders) {
    struct CreateCase {
        std::string options;
        char boot;
        int version, fixpak;
        std::optional<int> fpk;
    };
    const std::vector<CreateCase> cases = {
        {"", 'C', 0x40, 15, std::nullopt},
        {"--warp 3 --fixpak 32", 'C', 0x30, 32, std::nullopt},
        {"--warp 4 --fixpak 3 --fpk 9 --boot D", 'D', 0x40, 3, 9},
        {"--boot e --fixpak 17", 'E', 0x40, 17, std::nullopt},
    };
    int n = 0;
    for (const CreateCase& c : cases) {
        SCOPED_TRACE(c.options);
        const fs::path machine = folder_ / std::to_string(n++);
        ASSERT_EQ(RunTool("create " + c.options + " " + machine.string()), 0);
        const fs::path boot = machine / "drives" / std::string(1, c.boot);
        const auto level = ReadSyslevel(boot / "OS2/INSTALL/SYSLEVEL.OS2");
        ASSERT_TRUE(level);
        EXPECT_EQ(level->version, c.version);
        EXPECT_EQ(level->fixpak, c.fixpak);
        const auto fpk = ReadSyslevel(boot / "OS2/INSTALL/SYSLEVEL.FPK");
        EXPECT_EQ(fpk.has_value(), c.fpk.has_value());
        if (fpk && c.fpk) {
            EXPECT_EQ(fpk->fixpak, *c.fpk);
        }
        for (const char* folder : {"OS2/DLL", "OS2/DRIVERS", "OS2/INSTALL", "MPTN/ETC", "DESKTOP"})
            EXPECT_TRUE(fs::is_directory(boot / folder)) << folder;
        // Drive C is made even when another drive boots.
        EXPECT_TRUE(fs::is_directory(machine / "drives/C"));

        // CONFIG.SYS: every line ends in CR LF and names the boot drive.
        const auto config = Bytes(boot / "CONFIG.SYS");
        const std::string text(config.begin(), config.end());
        ASSERT_FALSE(text.empty());
        // Every LF must follow a CR; the first bare LF stops the test and reports its position.
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n') {
                ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
            }
        EXPECT_NE(text.find(std::string("PROTSHELL=") + c.boot + ":\\OS2\\PMSHELL.EXE\r\n"),
                  std::string::npos);
        // A freshly created machine must also be one that show accepts.
        EXPECT_EQ(RunTool("show " + machine.string()), 0);
    }
}

// Exit code 1 means a valid request that failed, such as creating over an existing machine. Code 2
// means a usage mistake, rejected before the target folder exists: an unknown version, an FPK file
// with version 3, drive A, a non-numeric or four-digit FixPak, a two-letter drive, or an unknown
// command.
TEST_F(CreateTool, RefusesBadOptionsAndExistingMachines) {
    const std::string m = (folder_ / "m").string();
    ASSERT_EQ(RunTool("create " + m), 0);
    EXPECT_EQ(RunTool("create " + m), 1); // an error, not a usage mistake
    // Bad option values are usage mistakes (2), told before anything is made.
    for (const char* bad :
         {"--warp 5", "--warp 3 --fpk 9", "--boot A", "--fixpak x", "--fixpak 1000", "--boot CD"}) {
        EXPECT_EQ(RunTool(std::string("create ") + bad + " " + (folder_ / "a").string()), 2) << bad;
        EXPECT_FALSE(fs::exists(folder_ / "a")) << bad;
    }
    EXPECT_EQ(RunTool("frobnicate"), 2);
}

// Help goes to standard output with status 0. Show then finds the machine through OS2_MACHINE
// alone, prints the version and FixPak from both level files, and reports each drive's free space
// as the host's.
TEST_F(CreateTool, HelpShowAndTheNamedMachine) {
    for (const char* help : {"--help", "-h"}) {
        const ToolOutput r = RunToolOutput(folder_, "", help);
        EXPECT_EQ(r.status, 0) << help;
        EXPECT_EQ(r.out.rfind("usage: os2machine create", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("show"), std::string::npos);
    }

    const fs::path m = folder_ / "m";
    ASSERT_EQ(RunTool("create --warp 4 --fixpak 3 --fpk 9 --boot D " + m.string()), 0);
    std::ofstream(m / "machine.toml", std::ios::app) << "";
    ToolOutput r = RunToolOutput(folder_, "OS2_MACHINE=" + m.string(), "show");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("os/2        OS/2 Warp 4, FixPak 3\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("fixpak      FixPak 9 in SYSLEVEL.FPK\n"), std::string::npos) << r.out;
    for (const char* drive : {"drive C:    ", "drive D:    "}) {
        const auto at = r.out.find(drive);
        ASSERT_NE(at, std::string::npos) << r.out;
        EXPECT_NE(r.out.find(" MB free (the host's)\n", at), std::string::npos) << r.out;
    }

    // A folder where SYSLEVEL.OS2 should be is shown as no level, not a crash.
    fs::remove(m / "drives/D/OS2/INSTALL/SYSLEVEL.OS2");
    // A directory in place of SYSLEVEL.OS2 is reported as no readable level, and show still exits
    // 0.
    fs::create_directory(m / "drives/D/OS2/INSTALL/SYSLEVEL.OS2");
    r = RunToolOutput(folder_, "", "show " + m.string());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("no readable \\OS2\\INSTALL\\SYSLEVEL.OS2 on D:"), std::string::npos)
        << r.out;

    // A plain file named by OS2_MACHINE is an error (1), reported in one line that names it.
    std::ofstream(folder_ / "plain") << "x";
    r = RunToolOutput(folder_, "OS2_MACHINE=" + (folder_ / "plain").string(), "show");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "os2machine: " + (folder_ / "plain").string() + " is a file, not a machine folder\n");
}

// A machine the user may not look into is reported with the host's reason, not as missing.
TEST_F(CreateTool, AMachineThatCannotBeReadSaysWhy) {
    const fs::path m = folder_ / "m";
    ASSERT_EQ(RunTool("create " + m.string()), 0);
    std::string prefix;
    if (::geteuid() == 0) {
        // Root reads everything: look as nobody, for whom the test's folder (mode 700) is closed.
        if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "no setpriv to drop root";
        prefix = "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups ";
    } else {
        // Otherwise, removing every permission from the machine folder makes machine.toml
        // unreachable.
        fs::permissions(m, fs::perms::none);
    }
    const std::string command = prefix + std::string(KV_BINARY_DIR) + "/os2machine show " +
                                m.string() + " >/dev/null 2>" + (folder_ / "err").string();
    const int status = std::system(command.c_str());
    // Permissions are restored before any expectation can fail, so TearDown can still remove the
    // folder.
    fs::permissions(m, fs::perms::owner_all);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The shell returns 126 and 127 for a command it cannot run or find, so these mean the setup
    // failed, not the tool.
    if (code == 126 || code == 127) GTEST_SKIP() << "the tool cannot run as another user here";
    const auto err = Bytes(folder_ / "err");
    EXPECT_EQ(code, 1);
    // The message names the machine.toml path and carries the host's reason text.
    EXPECT_EQ(std::string(err.begin(), err.end()),
              "os2machine: " + (m / "machine.toml").string() + ": Permission denied\n");
}

} // namespace
