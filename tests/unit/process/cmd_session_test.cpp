/*
 * Runs batch scripts through cmd::CmdSession on a TestMachine's drives, then checks the console
 * lines the session reports and the value RunCommand returns. Each test writes its scripts with
 * CrLf and builds a session from a starting drive, an environment and a callback that collects
 * console lines. It then calls RunCommand once per case. Besides the console, the tests look into
 * the host folders behind the drives to see which files were made, kept inside the drives, or
 * removed. The disk-full test guards the host with a watchdog thread that ends the process if the
 * file keeps growing.
 */
#include "cmd/cmd_session.h"
#include "os2_cp.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Every line gets CR LF, the last one included, so a script's final line ends like the others; an
// empty list gives an empty string.
std::string CrLf(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + "\r\n";
    return text;
}

// One TestMachine lives for the whole test, so files a script leaves behind are still there for
// later cases in the same test unless that test removes them.
class CmdSessionTest : public ::testing::Test {
protected:
    // Runs "CMD /C commandLine" with the session starting in C:\ and the script in C:\T.CMD.
    int Run(const std::string& script, const std::string& commandLine,
            long maxLines = cmd::kMaxExecutedLines) {
        // The script is written again at C:\T.CMD on every call, so each case in a table replaces
        // the one before it; other files on the drive stay.
        machine_.WriteFile(machine_.Drive('C') / "T.CMD", script);
        // Cleared here so that console_ holds only the lines of this run.
        console_.clear();
        cmd::SessionPaths paths('C', {});
        // PATH is the only variable given, which is why %path% expands to C:\OS2 in the cases
        // below; maxLines caps how many script lines the session executes before it stops the
        // script.
        cmd::CmdSession session(
            paths, {{"PATH", "C:\\OS2"}},
            [this](const std::string& line) { console_.push_back(line); }, maxLines);
        // A new session is built for every call with the same environment, so no variable set by
        // one run reaches the next.
        return session.RunCommand(commandLine);
    }

    TestMachine machine_;
    std::vector<std::string> console_;
};

TEST_F(CmdSessionTest, ScriptsProduceTheirOutputAndResult) {
    // In the first case COUNT goes x, xx, xxx, xxxx, and GOTO LOOP still reaches :loop despite the
    // different case, so "count xxxx" prints once. %1 is orv, so only the /I comparison matches,
    // and EXIT 5 stops the script before its last line.
    const struct {
        const char* what;
        std::string script;
        // The command line is given as typed. The cases use a trailing space, a lowercase drive
        // and path, and a name without .CMD, and each still finds C:\T.CMD; %0 then shows the name
        // as given, C:\T.
        const char* commandLine;
        // IF ERRORLEVEL n is true when the level is n or higher, so after the unknown command's
        // level 1 only "level one" shows.
        std::vector<std::string> console;
        // This is RunCommand's return value. It is the number given to EXIT or EXIT /B where the
        // script has one, and 1 after a failure such as an unknown command, a missing label or a
        // refused pipe. Otherwise it is 0.
        int result;
    } cases[] = {
        {"SET, IF and a GOTO loop",
         CrLf({"@ECHO OFF", "SET COUNT=x", ":loop", "SET COUNT=%COUNT%x",
               "IF \"%COUNT%\"==\"xxxx\" GOTO done", "GOTO LOOP", ":done", "ECHO count %COUNT%",
               "IF NOT \"%1\"==\"orv\" ECHO wrong argument", "IF \"%1\"==\"ORV\" ECHO case ignored",
               "IF /I \"%1\"==\"ORV\" ECHO /I ignores case", "EXIT 5", "ECHO not reached"}),
         "C:\\T.CMD orv ",
         {"count xxxx", "/I ignores case"},
         5},
        {"ERRORLEVEL after an unknown command",
         CrLf({"@ECHO OFF", "frobnicate now", "IF ERRORLEVEL 2 ECHO too high",
               "IF ERRORLEVEL 1 ECHO level one", "IF NOT ERRORLEVEL 1 ECHO not shown"}),
         "c:\\t.cmd",
         {"SYS1041: The name frobnicate is not recognized as an internal or external command, "
          "operable program or batch file.",
          "level one"},
         1},
        {"%0, missing arguments, %% and undefined variables",
         CrLf({"@echo off", "echo [%0] [%2] [%3] 100%% [%UNDEFINED%] [%path%]", "exit /b 7"}),
         "C:\\T a b",
         {"[C:\\T] [b] [] 100% [] [C:\\OS2]"},
         7},
        {"echo on shows each line with the prompt",
         CrLf({"ECHO hi", "@ECHO OFF", "ECHO", "ECHO.", "ECHO ON", "REM > not a redirection"}),
         "C:\\T.CMD",
         {"[C:\\]ECHO hi", "hi", "ECHO is off.", "", "[C:\\]REM > not a redirection"},
         0},
        {"a missing label ends the batch file",
         CrLf({"@ECHO OFF", "GOTO nowhere", "ECHO not reached"}),
         "C:\\T.CMD",
         {"The label nowhere was not found in T.CMD."},
         1},
        {"pipes are refused, not run",
         CrLf({"@ECHO OFF", "ECHO a | more"}),
         "C:\\T.CMD",
         {"'|' is not supported in this command processor."},
         1},
        {"host programs are never started",
         CrLf({"@ECHO OFF", "/bin/true", "sh -c true"}),
         "C:\\T.CMD",
         {"SYS1041: The name /bin/true is not recognized as an internal or external command, "
          "operable program or batch file.",
          "SYS1041: The name sh is not recognized as an internal or external command, operable "
          "program or batch file."},
         1},
    };
    // All cases share one fixture and run in order; "what" names the failing case in the message,
    // since a single test covers them all.
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.script, c.commandLine), c.result) << c.what;
        EXPECT_EQ(console_, c.console) << c.what;
    }
}

