/*
 * Lets a test case rerun itself in a fresh process. The parent writes the optional input script
 * and builds an environment that names the case in KV_OWN_PROCESS_TEST. It then executes its own
 * program, filtered to that one case, with stdout and stderr going to a file. The child finds its
 * own name in that variable, and the call returns false so the body runs there. The parent polls
 * for the child's end up to kHangLimit, kills it if needed, and checks its exit code and the RUN
 * and OK lines in the captured output.
 */
#include "own_process.h"

#include "hang_guard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kvtest {

namespace {

namespace fs = std::filesystem;

constexpr const char* kChildVariable = "KV_OWN_PROCESS_TEST";

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

bool RanInOwnProcess(const OwnProcess& how) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Only a child started for this very case returns false; a variable naming another case still
    // leads to a rerun.
    if (const char* child = std::getenv(kChildVariable); child && name == child) return false;

    // The counter separates calls within one process, and the pid separates processes.
    static std::atomic<int> runs{0};
    const fs::path dir = fs::temp_directory_path() / ("kv-own-process-" + std::to_string(getpid()) +
                                                      "-" + std::to_string(runs++));
    fs::create_directories(dir);
    const fs::path script = dir / "input.txt";
    const fs::path output = dir / "output.txt";
    if (!how.script.empty()) std::ofstream(script, std::ios::binary) << how.script;

    // Everything the child needs is made before fork: only exec-safe calls follow it.
    std::vector<std::string> env;
    const std::string childSetting = kChildVariable + std::string("=");
    for (char** e = environ; *e; ++e) {
        std::string_view v(*e);
        // Settings the child gets afresh are dropped from the copy, so each one appears only once.
        bool replaced =
            v.starts_with(childSetting) ||
            (!how.script.empty() && (v.starts_with("OS2_INPUT=") || v.starts_with("OS2_DISPLAY=")));
        if (!replaced) env.emplace_back(v);
    }
    env.push_back(childSetting + name);
    if (!how.script.empty()) {
        env.push_back("OS2_INPUT=" + script.string());
        env.push_back("OS2_DISPLAY=headless");
    }
    // envp points into the strings of env, which stay alive until execve.
    std::vector<char*> envp;
    for (std::string& v : env)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=" + name;
    std::string self = "/proc/self/exe";
    char* argv[] = {self.data(), filter.data(), nullptr};
    // Opened before fork, so the child needs only dup2 and execve.
    const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        ADD_FAILURE() << "cannot write " << output << ": " << std::strerror(errno);
        // Returns true even on failure, so the caller returns and the body does not run in the
        // parent.
        return true;
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(fd, 1);
        dup2(fd, 2);
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    ::close(fd);
    if (child < 0) {
        ADD_FAILURE() << "fork failed: " << std::strerror(errno);
        return true;
    }
    // A child that hangs is ended and reported, not waited for until ctest gives up.
    int status = 0;
    bool ended = false;
    const auto end = std::chrono::steady_clock::now() + kHangLimit;
    // Polls with WNOHANG every 5 ms until kHangLimit has passed.
    while (!ended && std::chrono::steady_clock::now() < end) {
        ended = waitpid(child, &status, WNOHANG) == child;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!ended) {
        // SIGKILL, then a blocking waitpid reaps the child.
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    // Read before the folder holding it is removed.
    const std::string out = ReadAll(output);
    fs::remove_all(dir);
    EXPECT_TRUE(ended) << name << " hung in its own process:\n" << out;
    EXPECT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), how.exitCode) << out;
    // The case really ran there: a filter that matched nothing would pass as well.
    EXPECT_NE(out.find("[ RUN      ] " + name + "\n"), std::string::npos) << out;
    // The OK line is required only when the child is expected to pass.
    if (how.exitCode == 0) {
        EXPECT_NE(out.find("[       OK ] " + name + " "), std::string::npos) << out;
    }
    return true;
}

} // namespace kvtest
