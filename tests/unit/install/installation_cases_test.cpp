// The installation engine over real packages on a fresh machine, one case per child process:
// each case has its own machine and its own input script, so the boxes it expects are answered
// in order and an unexpected box ends the case (exit code 71) instead of hanging it.
#include "install_run.h"

#include "extraction_driver.h"
#include "install_choices.h"
#include "install_log.h"
#include "install_state.h"
#include "install_thread.h"
#include "installer_variables.h"
#include "message_boxes.h"
#include "os2.h"
#include "section_undo.h"
#include "startup_state.h"
#include "uninstall.h"
#include "unnamed_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// The closing notice every script ends with: had an expected box not been shown, the script
// would meet this one too early and fail.
constexpr const char kCaseDone[] = "case done";

// The three lines every section of this product opens with; each expected section below starts
// with them, and a section equal to kHeader alone means nothing was recorded.
const Lines kHeader = {"[Kelvane Oravel]", "<Version>,7.1", "<Start>"};

// The records of a full extraction of the main package with base C:\ and destination C:\ORV.
const Lines kMainRecords = {
    "<NewDir>,C:\\ORV",
    "<NewDir>,C:\\ORV\\disk",
    "<FileInst>,C:\\ORV\\disk\\setup.cmd",
    "<FileInst>,C:\\ORV\\disk\\zizoro.dll",
    "<FileInst>,C:\\ORV\\disk\\orvmode.dat",
    "<FileInst>,C:\\ORV\\readme.txt",
    "<NewDir>,C:\\OS2\\drivers",
    "<NewDir>,C:\\OS2\\drivers\\tessarn",
    "<FileInst>,C:\\OS2\\drivers\\tessarn\\graphics.bpd",
    "<FileInst>,C:\\ORV\\whatsnew.txt",
};

// The driver's configuration directories, made once a run has extracted its packages.
const Lines kConfigDirRecords = {
    "<NewDir>,C:\\OS2\\DRIVERS\\TESSARN\\CONFIG",
    "<NewDir>,C:\\OS2\\DRIVERS\\TESSARN\\CONFIG\\MODES",
    "<NewDir>,C:\\OS2\\DRIVERS\\TESSARN\\CONFIG\\OPTIONS",
};

// What the setup script makes in the destination directory, logged as the installation's own.
const Lines kScriptRecords = {
    "<FileInst>,C:\\ORV\\ACTIVE.ORV",
    "<NewDir>,C:\\ORV\\dll",
    "<FileInst>,C:\\ORV\\dll\\ZIZORO.DLL",
};