TEST_F(CmdSessionTest, QuotedArgumentsStayWholeAndQuotedRedirectionSignsAreText) {
    // %1 and %2 expand with their quotes. The lines therefore read MD "two words" and ECHO "x >
    // y"> "two words"\out.txt: the sign inside quotes is text, and the one outside redirects.
    std::string script = CrLf({"@ECHO OFF", "MD %1", "ECHO %2> %1\\out.txt",
                               "ECHO \"a >> b\" second>>\"two words\\out.txt\"",
                               "COPY %1\\out.txt \"C:\\two words\\copy of out.txt\" > NUL"});
    ASSERT_EQ(Run(script, "C:\\T.CMD \"two words\" \"x > y\""), 0);
    // COPY's report went to NUL and ECHO OFF hides the script lines, so nothing reaches the
    // console.
    EXPECT_TRUE(console_.empty());
    fs::path dir = machine_.Drive('C') / "two words";
    // Each echoed line keeps its quotes. No space comes before the first CR LF because > follows
    // %2 directly, as >> follows "second".
    EXPECT_EQ(TestMachine::Read(dir / "out.txt"), "\"x > y\"\r\n\"a >> b\" second\r\n");
    EXPECT_EQ(TestMachine::Read(dir / "copy of out.txt"), TestMachine::Read(dir / "out.txt"));
    // Nothing was created from the text inside the quotes.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(machine_.Drive('C')))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // Only the script and the one quoted folder are at the root of C:, so no name was made from
    // the text behind a quoted > or >>.
    EXPECT_EQ(names, (std::vector<std::string>{"T.CMD", "two words"}));
}

