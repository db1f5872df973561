// The installer's entry: set up PM, refuse what the product cannot run on, read the payload's
// header, move the default paths onto the boot drive, check its room, look for the FTP client,
// then hand the main thread to the wizard. Every failure before the wizard ends the process
// after a notice, with an exit code that tells the cause.
#include "boot_drive.h"
#include "boot_space.h"
#include "command_options.h"
#include "config_line_table.h"
#include "exit_codes.h"
#include "ftp_probe.h"
#include "install_state.h"
#include "install_thread.h"
#include "installer_lock.h"
#include "installer_script_names.h"
#include "installer_variables.h"
#include "interrupted_run.h"
#include "message_boxes.h"
#include "os2_pm.h"
#include "os2_process.h"
#include "os2_stdio.h"
#include "os_level.h"
#include "payload_failures.h"
#include "pm_unattended.h"
#include "self_file_reader.h"
#include "startup_state.h"
#include "unattended_run.h"
#include "uninstall_dialog.h"
#include "wizard_loop.h"
#include "wizard_state.h"

#include <cstdio>
#include <optional>
#include <string>

namespace {

// The version text OS2ProgramVersion prints after the program name for --version.
constexpr const char* kRuntimeVersion = "1.0";

// A printf format whose one %s takes the program name; with that name it must fit the 2048-byte
// buffer of OS2ProgramUsage.
constexpr const char* kUsageText =
    "Usage: %s [option]\n"
    "\n"
    "Installs the product this installer carries, through its setup wizard.\n"
    "\n"
    "Options:\n"
    "  /UNINSTALL      remove the installed product (also --uninstall): asks, then deletes its\n"
    "                  files and desktop objects and takes back its CONFIG.SYS changes\n"
    "  /R:FILE         install unattended with the answers of the response file FILE (also\n"
    "                  --response FILE); with /UNINSTALL, remove unattended\n"
    "  /L1:FILE        with /R:, write a report of what was done to FILE (also --report-log)\n"
    "  --help, /?      print this text and exit\n"
    "  --version       print the installer's version and exit\n"
    "\n"
    "FILE is a path of the machine (C:\\RESPONSE.RSP). The response file's keys are in\n"
    "docs/unattended.md. OS2_INPUT=FILE plays an input script of user actions against the wizard\n"
    "instead (docs/scripts.md); OS2_DISPLAY=headless runs without a window. OS2_MACHINE=FOLDER\n"
    "picks the machine it installs onto (docs/machine.md).\n"
    "\n"
    "Exit codes: 0 installed (or removed), 1 to 4 refused at the start (system level, payload,\n"
    "boot drive room), 5 left before anything changed, 6 aborted, 7 failed, 8 another installer\n"
    "is running, 9 nothing to uninstall, 10 an unusable option or response file; 70 and 71 an\n"
    "input script that did not play.\n";

constexpr const char* kSelfFileText = "Could not open SFX archive for reading!";
constexpr std::size_t kSelfFileBuffer = 64 * 1024; // bytes the program's own stream reads at once
// Its %s takes the product name from the installer header, so this text can only be shown once the
// header has been read.
constexpr const char* kAnotherRunningText =
    "Another installation is running on this computer.  Please wait until it has finished, "
    "then start %s setup again.";

// Hands the exit code to EndUnattendedRun first, then ends the whole process; DosExit with
// EXIT_PROCESS does not come back here.
[[noreturn]] void Leave(int exitCode) {
    EndUnattendedRun(exitCode);
    DosExit(EXIT_PROCESS, static_cast<ULONG>(exitCode));
}

// The text goes in as a %s argument, so a % sign in a refusal is shown as it stands.
[[noreturn]] void Refuse(const char* text, int exitCode) {
    NoticeBox("%s", text);
    Leave(exitCode);
}

// Writes to stderr instead of a notice box and ends the process without EndUnattendedRun; its one
// caller runs before any unattended run begins.
[[noreturn]] void BadCommand(const char* program, const std::string& error) {
    std::fprintf(stderr, "%s: %s (--help lists the options)\n", program, error.c_str());
    DosExit(EXIT_PROCESS, ExitBadCommand);
}

// The program's name as a person typed it, for its one-line errors.
const char* ShortName(const char* path) {
    if (path == nullptr) return "orv71-install";
    // The name starts after the last backslash, slash or colon: "C:\INST\SETUP.EXE" gives
    // "SETUP.EXE", and a path with none of them gives itself.
    const char* name = path;
    for (const char* c = path; *c; ++c)
        if (*c == '\\' || *c == '/' || *c == ':') name = c + 1;
    return name;
}

// A warning still counts as installed for the exit code; NotStarted, and any value the switch does
// not list, give ExitLeftUnchanged.
int ExitCodeOf(InstallOutcomeValue outcome) {
    switch (outcome) {
    case InstallOutcomeValue::Installed:
    case InstallOutcomeValue::InstalledWithWarning:
        return ExitInstalled;
    case InstallOutcomeValue::Aborted:
        return ExitAborted;
    case InstallOutcomeValue::Failed:
        return ExitFailed;
    case InstallOutcomeValue::NotStarted:
        break;
    }
    return ExitLeftUnchanged;
}

} // namespace