// Joins the parts in the given order into one list, so an expected section can be built from the
// shared record lists; an empty part adds nothing.
Lines Concat(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The inclusive run of progress values from from to to, e.g. Steps(1, 4) gives {1, 2, 3, 4}; it is
// empty when from is greater than to.
std::vector<int> Steps(int from, int to) {
    std::vector<int> steps;
    for (int i = from; i <= to; ++i)
        steps.push_back(i);
    return steps;
}

// Finds the member by its exact, case-sensitive name in the package at the given index and returns
// the first match's bytes; a missing name throws, so the case fails instead of comparing against
// an empty string.
const std::string& MemberData(const InstallRun& run, std::size_t package, const std::string& name) {
    for (const PackageMember& m : run.packages[package].members)
        if (m.name == name) return m.data;
    throw std::runtime_error("no member " + name);
}

// Through the machine's own lookup, which ignores case as OS/2 does.
bool IsDirectory(const char* path) {
    // True only when the query succeeds and the directory bit is set, so a missing path gives
    // false rather than an error.
    FILESTATUS3 status{};
    return DosQueryPathInfo(path, FIL_STANDARD, &status, sizeof status) == NO_ERROR &&
           (status.attrFile & FILE_DIRECTORY) != 0;
}

// A file on the machine that is newer than every member (it was written just now).
void PutNewer(InstallRun& run, char drive, const std::string& relative) {
    // Relies on Put writing the file now; the text is the marker the cases read back to see that
    // the user's file survived.
    run.machine.Put(drive, relative, "kept by the user");
}

// A file older than the members.
void PutOlder(InstallRun& run, char drive, const std::string& relative) {
    // Writes the file, then moves its write time back by 24 * 365 * 30 hours (262,800 hours, about
    // 30 years) from the time it was just given, far behind the members' time.
    run.machine.Put(drive, relative, "old");
    fs::last_write_time(run.Host(drive, relative), fs::last_write_time(run.Host(drive, relative)) -
                                                       std::chrono::hours(24 * 365 * 30));
}

// A quoted script text: quotes inside it are doubled.
std::string Quoted(const std::string& text) {
    // Each character is copied and a quote becomes two, e.g. a"b turns into "a""b".
    std::string out = "\"";
    for (char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// Waits for 269 and checks that 270 holds the overwrite question for this exact path; the case's
// own script adds the click that answers it.
std::string Question(const std::string& path) {
    return "wait 269\nexpect text 270 " +
           Quoted("File \"" + path + "\" has a newer modification time. Overwrite?") + "\n";
}

// Waits for a message box, checks its whole text and answers OK; a script is a chain of these in
// the order the boxes must appear.
std::string Box(const std::string& text) {
    return "wait msgbox\nexpect msgbox " + Quoted(text) + "\nanswer OK\n";
}

// A box whose text holds line ends, which the script language cannot write.
const std::string kUntypableBox = "wait msgbox\nanswer OK\n";

// The box a failed extraction ends with; the error cases put it after their own message.
const std::string kCorrupt = Box("Error unpacking files, Installer may be corrupt!");
const std::string kUserAborted = Box("User aborted installation!");

// One case: its name for the trace, the input script for its boxes, the body run inside the child,
// and the exit status the child must end with.
struct InstallCase {
    const char* name;
    std::string script;
    std::function<void(InstallRun&)> run;
    // Zero means the closing notice is added to the script and the OK line is required; any other
    // value leaves both out.
    int exitCode = 0;
};

// Built once per process; the parent and each child build the same list, so the index passed to
// the child names the same case in both, and the order of the entries must not depend on anything
// else.
const std::vector<InstallCase>& Cases() {
    static const std::vector<InstallCase> cases = {
        {"full extraction: files, exact log, progress, setup script", "",
         [](InstallRun& run) {
             // No script boxes are expected here, so the only box met is the closing notice.
             run.Install();
             EXPECT_EQ(run.stateAtEnd, static_cast<int>(InstallStateValue::Completed));
             EXPECT_EQ(run.endedCount, 1);
             EXPECT_EQ(SectionLines(run.Log()),
                       Concat({kHeader, kMainRecords, kConfigDirRecords, kScriptRecords}));
             // Progress rises by one per member and stops on the total, which the next line checks
             // is 8.
             EXPECT_EQ(run.progress, Steps(1, 8)); // the bar ends exactly at the last member
             EXPECT_EQ(selectedPackage.MembersTotal.load(), 8);
             EXPECT_EQ(run.Read('C', "ORV/disk/zizoro.dll"),
                       MemberData(run, 1, "USERDIR\\disk\\zizoro.dll"));
             EXPECT_EQ(run.Read('C', "OS2/drivers/tessarn/graphics.bpd"),
                       MemberData(run, 1, "OS2\\drivers\\tessarn\\graphics.bpd"));
             FILESTATUS3 status{};
             ASSERT_EQ(
                 DosQueryPathInfo("C:\\ORV\\whatsnew.txt", FIL_STANDARD, &status, sizeof status),
                 NO_ERROR);
             // The two-byte date and time fields are copied into plain 16-bit values and joined as
             // date in the high half and time in the low half, the form kMemberDosTime is compared
             // in.
             std::uint16_t date, time;
             std::memcpy(&date, &status.fdateLastWrite, 2);
             std::memcpy(&time, &status.ftimeLastWrite, 2);
             EXPECT_EQ((std::uint32_t{date} << 16) | time, kMemberDosTime);
             // The configuration directories, the backup, and the script's own work.
             EXPECT_TRUE(IsDirectory("C:\\OS2\\DRIVERS\\TESSARN\\CONFIG\\MODES"));
             EXPECT_TRUE(IsDirectory("C:\\OS2\\DRIVERS\\TESSARN\\CONFIG\\OPTIONS"));
             // The backup of CONFIG.SYS must be a byte-for-byte copy.
             EXPECT_EQ(run.Read('C', "CONFIG.ORV"), run.Read('C', "CONFIG.SYS"));
             // Exactly one session ran, the setup script with the destination's disk path and the
             // argument orv, and it ended with result code 0.
             EXPECT_EQ(run.Events(),
                       "session 1 \"CMD.EXE /c \"C:\\ORV\\disk\\setup.cmd\" orv \" ended with "
                       "result code 0\n");
             // The setup script's copy in dll must match the packed zizoro.dll.
             EXPECT_EQ(run.Read('C', "ORV/dll/ZIZORO.DLL"),
                       MemberData(run, 1, "USERDIR\\disk\\zizoro.dll"));
         }},
        {"a solid package far larger than the decoding runs ahead: every member whole", "",
         [](InstallRun& run) {
             // More members than the decoding thread keeps chunks for, then one member of more
             // chunks than that, and the product's own members behind them.
             InstallChoices.ActivateDriver = false;
             // The 1500 small members get sizes that vary with i % 97, so neighbouring members
             // differ in length as well as in content.
             auto& members = run.packages[1].members;
             std::vector<PackageMember> many;
             for (int i = 0; i < 1500; ++i)
                 many.push_back({"USERDIR\\many\\f" + std::to_string(i) + ".txt",
                                 "member " + std::to_string(i) + std::string(i % 97, 'x')});
             // 3 << 20 is 3,145,728 bytes, each derived from its position, so a chunk written in
             // the wrong place or twice shows as a mismatch.
             std::string big(3 << 20, '\0');
             for (std::size_t i = 0; i < big.size(); ++i)
                 big[i] = static_cast<char>((i * 2654435761u) >> 13);
             many.push_back({"USERDIR\\big.dat", big});
             // The new members go in front, so the product's own members are decoded only after
             // all of them.
             members.insert(members.begin(), many.begin(), many.end());
             run.packages[1].store = true;
             run.Install();
             EXPECT_EQ(run.stateAtEnd, static_cast<int>(InstallStateValue::Completed));
             // Samples the first and last small members and the pair around 1024, where a count
             // kept in a power of two would cross over.
             for (int i : {0, 1, 777, 1023, 1024, 1499})
                 EXPECT_EQ(run.Read('C', "ORV/many/f" + std::to_string(i) + ".txt"),
                           MemberData(run, 1, "USERDIR\\many\\f" + std::to_string(i) + ".txt"));
             EXPECT_TRUE(run.Read('C', "ORV/big.dat") == big);
             EXPECT_EQ(run.Read('C', "ORV/whatsnew.txt"),
                       MemberData(run, 1, "USERDIR\\whatsnew.txt"));
             const Lines log = SectionLines(run.Log());
             EXPECT_EQ(std::count_if(log.begin(), log.end(),
                                     [](const std::string& line) {
                                         // rfind with position 0 is a prefix test: it only finds
                                         // the text at the start of the line.
                                         return line.rfind("<FileInst>,C:\\ORV\\many\\", 0) == 0;
                                     }),
                       1500);
             // The last progress value equals the total counted for the selected package, so no
             // member was skipped in the count.
             EXPECT_EQ(run.progress.back(), selectedPackage.MembersTotal.load());
         }},
        {"base directory below the root, given in lower case", "",
         [](InstallRun& run) {
             // The drive letter is lower case on purpose; the next lines check where it is
             // upper-cased.
             Variables().Set("%INSTALLPATH%", "d:\\A\\B");
             InstallChoices.ActivateDriver = false;
             run.Install();
             EXPECT_EQ(Variables().Value("%INSTALLPATH%"), "D:\\A\\B");
             const Lines log = SectionLines(run.Log());
             ASSERT_GE(log.size(), 5u);
             // The base is created as given; only then is its letter upper-cased.
             EXPECT_EQ(log[3], "<NewDir>,d:\\A");
             EXPECT_EQ(log[4], "<NewDir>,d:\\A\\B");
             // Records made after the base directory use the upper-cased letter.
             EXPECT_NE(std::find(log.begin(), log.end(), "<NewDir>,D:\\A\\B\\OS2"), log.end());
             EXPECT_NE(std::find(log.begin(), log.end(),
                                 "<FileInst>,D:\\A\\B\\OS2\\drivers\\tessarn\\graphics.bpd"),
                       log.end());
             EXPECT_TRUE(run.Exists('D', "A/B/OS2/drivers/tessarn/graphics.bpd"));
             // With ActivateDriver false no setup session runs, so no event is written.
             EXPECT_EQ(run.Events(), ""); // the driver is not activated
         }},
        {"support file: one member, no record, a step per member header", "",
         [](InstallRun& run) {
             // The log is opened by hand because extracting a support file alone does not open it.
             ASSERT_TRUE(OpenLog());
             run.ExtractSupport("driver.tab");
             // Ends the section without the removal marker; the check below shows only the end
             // marker was written, so the support extraction wrote no header and no record.
             EndSection(false);
             EXPECT_EQ(run.Read('C', "driver.tab"), MemberData(run, 0, "driver.tab"));
             EXPECT_FALSE(run.Exists('C', "license.txt"));
             EXPECT_FALSE(run.Exists('C', "readme.txt"));
             EXPECT_EQ(run.Log(), "<End>\r\n");
             // One step per member header read, even for members not extracted.
             EXPECT_EQ(run.progress, Steps(1, 4));
             // The support-file flag is cleared again once the extraction returns.
             EXPECT_EQ(ExtractingSupportFile.load(), 0);
         }},
        {"support file: the name matches without regard to case", "",
         [](InstallRun& run) {
             DosSetCurrentDir("C:\\OS2"); // the extraction makes the boot root current itself
             // The upper-case name must find the member stored as readme.txt, and no other member
             // is written.
             run.ExtractSupport("README.TXT");
             EXPECT_EQ(run.Read('C', "readme.txt"), MemberData(run, 0, "readme.txt"));
             EXPECT_FALSE(run.Exists('C', "driver.tab"));
         }},
        {"newer file answered Yes", Question("C:\\ORV\\readme.txt") + "click 265\n",
         [](InstallRun& run) {
             InstallChoices.ActivateDriver = false;
             // The existing file is newer than the member, so the question box appears for it.
             PutNewer(run, 'C', "ORV/readme.txt");
             run.Install();
             EXPECT_EQ(run.Read('C', "ORV/readme.txt"), MemberData(run, 1, "USERDIR\\readme.txt"));
             EXPECT_EQ(run.stateAtEnd, static_cast<int>(InstallStateValue::Completed));
         }},
        {"newer file answered No in a solid archive: later members still decode",
         Question("C:\\ORV\\disk\\zizoro.dll") + "click 266\n",
         [](InstallRun& run) {
             InstallChoices.ActivateDriver = false;
             PutNewer(run, 'C', "ORV/disk/zizoro.dll");
             run.Install();
             // The user's text is still there, so answering with 266 left the file alone.
             EXPECT_EQ(run.Read('C', "ORV/disk/zizoro.dll"), "kept by the user");
             EXPECT_EQ(run.Read('C', "OS2/drivers/tessarn/graphics.bpd"),
                       MemberData(run, 1, "OS2\\drivers\\tessarn\\graphics.bpd"));
             // A later member of the same solid stream is still whole after one member was
             // skipped.
             EXPECT_EQ(run.Read('C', "ORV/whatsnew.txt"),
                       MemberData(run, 1, "USERDIR\\whatsnew.txt"));
             const Lines log = SectionLines(run.Log());
             // A file the user kept is never recorded as installed, so undo cannot delete it.
             EXPECT_EQ(std::count(log.begin(), log.end(), "<FileInst>,C:\\ORV\\disk\\zizoro.dll"),
                       0);
             EXPECT_EQ(run.stateAtEnd, static_cast<int>(InstallStateValue::Completed));
         }},
        {"newer file answered All: no further question, also in the next package",
         Question("C:\\readme.txt") + "click 268\n",
         [](InstallRun& run) {
             InstallChoices.ActivateDriver = false;
             // Selects package 0 as well, so the answer must carry over from one package to the
             // next.
             InstallChoices.PackageSelected[0] = 1;
             PutNewer(run, 'C', "readme.txt");
             PutNewer(run, 'C', "history.txt");
             PutNewer(run, 'C', "ORV/disk/setup.cmd");
             PutNewer(run, 'C', "ORV/whatsnew.txt");
             run.Install();
             // The script answered one question only; the other three newer files were overwritten
             // without a box.
             EXPECT_EQ(NewerAllAnswered.load(), 1);
             EXPECT_EQ(run.Read('C', "history.txt"), MemberData(run, 0, "history.txt"));
             EXPECT_EQ(run.Read('C', "ORV/whatsnew.txt"),
                       MemberData(run, 1, "USERDIR\\whatsnew.txt"));
             // Progress restarts for each package: 1 to 4 for package 0, then 1 to 8 for package
             // 1.
             std::vector<int> steps = Steps(1, 4);
             for (int step : Steps(1, 8))
                 steps.push_back(step);
             EXPECT_EQ(run.progress, steps);
         }},
        {"newer file answered Cancel",
         Question("C:\\ORV\\disk\\zizoro.dll") + "click 267\n" + kUserAborted,
         [](InstallRun& run) {
             // Cancel at this member must abort the whole run with the user-aborted box.
             PutNewer(run, 'C', "ORV/disk/zizoro.dll");
             run.Install();
             EXPECT_EQ(run.stateAtEnd, static_cast<int>(InstallStateValue::Aborted));
             EXPECT_EQ(AbortReason.load(), AbortReasonValue::Cancel);
             EXPECT_EQ(run.Read('C', "ORV/disk/zizoro.dll"), "kept by the user");
             // orvmode.dat comes after zizoro.dll, so it was never written.
             EXPECT_FALSE(run.Exists('C', "ORV/disk/orvmode.dat"));
             EXPECT_EQ(run.progress, Steps(1, 4));
             EXPECT_EQ(run.Events(), ""); // no setup script after an abort
             // An aborted run leaves the product's CONFIG.SYS backup and its directories alone.
             EXPECT_FALSE(run.Exists('C', "CONFIG.ORV"));
             EXPECT_FALSE(IsDirectory("C:\\OS2\\DRIVERS\\TESSARN\\CONFIG"));
         }},
        {"an older read-only file is replaced without a question", "",
         [](InstallRun& run) {
             InstallChoices.ActivateDriver = false;
             PutOlder(run, 'C', "ORV/readme.txt");
             FILESTATUS3 status{};
             ASSERT_EQ(
                 DosQueryPathInfo("C:\\ORV\\readme.txt", FIL_STANDARD, &status, sizeof status),
                 NO_ERROR);
             // Sets the attributes to read-only alone; the older time still means no question is
             // asked.
             status.attrFile = FILE_READONLY;
             ASSERT_EQ(
                 DosSetPathInfo("C:\\ORV\\readme.txt", FIL_STANDARD, &status, sizeof status, 0),
                 NO_ERROR);
             run.Install();
             EXPECT_EQ(run.Read('C', "ORV/readme.txt"), MemberData(run, 1, "USERDIR\\readme.txt"));
             ASSERT_EQ(
                 DosQueryPathInfo("C:\\ORV\\readme.txt", FIL_STANDARD, &status, sizeof status),
                 NO_ERROR);
             // The replaced file no longer carries the read-only bit.
             EXPECT_EQ(status.attrFile & FILE_READONLY, 0u);
         }},
        {"CRC mismatch leaves no file under the member's name and stops",
         Box("CRC check error!") + kCorrupt,
         [](InstallRun& run) {
             // Not solid and stored, so the byte flipped below lies plainly inside one member's
             // data.
             run.packages[1].solid = false;
             run.packages[1].store = true;
             auto& archive = run.Archives()[1];
             // XOR with a nonzero value always changes the byte, so the member's check must fail.
             archive[MemberDataOffset(archive, 3) + 100] ^= 0x55; // zizoro.dll's data
             run.Install();
             EXPECT_EQ(run.stateAtEnd, static_cast<int>(InstallStateValue::Aborted));
             EXPECT_EQ(AbortReason.load(), AbortReasonValue::Error);
             // Only a member that passed its check takes its name; the temporary is gone too.
             EXPECT_FALSE(run.Exists('C', "ORV/disk/zizoro.dll"));
             // The temporary named after the member with the .kv$ ending must be gone as well.
             EXPECT_FALSE(run.Exists('C', "ORV/disk/zizoro.dll.kv$"));
             // The member before it was checked and kept under its name.
             EXPECT_TRUE(run.Exists('C', "ORV/disk/setup.cmd"));
             EXPECT_FALSE(run.Exists('C', "ORV/disk/orvmode.dat"));
             EXPECT_EQ(run.progress, Steps(1, 4));
         }},
        {"a write error deletes the partial file",
         kUntypableBox + Box("CRC check error!") + kCorrupt,
         [](InstallRun& run) {
             // The installer's own file is written; from here on no file may grow past 16 KiB.
             run.WritePayload();
             // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending
             // the process; the limit holds only in this child, so other cases are not touched.
             std::signal(SIGXFSZ, SIG_IGN);
             // Soft and hard limit are both 16384 bytes, so the limit cannot be raised again
             // inside the run.
             rlimit limit{16384, 16384};
             ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
             run.Install();
             EXPECT_FALSE(run.Exists('C', "ORV/disk/zizoro.dll"));
             EXPECT_TRUE(run.Exists('C', "ORV/disk/setup.cmd"));
             EXPECT_FALSE(run.Exists('C', "ORV/disk/orvmode.dat"));
             EXPECT_EQ(run.stateAtEnd, static_cast<int>(InstallStateValue::Aborted));
         }},
        {"unknown compression type: reported twice, nothing left",
         kUntypableBox + Box("CRC check error!") + kCorrupt,
         [](InstallRun& run) {
             auto& archive = run.Archives()[1];
             // One header byte is changed, then the header's check is recomputed so the header
             // itself still passes and only the changed value is met.
             const std::size_t header = MemberHeaderOffset(archive, 4); // orvmode.dat
             archive[header + 27] = 5;
             FixHeaderCheck(archive, header);
             run.Install();
             EXPECT_FALSE(run.Exists('C', "ORV/disk/orvmode.dat"));
             EXPECT_TRUE(run.Exists('C', "ORV/disk/zizoro.dll"));
             // The data went to a file without a name, gone with its handle: nothing left in
             // the folder, nothing in the log.
             EXPECT_EQ(std::distance(fs::directory_iterator(run.Host('C', "ORV/disk")),
                                     fs::directory_iterator()),
                       2);
             const Lines log = SplitLines(run.Log());
             // The last line of the whole log is the earlier member's record, so nothing was
             // logged for the failed one.
             EXPECT_EQ(log.back(), "<FileInst>,C:\\ORV\\disk\\zizoro.dll");
         }},
        {"unknown compression type where the file system keeps no unnamed file",
         kUntypableBox + Box("CRC check error!") + kCorrupt,
         [](InstallRun& run) {
             // Makes the file system refuse unnamed files, so the extraction must fall back to a
             // named temporary.
             cp::RefuseUnnamedFiles(true);
             auto& archive = run.Archives()[1];
             const std::size_t header = MemberHeaderOffset(archive, 4); // orvmode.dat
             archive[header + 27] = 5;
             FixHeaderCheck(archive, header);
             run.Install();
             EXPECT_FALSE(run.Exists('C', "ORV/disk/orvmode.dat"));
             EXPECT_FALSE(run.Exists('C', "ORV/disk/orvmode.dat.kv$"));
             EXPECT_TRUE(run.Exists('C', "ORV/disk/zizoro.dll"));
             // The data went to a named temporary, logged before it was made, which never took
             // the member's name.
             const Lines log = SplitLines(run.Log());
             // The temporary is the last line of the whole log, while the section's last record is
             // still zizoro.dll.
             EXPECT_EQ(log.back(), "<FileTemp>,C:\\ORV\\disk\\orvmode.dat.kv$");
             EXPECT_EQ(SectionLines(run.Log()).back(), "<FileInst>,C:\\ORV\\disk\\zizoro.dll");
         }},
        {"Ctrl+C ends the extraction with the user-break message and no CRC message",
         kUntypableBox + kCorrupt,
         [](InstallRun& run) {
             // Raises SIGINT as the fourth step is reported, so the break falls during the
             // extraction.
             run.onProgress = [](int done) {
                 if (done == 4) std::raise(SIGINT);
             };
             run.Install();
             EXPECT_TRUE(run.Exists('C', "ORV/disk/setup.cmd"));
             EXPECT_FALSE(run.Exists('C', "ORV/disk/zizoro.dll"));
             EXPECT_FALSE(run.Exists('C', "ORV/disk/orvmode.dat"));
             // Progress stops at the step where the break came, and the abort counts as an error.
             EXPECT_EQ(run.progress, Steps(1, 4));
             EXPECT_EQ(AbortReason.load(), AbortReasonValue::Error);
         }},
        {"an existing path that cannot be deleted",
         Box("Could not delete file or directory: \"C:\\ORV\\readme.txt\" Access denied.") +
             kCorrupt,
         [](InstallRun& run) {
             // Turns readme.txt into a directory that holds a file, so the path exists but cannot
             // simply be deleted.
             PutOlder(run, 'C', "ORV/readme.txt/inside.txt");
             // Gives the directory the inner file's old time, so it counts as older and is handled
             // without a question.
             fs::last_write_time(run.Host('C', "ORV/readme.txt"),
                                 fs::last_write_time(run.Host('C', "ORV/readme.txt/inside.txt")));
             run.Install();
             EXPECT_TRUE(run.Exists('C', "ORV/readme.txt/inside.txt"));
             EXPECT_FALSE(run.Exists('C', "OS2/drivers/tessarn/graphics.bpd"));
             // The run stops at the sixth step, before graphics.bpd is written.
             EXPECT_EQ(run.progress, Steps(1, 6));
         }},
        {"a directory member where a file stands",
         Box("Could not create directory C:\\ORV.") + kCorrupt,
         [](InstallRun& run) {
             // A plain file named ORV stands where the first directory record must go.
             run.machine.Put('C', "ORV", "a file");
             run.Install();
             EXPECT_EQ(run.Read('C', "ORV"), "a file");
             // The failure comes at the first member, so only one step is reported and only the
             // header is logged.
             EXPECT_EQ(run.progress, Steps(1, 1));
             EXPECT_EQ(SectionLines(run.Log()), kHeader);
         }},
        {"a parent directory that cannot be created; in a solid archive the CRC message follows",
         Box("Error while creating directory \"OS2\\drivers\\tessarn\".") +
             Box("CRC check error!") + kCorrupt,
         [](InstallRun& run) {
             // A file in place of OS2\drivers stops the creation of its subdirectory.
             run.machine.Put('C', "OS2/drivers", "a file");
             run.Install();
             EXPECT_EQ(run.Read('C', "OS2/drivers"), "a file");
             EXPECT_FALSE(run.Exists('C', "ORV/whatsnew.txt"));
             // Seven steps: the run stops at the member that needed the directory.
             EXPECT_EQ(run.progress, Steps(1, 7));
         }},
        {"volume number 3 extracts nothing and says nothing", "",
         [](InstallRun& run) {
             InstallChoices.ActivateDriver = false;
             auto& archive = run.Archives()[1];
             // Changes one byte of the package header at offset 0 and recomputes its check, so the
             // header is still read as valid.
             archive[17] = 3;
             FixHeaderCheck(archive, 0);
             run.Install();
             // Only the driver's directories are logged; nothing of package 1 was extracted.
             EXPECT_EQ(SectionLines(run.Log()),
                       Concat({kHeader,
                               {"<NewDir>,C:\\OS2\\DRIVERS", "<NewDir>,C:\\OS2\\DRIVERS\\TESSARN"},
                               kConfigDirRecords}));
             // With nothing extracted, no progress step is reported at all.
             EXPECT_TRUE(run.progress.empty());
             EXPECT_FALSE(run.Exists('C', "ORV"));
             EXPECT_EQ(run.stateAtEnd, static_cast<int>(InstallStateValue::Completed));
         }},
        {"a damaged block header ends the package as an error: fewer members than the marker says",
         Box("The installer is damaged: package 1 holds 4 of its 8 files.") + kCorrupt,
         [](InstallRun& run) {
             InstallChoices.ActivateDriver = false;
             auto& archive = run.Archives()[1];
             // The flipped bit is left without a recomputed check, so the header fails and reading
             // ends after the four members before it.
             archive[MemberHeaderOffset(archive, 4) + 40] ^= 1; // in orvmode.dat's name
             run.Install();
             EXPECT_EQ(run.progress, Steps(1, 4));
             EXPECT_TRUE(run.Exists('C', "ORV/disk/zizoro.dll"));
             EXPECT_FALSE(run.Exists('C', "ORV/readme.txt"));
             EXPECT_EQ(run.stateAtEnd, static_cast<int>(InstallStateValue::Aborted));
             EXPECT_EQ(AbortReason.load(), AbortReasonValue::Error);
         }},
        {"an installer cut off inside a package is an error",
         Box("The installer is damaged: package 1 holds 6 of its 8 files.") + kCorrupt,
         [](InstallRun& run) {
             InstallChoices.ActivateDriver = false;
             auto& archive = run.Archives()[1];
             // Truncating at the sixth member's header leaves six whole members of the eight the
             // marker announces.
             archive.resize(MemberHeaderOffset(archive, 6));
             run.Install();
             EXPECT_EQ(run.stateAtEnd, static_cast<int>(InstallStateValue::Aborted));
             EXPECT_EQ(AbortReason.load(), AbortReasonValue::Error);
         }},
        {"Exit Installation during the first of two packages", kUserAborted,
         [](InstallRun& run) {
             // Selects package 0 too, so the abort falls in the first of two packages.
             InstallChoices.PackageSelected[0] = 1;
             run.onProgress = [](int done) {
                 // Setting the state to Aborted from the progress callback stops the run at step 2
                 // with AbortReason left at None.
                 if (done == 2) InstallState = InstallStateValue::Aborted;
             };
             run.Install();
             EXPECT_EQ(run.progress, Steps(1, 2));
             EXPECT_TRUE(run.Exists('C', "license.txt"));
             EXPECT_FALSE(run.Exists('C', "readme.txt"));
             // Package 1 never starts, so its destination directory is not made.
             EXPECT_FALSE(run.Exists('C', "ORV"));
             EXPECT_EQ(run.stateAtEnd, static_cast<int>(InstallStateValue::Aborted));
             EXPECT_EQ(AbortReason.load(), AbortReasonValue::None);
             // An aborted run makes no driver configuration directories and no backup.
             EXPECT_FALSE(IsDirectory("C:\\OS2\\DRIVERS\\TESSARN\\CONFIG\\MODES"));
             EXPECT_FALSE(run.Exists('C', "CONFIG.ORV"));
             EXPECT_EQ(run.Events(), "");
         }},
        {"a member that climbs out of its directory is refused",
         Box("Could not create destination file \"..\\..\\escape.txt\".") + kCorrupt,
         [](InstallRun& run) {
             // A destination on drive D makes an escape reach toward that drive's root.
             Variables().Set("%INSTALLPATH%", "D:\\APP");
             // Inserted as the third member, so the refusal comes at step 3 and later members are
             // not written.
             run.packages[1].members.insert(run.packages[1].members.begin() + 2,
                                            PackageMember{"..\\..\\escape.txt", "out"});
             run.Install();
             EXPECT_FALSE(run.Exists('D', "escape.txt"));
             EXPECT_FALSE(run.Exists('C', "escape.txt"));
             EXPECT_FALSE(run.Exists('C', "ORV/disk/setup.cmd"));
             EXPECT_EQ(run.progress, Steps(1, 3));
         }},
        {"a drive-qualified member name is refused",
         Box("Could not create destination file \"C:\\CONFIG.SYS\".") + kCorrupt,
         [](InstallRun& run) {
             // Keeps the current contents to show that the drive-qualified member did not
             // overwrite them.
             const std::string config = run.Read('C', "CONFIG.SYS");
             run.packages[1].members.insert(run.packages[1].members.begin(),
                                            PackageMember{"C:\\CONFIG.SYS", "DEVICE=EVIL.SYS\r\n"});
             run.Install();
             EXPECT_EQ(run.Read('C', "CONFIG.SYS"), config);
             EXPECT_EQ(SectionLines(run.Log()), kHeader);
         }},
        {"a member name longer than the path buffer is refused",
         Box("Could not create destination file \"" + std::string(511, 'n') + "\".") + kCorrupt,
         [](InstallRun& run) {
             // A 600-character name is refused; the box shows only its first 511 characters.
             run.packages[1].members.insert(run.packages[1].members.begin(),
                                            PackageMember{std::string(600, 'n'), "long"});
             run.Install();
             EXPECT_EQ(SectionLines(run.Log()), kHeader);
         }},
        {"undo deletes exactly the current section's files",
         Question("C:\\ORV\\disk\\orvmode.dat") + "click 267\n" + kUserAborted,
         [](InstallRun& run) {
             // An earlier run of the same product and version, and another product's run.
             run.machine.Put(
                 'C', "OS2/INSTALL/KVINST.LOG",
                 "[Kelvane Oravel]\r\n<Version>,7.1\r\n<Start>\r\n"
                 "<FileInst>,C:\\ORV\\old.txt\r\n<End>\r\n"
                 "[Other]\r\n<Version>,7.1\r\n<Start>\r\n<FileInst>,C:\\other.txt\r\n<End>\r\n");
             // Files of the earlier run and of the other product must survive the undo of this
             // one.
             run.machine.Put('C', "ORV/old.txt", "old");
             run.machine.Put('C', "other.txt", "other");
             // The newer file makes the question appear at orvmode.dat, where the script cancels.
             PutNewer(run, 'C', "ORV/disk/orvmode.dat");
             std::vector<int> undone;
             // Runs after the installation ends: it first routes progress into undone, then closes
             // the section as removed and undoes it.
             run.onEnded = [&] {
                 run.onProgress = [&](int done) { undone.push_back(done); };
                 EndSection(true);
                 UndoSection("Kelvane Oravel", "7.1");
             };
             run.Install();
             EXPECT_TRUE(SectionEnded.load());
             EXPECT_TRUE(run.Exists('C', "ORV/old.txt"));
             EXPECT_TRUE(run.Exists('C', "other.txt"));
             // The user's orvmode.dat was never recorded, so the undo leaves it.
             EXPECT_TRUE(run.Exists('C', "ORV/disk/orvmode.dat")); // the user's, never recorded
             EXPECT_FALSE(run.Exists('C', "ORV/disk/setup.cmd"));
             EXPECT_FALSE(run.Exists('C', "ORV/disk/zizoro.dll"));
             EXPECT_TRUE(fs::is_directory(run.Host('C', "ORV/disk"))); // directories stay
             // The undo reports its progress as 4 and then 3.
             EXPECT_EQ(undone, (std::vector<int>{4, 3}));
             const Lines log = SectionLines(run.Log());
             // The current section ends with the removal marker followed by the end marker.
             EXPECT_EQ(Lines(log.end() - 2, log.end()), (Lines{"<Removed>", "<End>"}));
         }},
        {"the log cannot be opened",
         // The program ends after the box, as the script's 'exit' expects.
         Box("Log file \"C:\\OS2\\INSTALL\\KVINST.LOG\" open failed! Installation aborted!") +
             "exit\n",
         [](InstallRun& run) {
             // Without its directory the log file cannot be opened.
             fs::remove_all(run.Host('C', "OS2/INSTALL"));
             run.Install();
             // Reaching this line is itself a failure: the program must end after the box.
             ADD_FAILURE() << "the program goes on after the log failed";
         },
         1},
        {"a removal leaves a file in use where it is and says so", "",
         [](InstallRun& run) {
             // Closes the section as a finished installation, without the removal marker, so it
             // can be removed afterwards.
             run.onEnded = [] { EndSection(false); };
             run.Install();
             HFILE held = 0;
             ULONG action = 0;
             // Holds setup.cmd open so it cannot be deleted during the removal below.
             ASSERT_EQ(DosOpen("C:\\ORV\\disk\\setup.cmd", &held, &action, 0, FILE_NORMAL,
                               OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                               OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr),
                       NO_ERROR);
             const std::vector<LogSection> sections =
                 ReadLogSections("C:\\OS2\\INSTALL\\KVINST.LOG");
             const std::vector<const LogSection*> installations =
                 InstallationsToRemove(sections, "Kelvane Oravel");
             ASSERT_EQ(installations.size(), 1u);
             ASSERT_TRUE(OpenLog());
             WriteSectionHeader("Kelvane Oravel", "7.1");
             // Runs inside a new section opened by hand, so the removal's records go to the log.
             const RemovalReport report = RemoveInstallations(installations, {});
             EndSection(false);
             // The handle is closed only after the removal, so the file is in use for its whole
             // length.
             DosClose(held);
             EXPECT_EQ(report.undeletedFiles, Lines{"C:\\ORV\\disk\\setup.cmd"});
             // Every other installed file was deleted: one fewer than the installed count.
             EXPECT_EQ(report.filesDeleted, InstalledFileCount(installations) - 1);
             EXPECT_TRUE(run.Exists('C', "ORV/disk/setup.cmd"));
             EXPECT_FALSE(run.Exists('C', "ORV/disk/zizoro.dll"));
             const std::string log = run.Log();
             // The log notes the kept file, and no deletion is logged for it.
             EXPECT_NE(log.find("<FileKept>,C:\\ORV\\disk\\setup.cmd\r\n"), std::string::npos);
             EXPECT_EQ(log.find("<FileDeleted>,C:\\ORV\\disk\\setup.cmd"), std::string::npos);
         }},
        {"setup script with a blank in the destination", "",
         [](InstallRun& run) {
             // A blank in the destination must stay inside the quoted script path.
             Variables().Set("%USERPATH%", "C:\\Kelvane Oravel");
             run.Install();
             EXPECT_EQ(run.Events(),
                       "session 1 \"CMD.EXE /c \"C:\\Kelvane Oravel\\disk\\setup.cmd\" "
                       "orv \" ended with result code 0\n");
             EXPECT_TRUE(run.Exists('C', "Kelvane Oravel/ACTIVE.ORV"));
         }},
        {"setup script with command characters in the destination", "",
         [](InstallRun& run) {
             // The ampersand must stay part of the path and start no second command.
             Variables().Set("%USERPATH%", "C:\\A&B");
             run.Install();
             EXPECT_EQ(run.Events(), "session 1 \"CMD.EXE /c \"C:\\A&B\\disk\\setup.cmd\" orv \" "
                                     "ended with result code 0\n");
             EXPECT_TRUE(run.Exists('C', "A&B/ACTIVE.ORV"));
             // Nothing but the script ran: no command made anything from the text behind the '&'.
             std::vector<std::string> names;
             // The root of C: must hold exactly these five entries; anything made from the text
             // after '&' would add a name.
             for (const auto& e : fs::directory_iterator(run.Host('C', "")))
                 names.push_back(e.path().filename().string());
             std::sort(names.begin(), names.end());
             EXPECT_EQ(names, (std::vector<std::string>{"A&B", "CONFIG.ORV", "CONFIG.SYS",
                                                        "KVINST.EXE", "OS2"}));
         }},
        {"the setup script's start failure names the error",
         Box("Error 332 while attempting to run SETUP.CMD! Please run \"setup orv\" from the disk "
             "directory manually."),
         [](InstallRun& run) {
             // Takes the queue name first, so starting the setup script fails; the run still
             // completes and only the box reports it.
             HQUEUE taken = 0;
             ASSERT_EQ(DosCreateQueue(&taken, QUE_FIFO, "\\QUEUES\\CHILD.QUE"), NO_ERROR);
             run.Install();
             DosCloseQueue(taken);
             EXPECT_EQ(run.Events(), "");
             EXPECT_EQ(run.stateAtEnd, static_cast<int>(InstallStateValue::Completed));
         }},
        {"no package selected", Box("No packages selected for installation!"),
         [](InstallRun& run) {
             // Deselects package 1; with no package selected the box appears and nothing is
             // extracted.
             InstallChoices.PackageSelected[1] = 0;
             InstallChoices.ActivateDriver = false;
             run.Install();
             EXPECT_EQ(run.stateAtEnd, static_cast<int>(InstallStateValue::Completed));
             EXPECT_TRUE(run.progress.empty());
         }},
    };
    return cases;
}

// Reads the whole file in binary mode so the child's output reaches the messages unchanged.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Under the thread checker the way without a decoding thread has nothing for it to check, and
// every case costs seconds there.
#if defined(__SANITIZE_THREAD__)
constexpr std::size_t kWays = 1;
#else
// Two ways: decoding solid packages on a thread of their own, then without it.
constexpr std::size_t kWays = 2;
#endif

// Runs every case in a child process of this test program and checks how it ended: once with
// solid packages decoded on a thread of their own, once on the installation thread alone. Both
// must show the same boxes and leave the same files and log.
TEST(InstallationCases, EachCaseOnItsOwnMachine) {
    // A child has this variable set, and this guard keeps it from forking children of its own.
    if (std::getenv("KV_INSTALL_CASE") != nullptr) GTEST_SKIP() << "inside a case";
    // The process id in the name keeps runs started at the same time apart.
    const fs::path dir =
        fs::temp_directory_path() / ("kv-install-cases-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const auto& cases = Cases();
    // Each case runs kWays times in a row: with kWays 2, runs 0 and 1 are case 0 decoded ahead and
    // then in turn, runs 2 and 3 are case 1, and so on.
    for (std::size_t run = 0; run < kWays * cases.size(); ++run) {
        const std::size_t i = run / kWays;
        const bool ahead = run % kWays == 0;
        SCOPED_TRACE(std::string(cases[i].name) +
                     (ahead ? " (decoded ahead)" : " (decoded in turn)"));
        // Both ways of a case share these two files; each run rewrites them from the start.
        const fs::path script = dir / ("case" + std::to_string(i) + ".script");
        const fs::path output = dir / ("case" + std::to_string(i) + ".out");
        // The closing notice goes last, so a box still pending when the body ends is met against
        // it and fails.
        std::ofstream(script) << cases[i].script
                              << (cases[i].exitCode == 0 ? Box(kCaseDone) : std::string());
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // Only the child takes this branch; it sets its case, its way and its input, then replaces
        // itself with this program.
        if (child == 0) {
            setenv("KV_INSTALL_CASE", std::to_string(i).c_str(), 1);
            setenv("KV_INSTALL_DECODE_AHEAD", ahead ? "1" : "0", 1);
            setenv("OS2_INPUT", script.c_str(), 1);
            setenv("OS2_DISPLAY", "headless", 1);
            // Standard output and standard error both go to the case's file, read by the parent
            // afterwards.
            const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            dup2(fd, 2);
            // Runs this same program again with only OneCase selected.
            execl("/proc/self/exe", "install_tests", "--gtest_filter=InstallationCases.OneCase",
                  static_cast<char*>(nullptr));
            // Reached only if the exec failed; _exit leaves the parent's test state and buffers
            // alone.
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        const std::string out = ReadFile(output);
        // A child ended by a signal fails here and stops the loop.
        ASSERT_TRUE(WIFEXITED(status)) << out;
        EXPECT_EQ(WEXITSTATUS(status), cases[i].exitCode) << out;
        // The child ran the case: a filter that matched nothing would end with 0 as well.
        EXPECT_NE(out.find("[ RUN      ] InstallationCases.OneCase\n"), std::string::npos) << out;
        // Only cases expected to end normally must reach the OK line.
        if (cases[i].exitCode == 0) {
            EXPECT_NE(out.find("[       OK ] InstallationCases.OneCase "), std::string::npos)
                << out;
        }
        // Any of these words in the output means an assertion or a sanitizer reported something,
        // even when the exit status was right.
        for (const char* bad : {"Failure", "Sanitizer", "runtime error"})
            EXPECT_EQ(out.find(bad), std::string::npos) << out;
    }
    // Reached only when no ASSERT in the loop failed.
    fs::remove_all(dir);
}

TEST(InstallationCases, OneCase) {
    const char* index = std::getenv("KV_INSTALL_CASE");
    // Without the variable this test runs inside the ordinary test run and does nothing.
    if (index == nullptr) GTEST_SKIP() << "run by EachCaseOnItsOwnMachine";
    const char* ahead = std::getenv("KV_INSTALL_DECODE_AHEAD");
    // Decoding ahead is off only when the variable is exactly "0"; unset means on.
    DecodeSolidPackagesAhead(ahead == nullptr || std::strcmp(ahead, "0") != 0);
    InstallRun run;
    // at() throws on an index past the last case instead of reading past it.
    Cases().at(std::strtoul(index, nullptr, 10)).run(run);
    // The text goes through "%s", so it is shown as written and not read as a format.
    NoticeBox("%s", kCaseDone);
}

} // namespace
