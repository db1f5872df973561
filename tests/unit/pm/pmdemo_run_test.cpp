// The demo program run as a child process: a dialog from a resource template driven by a
// script, the script's exit codes, screenshots, the headless run without a script, and a real
// window under a virtual X server.
#include "virtual_x_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const fs::path Demo = fs::path(KV_BINARY_DIR) / "pmdemo";

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class DemoRun : public ::testing::Test {
protected:
    // Of this process: two test runs side by side must not clear each other's files.
    fs::path dir = fs::temp_directory_path() /
                   ("kv_pmdemo_" + std::to_string(::getpid()) + "_" +
                    std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the demo with the environment given (a script text becomes OS2_INPUT).
    Outcome Start(const std::string& env, const std::string* script = nullptr,
                  const std::string& prefix = "") {
        std::string vars = env;
        if (script) {
            std::ofstream(dir / "input.txt") << *script;
            vars += " OS2_INPUT='" + (dir / "input.txt").string() + "'";
        }
        std::string cmd = prefix + "env -u DISPLAY -u WAYLAND_DISPLAY -u OS2_INPUT " + vars +
                          " timeout 60 '" + Demo.string() + "' >'" + (dir / "out").string() +
                          "' 2>'" + (dir / "err").string() + "'";
        int status = std::system(cmd.c_str());
        Outcome r;
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = Slurp(dir / "out");
        r.err = Slurp(dir / "err");
        return r;
    }
};

TEST_F(DemoRun, ScriptDrivesTheDialogThroughEveryKindOfAction) {
    std::string script = R"(wait 900
expect text 914 "Ready."
click 907
expect checked 907
expect unchecked 906
type 904 "E:\APPS\"
select 909 "Drive D: 1200 megabytes free."
expect text 914 "Drive: Drive D: 1200 megabytes free."
enter 910 "OS2"
expect text 914 "Entered OS2"
key Tab
key Space
click 913
wait msgbox
expect msgbox "Do you wish to delete the files that were already copied?"
answer Yes
expect text 914 "Answer: Yes"
click 1
)";
    Outcome r = Start("OS2_DISPLAY=headless", &script);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.out.find("name E:\\APPS\\\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("mode custom\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("drive Drive D: 1200 megabytes free.\n"), std::string::npos) << r.out;
}

TEST_F(DemoRun, ScriptOutcomesGiveTheirExitCodes) {
    struct Case {
        const char* script;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {"wait 900\nexpect checked 907\nclick 2\n", 70, "line 2"},
        {"wait 900\nexpect text 914 \"Nothing\"\n", 70, "the text is \"Ready.\""},
        {"wait 900\nclick 4711\n", 70, "no control 4711"},
        {"wait 900\nclick 907\n", 71, "waits for input"},
        {"wait 900\nkey Escape\n", 2, ""},
        {"wait 900\ntype 917 \"proxy:3128\"\n", 70, "control 917 is disabled"},
        {"wait 900\nclick 916\ntype 917 \"proxy:3128\"\nclick 916\nclick 917\n", 70,
         "line 5: click 917: control 917 is disabled"},
    };
    for (const Case& c : cases) {
        std::string s = c.script;
        Outcome r = Start("OS2_DISPLAY=headless", &s);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.script << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        if (c.exitCode >= 70) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
    }
}

TEST_F(DemoRun, FolderAsScriptIsAClearError) {
    Outcome r = Start("OS2_DISPLAY=headless OS2_INPUT='" + dir.string() + "'");
    EXPECT_EQ(r.exitCode, 70);
    EXPECT_NE(r.err.find("is a folder, not a script file"), std::string::npos) << r.err;
}

TEST_F(DemoRun, DisabledFieldIsEnabledByItsCheckBox) {
    std::string script = "wait 900\nexpect disabled 917\nclick 916\nexpect enabled 917\n"
                         "type 917 \"proxy:3128\"\nselect 920 \"Generic SVGA 4 MB\"\nclick 1\n";
    Outcome r = Start("OS2_DISPLAY=headless", &script);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.out.find("proxy proxy:3128\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("adapter Generic SVGA 4 MB\n"), std::string::npos) << r.out;
}

TEST_F(DemoRun, HeadlessWithoutScriptIsAClearError) {
    Outcome r = Start("OS2_DISPLAY=headless");
    EXPECT_EQ(r.exitCode, 71);
    EXPECT_NE(r.err.find("OS2_INPUT"), std::string::npos) << r.err;
}

TEST_F(DemoRun, ScreenshotsAreTakenForEachNewDialogAndMessageBox) {
    std::string script = "wait 900\nclick 913\nwait msgbox\nanswer No\nclick 2\n";
    Outcome r =
        Start("OS2_DISPLAY=headless OS2_SCREENSHOTS='" + (dir / "shots").string() + "'", &script);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir / "shots"))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = {"001-dialog900.png", "002-msgbox.png"};
    EXPECT_EQ(names, expected);
}

