/*
 * Builds installers with the kvpack tool from a product description and checks the result as the
 * installer itself reads it. Each test gets a fresh folder holding two package sources, a runtime
 * of filler bytes and the product file, and Build runs kvpack on them, writing the installer to
 * "out". The first test reads the header and decodes every package from the built bytes. The
 * others check that products the installer could not read are refused with a message and no
 * output, that source folder names are not held to header rules, and that show rejects a file with
 * no payload.
 */
#include "installer_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The product every test starts from: two packages, the second solid with a fixed file date and
// the SYS folder omitted, plus one folder and two programs whose fields reappear comma-joined in
// the header.
const char* const kProduct = R"(product_name = "Test Product"
version = "2.0"
title = "Installing Test Product"
install_path = 'C:\'
picture_width = 100
picture_height = 275
config_lines = ['DEVICE=%BOOTDRIVE%:\OS2\TEST.SYS', 'REM added']

[[folder]]
title = "Test"
location = "<WP_DESKTOP>"
id = "<T_FOLDER>"

[[program]]
title = "Tool^One"
executable = '%USERPATH%\tool.exe'
location = "<T_FOLDER>"
id = "<T_TOOL>"
setup = "STARTUPDIR=%USERPATH%"

[[program]]
title = "Tool^Two"
executable = '%USERPATH%\two.exe'
location = "<T_FOLDER>"
id = "<T_TWO>"

[[package]]
name = "Support"
source = "support"

[[package]]
name = "Main Files"
source = "main"
solid = true
file_date = 2004-06-28T07:10:02
omit_directories = ['SYS']
)";

class BuildShowTest : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        // The folder name joins the process id and the test name, so parallel runs and different
        // tests never share a folder; anything left over from an earlier run is removed first.
        dir = fs::temp_directory_path() /
              ("kvpack_payload_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "support");
        fs::create_directories(dir / "main/USERDIR/sub");
        fs::create_directories(dir / "main/SYS/DLL");
        Write("support/license.txt", "Licence text\r\n");
        Write("support/driver.tab", "0 1002:4754 t.bpd ; chip\r\n");
        // About 20000 short repeating lines give tool.exe enough size and redundancy to exercise
        // the compressor, unlike the other tiny files.
        std::string big;
        for (int i = 0; i < 20000; ++i)
            big += "line " + std::to_string(i % 97) + "\r\n";
        Write("main/USERDIR/tool.exe", big);
        Write("main/USERDIR/sub/notes.txt", "notes");
        Write("main/SYS/DLL/LIB.DLL", std::string(3000, '\x90'));
        Write("runtime", std::string(5000, '\x7f'));
        Write("product.toml", kProduct);
    }
    void TearDown() override { fs::remove_all(dir); }

    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    // Arguments are single-quoted because RunKvpack passes them to the shell unchanged; the output
    // always goes to dir/out.
    CommandResult Build(const std::string& product = "product.toml") {
        return RunKvpack("build --runtime '" + (dir / "runtime").string() + "' --product '" +
                             (dir / product).string() + "' -o '" + (dir / "out").string() + "'",
                         dir);
    }
};

