// The install log: its section and record lines, and the undo of the newest section of a
// product and version, on a machine made for each test.
#include "boot_drive.h"
#include "install_log.h"
#include "os2.h"
#include "section_undo.h"
#include "startup_state.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh machine with C:\OS2\INSTALL, where OpenLog needs to find the log's
// directory.
class InstallLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(machine.Drive('C') / "OS2" / "INSTALL");
        // Reset so the log goes to the file Log() reads, even if an earlier test moved the default
        // paths.
        defaultPaths = DefaultPaths{};
        // SectionEnded and MembersDone are globals that the undo changes. Starting MembersDone at
        // 100 leaves room to count it down once per undone file.
        SectionEnded = false;
        selectedPackage.MembersDone = 100;
    }
    // Ends any section a test left open, so neither the log stream nor the paths noted in it carry
    // into the next test.
    void TearDown() override { EndSection(false); }

    std::string Log() const {
        return TestMachine::Read(machine.Drive('C') / "OS2/INSTALL/KVINST.LOG");
    }
    void PutLog(const std::string& text) const { machine.Put('C', "OS2/INSTALL/KVINST.LOG", text); }

    TestMachine machine;
};

// The section header is [product], then <Version>,version and <Start>. Record arguments go in as
// given, commas and empty fields included, and records are written only while a section is open.
// EndSection(true) adds <Removed> before <End>.
TEST_F(InstallLogTest, SectionLinesAndRecordsAreWrittenVerbatimAndAppended) {
    PutLog("[Earlier]\r\n<End>\r\n");
    WriteRecord("<NewDir>,%s\r\n", "C:\\ORV"); // no stream yet: nothing
    ASSERT_TRUE(OpenLog());
    WriteSectionHeader("Kelvane Oravel", "7.1");
    WriteRecord("<NewDir>,%s\r\n", "C:\\ORV");
    WriteRecord("<WPSShadowAdd>,%s,%s,%s,%s\r\n", "Read, Me", "", "<ORV_FOLDER>", "<ORV_README>");
    WriteRecord("<CFAddLine>,%s,%s\r\n", "C:\\CONFIG.SYS", "DEVICE=C:\\OS2\\VODEZIV.IVA");
    EndSection(true);
    WriteRecord("<FileInst>,%s\r\n", "C:\\late.txt"); // after the end: nothing
    EXPECT_EQ(Log(), "[Earlier]\r\n<End>\r\n"
                     "[Kelvane Oravel]\r\n<Version>,7.1\r\n<Start>\r\n"
                     "<NewDir>,C:\\ORV\r\n"
                     "<WPSShadowAdd>,Read, Me,,<ORV_FOLDER>,<ORV_README>\r\n"
                     "<CFAddLine>,C:\\CONFIG.SYS,DEVICE=C:\\OS2\\VODEZIV.IVA\r\n"
                     "<Removed>\r\n<End>\r\n");
}

