/*
 * Tests how the installer turns the header's folder, program, shadow and object groups into
 * desktop objects. The setup-string builders are checked on their own. Then CreateDesktopObjects
 * runs on a fresh InstallFixture machine and is judged two ways: by the records it appends to the
 * install log, read through LogRecords, and by the object store read back from the machine folder
 * and printed as a tree. Each group is a comma-separated list cut into fixed-width entries: five
 * items per folder or class object, six per program, four per shadow. Several tests probe those
 * boundaries: a trailing comma, too few items, commas inside expanded variables, very long texts
 * and empty groups.
 */
#include "desktop_objects.h"

#include "desktop_object_creation.h"
#include "install_fixture.h"
#include "machine_config.h"
#include "payload_product.h"
#include "wps_object_store.h"

#include <cstdio>

namespace {

// Pins the exact strings the builders give, including their uneven edges. FolderSetup without an
// icon still opens with ';' (';OBJECTID=<F>;A=1') and gives '' when everything is empty.
// ProgramSetup always emits EXENAME, even empty. ShadowSetup always ends in ';'. ClassObjectSetup
// drops OBJECTID when the id is empty.
TEST(DesktopObjectSetupTest, ComposesOptionalParts) {
    EXPECT_EQ(FolderSetup("f.ico", "<F>", "A=1"), "ICONFILE=f.ico;OBJECTID=<F>;A=1");
    EXPECT_EQ(FolderSetup("", "<F>", "A=1"), ";OBJECTID=<F>;A=1");
    EXPECT_EQ(FolderSetup("", "<F>", ""), ";OBJECTID=<F>");
    EXPECT_EQ(FolderSetup("", "", ""), "");
    EXPECT_EQ(ProgramSetup("", "", "", ""), "EXENAME=");
    EXPECT_EQ(ProgramSetup("p.exe", "p.ico", "<P>", "STARTUPDIR=C:\\"),
              "EXENAME=p.exe;ICONFILE=p.ico;OBJECTID=<P>;STARTUPDIR=C:\\");
    EXPECT_EQ(ProgramSetup("p.exe", "", "", "X=1"), "EXENAME=p.exe;X=1");
    EXPECT_EQ(ShadowSetup("C:\\r.txt", "<S>"), "SHADOWID=C:\\r.txt;OBJECTID=<S>;");
    EXPECT_EQ(ShadowSetup("", ""), "SHADOWID=;");
    EXPECT_EQ(ClassObjectSetup("<U>", "URL=x"), "OBJECTID=<U>;URL=x");
    EXPECT_EQ(ClassObjectSetup("", "URL=x"), "URL=x");
    EXPECT_EQ(ClassObjectSetup("<U>", ""), "OBJECTID=<U>");
}

// Adds to InstallFixture a reader for drive C's object store and a loader that fills the four
// header groups from the shipped product description.
class DesktopObjectsTest : public InstallFixture {
protected:
    // Loads a new copy on each call, so calling it before and after CreateDesktopObjects gives two
    // independent snapshots to compare.
    machine::WpsObjectStore Store() const {
        return machine::WpsObjectStore::Load(machine::WpsStoreFile(machine_.Folder()), 'C');
    }
    void UseShippedProduct() {
        const ProductDescription p =
            LoadProduct(std::filesystem::path(KV_SOURCE_DIR) / "product" / "orv71.toml");
        // Only the four group texts are copied; the rest of the header stays as SetUp reset it.
        installerHeader.FolderGroup = p.folderGroup;
        installerHeader.ProgramGroup = p.programGroup;
        installerHeader.ShadowGroup = p.shadowGroup;
        installerHeader.ObjectGroup = p.objectGroup;
    }
};

// The exact log records the shipped groups give: one CR LF line per entry, the record tag followed
// by the entry's raw items joined by commas. The Tune program's empty setup item therefore leaves
// a trailing comma, and titles keep their '^'.
const char* const kShippedRecords =
    "<WPSFolderAdd>,Kelvane "
    "Oravel,C:\\ORV\\icons\\orv.ico,<WP_DESKTOP>,<ORV_FOLDER>,ALWAYSSORT=YES\r\n"
    "<WPSProgramAdd>,Oravel^Options,C:\\ORV\\qzoption.exe,C:\\ORV\\icons\\options.ico,<ORV_FOLDER>,"
    "<ORV_OPTIONS>,STARTUPDIR=C:\\ORV\r\n"
    "<WPSProgramAdd>,Oravel^Information,C:\\ORV\\orvinfo.exe,C:\\ORV\\icons\\info.ico,<ORV_FOLDER>,"
    "<ORV_INFO>,STARTUPDIR=C:\\ORV;PARAMETERS=/all\r\n"
    "<WPSProgramAdd>,Oravel^Tune,C:\\ORV\\orvtune.exe,C:\\ORV\\icons\\tune.ico,<ORV_FOLDER>,"
    "<ORV_TUNE>,\r\n"
    "<WPSShadowAdd>,Read Me,C:\\ORV\\readme.txt,<ORV_FOLDER>,<ORV_README>\r\n"
    "<WPSShadowAdd>,Licence,C:\\ORV\\license.txt,<ORV_FOLDER>,<ORV_LICENSE>\r\n"
    "<WPSShadowAdd>,System Setup,<WP_CONFIG>,<ORV_FOLDER>,<ORV_SYSSETUP>\r\n"
    "<WPSObjectAdd>,Kelvane^Home Page,WPUrl,<ORV_FOLDER>,<ORV_URL_HOME>,"
    "URL=http://www.kelvane.example/\r\n"
    "<WPSObjectAdd>,Oravel^Support,WPUrl,<ORV_FOLDER>,<ORV_URL_SUPPORT>,"
    "URL=http://www.kelvane.example/support/oravel/\r\n"
    "<WPSObjectAdd>,Oravel^Updates,WPUrl,<ORV_FOLDER>,<ORV_URL_UPDATES>,"
    "URL=ftp://ftp.kelvane.example/update/\r\n";

// The store printed after those records, including objects the fixture machine already holds above
// the new folder. Here '^' in a title shows as a space ('Oravel^Options' becomes 'Oravel
// Options'), and the new folder's directory sits under C:\DESKTOP. Setup keys appear in the
// store's own order, not the written one: PARAMETERS comes before STARTUPDIR for the information
// program.
const char* const kShippedTree = R"(Desktop  [WPDesktop]  <WP_DESKTOP>
|   directory   C:\DESKTOP
|-- OS/2 System  [WPFolder]  <WP_OS2SYS>
|   |   directory   C:\DESKTOP\OS!2 System
|   `-- System Setup  [WPFolder]  <WP_CONFIG>
|           directory   C:\DESKTOP\OS!2 System\System Setup
`-- Kelvane Oravel  [WPFolder]  <ORV_FOLDER>
    |   directory   C:\DESKTOP\Kelvane Oravel
    |   ICONFILE    C:\ORV\icons\orv.ico
    |-- Oravel Options  [WPProgram]  <ORV_OPTIONS>
    |       EXENAME     C:\ORV\qzoption.exe
    |       STARTUPDIR  C:\ORV
    |       ICONFILE    C:\ORV\icons\options.ico
    |-- Oravel Information  [WPProgram]  <ORV_INFO>
    |       EXENAME     C:\ORV\orvinfo.exe
    |       PARAMETERS  /all
    |       STARTUPDIR  C:\ORV
    |       ICONFILE    C:\ORV\icons\info.ico
    |-- Oravel Tune  [WPProgram]  <ORV_TUNE>
    |       EXENAME     C:\ORV\orvtune.exe
    |       ICONFILE    C:\ORV\icons\tune.ico
    |-- Read Me  [WPShadow]  <ORV_README>
    |       SHADOWID    C:\ORV\readme.txt
    |-- Licence  [WPShadow]  <ORV_LICENSE>
    |       SHADOWID    C:\ORV\license.txt
    |-- System Setup  [WPShadow]  <ORV_SYSSETUP>
    |       SHADOWID    <WP_CONFIG>
    |-- Kelvane Home Page  [WPUrl]  <ORV_URL_HOME>
    |       URL         http://www.kelvane.example/
    |-- Oravel Support  [WPUrl]  <ORV_URL_SUPPORT>
    |       URL         http://www.kelvane.example/support/oravel/
    `-- Oravel Updates  [WPUrl]  <ORV_URL_UPDATES>
            URL         ftp://ftp.kelvane.example/update/
)";

TEST_F(DesktopObjectsTest, ShippedProductOnAFreshMachine) {
    UseShippedProduct();
    CreateDesktopObjects();
    EXPECT_EQ(LogRecords(), kShippedRecords);
    EXPECT_EQ(Store().FormatTree(), kShippedTree);
    // A folder object also gets a real directory under the boot drive's DESKTOP folder.
    EXPECT_TRUE(std::filesystem::is_directory(machine_.Drive('C') / "DESKTOP" / "Kelvane Oravel"));

    // What a person sees.
    const std::string command =
        std::string(KV_BINARY_DIR) + "/os2machine desktop '" + machine_.Folder().string() + "'";
    // Runs the built tool's desktop view on the same machine folder; its output must match the
    // store's FormatTree byte for byte, with exit status 0.
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string shown;
    char buffer[4096];
    // Reads until fread returns 0, appending only the bytes each call delivered.
    for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        shown.append(buffer, got);
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(shown, kShippedTree);
}

// Running twice must keep the same number of objects, with the same handle at each position, so
// existing objects were updated rather than recreated or added.
TEST_F(DesktopObjectsTest, SecondRunUpdatesInsteadOfDuplicating) {
    UseShippedProduct();
    CreateDesktopObjects();
    const auto first = Store();
    CreateDesktopObjects();
    const auto second = Store();
    ASSERT_EQ(second.Objects().size(), first.Objects().size());
    for (std::size_t i = 0; i < first.Objects().size(); ++i)
        EXPECT_EQ(second.Objects()[i].handle, first.Objects()[i].handle);
    EXPECT_EQ(second.FormatTree(), kShippedTree);
    // No second folder directory either.
    EXPECT_FALSE(std::filesystem::exists(machine_.Drive('C') / "DESKTOP" / "Kelvane Oravel 2"));
}

// A trailing comma after a full entry starts another entry holding one empty item, padded to full
// width. The folder group's six items thus give the real folder plus an all-empty one, and the
// object group does the same. Both empty entries are logged and stored, so the store grows by two.
TEST_F(DesktopObjectsTest, GroupEndingWithCommaCreatesOneEmptyEntry) {
    installerHeader.FolderGroup = "F,,<WP_DESKTOP>,<F>,,";
    installerHeader.ObjectGroup = "U,WPUrl,<F>,<U>,URL=x,";
    const std::size_t before = Store().Objects().size();
    CreateDesktopObjects();
    EXPECT_EQ(LogRecords(), "<WPSFolderAdd>,F,,<WP_DESKTOP>,<F>,\r\n"
                            "<WPSFolderAdd>,,,,,\r\n"
                            "<WPSObjectAdd>,U,WPUrl,<F>,<U>,URL=x\r\n"
                            "<WPSObjectAdd>,,,,,\r\n");
    EXPECT_EQ(Store().Objects().size(), before + 2);
}

// A group shorter than one entry gets empty strings for the missing items. 'F,f.ico,<WP_DESKTOP>'
// logs two empties after the location, and the two-item program group logs four.
TEST_F(DesktopObjectsTest, TooFewItemsLeaveTheRestEmpty) {
    installerHeader.FolderGroup = "F,f.ico,<WP_DESKTOP>";
    installerHeader.ProgramGroup = "P,p.exe";
    CreateDesktopObjects();
    EXPECT_EQ(LogRecords(), "<WPSFolderAdd>,F,f.ico,<WP_DESKTOP>,,\r\n"
                            "<WPSProgramAdd>,P,p.exe,,,,\r\n");
    const auto store = Store();
    // The test expects the new folder last in the store's list. With no object id its objectId
    // stays empty, while its icon still lands in ICONFILE.
    const machine::WpsObject& folder = store.Objects().back();
    EXPECT_EQ(folder.title, "F");
    EXPECT_EQ(folder.objectId, "");
    EXPECT_EQ(folder.Setting("ICONFILE"), "f.ico");
}

// Replaces every occurrence from left to right and resumes after the inserted text, so a
// replacement containing the searched text is not replaced again. For example, 'C:\ORV' becoming
// 'C:\ORV,X' continues after those eight characters.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// A destination holding a comma (the Destination page accepts one) stays within its items in
// every group, and every object is created: the groups are split before they are expanded.
class CommaDestinationTest : public DesktopObjectsTest,
                             public ::testing::WithParamInterface<const char*> {};

// The expected texts are the shipped ones with every 'C:\ORV' swapped for the parameter, so those
// paths come from %USERPATH%. If groups were expanded before splitting, the extra commas would
// push items into neighbouring fields. With 'C:\ORV,,,' the options program must still get the
// single item 'C:\ORV,,,\qzoption.exe'.
TEST_P(CommaDestinationTest, KeepsEveryEntryWhole) {
    Variables().Set("%USERPATH%", GetParam());
    UseShippedProduct();
    CreateDesktopObjects();
    EXPECT_EQ(LogRecords(), ReplaceAll(kShippedRecords, "C:\\ORV", GetParam()));
    EXPECT_EQ(Store().FormatTree(), ReplaceAll(kShippedTree, "C:\\ORV", GetParam()));
}

// Three destinations: one inner comma, a run of trailing commas, and commas around a system object
// id that could pass for a location item.
INSTANTIATE_TEST_SUITE_P(Destinations, CommaDestinationTest,
                         ::testing::Values("C:\\ORV,X", "C:\\ORV,,,", "C:\\ORV,<WP_DESKTOP>,"));

// Items are expanded one by one: a value made of a variable alone, and an item with two.
TEST_F(DesktopObjectsTest, EachItemIsExpandedOnItsOwn) {
    // After splitting, each item is expanded on its own. '%USERPATH%\p.exe' becomes
    // 'D:\A,B\p.exe', and the item with two references becomes 'D:\A,B\D:\A,B'. The logged line
    // then holds more commas than items, so the stored setting is checked by id.
    Variables().Set("%USERPATH%", "D:\\A,B");
    installerHeader.ProgramGroup = "P,%USERPATH%\\p.exe,%USERPATH%\\%USERPATH%,<WP_DESKTOP>,<P>,";
    CreateDesktopObjects();
    EXPECT_EQ(LogRecords(),
              "<WPSProgramAdd>,P,D:\\A,B\\p.exe,D:\\A,B\\D:\\A,B,<WP_DESKTOP>,<P>,\r\n");
    const auto store = Store();
    const machine::WpsObject* program = store.FindById("<P>");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->Setting("EXENAME"), "D:\\A,B\\p.exe");
}

TEST_F(DesktopObjectsTest, LongSetupAndGroupTextsStayWhole) {
    const std::string parameters(600, 'p');
    std::string group;
    // Forty program entries, each carrying a 600-character PARAMETERS setup, make a group text of
    // over 25,000 characters. The last entry must still be found by id with its parameters whole.
    for (int i = 0; i < 40; ++i) // a group text far beyond 5001 characters
        group += (i ? "," : "") + std::string("P") + std::to_string(i) + ",x.exe,,<WP_DESKTOP>,<P" +
                 std::to_string(i) + ">,PARAMETERS=" + parameters;
    installerHeader.ProgramGroup = group;
    CreateDesktopObjects();
    const auto store = Store();
    const machine::WpsObject* last = store.FindById("<P39>");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->Setting("PARAMETERS"), parameters);
}

// With every group empty, nothing is logged and the store file is never created, not even empty.
TEST_F(DesktopObjectsTest, EmptyGroupsDoNothing) {
    CreateDesktopObjects();
    EXPECT_EQ(LogRecords(), "");
    EXPECT_FALSE(std::filesystem::exists(machine::WpsStoreFile(machine_.Folder())));
}

} // namespace