TEST_F(BuildShowTest, TheBuiltInstallerReadsBackAsTheInstallerReadsIt) {
    const CommandResult build = Build();
    ASSERT_EQ(build.exitCode, 0) << build.err;
    const std::vector<std::uint8_t> installer = ReadFileBytes(dir / "out");
    const std::vector<std::uint8_t> runtime = ReadFileBytes(dir / "runtime");
    // The installer must begin with the runtime's bytes unchanged, with the payload appended after
    // them.
    ASSERT_TRUE(std::equal(runtime.begin(), runtime.end(), installer.begin()));

    MemoryPayloadReader reader(installer);
    InstallerHeader header;
    ASSERT_EQ(ReadInstallerHeader(reader, header), HeaderComplete);
    EXPECT_EQ(header.ProductName, "Test Product");
    EXPECT_EQ(header.Title, "Installing Test Product");
    EXPECT_EQ(header.InstallPath, "C:\\");
    // Each folder takes five comma-separated fields: title, an empty field, location, id and a
    // trailing empty field, so the single folder gives "Test,,<WP_DESKTOP>,<T_FOLDER>,".
    EXPECT_EQ(header.FolderGroup, "Test,,<WP_DESKTOP>,<T_FOLDER>,");
    // Each program takes six fields: title, executable, an empty field, location, id and setup;
    // Tool^Two has no setup, so the group ends with a comma.
    EXPECT_EQ(header.ProgramGroup, "Tool^One,%USERPATH%\\tool.exe,,<T_FOLDER>,<T_TOOL>,"
                                   "STARTUPDIR=%USERPATH%,Tool^Two,%USERPATH%\\two.exe,,"
                                   "<T_FOLDER>,<T_TWO>,");
    // The product declares no shadows, so their group is empty rather than absent.
    EXPECT_EQ(header.ShadowGroup, "");
    EXPECT_EQ(header.ConfigLines, "DEVICE=%BOOTDRIVE%:\\OS2\\TEST.SYS,REM added");
    EXPECT_EQ(header.PictureHeight, 275);
    EXPECT_EQ(header.PackageCount, 2);
    EXPECT_EQ(header.PackageNames, (std::vector<std::string>{"Support", "Main Files"}));

    const DecodedPackage support = DecodePackage(installer, 0);
    ASSERT_EQ(support.result, SelectFound);
    EXPECT_FALSE(support.solid);
    // The marker text ends with the archive's size and a tilde, and the archive starts on the byte
    // right after it, as the next two checks require.
    const std::string supportMarker = "KAVRIN-ACE02-" + std::to_string(support.archiveSize) + "~";
    EXPECT_EQ(support.archiveOffset,
              support.markerOffset + static_cast<std::int64_t>(supportMarker.size()));
    EXPECT_TRUE(std::equal(supportMarker.begin(), supportMarker.end(),
                           installer.begin() + support.markerOffset));
    ASSERT_EQ(support.members.size(), 2u);
    EXPECT_EQ(support.membersTotal, 2);

    const DecodedPackage main = DecodePackage(installer, 1);
    ASSERT_EQ(main.result, SelectFound);
    EXPECT_TRUE(main.solid);
    // The last package's archive runs exactly to the end of the file, so nothing trails the
    // payload.
    EXPECT_EQ(main.archiveOffset + main.archiveSize, static_cast<std::int64_t>(installer.size()));
    // The omitted system folder has no member of its own; its subfolder and files do.
    std::vector<std::string> names;
    for (const auto& m : main.members)
        names.push_back(m.info.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"SYS\\DLL", "SYS\\DLL\\LIB.DLL", "USERDIR", "USERDIR\\sub",
                                        "USERDIR\\sub\\notes.txt", "USERDIR\\tool.exe"}));
    // The omitted SYS folder is left out of both the member list and the member count: six
    // members, not seven.
    EXPECT_EQ(main.membersTotal, 6);
    for (const auto& m : main.members) {
        EXPECT_TRUE(m.crcOk) << m.info.name;
        // Every member carries the product's file_date packed as a DOS date-time: years since 1980
        // from bit 25, month from bit 21, day from bit 16, hours from bit 11, minutes from bit 5
        // and the seconds halved in the low five bits.
        EXPECT_EQ(m.info.dosDateTime,
                  (24u << 25) | (6u << 21) | (28u << 16) | (7u << 11) | (10u << 5) | 1u)
            << m.info.name;
        if (!m.info.IsDirectory()) {
            std::string path = m.info.name;
            // Member names use backslashes; turning them into slashes locates the source file the
            // member's data must equal.
            std::replace(path.begin(), path.end(), '\\', '/');
            EXPECT_EQ(m.data, ReadFileBytes(dir / "main" / path)) << m.info.name;
        }
    }

    const CommandResult show = RunKvpack("show '" + (dir / "out").string() + "'", dir);
    ASSERT_EQ(show.exitCode, 0) << show.err;
    // Each fragment must appear somewhere in show's output; the package line repeats the marker
    // text, its offset and the archive offset found by DecodePackage.
    for (const std::string& line : {
             std::string("ProductName        Test Product\n"),
             std::string("PackageNames[1]    Main Files\n"),
             "Package 1 \"Main Files\": marker KAVRIN-ACE16-" + std::to_string(main.archiveSize) +
                 "~ at " + std::to_string(main.markerOffset) + ", archive at " +
                 std::to_string(main.archiveOffset),
             std::string("  solid archive\n"),
             std::string("  USERDIR\\sub\\notes.txt"),
         })
        EXPECT_NE(show.out.find(line), std::string::npos) << line << "\n" << show.out;
    EXPECT_NE(show.out.find("  USERDIR\\tool.exe"), std::string::npos);
}