TEST_F(CmdSessionTest, AQuotedBatchPathIsTakenWholeWhateverItHolds) {
    // The installer quotes its setup script's path, which ends in a directory the user typed.
    // '|', '<' and '>' cannot stand in an OS/2 name: such a path names no batch file, and the
    // text behind the sign is never run or redirected to.
    const struct {
        const char* dir;
        int result;
        std::vector<std::string> console;
    } cases[] = {
        {"two words", 3, {}},
        {"R&D", 3, {}},
        {"a|b",
         1,
         {"SYS1041: The name C:\\a|b\\S.CMD is not recognized as an internal or external "
          "command, operable program or batch file."}},
        {"x>y",
         1,
         {"SYS1041: The name C:\\x>y\\S.CMD is not recognized as an internal or external "
          "command, operable program or batch file."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir);
        const fs::path dir = machine_.Drive('C') / c.dir;
        machine_.WriteFile(dir / "S.CMD",
                           CrLf({"@ECHO OFF", "ECHO %1 ran> C:\\ran.txt", "EXIT 3"}));
        console_.clear();
        // Built directly rather than through Run, so the session has an empty environment instead
        // of the PATH that Run gives.
        cmd::CmdSession session(cmd::SessionPaths('C', {}), {},
                                [this](const std::string& line) { console_.push_back(line); });
        // The quoted path is followed by " orv ", so %1 in S.CMD is orv. A run that gets that far
        // writes to C:\ran.txt and returns 3 from EXIT.
        EXPECT_EQ(session.RunCommand("\"C:\\" + std::string(c.dir) + "\\S.CMD\" orv "), c.result);
        EXPECT_EQ(console_, c.console);
        // ran.txt exists just when the script ran, which the result 3 marks. It is removed so the
        // next case starts without it.
        EXPECT_EQ(fs::exists(machine_.Drive('C') / "ran.txt"), c.result == 3);
        fs::remove(machine_.Drive('C') / "ran.txt");
        // Counts the root's entries other than T.CMD. Only the case's folder may be there, so
        // nothing named after the text behind | or > was created.
        std::size_t entries = 0;
        for (const auto& entry : fs::directory_iterator(machine_.Drive('C')))
            entries += entry.path().filename() != "T.CMD";
        EXPECT_EQ(entries, 1u); // the script's folder only
        // Removing the folder keeps the count at one for the next case.
        fs::remove_all(dir);
    }
}

TEST_F(CmdSessionTest, FileCommandsWorkOnTheDrives) {
    machine_.WriteFile(machine_.Drive('C') / "SRC" / "A.TXT", "alpha");
    machine_.WriteFile(machine_.Drive('C') / "SRC" / "B.TXT", "beta");
    machine_.WriteFile(machine_.Drive('C') / "SRC" / "C.DAT", "gamma");
    std::string script =
        CrLf({"@ECHO OFF", "MD D:\\DST", "COPY C:\\SRC\\*.TXT D:\\DST > NUL", "D:", "CD DST",
              "COPY ..\\DST\\A.TXT A2.TXT > NUL", "DEL B.TXT", "IF EXIST B.TXT EXIT 9",
              "IF NOT EXIST A2.TXT EXIT 8", "IF EXIST C:\\SRC\\*.DAT ECHO wildcard seen", "CD",
              "CD C:", "COPY C:\\SRC\\NONE.TXT X.TXT", "EXIT"});
    EXPECT_EQ(Run(script, "C:\\T.CMD"), 1); // EXIT without a number keeps the errorlevel
    EXPECT_EQ(console_,
              (std::vector<std::string>{"wildcard seen", "D:\\DST", "C:\\",
                                        "SYS0002: The system cannot find the file specified.",
                                        "        0 file(s) copied."}));
    EXPECT_EQ(TestMachine::Read(machine_.Drive('D') / "DST" / "A.TXT"), "alpha");
    EXPECT_EQ(TestMachine::Read(machine_.Drive('D') / "DST" / "A2.TXT"), "alpha");
    EXPECT_FALSE(fs::exists(machine_.Drive('D') / "DST" / "B.TXT"));
    EXPECT_FALSE(fs::exists(machine_.Drive('D') / "DST" / "C.DAT"));

    // The session's drive and directory changes stay in the session.
    ULONG disk = 0, map = 0;
    // DosQueryCurrentDisk numbers drives from 1, so 3 is C:. The process stays on C: even though
    // the script switched to D:.
    ASSERT_EQ(DosQueryCurrentDisk(&disk, &map), NO_ERROR);
    EXPECT_EQ(disk, 3u);
    BYTE dir[CCHMAXPATH];
    ULONG size = sizeof dir;
    // Drive 4 is D:. Its current directory is still the root, returned as an empty string,
    // although the script ended in D:\DST.
    ASSERT_EQ(DosQueryCurrentDir(4, dir, &size), NO_ERROR);
    EXPECT_STREQ(reinterpret_cast<char*>(dir), "");
}

TEST_F(CmdSessionTest, PathsNeverLeaveTheDrives) {
    // CD above the root, a COPY target above it and MD above it each fail with SYS0003. The
    // unknown drive Q: fails with SYS0015. The IF EXIST above the root is simply false, so "seen"
    // never prints.
    std::string script = CrLf({"@ECHO OFF", "CD ..\\..\\..", "COPY C:\\T.CMD C:\\..\\..\\esc.cmd",
                               "MD \\..\\escdir", "Q:", "IF EXIST C:\\..\\machine.toml ECHO seen"});
    EXPECT_EQ(Run(script, "C:\\T.CMD"), 1);
    EXPECT_EQ(console_,
              (std::vector<std::string>{"SYS0003: The system cannot find the path specified.",
                                        "SYS0003: The system cannot find the path specified.",
                                        "SYS0003: The system cannot find the path specified.",
                                        "SYS0015: The system cannot find the drive specified."}));
    // Neither the copied file nor the new folder appears in the host folders checked here, outside
    // the drives.
    EXPECT_FALSE(fs::exists(machine_.Folder() / "esc.cmd"));
    EXPECT_FALSE(fs::exists(machine_.Folder() / "drives" / "escdir"));
}

TEST_F(CmdSessionTest, EndlessLoopIsStopped) {
    EXPECT_EQ(Run(CrLf({"@ECHO OFF", ":again", "SET A=%A%", "GOTO again"}), "C:\\T.CMD", 1000), 1);
    // The single console line is the stop report, and it names the limit given to Run.
    ASSERT_EQ(console_.size(), 1u);
    EXPECT_NE(console_[0].find("stopped after 1000 lines"), std::string::npos);

    // A variable that doubles every round hits the line limit, not the memory limit.
    EXPECT_EQ(Run(CrLf({"@ECHO OFF", "SET A=xx", ":again", "SET A=%A%%A%", "GOTO again"}),
                  "C:\\T.CMD", 200),
              1);
    // A doubles every round (2, 4, 8 characters and on), so its expansion becomes too long before
    // the variable can grow without bound. That error is the first line reported.
    EXPECT_EQ(console_.front(), "The command line is too long.");
}

TEST_F(CmdSessionTest, CallReturnsAndChainingDoesNot) {
    machine_.WriteFile(machine_.Drive('C') / "SUB.CMD",
                       CrLf({"@ECHO sub %1", "@ECHO inner> C:\\INNER.TXT", "@EXIT /B 4"}));
    // SUB is found on C: without its extension. CALL runs it and comes back. Naming it alone hands
    // the batch over, so "not reached" never runs and SUB's EXIT /B 4 becomes the result.
    EXPECT_EQ(Run(CrLf({"@ECHO OFF", "CALL SUB one > C:\\SUB.LOG", "ECHO back %ERRORLEVEL%",
                        "SUB two", "ECHO not reached"}),
                  "C:\\T.CMD"),
              4);
    // %ERRORLEVEL% is no set variable here, so it expands to nothing and "back " keeps its
    // trailing space; "sub one" went to SUB.LOG instead of the console.
    EXPECT_EQ(console_, (std::vector<std::string>{"back ", "sub two"}));
    // The called file's output went to the CALL's file, its own redirection to its own.
    EXPECT_EQ(TestMachine::Read(machine_.Drive('C') / "SUB.LOG"), "sub one\r\n");
    EXPECT_EQ(TestMachine::Read(machine_.Drive('C') / "INNER.TXT"), "inner\r\n");
}

} // namespace

