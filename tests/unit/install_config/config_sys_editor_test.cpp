/*
 * Drives the CONFIG.SYS editor on a test machine. Each case puts a CONFIG.SYS on drive C, fills
 * the installer header's three config fields and calls EditConfigSys. It then compares the
 * rewritten file, the log records and the names Names() reports. The failure cases make the
 * rewrite impossible through a missing file, a read-only attribute or a host file-size limit, and
 * expect the old file kept and the wanted lines returned in linesToAdd instead. Further tests
 * cover leftover temporaries, kept attributes, very long input and NUL bytes, and the line table's
 * loader on its own.
 */
#include "config_sys_editor.h"

#include "config_line_table.h"
#include "install_fixture.h"
#include "os2.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>

namespace {

// One editor scenario: before is the CONFIG.SYS put on drive C, the three middle fields go into
// the installer header, after is the expected file and records the expected log text.
struct EditCase {
    const char* name;
    std::string before;
    std::string lines, setEntries, listEntries;
    std::string after;
    std::string records;
};

// The %BOOTDRIVE% form goes into the header; the file and the records show it expanded to C, as in
// kDeviceC.
const std::string kDevice = "DEVICE=%BOOTDRIVE%:\\OS2\\VODEZIV.IVA";
const std::string kDeviceC = "DEVICE=C:\\OS2\\VODEZIV.IVA";
// Log records as text, one per CRLF line, compared in the order the editor writes them.
std::string Rem(const std::string& line) {
    return "<CFRemLine>,C:\\CONFIG.SYS," + line + "\r\n";
}
std::string Add(const std::string& line) {
    return "<CFAddLine>,C:\\CONFIG.SYS," + line + "\r\n";
}

// Lines is a comma list of lines to append at the end, and any existing copy, in any case, is
// removed first. Set entries come as name, value, mode: mode 1 rewrites a present SET statement in
// place, mode 0 or no mode keeps it, and an absent one is appended under either mode. List entries
// come as name, value pairs that are added to a semicolon list unless an element already matches.
// Each change logs a Rem of the old line before the Add of the new one; for example, FOO,new,1 on
// set foo=old gives Rem("set foo=old") then Add("SET FOO=new").
const EditCase kCases[] = {
    {"LinePresentInAnotherCase", "A\r\ndevice=c:\\os2\\vodeziv.iva\r\nB\r\n", kDevice, "", "",
     "A\r\nB\r\n" + kDeviceC + "\r\n", Rem("device=c:\\os2\\vodeziv.iva") + Add(kDeviceC)},
    {"LineTwiceInARow", kDeviceC + "\r\n" + kDeviceC + "\r\nA\r\n", kDevice, "", "",
     "A\r\n" + kDeviceC + "\r\n", Rem(kDeviceC) + Rem(kDeviceC) + Add(kDeviceC)},
    {"LastLineWithoutLineEnd", "A\r\nB", "X", "", "", "A\r\nB\r\nX\r\n", Add("X")},
    {"LfOnlyLineEnds", "A\nB\n", "X", "", "", "A\r\nB\r\nX\r\n", Add("X")},
    {"EmptyFile", "", "X,Y", "", "", "X\r\nY\r\n", Add("X") + Add("Y")},
    {"EmptyItemAndTrailingComma", "A\r\n\r\nB\r\n\r\n", "X,,Y,", "", "", "A\r\nB\r\nX\r\n\r\nY\r\n",
     Add("X") + Rem("") + Rem("") + Add("") + Add("Y")},
    {"SetMode0KeepsOldValue", "SET FOO=old\r\n", "", "FOO,new,0", "", "SET FOO=old\r\n", ""},
    {"SetMode1RewritesInPlace", "A\r\nset foo=old\r\nB\r\n", "", "FOO,new,1", "",
     "A\r\nSET FOO=new\r\nB\r\n", Rem("set foo=old") + Add("SET FOO=new")},
    {"SetBlanksInNameSkipped", "SET  F OO =old\r\n", "", "FOO,new,1", "", "SET FOO=new\r\n",
     Rem("SET  F OO =old") + Add("SET FOO=new")},
    {"SetAbsentAppendsForAnyMode", "A\r\n", "", "FOO,x,0,BAR,%USERPATH%,1", "",
     "A\r\nSET FOO=x\r\nSET BAR=C:\\ORV\r\n", Add("SET FOO=x") + Add("SET BAR=C:\\ORV")},
    {"LastSetEntryHonoursItsMode", "SET FOO=old\r\nSET BAR=old\r\n", "", "FOO,a,0,BAR,b,1", "",
     "SET FOO=old\r\nSET BAR=b\r\n", Rem("SET BAR=old") + Add("SET BAR=b")},
    {"SetWithoutModeIsNotReplace", "SET FOO=old\r\n", "", "FOO,new", "", "SET FOO=old\r\n", ""},
    {"SetWithoutValueSetsNothing", "A\r\n", "", "FOO,1,1,BAR", "", "A\r\nSET FOO=1\r\n",
     Add("SET FOO=1")},
    // Only a SET statement is a setting; a remark or another statement naming SET is not.
    {"RemSetIsARemarkWithMode1", "REM SET FOO=x\r\n", "", "FOO,new,1", "",
     "REM SET FOO=x\r\nSET FOO=new\r\n", Add("SET FOO=new")},
    {"RemSetIsARemarkWithMode0", "REM SET FOO=x\r\n", "", "FOO,new,0", "",
     "REM SET FOO=x\r\nSET FOO=new\r\n", Add("SET FOO=new")},
    {"SetInsideAnotherStatement", "RUN=C:\\X.EXE SET FOO=1\r\n", "", "FOO,new,0", "",
     "RUN=C:\\X.EXE SET FOO=1\r\nSET FOO=new\r\n", Add("SET FOO=new")},
    {"SetWithoutBlankIsNoStatement", "SETFOO=x\r\n", "", "FOO,new,0", "",
     "SETFOO=x\r\nSET FOO=new\r\n", Add("SET FOO=new")},
    {"SetAfterLeadingBlanks", "  \tset foo=old\r\n", "", "FOO,new,1", "", "SET FOO=new\r\n",
     Rem("  \tset foo=old") + Add("SET FOO=new")},
    {"SetOfALongerNameIsAnother", "SET FOOBAR=x\r\n", "", "FOO,new,0", "",
     "SET FOOBAR=x\r\nSET FOO=new\r\n", Add("SET FOO=new")},
    {"ListAppendAfterSemicolon", "LIBPATH=.;C:\\OS2\\DLL;\r\n", "", "", "LIBPATH,C:\\X",
     "LIBPATH=.;C:\\OS2\\DLL;C:\\X;\r\n",
     Rem("LIBPATH=.;C:\\OS2\\DLL;") + Add("LIBPATH=.;C:\\OS2\\DLL;C:\\X;")},
    {"ListAppendWithoutSemicolon", "libpath=.;C:\\OS2\\DLL\r\n", "", "", "LIBPATH,C:\\X",
     "libpath=.;C:\\OS2\\DLL;C:\\X;\r\n",
     Rem("libpath=.;C:\\OS2\\DLL") + Add("libpath=.;C:\\OS2\\DLL;C:\\X;")},
    {"ListBlanksAroundName", " LIBPATH = .\r\n", "", "", "LIBPATH,C:\\X", " LIBPATH = .;C:\\X;\r\n",
     Rem(" LIBPATH = .") + Add(" LIBPATH = .;C:\\X;")},
    {"ListValuePresentInAnyCase", "LIBPATH=.;c:\\x;\r\n", "", "", "LIBPATH,C:\\X",
     "LIBPATH=.;c:\\x;\r\n", ""},
    // Whole elements compare, without regard to case, a trailing backslash aside.
    {"ListValuePartOfLongerElement", "LIBPATH=.;C:\\OS2\\DLL;\r\n", "", "", "LIBPATH,C:\\OS2",
     "LIBPATH=.;C:\\OS2\\DLL;C:\\OS2;\r\n",
     Rem("LIBPATH=.;C:\\OS2\\DLL;") + Add("LIBPATH=.;C:\\OS2\\DLL;C:\\OS2;")},
    {"ListDpathPrefixOfElement", "DPATH=C:\\OS2\\SYSTEM;\r\n", "", "", "DPATH,C:\\OS2",
     "DPATH=C:\\OS2\\SYSTEM;C:\\OS2;\r\n",
     Rem("DPATH=C:\\OS2\\SYSTEM;") + Add("DPATH=C:\\OS2\\SYSTEM;C:\\OS2;")},
    {"ListValueLongerThanElement", "PATH=C:\\OS2;\r\n", "", "", "PATH,C:\\OS2\\DLL",
     "PATH=C:\\OS2;C:\\OS2\\DLL;\r\n", Rem("PATH=C:\\OS2;") + Add("PATH=C:\\OS2;C:\\OS2\\DLL;")},
    {"ListElementWithTrailingBackslash", "PATH=C:\\X\\;D:\\\r\n", "", "", "PATH,c:\\x,PATH,D:\\",
     "PATH=C:\\X\\;D:\\\r\n", ""},
    {"ListValueWithTrailingBackslash", "PATH=.;C:\\X\r\n", "", "", "PATH,C:\\X\\",
     "PATH=.;C:\\X\r\n", ""},
    {"ListLastElementWithoutSemicolon", "PATH=C:\\A;C:\\B\r\n", "", "", "PATH,C:\\B",
     "PATH=C:\\A;C:\\B\r\n", ""},
    {"ListValueOfTwoElementsAddsTheMissingOne", "PATH=C:\\A;\r\n", "", "", "PATH,c:\\a;C:\\B",
     "PATH=C:\\A;C:\\B;\r\n", Rem("PATH=C:\\A;") + Add("PATH=C:\\A;C:\\B;")},
    {"ListEmptyValueChangesNothing", "PATH=C:\\A\r\n", "", "", "PATH,", "PATH=C:\\A\r\n", ""},
    {"ListStatementAbsent", "SET LIBPATH=.\r\n", "", "", "LIBPATH,C:\\X",
     "SET LIBPATH=.\r\nLIBPATH=C:\\X;\r\n", Add("LIBPATH=C:\\X;")},
    {"ListTrailingCommaAddsNothing", "", "", "", "P,a,Q,b,", "P=a;\r\nQ=b;\r\n",
     Add("P=a;") + Add("Q=b;")},
    {"ListLoneNameAddsNothing", "", "", "", "P,a,Q", "P=a;\r\n", Add("P=a;")},
    {"BothFieldsParsedApart", "", "", "FOO,1,1", "PATH,C:\\X", "SET FOO=1\r\nPATH=C:\\X;\r\n",
     Add("SET FOO=1") + Add("PATH=C:\\X;")},
    {"LoneCrSplitsInsteadOfCutting", "A\rB\r\n", "X", "", "", "A\r\nB\r\nX\r\n", Add("X")},
};

class ConfigSysEditorTest : public InstallFixture,
                            public ::testing::WithParamInterface<EditCase> {};

// Every table case is expected to write the file and leave nothing for the user to add by hand.
TEST_P(ConfigSysEditorTest, EditsFileAndLogsEachChange) {
    const EditCase& c = GetParam();
    PutConfigSys(c.before);
    installerHeader.ConfigLines = c.lines;
    installerHeader.ConfigSetEntries = c.setEntries;
    installerHeader.ConfigListEntries = c.listEntries;
    const ConfigSysEditResult result = EditConfigSys();
    EXPECT_TRUE(result.written);
    EXPECT_TRUE(result.linesToAdd.empty());
    EXPECT_EQ(ConfigSys(), c.after);
    EXPECT_EQ(LogRecords(), c.records);
    EXPECT_EQ(Names(), std::vector<std::string>({"CONFIG.SYS", "OS2"})); // no temporary left
}

// The case name becomes the test name, so each name must be a unique identifier.
INSTANTIATE_TEST_SUITE_P(Cases, ConfigSysEditorTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

using ConfigSysFailureTest = InstallFixture;

// Reads the attributes, flips only the read-only bit and writes them back, so the hidden, system
// and other bits are kept. A failing ASSERT here returns from this helper only, and the calling
// test goes on.
void SetReadOnly(const char* path, bool readOnly) {
    FILESTATUS3 status{};
    ASSERT_EQ(DosQueryPathInfo(path, FIL_STANDARD, &status, sizeof status), NO_ERROR);
    status.attrFile = readOnly ? status.attrFile | FILE_READONLY : status.attrFile & ~FILE_READONLY;
    ASSERT_EQ(DosSetPathInfo(path, FIL_STANDARD, &status, sizeof status, 0), NO_ERROR);
}

// Host files stop growing past `bytes` while it lives; a write beyond fails as on a full disk.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored first so that a write past the limit fails with an error instead of
    // ending the process. Only the soft limit changes, so the destructor can raise it back.
    explicit FileSizeLimit(rlim_t bytes) {
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Lifts the limit before the signal gets its old action back.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = SIG_DFL;
};

// A rewrite that cannot be done leaves the old file whole, logs nothing and names the lines the
// user has to add.
struct FailureCase {
    const char* name;
    // Missing leaves no CONFIG.SYS at all, ReadOnly sets its read-only attribute, and DiskFull
    // caps host file size during the edit.
    enum { Missing, ReadOnly, DiskFull } cause;
};

class ConfigSysFailures : public InstallFixture,
                          public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ConfigSysFailures, LeaveTheOldFileAndNameTheLines) {
    const FailureCase& c = GetParam();
    // At over 4000 bytes, the old text alone exceeds the 1000-byte cap of the DiskFull case, so
    // the rewrite cannot be written in full.
    const std::string old = "REM " + std::string(4000, 'o') + "\r\nSET FOO=old\r\nLIBPATH=.\r\n";
    if (c.cause != FailureCase::Missing) PutConfigSys(old);
    installerHeader.ConfigLines = kDevice;
    // BAR has mode 0 but is absent, so it is still added; FOO with mode 1 replaces the present
    // value.
    installerHeader.ConfigSetEntries = "FOO,new,1,BAR,%USERPATH%,0";
    installerHeader.ConfigListEntries = "LIBPATH,%USERPATH%\\DLL";
    if (c.cause == FailureCase::ReadOnly) SetReadOnly("C:\\CONFIG.SYS", true);

    ConfigSysEditResult result;
    if (c.cause == FailureCase::DiskFull) {
        // The limit lives only inside this block, so the file is read back below without it.
        FileSizeLimit full(1000);
        result = EditConfigSys();
    } else {
        result = EditConfigSys();
    }
    EXPECT_FALSE(result.written);
    if (c.cause == FailureCase::Missing) {
        EXPECT_FALSE(std::filesystem::exists(ConfigSysFile()));
        // With no file, the lines come in header order: plain lines, then SET entries, then list
        // entries. Placeholders are expanded, and the list statement starts fresh as
        // LIBPATH=C:\ORV\DLL;.
        EXPECT_EQ(result.linesToAdd,
                  (std::vector<std::string>{kDeviceC, "SET FOO=new", "SET BAR=C:\\ORV",
                                            "LIBPATH=C:\\ORV\\DLL;"}));
    } else {
        EXPECT_EQ(ConfigSys(), old);
        // In file order: the SET line rewritten in place comes first.
        EXPECT_EQ(result.linesToAdd,
                  (std::vector<std::string>{"SET FOO=new", "LIBPATH=.;C:\\ORV\\DLL;", kDeviceC,
                                            "SET BAR=C:\\ORV"}));
    }
    EXPECT_EQ(LogRecords(), "");
    if (c.cause == FailureCase::ReadOnly) SetReadOnly("C:\\CONFIG.SYS", false);
    // No CONFIG.SYS is created when none existed before.
    const std::vector<std::string> expected = c.cause == FailureCase::Missing
                                                  ? std::vector<std::string>{"OS2"}
                                                  : std::vector<std::string>{"CONFIG.SYS", "OS2"};
    EXPECT_EQ(Names(), expected); // no temporary left behind
}

INSTANTIATE_TEST_SUITE_P(Causes, ConfigSysFailures,
                         ::testing::Values(FailureCase{"Missing", FailureCase::Missing},
                                           FailureCase{"ReadOnly", FailureCase::ReadOnly},
                                           FailureCase{"DiskFull", FailureCase::DiskFull}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigSysFailureTest, NothingToChangeLeavesEvenAReadOnlyFileAlone) {
    PutConfigSys("SET FOO=old\r\nLIBPATH=.;C:\\X;\r\n");
    SetReadOnly("C:\\CONFIG.SYS", true);
    installerHeader.ConfigSetEntries = "FOO,new,0";
    installerHeader.ConfigListEntries = "LIBPATH,c:\\x\\";
    const ConfigSysEditResult result = EditConfigSys();
    EXPECT_TRUE(result.written);
    EXPECT_TRUE(result.linesToAdd.empty());
    EXPECT_EQ(LogRecords(), "");
    SetReadOnly("C:\\CONFIG.SYS", false);
}

// Temporaries of earlier runs that ended between writing and replacing go at the next edit;
// other files of similar names stay.
TEST_F(ConfigSysFailureTest, LeftoverTemporariesOfEarlierRunsAreRemoved) {
    PutConfigSys("A\r\n");
    // CONFIG.KV$ and CONFIG.<eight hex digits>.KV$, in either case, are removed; CONFIG.MINE.KV$
    // does not have that form and stays.
    for (const char* name : {"CONFIG.KV$", "CONFIG.0A1B2C3D.KV$", "config.ffffffff.kv$"})
        machine_.Put('C', name, "half a CONFIG.SYS");
    machine_.Put('C', "CONFIG.MINE.KV$", "not ours");
    installerHeader.ConfigLines = "X";
    EXPECT_TRUE(EditConfigSys().written);
    EXPECT_EQ(ConfigSys(), "A\r\nX\r\n");
    EXPECT_EQ(Names(), std::vector<std::string>({"CONFIG.MINE.KV$", "CONFIG.SYS", "OS2"}));
}

// A run ended after the new file was in place but before its temporary was deleted: nothing
// will edit the file again to clear it, so start-up removes it without touching the file.
TEST_F(ConfigSysFailureTest, LeftoverTemporariesGoWithoutAnEdit) {
    PutConfigSys("A\r\n");
    machine_.Put('C', "CONFIG.0A1B2C3D.KV$", "A\r\n");
    machine_.Put('C', "CONFIG.MINE.KV$", "not ours");
    RemoveConfigTemporaries("C:\\CONFIG.SYS");
    EXPECT_EQ(ConfigSys(), "A\r\n");
    EXPECT_EQ(Names(), std::vector<std::string>({"CONFIG.MINE.KV$", "CONFIG.SYS", "OS2"}));
}

// The new file keeps the old one's hidden and system attributes.
TEST_F(ConfigSysFailureTest, RewriteKeepsHiddenAndSystem) {
    PutConfigSys("A\r\n");
    FILESTATUS3 status{};
    ASSERT_EQ(DosQueryPathInfo("C:\\CONFIG.SYS", FIL_STANDARD, &status, sizeof status), NO_ERROR);
    status.attrFile = FILE_HIDDEN | FILE_SYSTEM;
    ASSERT_EQ(DosSetPathInfo("C:\\CONFIG.SYS", FIL_STANDARD, &status, sizeof status, 0), NO_ERROR);
    // Read back after setting, so before holds the bits the machine actually kept rather than the
    // ones asked for.
    ASSERT_EQ(DosQueryPathInfo("C:\\CONFIG.SYS", FIL_STANDARD, &status, sizeof status), NO_ERROR);
    const ULONG before = status.attrFile & (FILE_HIDDEN | FILE_SYSTEM);
    installerHeader.ConfigLines = "X";
    EXPECT_TRUE(EditConfigSys().written);
    ASSERT_EQ(DosQueryPathInfo("C:\\CONFIG.SYS", FIL_STANDARD, &status, sizeof status), NO_ERROR);
    EXPECT_EQ(status.attrFile & (FILE_HIDDEN | FILE_SYSTEM), before);
    EXPECT_EQ(ConfigSys(), "A\r\nX\r\n");
}

// A 20000-character line and 9000 more lines come before the edit, and 600 lines are appended from
// one header field. The file must come out byte for byte as before, plus each added line with
// CRLF.
TEST_F(ConfigSysFailureTest, LinesAndFilesBeyondTheOldBuffersStayWhole) {
    const std::string longLine = "REM " + std::string(20000, 'x');
    std::string before = longLine + "\r\n";
    for (int i = 0; i < 9000; ++i)
        before += "REM line " + std::to_string(i) + "\r\n";
    PutConfigSys(before);
    std::string longField;
    for (int i = 0; i < 600; ++i)
        longField += "REM added " + std::to_string(i) + ",";
    installerHeader.ConfigLines = longField; // far beyond 4999 characters
    EXPECT_TRUE(EditConfigSys().written);
    std::string after = before;
    for (int i = 0; i < 600; ++i)
        after += "REM added " + std::to_string(i) + "\r\n";
    EXPECT_EQ(ConfigSys(), after);
}

TEST_F(ConfigSysFailureTest, ARecordKeepsTheBytesAfterANul) {
    // Built with an explicit length of 11 so the string keeps the NUL and the b after it.
    const std::string old("SET FOO=a\0b", 11);
    PutConfigSys(old + "\r\n");
    installerHeader.ConfigSetEntries = "FOO,new,1";
    ASSERT_TRUE(EditConfigSys().written);
    // The Rem record carries all 11 bytes of the old line, NUL included.
    EXPECT_EQ(LogRecords(), Rem(old) + Add("SET FOO=new"));
}

TEST(ConfigLineTableTest, LoadKeepsBytesAfterNulAndReportsMissingFile) {
    TestMachine m;
    m.Put('C', "CONFIG.SYS", std::string("A\0B\r\n", 5));
    ConfigLineTable table;
    // 0 means loaded; the single line A NUL B keeps all three bytes, without its CRLF.
    ASSERT_EQ(LoadConfigFile(table, "C:\\CONFIG.SYS"), 0);
    EXPECT_EQ(table.path, "C:\\CONFIG.SYS");
    ASSERT_EQ(table.Size(), 1u);
    EXPECT_EQ(table.Line(0), std::string_view("A\0B", 3));
    // A missing file returns 1 and clears path, even after an earlier load had set it.
    EXPECT_EQ(LoadConfigFile(table, "C:\\NONE.SYS"), 1);
    EXPECT_EQ(table.path, "");
}

} // namespace
