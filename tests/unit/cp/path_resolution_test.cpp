/*
 * Checks cp::ResolvePath against a TestMachine drive with mixed-case names, case variants and
 * symbolic links. ResolvePath turns an OS/2 path into a ResolvedPath holding the drive, the host
 * name, the existing spelling of each part and whether the target exists. A table covers
 * separators, "." and "..", case matching, bad drives and characters, links that leave the drive,
 * and length limits. Every success must keep its host path under the drive's canonical root. Other
 * tests resolve a second path into an already filled ResolvedPath and register the running
 * executable.
 */
#include "drive_paths.h"
#include "test_machine.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

// os2Path and exists are only compared when rc is NO_ERROR.
struct PathCase {
    std::string input;
    APIRET rc;
    std::string os2Path; // checked when rc is 0
    bool exists;
};

TEST(PathResolution, Table) {
    TestMachine m;
    m.Put('C', "OS2/Install/SysLevel.OS2");
    m.Put('C', "Mix", "mixed");
    m.Put('C', "MIX", "upper");
    // Out leaves for /etc and Up climbs above the drive, so both are refused. Inside stays on the
    // drive and resolves with its own spelling kept.
    std::filesystem::create_symlink("/etc", m.Drive('C') / "Out");
    std::filesystem::create_symlink("../../..", m.Drive('C') / "Up");
    std::filesystem::create_symlink("OS2", m.Drive('C') / "Inside");

    // A 255-character name resolves, though it does not exist, while 256 characters give
    // ERROR_FILENAME_EXCED_RANGE. tooLong has no name over 100 characters, but the whole path is
    // 3+100+1+100+1+100 = 305 characters and is refused.
    const std::string a255(255, 'a');
    const std::string a256(256, 'a');
    const std::string tooLong = "C:\\" + std::string(100, 'a') + "\\" + std::string(100, 'b') +
                                "\\" + std::string(100, 'c');
    const std::vector<PathCase> cases = {
        {"C:\\OS2\\INSTALL\\SYSLEVEL.OS2", NO_ERROR, "C:\\OS2\\Install\\SysLevel.OS2", true},
        {"c:/os2/install/syslevel.os2", NO_ERROR, "C:\\OS2\\Install\\SysLevel.OS2", true},
        {"C:\\OS2\\.\\INSTALL\\..\\install\\\\SYSLEVEL.OS2", NO_ERROR,
         "C:\\OS2\\Install\\SysLevel.OS2", true},
        {"\\os2", NO_ERROR, "C:\\OS2", true},
        {"D:", NO_ERROR, "D:\\", true},
        {"C:\\OS2\\INSTALL\\New.Txt", NO_ERROR, "C:\\OS2\\Install\\New.Txt", false},
        {"C:\\Nope\\X.TXT", ERROR_PATH_NOT_FOUND, "", false},
        {"C:\\OS2\\INSTALL\\SYSLEVEL.OS2\\X", ERROR_PATH_NOT_FOUND, "", false},
        {"C:\\..", ERROR_PATH_NOT_FOUND, "", false},
        {"C:\\OS2\\..\\..\\etc", ERROR_PATH_NOT_FOUND, "", false},
        // An exact spelling wins over a case variant; otherwise the first variant in order.
        {"C:\\Mix", NO_ERROR, "C:\\Mix", true},
        {"C:\\MIX", NO_ERROR, "C:\\MIX", true},
        {"C:\\mix", NO_ERROR, "C:\\MIX", true},
        {"Q:\\X", ERROR_INVALID_DRIVE, "", false},
        {"C:\\A<B", ERROR_INVALID_NAME, "", false},
        {"C:\\A*B", ERROR_INVALID_NAME, "", false},
        {"C:\\Out\\passwd", ERROR_ACCESS_DENIED, "", false},
        {"C:\\Up\\etc", ERROR_ACCESS_DENIED, "", false},
        {"C:\\Inside\\INSTALL", NO_ERROR, "C:\\Inside\\Install", true},
        {"C:\\" + a255, NO_ERROR, "C:\\" + a255, false},
        {"C:\\" + a256, ERROR_FILENAME_EXCED_RANGE, "", false},
        {tooLong, ERROR_FILENAME_EXCED_RANGE, "", false},
        {"\\\\HOST\\etc\\passwd", ERROR_PATH_NOT_FOUND, "", false},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.input.substr(0, 60));
        cp::ResolvedPath path;
        EXPECT_EQ(cp::ResolvePath(c.input.c_str(), path), c.rc);
        if (c.rc != NO_ERROR) continue;
        EXPECT_EQ(path.Os2Path(), c.os2Path);
        EXPECT_EQ(path.exists, c.exists);
        // Whatever the spelling, the host name stays below the drive's root.
        const std::string root = std::filesystem::canonical(m.Drive(path.drive)).string();
        // rfind with position 0 is a prefix test: the host name must start with the canonical
        // root.
        EXPECT_EQ(path.host.rfind(root, 0), 0u) << path.host;
    }
}