namespace {

// A script that feeds a file into itself ends when the drive is full instead of growing it
// without end.
TEST(CmdSessionDiskFull, TypeIntoItselfEndsAtTheFreeSpace) {
    // Drive C is given 5 MB of free space, which bounds how far GROW.TXT can grow.
    TestMachine m("", "free_mb = 5\n");
    std::string seed;
    for (int i = 0; i < 2000; ++i) // more than a stream buffer: the reader meets what was written
        seed += "line " + std::to_string(i) + " of the file that feeds itself\r\n";
    m.Put('C', "GROW.TXT", seed);
    m.Put('C', "SETUP.CMD",
          CrLf({"@ECHO OFF", "TYPE grow.txt >> grow.txt", "IF ERRORLEVEL 1 ECHO full",
                "ECHO more >> grow.txt", "IF ERRORLEVEL 1 ECHO still full", "DEL other.txt",
                "DEL grow.txt", "ECHO room again > small.txt"}));
    m.Put('C', "OTHER.TXT", "o");
    // Should the limit not hold, the file would grow until the host's disk is full: end the test
    // process long before that.
    std::atomic<bool> finished{false};
    // Checks every 50 ms for at most 1200 rounds, about a minute. Passing 64 MiB or running out of
    // rounds ends the process with std::_Exit, which runs no destructors.
    std::thread watchdog([&] {
        for (int i = 0; i < 1200 && !finished; ++i) {
            std::error_code error;
            // (Gone once the script deletes it: no size then, which is no runaway.)
            const auto size = fs::file_size(m.Drive('C') / "GROW.TXT", error);
            if ((!error && size > 64 * 1024 * 1024) || i == 1199) {
                std::fprintf(stderr, "TYPE into itself did not stop at the drive's free space\n");
                std::_Exit(1);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    std::vector<std::string> console;
    cmd::CmdSession session(cmd::SessionPaths('C', {}), {},
                            [&](const std::string& line) { console.push_back(line); });
    // RunCommand returns 0 here although two writes failed, since the script ends with commands
    // that succeed once the deletes free space.
    EXPECT_EQ(session.RunCommand("C:\\SETUP.CMD"), 0);
    // Set before join so that the watchdog leaves its loop at the next check instead of running
    // out its rounds.
    finished = true;
    watchdog.join();
    // TYPE and the later append each report the full disk and set errorlevel 1, so both IF lines
    // print.
    EXPECT_EQ(console, (std::vector<std::string>{
                           "SYS0112: There is not enough space on the disk.", "full",
                           "SYS0112: There is not enough space on the disk.", "still full"}));
    // DEL grow.txt removed GROW.TXT despite the case. Freeing that space lets small.txt be written
    // whole, with the space before > kept in its text.
    EXPECT_FALSE(fs::exists(m.Drive('C') / "GROW.TXT"));
    EXPECT_EQ(TestMachine::Read(m.Drive('C') / "small.txt"), "room again \r\n");
}

} // namespace
