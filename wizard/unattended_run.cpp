/*
 * Drives the wizard without a person. BeginUnattendedRun opens the optional report log, installs a
 * responder that answers message boxes from the response file, and listens for package progress;
 * LoadResponseFile reads and parses those answers. AnswerPage fills each page from the answers and
 * presses Next, leaving the wizard when a page does not move on. Lines go to standard output,
 * standard error and the report through the shared Run and its mutex. EndUnattendedRun summarises
 * this product's install log section and the outcome, then removes the responder and closes the
 * report.
 */
#include "unattended_run.h"

#include "boot_drive.h"
#include "exit_codes.h"
#include "install_choices.h"
#include "install_thread.h"
#include "log_reader.h"
#include "log_records.h"
#include "message_boxes.h"
#include "os2_stdio.h"
#include "page_common.h"
#include "page_navigation.h"
#include "page_procedure.h"
#include "response_file.h"
#include "startup_state.h"
#include "wizard_state.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The report is opened by BeginUnattendedRun and closed by EndUnattendedRun; every writer takes
// mutex before touching it.
struct Run {
    std::mutex mutex; // the lines come from the wizard's and the installation's threads
    std::string program;
    std::unique_ptr<OS2FILE, FileCloser> report;
    ResponseAnswers answers;
    bool removal = false;
};
// Never destroyed: a process may end on any thread while the report is open; every line is
// flushed when written.
Run& run = *new Run;
// Set only after BeginUnattendedRun has succeeded; while it is false, EndUnattendedRun does
// nothing.
std::atomic<bool> unattended{false};

// One line into the report log only.
void Note(const std::string& line) {
    std::lock_guard lock(run.mutex);
    // A null report (none asked for, or already closed) makes this do nothing, so lines may be
    // noted at any time.
    if (!run.report) return;
    Os2Fputs(line.c_str(), run.report.get());
    Os2Fputs("\n", run.report.get());
    Os2Fflush(run.report.get());
}