// LoggedThisRun answers only for paths logged by <NewDir> or <FileInst> in the open section,
// ignoring case. Paths in <FileSaved> or <FileStamp> records, and anything logged before OpenLog,
// do not count.
TEST_F(InstallLogTest, TheSectionKnowsThePathsItMade) {
    WriteLogRecord("<NewDir>", {"C:\\EARLY"}); // no section open: not this run's
    ASSERT_TRUE(OpenLog());
    WriteSectionHeader("Kelvane Oravel", "7.1");
    WriteLogRecord("<NewDir>", {"C:\\ORV"});
    WriteLogRecord("<FileInst>", {"C:\\ORV\\Disk\\setup.cmd"});
    WriteLogRecord("<FileSaved>", {"C:\\ORV\\old.dll", "C:\\OS2\\INSTALL\\KVBACKUP\\x"});
    WriteLogRecord("<FileStamp>", {"1", "00000001", "C:\\ORV\\stamped.txt"});
    const struct {
        const char* path;
        bool made;
    } cases[] = {
        {"C:\\ORV", true},
        {"c:\\orv", true}, // in any case
        {"C:\\ORV\\DISK\\SETUP.CMD", true},
        {"C:\\ORV\\Disk", false},
        {"C:\\ORV\\old.dll", false},
        {"C:\\ORV\\stamped.txt", false},
        {"C:\\EARLY", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoggedThisRun(c.path), c.made) << c.path;
    WriteLogRecord("<NewDir>", {"C:\\ORV\\Disk"}); // noted after a look as well
    EXPECT_TRUE(LoggedThisRun("C:\\ORV\\Disk"));
    // A directory member found present is logged but was not made by the run.
    WriteFolderFoundRecord("C:\\OS2");
    EXPECT_FALSE(LoggedThisRun("C:\\OS2"));
    WriteLogRecord("<NewDir>", {"C:\\ORVX"});
    WriteLogRecord("<NewDir>", {"C:\\ORV\\Disk\\Deep"});
    EXPECT_EQ(FoldersMadeThisRun("c:\\orv"),
              (std::vector<std::string>{"C:\\ORV", "C:\\ORV\\Disk", "C:\\ORV\\Disk\\Deep"}));
    EXPECT_EQ(
        FoldersMadeThisRun("C:\\"),
        (std::vector<std::string>{"C:\\ORV", "C:\\ORV\\Disk", "C:\\ORVX", "C:\\ORV\\Disk\\Deep"}));
    // After the end and a new OpenLog, the paths of the old section are forgotten.
    EndSection(false);
    // The next section starts knowing nothing.
    ASSERT_TRUE(OpenLog());
    EXPECT_FALSE(LoggedThisRun("C:\\ORV"));
    EXPECT_TRUE(FoldersMadeThisRun("C:\\").empty());
    // Many paths, asked about while they are being logged: none lost as the lookup grows.
    for (int i = 0; i < 1000; ++i) {
        const std::string path = "C:\\ORV\\F" + std::to_string(i);
        WriteLogRecord("<FileInst>", {path});
        ASSERT_TRUE(LoggedThisRun(path)) << i;
        ASSERT_FALSE(LoggedThisRun(path + "X")) << i;
    }
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(LoggedThisRun("c:\\orv\\f" + std::to_string(i))) << i;
}

// A stamp given WithNextRecord waits in memory, and the next record of any kind writes it first. A
// stamp without a timing is written at once, after any held one. The size is written in decimal
// and the stamp word in eight upper-case hex digits, so 0x1 becomes 00000001.
TEST_F(InstallLogTest, AHeldFileStampGoesOutWithTheNextRecordOrTheEnd) {
    ASSERT_TRUE(OpenLog());
    WriteSectionHeader("Kelvane Oravel", "7.1");
    const std::string header = "[Kelvane Oravel]\r\n<Version>,7.1\r\n<Start>\r\n";
    WriteFileStamp("C:\\ORV\\a.txt", 12, 0x30DC3940, StampTiming::WithNextRecord);
    EXPECT_EQ(Log(), header); // waits in memory
    WriteLogRecord("<FileTemp>", {"C:\\ORV\\b.txt.kv$"});
    EXPECT_EQ(Log(), header + "<FileStamp>,12,30DC3940,C:\\ORV\\a.txt\r\n"
                              "<FileTemp>,C:\\ORV\\b.txt.kv$\r\n"); // before it, in order
    WriteFileStamp("C:\\ORV\\b.txt", 7, 0x1, StampTiming::WithNextRecord);
    WriteFileStamp("C:\\ORV\\c.txt", 0, 0x2); // one written now takes the held one first
    EndSection(false);
    EXPECT_EQ(Log(), header + "<FileStamp>,12,30DC3940,C:\\ORV\\a.txt\r\n"
                              "<FileTemp>,C:\\ORV\\b.txt.kv$\r\n"
                              "<FileStamp>,7,00000001,C:\\ORV\\b.txt\r\n"
                              "<FileStamp>,0,00000002,C:\\ORV\\c.txt\r\n"
                              "<End>\r\n");

    // Held last, the end of the section still writes it; after the end nothing is held.
    ASSERT_TRUE(OpenLog());
    // Held as the last write: EndSection(true) writes it ahead of <Removed>.
    WriteFileStamp("C:\\ORV\\d.txt", 1, 0x3, StampTiming::WithNextRecord);
    EndSection(true);
    // A stamp held after the section ended is dropped; a later open and end do not write it.
    WriteFileStamp("C:\\ORV\\late.txt", 1, 0x4, StampTiming::WithNextRecord);
    ASSERT_TRUE(OpenLog());
    EndSection(false);
    const std::string log = Log();
    EXPECT_NE(log.find("<FileStamp>,1,00000003,C:\\ORV\\d.txt\r\n<Removed>\r\n<End>\r\n"),
              std::string::npos);
    EXPECT_EQ(log.find("late.txt"), std::string::npos);
}

// OpenLog does not make the missing directory; it reports failure.
TEST_F(InstallLogTest, OpenFailsWithoutTheSystemsInstallDirectory) {
    fs::remove_all(machine.Drive('C') / "OS2");
    EXPECT_FALSE(OpenLog());
}

// For each case the files are put back and the log replaced, then UndoSection deletes the files of
// the <FileInst> records in the newest section whose header names the product and whose version
// contains "7.1". The undo stops at <End>, splits each record at its first comma, and skips a
// record that has none. It always sets SectionEnded and never rewrites the log.
TEST_F(InstallLogTest, UndoDeletesTheFilesOfTheNewestMatchingSection) {
    const std::vector<std::string> files = {"a.txt", "b.txt", "c,d.txt", "e.txt", "f.txt"};
    const std::string head = "[Kelvane Oravel]\r\n<Version>,7.1\r\n<Start>\r\n";
    const struct {
        const char* what;
        std::string log;
        std::vector<std::string> deleted;
    } cases[] = {
        {"the last matching section wins",
         head + "<FileInst>,C:\\a.txt\r\n<End>\r\n" + head + "<FileInst>,C:\\b.txt\r\n<End>\r\n",
         {"b.txt"}},
        {"the version matches as a substring, and a later section still wins",
         head + "<FileInst>,C:\\a.txt\r\n<End>\r\n" +
             "[Kelvane Oravel]\r\n<Version>,7.10\r\n<Start>\r\n<FileInst>,C:\\b.txt\r\n<End>\r\n",
         {"b.txt"}},
        {"other products and versions are passed over",
         head + "<FileInst>,C:\\a.txt\r\n<End>\r\n" +
             "[Other]\r\n<Version>,7.1\r\n<Start>\r\n<FileInst>,C:\\b.txt\r\n<End>\r\n" +
             "[Kelvane Oravel]\r\n<Version>,6.0\r\n<Start>\r\n<FileInst>,C:\\e.txt\r\n<End>\r\n",
         {"a.txt"}},
        {"a last line without its line end is undone",
         head + "<FileInst>,C:\\a.txt\r\n<FileInst>,C:\\b.txt",
         {"a.txt", "b.txt"}},
        {"a path with commas is undone whole; a record without a comma is skipped",
         head + "<FileInst>\r\n<FileInst>,C:\\c,d.txt\r\n<FileInst>,C:\\e.txt\r\n<End>\r\n",
         {"c,d.txt", "e.txt"}},
        {"the undo stops at the section's end",
         head + "<FileInst>,C:\\a.txt\r\n<End>\r\n<FileInst>,C:\\b.txt\r\n",
         {"a.txt"}},
        {"a line longer than the read limit counts the same in both passes",
         std::string(9000, 'x') + "\r\n" + head + "<FileInst>,C:\\f.txt\r\n",
         {"f.txt"}},
        {"no matching section deletes nothing",
         "[Kelvane Oravel]\r\n<Version>,8.0\r\n<FileInst>,C:\\a.txt\r\n",
         {}},
        {"a header on the last line deletes nothing",
         "<FileInst>,C:\\a.txt\r\n[Kelvane Oravel]",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& f : files)
            machine.Put('C', f, f);
        PutLog(c.log);
        SectionEnded = false;
        selectedPackage.MembersDone = 100;
        UndoSection("Kelvane Oravel", "7.1");
        EXPECT_TRUE(SectionEnded.load());
        std::vector<std::string> deleted;
        for (const std::string& f : files)
            if (!fs::exists(machine.Drive('C') / f)) deleted.push_back(f);
        EXPECT_EQ(deleted, c.deleted);
        // One step back per deleted file: two deleted files leave 100 - 2 = 98.
        EXPECT_EQ(selectedPackage.MembersDone.load(), 100 - static_cast<int>(c.deleted.size()));
        EXPECT_EQ(Log(), c.log); // the file itself is never changed
    }
}

// The undo walks the section from its last record back. It removes temporaries and installed
// files, copies saved originals back from the backup, removes the directories it made unless they
// still hold files, and removes the backup folder along with KVBACKUP.
TEST_F(InstallLogTest, UndoGivesBackWhatTheRunChangedLastChangeFirst) {
    // A run killed halfway: a new directory with a new file, a replaced file whose original was
    // saved (commas in both paths), a temporary left behind, the run's backup folder.
    const std::string backup = "C:\\OS2\\INSTALL\\KVBACKUP\\R1";
    const std::string log = "[Kelvane Oravel]\r\n<Version>,7.1\r\n<Start>\r\n"
                            "<BackupDir>," +
                            backup +
                            "\r\n"
                            "<NewDir>,C:\\ORV\r\n<NewDir>,C:\\ORV\\keep\r\n"
                            "<FileTemp>,C:\\ORV\\new.txt.kv$\r\n<FileInst>,C:\\ORV\\new.txt\r\n"
                            "<FileTemp>,C:\\OS2\\DLL\\A,B.DLL.kv$\r\n"
                            "<FileSaved>,C:\\OS2\\DLL\\A,B.DLL," +
                            backup +
                            "\\C\\OS2\\DLL\\A,B.DLL\r\n"
                            "<FileInst>,C:\\OS2\\DLL\\A,B.DLL\r\n"
                            "<FileTemp>,C:\\OS2\\DLL\\C.DLL.kv$\r\n";
    PutLog(log);
    machine.Put('C', "ORV/new.txt", "new");
    machine.Put('C', "ORV/keep/user.txt", "the user's"); // a directory the user filled stays
    machine.Put('C', "OS2/DLL/A,B.DLL", "new version");
    machine.Put('C', "OS2/INSTALL/KVBACKUP/R1/C/OS2/DLL/A,B.DLL", "old version");
    machine.Put('C', "OS2/DLL/C.DLL.kv$", "half");
    // Twice: an undo that was itself cut off is simply run again.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        UndoSection("Kelvane Oravel", "7.1");
        EXPECT_FALSE(fs::exists(machine.Drive('C') / "ORV/new.txt"));
        EXPECT_EQ(TestMachine::Read(machine.Drive('C') / "ORV/keep/user.txt"), "the user's");
        EXPECT_EQ(TestMachine::Read(machine.Drive('C') / "OS2/DLL/A,B.DLL"), "old version");
        EXPECT_FALSE(fs::exists(machine.Drive('C') / "OS2/DLL/C.DLL.kv$"));
        EXPECT_FALSE(fs::exists(machine.Drive('C') / "OS2/INSTALL/KVBACKUP"));
    }
    EXPECT_EQ(selectedPackage.MembersDone.load(), 96); // a step back per installed file, twice
    EXPECT_EQ(Log(), log);
}

// The old log ends in the middle of a record, so OpenLog or the header first ends that line with
// CR LF, and the new section starts on a line of its own.
TEST_F(InstallLogTest, ANewSectionStartsOnALineOfItsOwnAfterACutOffRecord) {
    PutLog("[Kelvane Oravel]\r\n<Version>,7.1\r\n<Start>\r\n<FileInst>,C:\\O");
    ASSERT_TRUE(OpenLog());
    WriteSectionHeader("Kelvane Oravel", "7.1");
    EndSection(false);
    EXPECT_EQ(Log(), "[Kelvane Oravel]\r\n<Version>,7.1\r\n<Start>\r\n<FileInst>,C:\\O\r\n"
                     "[Kelvane Oravel]\r\n<Version>,7.1\r\n<Start>\r\n<End>\r\n");
}

// With no log file there is nothing to undo, but the section is still marked as ended.
TEST_F(InstallLogTest, UndoWithoutALogDeletesNothing) {
    machine.Put('C', "a.txt", "a");
    UndoSection("Kelvane Oravel", "7.1");
    EXPECT_TRUE(SectionEnded.load());
    EXPECT_TRUE(fs::exists(machine.Drive('C') / "a.txt"));
}

} // namespace
