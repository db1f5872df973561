// The program's own executable is where the payload lives: when it cannot be opened the entry
// shows why and ends with exit code 1, before anything else is read.
#include "entry_machine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

int OS2Main(int argc, char* argv[]);

namespace {

TEST(ProgramEntryDeathTest, UnopenableOwnExecutableEndsWithCodeOne) {
    EntryMachine m('C');
    const auto script = m.Folder() / "answer.txt";
    std::ofstream(script) << "wait msgbox\n"
                             "expect msgbox \"Could not open SFX archive for reading!\"\n"
                             "answer OK\n";
    ::setenv("OS2_DISPLAY", "headless", 1);
    ::setenv("OS2_INPUT", script.c_str(), 1);
    char path[] = "C:\\NOPE\\ORV71.EXE";
    char* argv[] = {path, nullptr};
    EXPECT_EXIT(OS2Main(1, argv), ::testing::ExitedWithCode(1), "");
    ::unsetenv("OS2_INPUT");
}

} // namespace