// One line on standard output and into the report log.
void Say(const std::string& line) {
    {
        // The scope ends before Note, which takes the same mutex; std::mutex is not recursive, so
        // holding it into Note would deadlock.
        std::lock_guard lock(run.mutex);
        std::fputs(line.c_str(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    Note(line);
}

// One line on standard error, naming the program.
void Complain(const std::string& line) {
    // Written without the mutex, unlike Say; the report's copy gets an "error: " prefix through
    // Note.
    std::fprintf(stderr, "%s: %s\n", run.program.c_str(), line.c_str());
    std::fflush(stderr);
    Note("error: " + line);
}

const char* YesNo(bool yes) {
    return yes ? "yes" : "no";
}

// Stands in for the message boxes: each question is logged with its answer and the response-file
// key it came from, so the report shows every decision taken.
class ResponseBoxes final : public BoxResponder {
public:
    void Shown(Kind kind, const char* text) override {
        Say(std::string(kind == Kind::Error ? "error: " : "notice: ") + text);
    }
    QuestionAnswer AnswerReplaceNewer(const char* question) override {
        const bool replace = run.answers.replaceNewerFiles;
        Say(std::string("question: ") + question);
        Say(std::string("answer: ") + YesNo(replace) + " (replace_newer_files)");
        return replace ? AnswerYes : AnswerNo;
    }
    bool AnswerYesNo(YesNoQuestion which, const char* question) override {
        const ResponseAnswers& answers = run.answers;
        bool yes = false;
        const char* key = "";
        switch (which) {
        case YesNoQuestion::DeleteCopiedFiles:
            yes = answers.removeCopiedFiles;
            key = "remove_copied_files";
            break;
        case YesNoQuestion::FinishInterruptedRun:
            yes = answers.finishInterruptedRun;
            key = "finish_interrupted_run";
            break;
        case YesNoQuestion::DeleteChangedFile:
            // A file the person changed is kept: nobody is there to be asked.
            key = "a changed file is kept";
            break;
        case YesNoQuestion::RemoveProduct:
            yes = answers.removeProduct;
            key = "remove_product";
            break;
        }
        Say(std::string("question: ") + question);
        Say(std::string("answer: ") + YesNo(yes) + " (" + key + ")");
        return yes;
    }
};
ResponseBoxes responseBoxes;

// Called as packages start and end. The name comes from the installer header, or is "package N"
// when index has no name; the file count is printed only for a starting package. Lines longer than
// 511 characters are cut by snprintf.
void ReportPackage(int index, int number, int count, bool ended) {
    const std::string name = index < static_cast<int>(installerHeader.PackageNames.size())
                                 ? installerHeader.PackageNames[index]
                                 : "package " + std::to_string(index);
    const int files = selectedPackage.MembersTotal.load();
    char line[512];
    if (ended)
        std::snprintf(line, sizeof line, "package %d of %d, %s: done", number, count, name.c_str());
    else
        std::snprintf(line, sizeof line, "package %d of %d, %s: installing %d files and folders",
                      number, count, name.c_str(), files);
    Say(line);
}

// Checks one button of a group of two and clears the other.
void Choose(HWND page, bool first, ULONG second = ID_CHOICE_2) {
    // With first true, ID_CHOICE_1 is checked and second cleared; with false the reverse.
    // Completion passes ID_REBOOT_LATER as its second button.
    WinCheckButton(page, first ? ID_CHOICE_1 : second, 1);
    WinCheckButton(page, first ? second : ID_CHOICE_1, 0);
}

// Sets the page's controls from the answers; returns what the log says of the page.
std::string FillPage(HWND page, WizardPage which) {
    const ResponseAnswers& answers = run.answers;
    switch (which) {
    case Welcome:
        // An empty list means all packages, so the selection is left as it stands; otherwise every
        // choice is cleared and each listed number set, skipping any at or past kMaxPackages.
        if (!answers.packages.empty()) {
            for (auto& selected : InstallChoices.PackageSelected)
                selected = 0;
            for (int package : answers.packages)
                if (package < kMaxPackages) InstallChoices.PackageSelected[package] = 1;
        }
        return "Welcome";
    case Licence:
        WinCheckButton(page, ID_LICENCE_AGREE, answers.licenceAccepted ? 1 : 0);
        return std::string("Licence: ") + (answers.licenceAccepted ? "accepted" : "not accepted");
    case UpdateCheck:
        Choose(page, answers.checkForUpdates);
        return std::string("Update check: ") + YesNo(answers.checkForUpdates);
    case NewerVersion:
        Choose(page, !answers.keepCurrentVersion);
        return std::string("Newer version: ") + (answers.keepCurrentVersion ? "keep" : "download");
    case DownloadSite: {
        for (int i = 0; i < 4; ++i)
            WinCheckButton(page, SiteRadios[i], i == answers.downloadSite ? 1 : 0);
        char site[256] = {};
        // The chosen button's own label is read back so the log names the site as the page shows
        // it; downloadSite 2 logs "3, " followed by that label.
        WinQueryDlgItemText(page, SiteRadios[answers.downloadSite], sizeof site, site);
        return "Download site: " + std::to_string(answers.downloadSite + 1) + ", " + site;
    }
    case InstallType:
        Choose(page, answers.express);
        return std::string("Install type: ") + (answers.express ? "express" : "custom");
    case Destination: {
        // An empty destination keeps the page's proposal; either way the entry's text is read
        // back, so the log holds the path the page will use.
        if (!answers.destination.empty())
            WinSetDlgItemText(page, ID_DESTINATION_ENTRY, answers.destination.c_str());
        char text[512] = {};
        WinQueryDlgItemText(page, ID_DESTINATION_ENTRY, sizeof text, text);
        return std::string("Destination: ") + text;
    }
    case DriverOptions:
        Choose(page, answers.activateDriver);
        return std::string("Activate the driver: ") + YesNo(answers.activateDriver);
    case Ready:
        return "Ready to install";
    case Completion:
        Choose(page, answers.reboot, ID_REBOOT_LATER);
        return std::string("Completion: reboot ") + (answers.reboot ? "now" : "later");
    // Progress takes no answer: the empty text tells AnswerPage to leave the page alone.
    case Progress:
        break;
    }
    return "";
}

const char* OutcomeText(int exitCode) {
    // Removals and installations word the same exit codes differently; codes not listed fall back
    // to a bare "not removed" or "not installed".
    if (run.removal) {
        switch (exitCode) {
        case ExitInstalled:
            return "removed";
        case ExitLeftUnchanged:
            return "not removed: nothing was changed";
        case ExitNotInstalled:
            return "not removed: it is not installed";
        }
        return "not removed";
    }
    switch (exitCode) {
    case ExitInstalled:
        return "installed";
    case ExitLeftUnchanged:
        return "not installed: nothing was changed";
    case ExitAborted:
        return "not installed: the installation was stopped";
    case ExitFailed:
        return "not installed: the installation failed";
    case ExitAnotherRunning:
        return "not installed: another installation is running";
    }
    return "not installed";
}

// An object record's title (its line breaks as spaces) and the object's id: the last of its
// values in angle brackets (the location comes before it).
std::string ObjectWords(const std::string& record) {
    // For "Tools^Box,<WP_DESKTOP>,<TOOLS_BOX>" the title becomes "Tools Box" and the id
    // "<TOOLS_BOX>", giving "Tools Box <TOOLS_BOX>".
    std::string title = record.substr(0, record.find(','));
    for (char& c : title)
        if (c == '^') c = ' ';
    std::string id;
    // start may equal size, so the value after the last comma is also read; find's npos is clamped
    // to size, and the loop ends once start passes size. Values of two characters or fewer are
    // never ids.
    for (std::size_t start = 0; start <= record.size();) {
        const std::size_t comma = std::min(record.find(',', start), record.size());
        const std::string value = record.substr(start, comma - start);
        if (value.size() > 2 && value.front() == '<' && value.back() == '>') id = value;
        start = comma + 1;
    }
    return id.empty() ? title : title + " " + id;
}

// What the run's section of the install log records, in words.
void NoteWhatWasDone() {
    const std::vector<LogSection> sections = ReadLogSections(defaultPaths.InstallLog);
    const LogSection* section = nullptr;
    // When several sections carry this product's name, the last one read is the one reported.
    for (const LogSection& candidate : sections)
        if (candidate.product == installerHeader.ProductName) section = &candidate;
    if (section == nullptr) return;
    int files = 0;
    int objects = 0;
    bool configChanged = false;
    for (const LogRecord& record : section->records) {
        const std::string& tag = record.tag;
        if (tag == logtag::FileInst) {
            ++files;
            Note("file: " + record.text);
        } else if (tag == logtag::NewDir) {
            Note("directory created: " + record.text);
        } else if (tag == logtag::FileSaved) {
            Note("original saved: " + record.text);
        } else if (tag == logtag::CfAddLine || tag == logtag::CfRemLine) {
            configChanged = true;
            // The text before the first comma names the file and the rest is the line; with no
            // comma the line is empty.
            const std::size_t comma = record.text.find(',');
            Note(record.text.substr(0, comma) +
                 (tag == logtag::CfAddLine ? ": line added: " : ": line taken out: ") +
                 (comma == std::string::npos ? "" : record.text.substr(comma + 1)));
        } else if (tag == logtag::WpsFolderAdd || tag == logtag::WpsProgramAdd ||
                   tag == logtag::WpsShadowAdd || tag == logtag::WpsObjectAdd) {
            ++objects;
            Note("desktop object: " + ObjectWords(record.text));
        }
    }
    // A removed section gets one summary instead of counts, though its records were still noted
    // above.
    if (section->removed) {
        Say("the copied files were removed and the replaced files put back");
        return;
    }
    char line[256];
    std::snprintf(line, sizeof line, "%d files installed, %d desktop objects, CONFIG.SYS %s", files,
                  objects, configChanged ? "changed" : "unchanged");
    Say(line);
}

} // namespace

bool BeginUnattendedRun(const char* programName, const std::string& reportLog, bool removal) {
    run.removal = removal;
    std::string name = programName ? programName : "";
    // Only the last path part names the program: "C:\SETUP\INSTALL.EXE" becomes "INSTALL.EXE".
    const std::size_t cut = name.find_last_of("\\/:");
    run.program = cut == std::string::npos ? name : name.substr(cut + 1);
    // With no report log asked for, Note writes nothing for the whole run.
    if (!reportLog.empty()) {
        run.report.reset(Os2Fopen(reportLog.c_str(), "w"));
        if (!run.report) {
            Complain("/L1: the report log " + reportLog + " cannot be written");
            return false;
        }
    }
    // Reached only once the report has opened, so a failed start leaves RunsUnattended false and
    // no responder set.
    unattended = true;
    SetBoxResponder(&responseBoxes);
    ListenToPackages(ReportPackage);
    return true;
}

bool LoadResponseFile(const std::string& path) {
    std::unique_ptr<OS2FILE, FileCloser> file(Os2Fopen(path.c_str(), "rb"));
    if (!file) {
        Complain("/R: the response file " + path + " cannot be read");
        return false;
    }
    // One byte more than the limit is read so a longer file shows itself: a file of exactly 65536
    // bytes passes, and one of 65537 or more is refused.
    std::string text(kResponseFileLimit + 1, '\0');
    text.resize(Os2Fread(text.data(), 1, text.size(), file.get()));
    if (text.size() > kResponseFileLimit) {
        Complain("/R: the response file " + path + " is longer than " +
                 std::to_string(kResponseFileLimit / 1024) + " KB");
        return false;
    }
    std::string error;
    std::optional<ResponseAnswers> answers =
        ParseResponseFile(text, installerHeader.PackageNames, error);
    if (!answers) {
        Complain("/R: " + path + ", " + error);
        return false;
    }
    run.answers = *answers;
    Note("response file: " + path);
    Say(std::string(run.removal ? "unattended removal of " : "unattended installation of ") +
        installerHeader.ProductName + " " + installerHeader.Version);
    return true;
}

bool RunsUnattended() {
    return unattended.load();
}

void AnswerPage(HWND page, WizardPage which) {
    const std::string said = FillPage(page, which);
    if (said.empty()) return;
    Note("page " + said);
    const unsigned before = PagesShown.load();
    // Next is sent as if pressed; comparing PagesShown before and after tells whether the wizard
    // moved on.
    WinSendMsg(page, WM_COMMAND, MPFROMSHORT(ID_NEXT), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    // Next on the last page leaves the wizard; on any other it shows another page, unless the
    // page refused what it was given (its notice said why).
    if (which == Completion || PagesShown.load() != before) return;
    // The page's name is the log text up to its colon, such as "Licence" from "Licence: not
    // accepted".
    Complain("the " + said.substr(0, said.find(':')) +
             " page did not take the response file's answers; nothing was installed");
    WinDismissDlg(page, DismissToLeaveWizard);
}

void SayUnattended(const std::string& line) {
    Say(line);
}

void EndUnattendedRun(int exitCode) {
    if (!RunsUnattended()) return;
    // Only these outcomes may have changed the system, so only they have their log section
    // summarised, and never for a removal.
    const bool changed =
        exitCode == ExitInstalled || exitCode == ExitAborted || exitCode == ExitFailed;
    if (!run.removal && changed) NoteWhatWasDone();
    Say(installerHeader.ProductName + " " + installerHeader.Version + ": " + OutcomeText(exitCode) +
        " (exit code " + std::to_string(exitCode) + ")");
    SetBoxResponder(nullptr);
    // The report is closed under the mutex, so a line from another thread is either written before
    // it closes or finds no report.
    std::lock_guard lock(run.mutex);
    run.report.reset();
}