// Names of one folder come one after the other (the folder part of the last path is not taken
// apart again): a last name that is not a plain name still goes its own way, and the folder
// part of another machine leads into that machine.
TEST(PathResolution, NamesOfOneFolderInTurn) {
    const struct Case {
        std::string input;
        cp::Wildcards wildcards;
        APIRET rc;
        std::string os2Path;
    } cases[] = {
        {"C:\\OS2\\INSTALL\\..", cp::Wildcards::Refuse, NO_ERROR, "C:\\OS2"},
        {"C:\\OS2\\INSTALL\\.", cp::Wildcards::Refuse, NO_ERROR, "C:\\OS2\\Install"},
        {"C:\\OS2\\INSTALL\\", cp::Wildcards::Refuse, NO_ERROR, "C:\\OS2\\Install"},
        {"C:\\OS2\\INSTALL\\A*B", cp::Wildcards::Refuse, ERROR_INVALID_NAME, ""},
        {"C:\\OS2\\INSTALL\\A*B", cp::Wildcards::AllowInLastName, NO_ERROR,
         "C:\\OS2\\Install\\A*B"},
        {"C:\\OS2\\INSTALL\\" + std::string(250, 'a'), cp::Wildcards::Refuse,
         ERROR_FILENAME_EXCED_RANGE, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.substr(0, 60));
        // Each case gets a fresh machine, so no case sees the state of another.
        TestMachine m;
        m.Put('C', "OS2/Install/SysLevel.OS2");
        cp::ResolvedPath path;
        // Each case starts from a ResolvedPath already filled by resolving SYSLEVEL.OS2 and
        // resolves its input into that same object.
        ASSERT_EQ(cp::ResolvePath("C:\\OS2\\INSTALL\\SYSLEVEL.OS2", path), NO_ERROR);
        // The 250-character name is under 255, but with the 15-character "C:\OS2\INSTALL\" prefix
        // the path is 265 characters and is refused, where the 258-character path of a255 passed.
        EXPECT_EQ(cp::ResolvePath(c.input.c_str(), path, c.wildcards), c.rc);
        if (c.rc != NO_ERROR) continue;
        EXPECT_EQ(path.Os2Path(), c.os2Path);
        const std::string root = std::filesystem::canonical(m.Drive('C')).string();
        EXPECT_EQ(path.host.rfind(root, 0), 0u) << path.host;
    }
}

// With both Mix and MIX on the host, the exact spelling must lead to the file holding "mixed", not
// the upper-case variant.
TEST(PathResolution, ExactSpellingOpensItsOwnFile) {
    TestMachine m;
    m.Put('C', "Mix", "mixed");
    m.Put('C', "MIX", "upper");
    cp::ResolvedPath path;
    ASSERT_EQ(cp::ResolvePath("C:\\Mix", path), NO_ERROR);
    EXPECT_EQ(TestMachine::Read(path.host), "mixed");
}

TEST(PathResolution, SelfExecutableOutsideDrivesIsReadOnly) {
    TestMachine m;
    const auto outside = m.Folder() / "orv71-install";
    std::ofstream(outside) << "payload";
    const std::string name = cp::RegisterSelfExecutable(outside);
    EXPECT_EQ(name.rfind("\\\\HOST\\", 0), 0u);

    HFILE file = 0;
    ULONG action = 0;
    ASSERT_EQ(DosOpen(name.c_str(), &file, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr),
              NO_ERROR);
    char buffer[16] = {};
    ULONG got = 0;
    // The 16-byte buffer takes the 7-byte "payload" in one read, and got gives its length.
    EXPECT_EQ(DosRead(file, buffer, sizeof buffer, &got), NO_ERROR);
    EXPECT_EQ(std::string(buffer, got), "payload");
    DosClose(file);

    // Write access and deletion are both refused with ERROR_ACCESS_DENIED, so the registered file
    // can only be read.
    EXPECT_EQ(DosOpen(name.c_str(), &file, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(DosDelete(name.c_str()), ERROR_ACCESS_DENIED);
    // Nothing else under the reserved prefix is reachable.
    const std::string sibling = name.substr(0, name.rfind('\\')) + "\\machine.toml";
    // Any failure code passes; only a successful open of the sibling would fail the test.
    EXPECT_NE(DosOpen(sibling.c_str(), &file, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr),
              NO_ERROR);
}

TEST(PathResolution, SelfExecutableInsideADriveGetsItsDrivePath) {
    TestMachine m;
    m.Put('D', "Install/ORV71.EXE");
    EXPECT_EQ(cp::RegisterSelfExecutable(m.Drive('D') / "Install/ORV71.EXE"),
              "D:\\Install\\ORV71.EXE");
}

} // namespace
