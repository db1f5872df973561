// Sessions of our CMD.EXE, started and awaited as the installer's setup-script step does it.
#include "os2_cp.h"
#include "os2_process.h"
#include "sessions.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <cstring>

namespace fs = std::filesystem;

namespace {

// Termination queue name shared by these tests; each test creates it before starting sessions and
// closes it at the end, because a second creation is refused while it is open.
constexpr const char* kTermQueue = "\\QUEUES\\CHILD.QUE";

struct Started {
    APIRET rc = 0;
    ULONG session = 0;
    PID pid = 0;
};

// Starts program as a background, invisible, windowable VIO child session with inputs as its
// argument text, and termQ names the queue that receives its end notice. Returns the call's code
// together with the session ID and PID the call filled in.
Started StartCmd(const char* program, const char* inputs, const char* termQ = kTermQueue) {
    // Static so the buffer outlives the call; it is cleared on each call so every start begins
    // with an empty buffer.
    static char objectBuffer[256];
    std::memset(objectBuffer, 0, sizeof objectBuffer);
    char title[] = "";
    STARTDATA sd{};
    sd.Length = 60;
    sd.Related = SSF_RELATED_CHILD;
    sd.FgBg = SSF_FGBG_BACK;
    sd.TraceOpt = SSF_TRACEOPT_NONE;
    sd.PgmTitle = title;
    // The structure's fields are non-const pointers, hence the casts on the caller's strings.
    sd.PgmName = const_cast<PSZ>(program);
    sd.PgmInputs = reinterpret_cast<PBYTE>(const_cast<char*>(inputs));
    sd.TermQ = reinterpret_cast<PBYTE>(const_cast<char*>(termQ));
    sd.Environment = nullptr;
    sd.InheritOpt = SSF_INHERTOPT_SHELL;
    sd.SessionType = SSF_TYPE_WINDOWABLEVIO;
    sd.IconFile = nullptr;
    sd.PgmHandle = 0;
    sd.PgmControl = SSF_CONTROL_INVISIBLE;
    sd.ObjectBuffer = objectBuffer;
    sd.ObjectBuffLen = sizeof objectBuffer;
    Started s;
    s.rc = DosStartSession(&sd, &s.session, &s.pid);
    return s;
}

TEST(Sessions, SetupScriptEndsWithItsResultCodeOnTheQueue) {
    TestMachine machine;
    // The script ends with EXIT 3 only when ZIZORO.DLL reached C:\ORV\DRIVERS and with EXIT 1
    // otherwise, so result code 3 shows the first copy worked.
    machine.WriteFile(machine.Drive('C') / "ORV" / "disk" / "setup.cmd",
                      "@ECHO OFF\r\nECHO setting up %1\r\nMD C:\\ORV\\DRIVERS\r\n"
                      "COPY ZIZORO.DLL C:\\ORV\\DRIVERS > NUL\r\nCOPY *.SYS ..\\DRIVERS\\\r\n"
                      "IF NOT EXIST C:\\ORV\\DRIVERS\\ZIZORO.DLL EXIT 1\r\nEXIT 3\r\n");
    machine.WriteFile(machine.Drive('C') / "ORV" / "disk" / "ZIZORO.DLL", "driver module");
    machine.WriteFile(machine.Drive('C') / "ORV" / "disk" / "ORV.SYS", "device driver");
    ASSERT_EQ(DosSetCurrentDir("C:\\ORV\\disk"), NO_ERROR);

    HQUEUE queue = 0;
    ASSERT_EQ(DosCreateQueue(&queue, QUE_FIFO | QUE_CONVERT_ADDRESS, kTermQueue), NO_ERROR);
    HQUEUE other = 0;
    EXPECT_EQ(DosCreateQueue(&other, QUE_FIFO | QUE_CONVERT_ADDRESS, kTermQueue),
              ERROR_QUE_DUPLICATE);

    // The trailing blank in the inputs is checked verbatim in events.log further down.
    Started s = StartCmd("CMD.EXE", "/c C:\\ORV\\disk\\setup.cmd orv ");
    ASSERT_EQ(s.rc, NO_ERROR);
    EXPECT_NE(s.session, 0u);

    REQUESTDATA request{};
    ULONG length = 0;
    PVOID element = nullptr;
    BYTE priority = 0;
    // Blocks until the session ends and its end notice arrives on the queue.
    ASSERT_EQ(DosReadQueue(queue, &request, &length, &element, 0, DCWW_WAIT, &priority, 0),
              NO_ERROR);
    ASSERT_EQ(length, sizeof(TERMQELEMENT));
    const auto* end = static_cast<const TERMQELEMENT*>(element);
    EXPECT_EQ(end->SessionID, s.session);
    EXPECT_EQ(end->ResultCode, 3);
    EXPECT_EQ(request.ulData, 0u);
    // The element is expected to be freeable with DosFreeMem, so after the read the reader owns
    // its memory.
    EXPECT_EQ(DosFreeMem(element), NO_ERROR);
    EXPECT_EQ(DosCloseQueue(queue), NO_ERROR);

    EXPECT_EQ(TestMachine::Read(machine.Drive('C') / "ORV" / "DRIVERS" / "ZIZORO.DLL"),
              "driver module");
    EXPECT_EQ(TestMachine::Read(machine.Drive('C') / "ORV" / "DRIVERS" / "ORV.SYS"),
              "device driver");
    std::string events = TestMachine::Read(machine.Folder() / "events.log");
    EXPECT_NE(events.find("CMD.EXE /c C:\\ORV\\disk\\setup.cmd orv "), std::string::npos) << events;
    EXPECT_NE(events.find("result code 3"), std::string::npos) << events;
    std::string log = TestMachine::Read(machine.Folder() / "sessions.log");
    EXPECT_NE(log.find("setting up orv"), std::string::npos) << log;
    // The first COPY's output goes to NUL, so this message comes from COPY *.SYS, which finds the
    // one .SYS file.
    EXPECT_NE(log.find("1 file(s) copied."), std::string::npos) << log;
}

TEST(Sessions, StartFailuresAreOs2Errors) {
    TestMachine machine;
    // A file holding only MZ is expected to be refused as the wrong program type rather than run.
    machine.WriteFile(machine.Drive('C') / "OS2" / "PMSHELL.EXE", "MZ");
    HQUEUE queue = 0;
    ASSERT_EQ(DosCreateQueue(&queue, QUE_FIFO, kTermQueue), NO_ERROR);
    const struct {
        const char* program;
        const char* termQ;
        APIRET rc;
    } cases[] = {
        {"NOSUCH.EXE", kTermQueue, ERROR_FILE_NOT_FOUND},
        {"C:\\OS2\\PMSHELL.EXE", kTermQueue, ERROR_SMG_INVALID_PROGRAM_TYPE},
        {"cmd.exe", "\\QUEUES\\NOBODY.QUE", ERROR_QUE_NAME_NOT_EXIST},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StartCmd(c.program, "/c EXIT 0", c.termQ).rc, c.rc) << c.program;
    // Waits for any session that might have started, so a late end notice would show up in the
    // count below.
    cp::WaitForAllSessions();
    // Starting at 1 makes the check fail if DosQueryQueue leaves the count untouched.
    ULONG count = 1;
    EXPECT_EQ(DosQueryQueue(queue, &count), NO_ERROR);
    EXPECT_EQ(count, 0u); // no session was started, so nothing ended
    EXPECT_EQ(DosCloseQueue(queue), NO_ERROR);
}

TEST(Sessions, AnyCaseOrPathOfCmdRunsOurCommandProcessor) {
    TestMachine machine;
    HQUEUE queue = 0;
    ASSERT_EQ(DosCreateQueue(&queue, QUE_FIFO, kTermQueue), NO_ERROR);
    // Upper case, a full lower-case path and a bare name without extension all run the command
    // processor. An unknown program gives result 1, and the md case is checked through the host
    // folder drives/C/made after the loop.
    const struct {
        const char* program;
        const char* inputs;
        USHORT result;
    } cases[] = {
        {"CMD.EXE", "/C EXIT 12", 12},
        {"c:\\os2\\cmd.exe", "/c md c:\\made", 0},
        {"Cmd", "/c nosuchprogram", 1},
    };
    for (const auto& c : cases) {
        Started s = StartCmd(c.program, c.inputs);
        ASSERT_EQ(s.rc, NO_ERROR) << c.program;
        REQUESTDATA request{};
        ULONG length = 0;
        PVOID element = nullptr;
        ASSERT_EQ(DosReadQueue(queue, &request, &length, &element, 0, DCWW_WAIT, nullptr, 0),
                  NO_ERROR);
        EXPECT_EQ(static_cast<TERMQELEMENT*>(element)->ResultCode, c.result) << c.program;
        // Each notice is read and freed before the next session starts, so every queue element
        // belongs to the case that just ran.
        DosFreeMem(element);
    }
    EXPECT_TRUE(fs::is_directory(machine.Drive('C') / "made"));
    EXPECT_EQ(DosCloseQueue(queue), NO_ERROR);
}

} // namespace
