// The start-up pieces that go through the Control Program: the current drive and directory,
// and the payload read from the program's own file, on a small machine made for the test.
#include "current_directory.h"
#include "installer_variables.h"
#include "machine_config.h"
#include "os2_cp.h"
#include "os2_stdio.h"
#include "os_level.h"
#include "self_file_reader.h"
#include "startup_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Each test gets a machine of its own under the temporary folder, with drives C and D and with D
// as the boot drive, chosen through OS2_MACHINE. The installer variables start and end each test
// at their initial values.
class StartupMachineTest : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        // The process id keeps parallel test programs apart, and removing the folder first clears
        // one that an earlier run with the same id left behind.
        dir = fs::temp_directory_path() / ("kv_startup_machine_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "drives/C/OS2");
        fs::create_directories(dir / "drives/D/Apps/Orv");
        std::ofstream(dir / "machine.toml") << "boot_drive = \"D\"\n"
                                               "[drive.C]\nroot = \"drives/C\"\n"
                                               "[drive.D]\nroot = \"drives/D\"\n";
        ::setenv("OS2_MACHINE", dir.c_str(), 1);
        // The reload has to follow setenv, or the machine would still be read from the folder
        // OS2_MACHINE named before.
        machine::ReloadCurrentMachine();
        Variables().ResetToInitialValues();
    }
    void TearDown() override {
        Variables().ResetToInitialValues();
        fs::remove_all(dir);
    }

    // Drive numbers count from 1, so 3 is C and 4 is D. Drive 0 asks for the current drive's
    // directory, which comes back without a leading backslash and is empty at the root. A failed
    // call is reported, but the pair is still returned.
    static std::pair<ULONG, std::string> Current() {
        ULONG disk = 0, map = 0;
        EXPECT_EQ(DosQueryCurrentDisk(&disk, &map), NO_ERROR);
        BYTE buffer[300];
        ULONG size = sizeof buffer;
        EXPECT_EQ(DosQueryCurrentDir(0, buffer, &size), NO_ERROR);
        return {disk, reinterpret_cast<const char*>(buffer)};
    }
};

// The cases share the current drive and directories and run in order. "d:\apps" comes back as
// "Apps", in the folder's own case. The last case moves to C, whose directory is still OS2 from
// the first case, so each drive keeps a directory of its own.
TEST_F(StartupMachineTest, ChangeDriveAndDirTakesTheDriveFromThePath) {
    struct Case {
        const char* path;
        APIRET rc;
        ULONG disk;
        std::string dir;
    } cases[] = {
        {"c:\\OS2", NO_ERROR, 3, "OS2"},
        {"D:\\Apps\\Orv", NO_ERROR, 4, "Apps\\Orv"},
        {"d:\\apps", NO_ERROR, 4, "Apps"},
        // The drive still changes when the directory does not exist.
        {"C:\\NoSuchDir", ERROR_PATH_NOT_FOUND, 3, "OS2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChangeDriveAndDir(c.path), c.rc) << c.path;
        EXPECT_EQ(Current(), std::make_pair(c.disk, c.dir)) << c.path;
    }
}

// Starting on C:\OS2 makes the change visible. The lower-case "d" still selects drive 4, at its
// root.
TEST_F(StartupMachineTest, ChangeToBootRootUsesTheBootDriveVariable) {
    ASSERT_EQ(ChangeDriveAndDir("C:\\OS2"), NO_ERROR);
    ASSERT_TRUE(Variables().Set("%BOOTDRIVE%", "d"));
    EXPECT_EQ(ChangeToBootRoot(), NO_ERROR);
    EXPECT_EQ(Current(), std::make_pair(ULONG{4}, std::string()));
}

// ReadInstallerHeader and SelectPackage take no file: they read the global SelfFile, which must be
// open first. The archive bytes follow the package marker's '~' directly, so after
// SelectPackage(0) the stream stands at ArchiveOffset and the next five bytes are "ARCHV". The
// file holds no marker for package 1.
TEST_F(StartupMachineTest, PayloadIsReadThroughTheProgramsOwnStream) {
    std::ofstream(dir / "drives/C/INSTALL.EXE", std::ios::binary)
        << std::string(3000, 'x') << "KAVRIN-HEADERP-1-T-C:\\--------100-275-1-Files~"
        << "KAVRIN-ACE03-5~ARCHV" << std::string(700, 'y');
    SelfFile = Os2Fopen("C:\\INSTALL.EXE", "rb");
    ASSERT_NE(SelfFile, nullptr);
    EXPECT_EQ(ReadInstallerHeader(), HeaderComplete);
    EXPECT_EQ(installerHeader.ProductName, "P");
    EXPECT_EQ(installerHeader.PackageNames, std::vector<std::string>{"Files"});
    ASSERT_EQ(SelectPackage(0), SelectFound);
    EXPECT_EQ(selectedPackage.MembersTotal, 3);
    EXPECT_EQ(selectedPackage.ArchiveSize, 5);
    EXPECT_EQ(Os2Ftell(SelfFile), selectedPackage.ArchiveOffset.load());
    char first[5];
    ASSERT_EQ(Os2Fread(first, 1, 5, SelfFile), 5u);
    EXPECT_EQ(std::string(first, 5), "ARCHV");
    EXPECT_EQ(SelectPackage(1), SelectMarkerMissing);
    Os2Fclose(SelfFile);
    // Cleared so that no later code reaches the closed stream.
    SelfFile = nullptr;
}

// What cannot be read as a SYSLEVEL file is treated like a missing one: a later level that
// needs no FixPak, never a crash or a hang.
TEST_F(StartupMachineTest, ASyslevelThatCannotBeReadCountsAsMissing) {
    const fs::path install = dir / "drives/D/OS2/INSTALL";
    const fs::path file = install / "SYSLEVEL.OS2";
    struct Case {
        const char* kind;
        void (*make)(const fs::path&);
    };
    // A folder cannot be read as a file, a fifo without a writer blocks an open for reading, and
    // the third file holds only the eight bytes "SYSLEVEL".
    const Case cases[] = {
        {"folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"fifo", [](const fs::path& p) { ::mkfifo(p.c_str(), 0644); }},
        {"too short", [](const fs::path& p) { std::ofstream(p) << "SYSLEVEL"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The folder is remade for each case, so nothing from the previous case remains.
        fs::remove_all(install);
        fs::create_directories(install);
        c.make(file);
        ::alarm(20); // a blocked open ends the run instead of hanging it
        // The alarm's default action ends the process, so a blocked open fails the run instead of
        // stalling it. A null refusal means nothing is refused.
        EXPECT_EQ(QueryOsLevel(), kUnknownOsLevel);
        EXPECT_EQ(OsLevelRefusal(QueryOsLevel()), nullptr);
        ::alarm(0);
    }
}

} // namespace
