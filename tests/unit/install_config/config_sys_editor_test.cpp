#include "config_sys_editor.h"

#include "config_line_table.h"
#include "install_fixture.h"
#include "os2.h"

#include <filesystem>

namespace {

struct EditCase {
    const char* name;
    std::string before;
    std::string lines, setEntries, listEntries;
    std::string after;
    std::string records;
};

const std::string kDevice = "DEVICE=%BOOTDRIVE%:\\OS2\\VODEZIV.IVA";
const std::string kDeviceC = "DEVICE=C:\\OS2\\VODEZIV.IVA";
std::string Rem(const std::string& line) {
    return "<CFRemLine>,C:\\CONFIG.SYS," + line + "\r\n";
}
std::string Add(const std::string& line) {
    return "<CFAddLine>,C:\\CONFIG.SYS," + line + "\r\n";
}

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
    {"RemSetCountsAsSetting", "REM SET FOO=x\r\n", "", "FOO,new,1", "", "SET FOO=new\r\n",
     Rem("REM SET FOO=x") + Add("SET FOO=new")},
    {"RemSetKeepsWithMode0", "REM SET FOO=x\r\n", "", "FOO,new,0", "", "REM SET FOO=x\r\n", ""},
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
    {"ListValuePartOfLongerElement", "LIBPATH=.;C:\\OS2\\DLL;\r\n", "", "", "LIBPATH,C:\\OS2",
     "LIBPATH=.;C:\\OS2\\DLL;\r\n", ""},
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

TEST_P(ConfigSysEditorTest, EditsFileAndLogsEachChange) {
    const EditCase& c = GetParam();
    PutConfigSys(c.before);
    installerHeader.ConfigLines = c.lines;
    installerHeader.ConfigSetEntries = c.setEntries;
    installerHeader.ConfigListEntries = c.listEntries;
    EXPECT_TRUE(EditConfigSys().written);
    EXPECT_EQ(ConfigSys(), c.after);
    EXPECT_EQ(LogRecords(), c.records);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfigSysEditorTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

using ConfigSysFailureTest = InstallFixture;

TEST_F(ConfigSysFailureTest, MissingFileEditsNothing) {
    installerHeader.ConfigLines = "X";
    EXPECT_FALSE(EditConfigSys().written);
    EXPECT_FALSE(std::filesystem::exists(ConfigSysFile()));
    EXPECT_EQ(LogRecords(), "");
}

TEST_F(ConfigSysFailureTest, FailedWriteLeavesOldFileWhole) {
    const std::string old = "A\r\nLIBPATH=.\r\n";
    PutConfigSys(old);
    installerHeader.ConfigLines = "X";

    // The temporary file cannot be made: a directory holds its name.
    std::filesystem::create_directory(machine_.Drive('C') / "CONFIG.KV$");
    EXPECT_FALSE(EditConfigSys().written);
    EXPECT_EQ(ConfigSys(), old);
    std::filesystem::remove(machine_.Drive('C') / "CONFIG.KV$");

    // The file itself cannot be replaced: it is read-only.
    FILESTATUS3 status{};
    ASSERT_EQ(DosQueryPathInfo("C:\\CONFIG.SYS", FIL_STANDARD, &status, sizeof status), NO_ERROR);
    status.attrFile |= FILE_READONLY;
    ASSERT_EQ(DosSetPathInfo("C:\\CONFIG.SYS", FIL_STANDARD, &status, sizeof status, 0), NO_ERROR);
    EXPECT_FALSE(EditConfigSys().written);
    EXPECT_EQ(ConfigSys(), old);
    EXPECT_FALSE(std::filesystem::exists(machine_.Drive('C') / "CONFIG.KV$"));
}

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

TEST(ConfigLineTableTest, LoadKeepsBytesAfterNulAndReportsMissingFile) {
    TestMachine m;
    m.Put('C', "CONFIG.SYS", std::string("A\0B\r\n", 5));
    ConfigLineTable table;
    ASSERT_EQ(LoadConfigFile(table, "C:\\CONFIG.SYS"), 0);
    EXPECT_EQ(table.path, "C:\\CONFIG.SYS");
    ASSERT_EQ(table.lines.size(), 1u);
    EXPECT_EQ(table.lines[0], std::string("A\0B", 3));
    EXPECT_EQ(LoadConfigFile(table, "C:\\NONE.SYS"), 1);
    EXPECT_EQ(table.path, "");
}

} // namespace
