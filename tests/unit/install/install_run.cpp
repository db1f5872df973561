/*
 * Drives InstallThread inside the test process against a TestMachine. The constructor resets every
 * installer global the run reads, then makes a message queue and a test window that becomes
 * WizardWindow, and TestWizardProc records progress and end messages on the InstallRun held in
 * current. Archives are built from packages on first use, WritePayload packs them into
 * C:\KVINST.EXE and opens that file as SelfFile, and Install starts the thread and serves messages
 * until the end message arrives. Since current, WizardWindow and SelfFile are globals, only one
 * InstallRun can be live at a time. Two helpers split CR LF text and drop a log's undo records.
 */
#include "install_run.h"

#include "boot_drive.h"
#include "extraction_driver.h"
#include "install_choices.h"
#include "install_log.h"
#include "install_state.h"
#include "install_thread.h"
#include "installer_variables.h"
#include "os2.h"
#include "startup_state.h"
#include "wizard_messages.h"
#include "wizard_state.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// The run whose window is live: set by the constructor and cleared by the destructor. While it is
// null, both messages fall through to WinDefWindowProc.
InstallRun* current = nullptr;

// Progress is read from MembersDone when the window serves the message, not from mp1, so each
// entry is whatever count the thread has reached by then.
MRESULT EXPENTRY TestWizardProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == UM_PROGRESS && current != nullptr) {
        const int done = selectedPackage.MembersDone.load();
        current->progress.push_back(done);
        if (current->onProgress) current->onProgress(done);
        return nullptr;
    }
    if (msg == UM_INSTALL_ENDED && current != nullptr) {
        ++current->endedCount;
        current->stateAtEnd = static_cast<int>(InstallState.load());
        if (current->onEnded) current->onEnded();
        // WM_QUIT makes WinGetMsg return false, which ends Install's loop. endedCount already
        // stops it after this message.
        WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr); // ends the test's message loop
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

} // namespace

InstallRun::InstallRun() {
    fs::create_directories(machine.Drive('C') / "OS2" / "INSTALL");
    machine.Put('C', "CONFIG.SYS", "PROTSHELL=C:\\OS2\\PMSHELL.EXE\r\nSET PATH=C:\\OS2\r\n");
    // The run starts with two packages. All selection flags are cleared, then only index 1 is set.
    packages = {SupportPackage(), MainPackage()};

    Variables().ResetToInitialValues();
    defaultPaths = DefaultPaths{};
    BootDriveLetter = 'C';
    installerHeader = InstallerHeader{};
    installerHeader.ProductName = "Kelvane Oravel";
    installerHeader.Version = "7.1";
    installerHeader.Title = "Installing Kelvane Oravel";
    installerHeader.InstallPath = "C:\\";
    installerHeader.PackageCount = 2;
    for (auto& flag : InstallChoices.PackageSelected)
        flag = 0;
    InstallChoices.PackageSelected[1] = 1;
    InstallChoices.ActivateDriver = true;
    InstallState = InstallStateValue::Idle;
    AbortReason = AbortReasonValue::None;

    // The queue has to exist on this thread before the window is made and before Install calls
    // WinGetMsg.
    hab_ = WinInitialize(0);
    hmq_ = WinCreateMsgQueue(hab_, 0);
    WinRegisterClass(hab_, "KvTestWizard", TestWizardProc, 0, 0);
    window_ = WinCreateWindow(HWND_DESKTOP, "KvTestWizard", "", 0, 0, 0, 10, 10, HWND_DESKTOP,
                              HWND_TOP, 1, nullptr, nullptr);
    WizardWindow = window_;
    current = this;
}

InstallRun::~InstallRun() {
    current = nullptr;
    WizardWindow = NULLHANDLE;
    WinDestroyWindow(window_);
    WinDestroyMsgQueue(hmq_);
    WinTerminate(hab_);
    if (SelfFile != nullptr) Os2Fclose(SelfFile);
    SelfFile = nullptr;
}

// Built only once, so a test can change the returned bytes before WritePayload. Changes to
// packages made after the first call are not seen.
std::vector<std::vector<std::uint8_t>>& InstallRun::Archives() {
    if (archives_.empty())
        for (const PackageSpec& package : packages)
            archives_.push_back(BuildArchive(package));
    return archives_;
}

// The payload takes the archives together with each package's member count.
void InstallRun::WritePayload() {
    std::vector<std::size_t> counts;
    for (const PackageSpec& package : packages)
        counts.push_back(package.members.size());
    machine.Put('C', "KVINST.EXE", [&] {
        auto bytes = BuildPayload(Archives(), counts);
        return std::string(bytes.begin(), bytes.end());
    }());
    // Keeps the header's package count in step when a test adds or removes packages.
    installerHeader.PackageCount = static_cast<int>(packages.size());
    // Closes an earlier SelfFile, so WritePayload can run again after changes.
    if (SelfFile != nullptr) Os2Fclose(SelfFile);
    SelfFile = Os2Fopen("C:\\KVINST.EXE", "rb");
    // On failure the ASSERT ends WritePayload there.
    ASSERT_NE(SelfFile, nullptr);
}

void InstallRun::Install() {
    // The payload is written on demand when a test has not written it.
    if (SelfFile == nullptr) WritePayload();
    TID tid = 0;
    ASSERT_EQ(DosCreateThread(&tid, InstallThread, 0, 0, 32768), NO_ERROR);
    QMSG qmsg;
    // Serves the test window until the first UM_INSTALL_ENDED. DosWaitThread then waits for the
    // thread to finish, so it no longer touches the globals once Install returns.
    while (endedCount == 0 && WinGetMsg(hab_, &qmsg, NULLHANDLE, 0, 0))
        WinDispatchMsg(hab_, &qmsg);
    DosWaitThread(&tid, DCWW_WAIT);
}

void InstallRun::ExtractSupport(const char* name) {
    if (SelfFile == nullptr) WritePayload();
    ExtractSupportFile(name);
}

fs::path InstallRun::Host(char drive, const std::string& relative) const {
    return machine.Drive(drive) / relative;
}

std::string InstallRun::Read(char drive, const std::string& relative) const {
    return TestMachine::Read(Host(drive, relative));
}

bool InstallRun::Exists(char drive, const std::string& relative) const {
    return fs::exists(Host(drive, relative));
}

std::string InstallRun::Log() const {
    return Read('C', "OS2/INSTALL/KVINST.LOG");
}

std::string InstallRun::Events() const {
    return TestMachine::Read(machine.Folder() / "events.log");
}

// "a\r\nb" gives {"a", "b"}, a final CR LF adds no empty line ("a\r\n" gives {"a"}), and empty
// text gives no lines.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::vector<std::string> SectionLines(const std::string& log) {
    // The records that keep a run undoable; the transactional tests look at them on their own.
    static const char* const kUndoRecords[] = {"<FileTemp>",    "<FileSaved>", "<FileStamp>",
                                               "<Destination>", "<BackupDir>", "<ConfigSaved>",
                                               "<Extracted>",   "<ScriptRun>", "<ScriptDone>"};
    std::vector<std::string> lines;
    for (std::string& line : SplitLines(log)) {
        bool undoRecord = false;
        for (const char* tag : kUndoRecords)
            undoRecord = undoRecord || line.rfind(tag, 0) == 0;
        if (!undoRecord) lines.push_back(std::move(line));
    }
    return lines;
}