TEST_F(BuildShowTest, ProductsTheInstallerCouldNotReadAreRefused) {
    const std::string product = kProduct;
    // Each bad product changes the first occurrence of from; find must succeed or replace would be
    // given npos.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = product;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // The nineteen extra packages, all reading the support folder, bring the total to 21, one past
    // the limit the message names.
    std::string manyPackages = product;
    for (int i = 0; i < 19; ++i)
        manyPackages +=
            "[[package]]\nname = \"P" + std::to_string(i) + "\"\nsource = \"support\"\n";
    struct Case {
        std::string toml, runtime, message;
    } cases[] = {
        {replaced("\"Installing Test Product\"", "\"Test - Setup\""), "", "title: cannot contain"},
        {replaced("\"Tool^Two\"", "\"Tool,Two\""), "", "program[1].title: cannot contain ','"},
        {replaced("picture_width = 100", "picture_widht = 100"), "", "picture_widht: unknown key"},
        {replaced("title = \"Test\"", "title = \"" + std::string(33000, 'x') + "\""), "",
         "the header needs"},
        {manyPackages, "", "more than 20 packages"},
        {product, "runtime text KAVRIN-HEADER inside", "runtime already contains"},
        {product, "runtime text KAVRIN-ACE inside", "runtime already contains"},
    };
    for (const auto& c : cases) {
        Write("bad.toml", c.toml);
        // An empty runtime field means a plain runtime of 100 filler bytes; the last two cases
        // instead put header or archive marker text inside the runtime.
        Write("runtime", c.runtime.empty() ? std::string(100, 'r') : c.runtime);
        const CommandResult result = Build("bad.toml");
        EXPECT_NE(result.exitCode, 0) << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.message << ": " << result.err;
        // A refused build must also leave no output file behind.
        EXPECT_FALSE(fs::exists(dir / "out")) << c.message;
    }
}

// A package's source folder never enters the header: its name may hold the header's separators.
TEST_F(BuildShowTest, SourceFoldersMayHoldTheHeadersSeparators) {
    // The renamed folder holds '-' and '~', characters that would break the header if they reached
    // it.
    fs::rename(dir / "main", dir / "main-files~1");
    std::string product = kProduct;
    // 15 is the length of source = "main", the whole text being replaced.
    product.replace(product.find("source = \"main\""), 15, "source = \"main-files~1\"");
    Write("dashed.toml", product);
    const CommandResult result = Build("dashed.toml");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(fs::exists(dir / "out"));
}

TEST_F(BuildShowTest, ShowRejectsFilesWithoutAPayload) {
    // The runtime alone is a file with no payload after it.
    const CommandResult show = RunKvpack("show '" + (dir / "runtime").string() + "'", dir);
    EXPECT_NE(show.exitCode, 0);
    EXPECT_NE(show.err.find("no installer header"), std::string::npos) << show.err;
}

} // namespace