const char* OS2ProgramUsage(const char* name) {
    // The text lives in a static buffer, so each call overwrites what the previous call returned.
    static char text[2048];
    std::snprintf(text, sizeof text, kUsageText, name);
    return text;
}

const char* OS2ProgramVersion(const char* name) {
    static char text[256];
    std::snprintf(text, sizeof text, "%s: kvinst self-extracting installer %s\n", name,
                  kRuntimeVersion);
    return text;
}

int OS2Main(int argc, char* argv[]) {
    // With argc 0 or a null argv[0], ShortName returns its fixed name.
    const char* program = ShortName(argc > 0 ? argv[0] : nullptr);
    std::string optionError;
    const std::optional<CommandOptions> options = ParseCommandOptions(argc, argv, optionError);
    if (!options) BadCommand(program, optionError);
    // Only a response file makes the run unattended; the report log is used only here, together
    // with it.
    const bool unattended = !options->responseFile.empty();
    if (unattended) {
        // Called before WinInitialize and before the first notice box this function can show.
        PmRunWithoutInput();
        if (!BeginUnattendedRun(program, options->reportLog, options->uninstall))
            DosExit(EXIT_PROCESS, ExitBadCommand);
    }
    RegisterInstallerScriptNames();
    // PM is set up before the first refusal, which is shown in a notice box.
    HAB anchor = WinInitialize(0);
    HMQ queue = WinCreateMsgQueue(anchor, 0);

    // OsLevelRefusal yields null for a usable system level, otherwise the notice text to show.
    if (const char* refusal = OsLevelRefusal(QueryOsLevel())) Refuse(refusal, ExitRefused);

    // When argv[0] is missing, SelfFilePath stays empty and SelfFile is set to null, so the run is
    // refused just below.
    if (argc > 0 && argv[0]) SelfFilePath = argv[0];
    SelfFile = argc > 0 && argv[0] ? Os2Fopen(argv[0], "rb") : nullptr;
    if (!SelfFile) Refuse(kSelfFileText, ExitRefused);
    // Every package is read through this one stream, mostly from its start to its end: a buffer
    // larger than the host's usual 8 KiB reads them in fewer calls.
    Os2Setvbuf(SelfFile, nullptr, _IOFBF, kSelfFileBuffer);

    // Reads the header through SelfFile's one stream; DescribeFailure gives no text on success,
    // otherwise the notice and its exit code.
    PayloadFailure failure = DescribeFailure(ReadInstallerHeader());
    if (failure.text) Refuse(failure.text, failure.exitCode);
    // A response file that does not load ends the process with ExitBadCommand, with no notice box
    // and no EndUnattendedRun.
    if (unattended && !LoadResponseFile(options->responseFile))
        DosExit(EXIT_PROCESS, ExitBadCommand);

    // The variable takes the header's install path as read, before PatchBootDrive moves the
    // default paths.
    Variables().Set("%INSTALLPATH%", installerHeader.InstallPath);
    PatchBootDrive();

    const bool uninstall = options->uninstall;

    // A removal frees room: a full boot drive does not stop it.
    if (ULONG needed = uninstall ? 0 : MissingBootDriveSpace()) {
        // MissingBootDriveSpace gives 0 when the drive has room, so this branch runs only on a
        // shortfall, whose amount is passed to the text as an int.
        NoticeBox(kBootSpaceText, static_cast<int>(needed));
        Leave(ExitNoSpace);
    }

    // The clean-up, recovery and uninstall below run only once this lock is held.
    if (!TakeInstallerLock()) {
        NoticeBox(kAnotherRunningText, installerHeader.ProductName.c_str());
        Leave(ExitAnotherRunning);
    }
    RemoveSupportFileLeftovers();
    RemoveConfigTemporaries(defaultPaths.ConfigSys.c_str());
    RecoverInterruptedRun();
    // An uninstall skips the FTP probe and the wizard; its exit code comes from RunUninstall, not
    // from InstallOutcome.
    if (uninstall) {
        const int code = RunUninstall();
        EndUnattendedRun(code);
        WinDestroyMsgQueue(queue);
        WinTerminate(anchor);
        return code;
    }

    ProbeFtpClient();

    // The wizard starts from its first page.
    CurrentPage = 0;
    RunWizard();

    // InstallOutcome is read only after RunWizard has returned.
    const int code = ExitCodeOf(InstallOutcome.load());
    // This path returns instead of going through Leave, so the unattended run is ended here by
    // hand.
    EndUnattendedRun(code);
    WinDestroyMsgQueue(queue);
    WinTerminate(anchor);
    return code;
}
