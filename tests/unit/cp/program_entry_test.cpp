/*
 * Runs a separate probe program as a child process under a throw-away machine and checks what it
 * prints and the code it exits with. RunProbe builds one shell command that selects the machine
 * through OS2_MACHINE, passes two arguments (one containing a space), collects standard output
 * through popen and decodes the status from pclose. The first test checks that the program finds
 * and opens its own file, named as a host path when it lies outside every drive and as a drive
 * path once copied onto D. The second checks that running out of memory, on the main thread or
 * another one, ends the program with one line and a fixed exit code.
 */
#include "test_machine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

namespace {

struct ProbeRun {
    std::string output;
    int exitCode;
};

// Each value is single-quoted for the shell, so "second arg" reaches the probe as one argument;
// exitCode stays -1 when popen fails.
ProbeRun RunProbe(const std::filesystem::path& program, const std::string& machineFolder) {
    const std::string command =
        "OS2_MACHINE='" + machineFolder + "' '" + program.string() + "' first 'second arg'";
    ProbeRun run{"", -1};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        run.output += buffer;
    const int status = ::pclose(pipe);
    // A child ended by a signal also gives -1, which no real exit status (0 to 255) can match.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(ProgramEntry, OwnPathOpensReadOnlyWhereverTheProgramLies) {
    TestMachine m;
    const std::filesystem::path probe = KV_PROBE_PATH;
    const auto size = std::to_string(std::filesystem::file_size(probe));

    const ProbeRun outside = RunProbe(probe, m.Folder().string());
    EXPECT_EQ(outside.exitCode, 7);
    std::string hostName = "\\\\HOST";
    for (const auto& part : std::filesystem::canonical(probe).relative_path())
        hostName += "\\" + part.string();
    // The probe prints its own name, the size of the file it opened by that name, then each
    // argument on its own line.
    EXPECT_EQ(outside.output, hostName + "\n" + size + "\nfirst\nsecond arg\n");

    std::filesystem::create_directories(m.Drive('D') / "Install");
    const auto inside = m.Drive('D') / "Install" / "Probe";
    std::filesystem::copy_file(probe, inside);
    const ProbeRun onDrive = RunProbe(inside, m.Folder().string());
    EXPECT_EQ(onDrive.exitCode, 7);
    EXPECT_EQ(onDrive.output, "D:\\Install\\Probe\n" + size + "\nfirst\nsecond arg\n");
}

// Out of memory on any thread ends the program with its exit code and one line naming it.
TEST(ProgramEntry, OutOfMemoryIsOneLineAndItsExitCode) {
    TestMachine m;
    for (const char* argument : {"no-memory", "no-memory-on-thread"}) {
        SCOPED_TRACE(argument);
        const std::string command = "OS2_MACHINE='" + m.Folder().string() + "' '" +
                                    std::string(KV_PROBE_PATH) + "' " + argument + " 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        const int status = ::pclose(pipe);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal: " << output;
        EXPECT_EQ(WEXITSTATUS(status), 75);
        const std::string name = std::filesystem::path(KV_PROBE_PATH).filename().string();
        EXPECT_EQ(output, name + ": out of memory: the program cannot go on and ends\n");
    }
}

} // namespace
