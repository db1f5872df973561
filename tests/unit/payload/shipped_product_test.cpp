// The Kelvane Oravel 7.1 payload as the build produces it (behind a stand-in runtime).
#include "installer_file.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

class ShippedProductTest : public ::testing::Test {
protected:
    // The installer is read once for the whole suite and shared by its tests; a missing file reads
    // as empty, which the header test asserts against.
    static void SetUpTestSuite() {
        installer = new std::vector<std::uint8_t>(
            ReadFileBytes(std::string(KV_BINARY_DIR) + "/orv71-standin-install"));
    }
    static void TearDownTestSuite() { delete installer; }
    static std::vector<std::uint8_t>* installer;
};
std::vector<std::uint8_t>* ShippedProductTest::installer = nullptr;

TEST_F(ShippedProductTest, HeaderCarriesTheProductsValues) {
    ASSERT_FALSE(installer->empty());
    MemoryPayloadReader reader(*installer);
    InstallerHeader h;
    ASSERT_EQ(ReadInstallerHeader(reader, h), HeaderComplete);
    EXPECT_EQ(h.ProductName, "Kelvane Oravel");
    EXPECT_EQ(h.Version, "7.1");
    EXPECT_EQ(h.Title, "Installing Kelvane Oravel");
    EXPECT_EQ(h.InstallPath, "C:\\");
    EXPECT_EQ(h.ConfigSetEntries, "");
    EXPECT_EQ(h.ConfigListEntries, "");
    EXPECT_EQ(h.ConfigLines, "DEVICE=%BOOTDRIVE%:\\OS2\\VODEZIV.IVA");
    EXPECT_EQ(h.PictureWidth, 100);
    EXPECT_EQ(h.PictureHeight, 275);
    EXPECT_EQ(h.PackageCount, 2);
    EXPECT_EQ(h.PackageNames, (std::vector<std::string>{"Misc. Files", "ORV Main Package"}));

    auto countItems = [](const std::string& group) {
        // Counts comma-separated fields: one more than the commas, and none for an empty group.
        return group.empty() ? 0 : 1 + std::count(group.begin(), group.end(), ',');
    };
    // Folder records hold five fields, programs six and shadows four, so each group's count must
    // divide evenly.
    EXPECT_EQ(countItems(h.FolderGroup) % 5, 0);
    EXPECT_EQ(countItems(h.ProgramGroup) % 6, 0);
    EXPECT_EQ(h.ProgramGroup.back(), ','); // the last program has no further setup
    EXPECT_EQ(countItems(h.ShadowGroup) % 4, 0);
    EXPECT_EQ(countItems(h.ObjectGroup), 15);
    std::size_t urls = 0;
    // Stepping past each match counts every occurrence of the class name surrounded by separators.
    for (std::size_t at = 0; (at = h.ObjectGroup.find(",WPUrl,", at)) != std::string::npos; ++at)
        ++urls;
    EXPECT_EQ(urls, 3u);
    EXPECT_NE(h.ProgramGroup.find("%USERPATH%\\qzoption.exe"), std::string::npos);
}

TEST_F(ShippedProductTest, SupportPackageHoldsTheDriverTableAndTexts) {
    const DecodedPackage p = DecodePackage(*installer, 0);
    ASSERT_EQ(p.result, SelectFound);
    EXPECT_FALSE(p.solid);
    EXPECT_EQ(p.membersTotal, 4);
    ASSERT_EQ(p.members.size(), 4u);
    for (const char* name : {"license.txt", "readme.txt", "driver.tab"})
        ASSERT_NE(p.Find(name), nullptr) << name;
    for (const auto& m : p.members)
        EXPECT_TRUE(m.crcOk) << m.info.name;

    const std::vector<std::uint8_t>& table = p.Find("driver.tab")->data;
    std::istringstream lines(std::string(table.begin(), table.end()));
    std::string line;
    int dataLines = 0, notSupported = 0;
    bool hasRage = false, has3D3D = false;
    while (std::getline(lines, line)) {
        // Blank lines, comment lines starting with ';' and lines holding only a carriage return
        // are not table entries.
        if (line.empty() || line[0] == ';' || line == "\r") continue;
        ++dataLines;
        // The first character is the status; any line whose status is not '0' is counted here.
        if (line[0] != '0') ++notSupported;
        // status, blank, vendor:device, blank(s), token, blank(s), comment
        std::istringstream fields(line.substr(2));
        std::string ids, token, comment;
        fields >> ids >> token >> comment;
        // The ids take the form vendor:device, four characters on each side of the colon, as in
        // 1002:4754.
        EXPECT_EQ(ids.size(), 9u) << line;
        EXPECT_EQ(ids[4], ':') << line;
        EXPECT_FALSE(token.empty()) << line;
        // Only the first word after the token is read, and it must be the comment's opening ';'.
        EXPECT_EQ(comment, ";") << line;
        hasRage = hasRage || ids == "1002:4754";
        has3D3D = has3D3D || ids.rfind("3D3D:", 0) == 0;
    }
    EXPECT_EQ(dataLines, 276);
    EXPECT_EQ(notSupported, 0);
    EXPECT_TRUE(hasRage);
    EXPECT_TRUE(has3D3D);
}

TEST_F(ShippedProductTest, MainPackageHoldsTheProduct) {
    const DecodedPackage p = DecodePackage(*installer, 1);
    ASSERT_EQ(p.result, SelectFound);
    EXPECT_TRUE(p.solid);
    EXPECT_EQ(p.membersTotal, 105);
    ASSERT_EQ(p.members.size(), 105u);
    // The main package is last, so its archive reaches the end of the file.
    EXPECT_EQ(p.archiveOffset + p.archiveSize, static_cast<std::int64_t>(installer->size()));
    EXPECT_GT(p.archiveSize, 5'000'000);
    for (const char* name :
         {"USERDIR", "USERDIR\\disk", "USERDIR\\qzoption.exe", "USERDIR\\disk\\setup.cmd",
          "USERDIR\\disk\\zizoro.dll", "OS2\\drivers\\tessarn\\graphics.bpd", "OS2\\VODEZIV.IVA"})
        EXPECT_NE(p.Find(name), nullptr) << name;
    // The system's own folders exist on every target and must never be logged as created.
    for (const char* name : {"OS2", "OS2\\DLL", "OS2\\drivers"})
        EXPECT_EQ(p.Find(name), nullptr);
    for (const auto& m : p.members) {
        EXPECT_TRUE(m.crcOk) << m.info.name;
        // Every member lies under USERDIR or inside OS2, never at the top level elsewhere.
        EXPECT_TRUE(m.info.name.rfind("USERDIR", 0) == 0 || m.info.name.rfind("OS2\\", 0) == 0)
            << m.info.name;
    }
    const auto& script = p.Find("USERDIR\\disk\\setup.cmd")->data;
    const std::string text(script.begin(), script.end());
    // The setup script must open with its ECHO OFF line, ending in CR LF.
    EXPECT_EQ(text.rfind("@ECHO OFF\r\n", 0), 0u);
    EXPECT_NE(text.find("IF NOT \"%1\"==\"orv\" GOTO usage"), std::string::npos);
}

} // namespace