TEST_F(DemoRun, ShowsARealWindowUnderAVirtualXServer) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed; the SDL window cannot be tried";
    std::string script = "wait 900\nscreenshot " + (dir / "sdl.png").string() + "\nclick 2\n";
    // SDL and the X and GL libraries under it keep allocations to the end of the process; in a
    // sanitizer build those are theirs to answer for, not ours.
    Outcome r = Start("OS2_DISPLAY=sdl ASAN_OPTIONS=detect_leaks=0", &script,
                      kvtest::VirtualXServer(1024, 768));
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_TRUE(fs::exists(dir / "sdl.png"));
}

// A person at an X server: keys and clicks from xdotool reach the dialog through SDL, the run
// is recorded, and the recording replayed headless ends in the same state.
TEST_F(DemoRun, PersonAtAnXServerIsRecordedAndTheRecordingReplays) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1"))
        GTEST_SKIP() << "xvfb-run or xdotool is not installed; no X server to drive";
    fs::path rec = dir / "recorded.txt";
    // Screen points (top-left origin) in the demo's layout (the desktop fills the 1024x768
    // virtual screen): the drive list's field and its third row once open, the container's
    // "APPS" row, "Reboot now" and OK.
    std::ofstream(dir / "person.sh")
        << "set -e\n"
           "'"
        << Demo.string() << "' >'" << (dir / "out").string() << "' 2>'" << (dir / "err").string()
        << "' &\n"
           "demo=$!\n"
           "i=0; until grep -q '^wait 900' '"
        << rec.string()
        << "' 2>/dev/null; do\n"
           "  i=$((i+1)); [ $i -lt 600 ] || exit 90; sleep 0.1; done\n"
           "xdotool type --delay 20 'D:\\APPS'\n"
           "xdotool key --delay 20 Tab space Tab\n"
           "xdotool type --delay 20 'proxy:3128'\n"
           "xdotool key --delay 20 Tab Down Tab Tab End Tab Down\n"
           "xdotool mousemove 615 361 click 1 mousemove 590 410 click 1\n"
           "xdotool mousemove 600 517 click --repeat 2 --delay 60 1\n"
           "xdotool mousemove 372 433 click 1\n"
           "xdotool mousemove 310 583 click 1\n"
           "rc=0; wait $demo || rc=$?; exit $rc\n";
    std::string cmd = "env -u WAYLAND_DISPLAY -u OS2_INPUT OS2_DISPLAY=sdl OS2_RECORD='" +
                      rec.string() + "' ASAN_OPTIONS=detect_leaks=0 timeout 90 " +
                      kvtest::VirtualXServer(1024, 768) + "sh '" + (dir / "person.sh").string() +
                      "'";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    std::string personOut = Slurp(dir / "out");
    ASSERT_EQ(WEXITSTATUS(status), 1) << Slurp(dir / "err") << Slurp(rec);
    EXPECT_EQ(personOut, "result 1\nname D:\\APPS\nproxy proxy:3128\nmode custom\nreboot 1\n"
                         "drive Drive E: 35 megabytes free.\nadapter Generic SVGA 4 MB\n"
                         "status Entered APPS\n")
        << Slurp(rec);
    std::string script = Slurp(rec);
    // Typing is one "type" per field, whatever keys it took.
    EXPECT_NE(script.find("\ntype 904 \"D:\\APPS\"\nkey Tab\n"), std::string::npos) << script;
    EXPECT_NE(script.find("\ntype 917 \"proxy:3128\"\nkey Tab\n"), std::string::npos) << script;
    // The drive row by its index: its free space is the machine's own.
    EXPECT_NE(script.find("\n# row 2 read \"Drive E: 35 megabytes free.\" when recorded\n"
                          "select 909 #2\nenter 910 \"APPS\"\nclick 908\nclick 1\n"),
              std::string::npos)
        << script;
    Outcome replay = Start("OS2_DISPLAY=headless", &script);
    EXPECT_EQ(replay.exitCode, 1) << replay.err << script;
    EXPECT_EQ(replay.out, personOut) << script;
}

} // namespace
