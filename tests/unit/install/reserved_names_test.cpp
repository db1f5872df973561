// Members whose names OS/2 keeps for devices, or that end in a dot or a blank, in a package built
// by our archive writer: the installer cannot create them and says so with its usual box; no
// such host file appears. One case per child process, each with its own machine and script.
#include "install_run.h"

#include "install_state.h"
#include "message_boxes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char kCaseDone[] = "case done";

struct ReservedCase {
    const char* member; // in the main package
    const char* shown;  // the destination the box names
};

const std::vector<ReservedCase>& Cases() {
    static const std::vector<ReservedCase> cases = {
        {"USERDIR\\CON", "C:\\ORV\\CON"},
        {"USERDIR\\aux.txt", "C:\\ORV\\aux.txt"},
        {"USERDIR\\disk\\Lpt1", "C:\\ORV\\disk\\Lpt1"},
        {"USERDIR\\clock$", "C:\\ORV\\clock$"},
        {"USERDIR\\trail.", "C:\\ORV\\trail."},
        {"USERDIR\\blank ", "C:\\ORV\\blank "},
    };
    return cases;
}

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string Box(const std::string& text) {
    return "wait msgbox\nexpect msgbox " + Quoted(text) + "\nanswer OK\n";
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ReservedNames, EachMemberIsRefusedWithTheCreateBox) {
    if (std::getenv("KV_RESERVED_CASE") != nullptr) GTEST_SKIP() << "inside a case";
    const fs::path dir =
        fs::temp_directory_path() / ("kv-reserved-names-" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (std::size_t i = 0; i < Cases().size(); ++i) {
        SCOPED_TRACE(Cases()[i].member);
        const fs::path script = dir / ("case" + std::to_string(i) + ".script");
        const fs::path output = dir / ("case" + std::to_string(i) + ".out");
        std::ofstream(script) << Box("Could not create destination file \"" +
                                     std::string(Cases()[i].shown) + "\".")
                              << Box("Error unpacking files, Installer may be corrupt!")
                              << Box(kCaseDone);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            setenv("KV_RESERVED_CASE", std::to_string(i).c_str(), 1);
            setenv("OS2_INPUT", script.c_str(), 1);
            setenv("OS2_DISPLAY", "headless", 1);
            const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            dup2(fd, 2);
            execl("/proc/self/exe", "install_reserved_names_tests",
                  "--gtest_filter=ReservedNames.OneCase", static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        const std::string out = ReadFile(output);
        ASSERT_TRUE(WIFEXITED(status)) << out;
        EXPECT_EQ(WEXITSTATUS(status), 0) << out;
        for (const char* bad : {"Failure", "Sanitizer", "runtime error"})
            EXPECT_EQ(out.find(bad), std::string::npos) << out;
    }
    fs::remove_all(dir);
}

TEST(ReservedNames, OneCase) {
    const char* index = std::getenv("KV_RESERVED_CASE");
    if (index == nullptr) GTEST_SKIP() << "run by EachMemberIsRefusedWithTheCreateBox";
    const ReservedCase& c = Cases().at(std::strtoul(index, nullptr, 10));
    InstallRun run;
    // After the folders, before the files: the installation stops at this member.
    auto& members = run.packages[1].members;
    members.insert(members.begin() + 2, PackageMember{c.member, "reserved"});
    run.Install();
    EXPECT_EQ(run.stateAtEnd, static_cast<int>(InstallStateValue::Aborted));
    // Nothing of that name on the host, in any case.
    for (const auto& entry : fs::recursive_directory_iterator(run.Host('C', "ORV"))) {
        std::string found = entry.path().filename().string();
        std::string wanted = std::string(c.member).substr(std::string(c.member).rfind('\\') + 1);
        for (char& ch : found)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        for (char& ch : wanted)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_NE(found, wanted) << entry.path();
    }
    NoticeBox("%s", kCaseDone);
}

} // namespace
