// What Next on the Destination page refuses, checked on a machine of its own: the form of the
// path, the drive, a file in the way, and the room the selected packages need on the destination
// and the boot drive.
#include "boot_drive.h"
#include "destination_page.h"
#include "engine_doubles.h"
#include "machine_config.h"
#include "startup_state.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace {

constexpr std::uint64_t kMegabyte = 1048576;

struct Case {
    const char* name;
    std::string entry;
    SpaceNeeded needed;
    // A piece of the notice; empty when the directory must be accepted.
    std::string notice;
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.name;
}

class DestinationChecks : public ::testing::TestWithParam<Case> {
protected:
    // C: boot drive with 3 MB free, D: with the host's room, E: with 1 MB free.
    DestinationChecks() : machine("", "free_mb = 3\n") {}
    void SetUp() override {
        ResetInstallerState();
        machine.Put('C', "CONFIG.SYS", "REM\r\n");
        machine.Put('C', "OS2/APPS/x");
        machine.Put('D', "APPS/x");
        machine.Put('E', "x");
        // Drive E is added once its folder exists: a machine names only folders that are there.
        std::ofstream(machine.Folder() / "machine.toml", std::ios::app)
            << "[drive.E]\nroot = \"drives/E\"\nfree_mb = 1\n";
        setenv("OS2_MACHINE", machine.Folder().c_str(), 1);
        machine::ReloadCurrentMachine();
        installerHeader.ProductName = "Kelvane Oravel";
        BootDriveLetter = 'C';
    }
    TestMachine machine;
};

TEST_P(DestinationChecks, NoticeOrNone) {
    const Case& c = GetParam();
    const std::optional<std::string> problem = DestinationProblem(c.entry, c.needed);
    if (c.notice.empty()) {
        EXPECT_FALSE(problem.has_value()) << *problem;
    } else {
        ASSERT_TRUE(problem.has_value());
        EXPECT_NE(problem->find(c.notice), std::string::npos) << *problem;
    }
}

const SpaceNeeded kSmall{kMegabyte, 0, 20};

INSTANTIATE_TEST_SUITE_P(
    Form, DestinationChecks,
    ::testing::Values(
        Case{"Empty", "", kSmall, "Please enter the directory to install Kelvane Oravel into"},
        Case{"Blanks", "   ", kSmall, "Please enter the directory"},
        Case{"Relative", "ORVREL", kSmall, "\"ORVREL\" is not a full path"},
        Case{"NoDrive", "\\ORVX", kSmall, "\"\\ORVX\" is not a full path"},
        Case{"DriveRelative", "C:ORV", kSmall, "is not a full path"},
        Case{"Unc", "\\\\server\\share", kSmall, "not on a network share"},
        Case{"Less", "C:\\A<B", kSmall, "cannot contain the character <"},
        Case{"Greater", "C:\\A>B", kSmall, "the character >"},
        Case{"Bar", "C:\\A|B", kSmall, "the character |"},
        Case{"Quote", "C:\\A\"B", kSmall, "the character \""},
        Case{"Question", "C:\\A?B", kSmall, "the character ?"},
        Case{"Star", "C:\\A*", kSmall, "the character *"},
        Case{"SecondColon", "C:\\A:B", kSmall, "the character :"},
        Case{"Control", std::string("C:\\A\tB"), kSmall, "control characters"},
        Case{"EmptyComponent", "C:\\A\\\\B", kSmall, "is not a valid directory name"},
        Case{"DotDot", "C:\\A\\..\\B", kSmall, "is not a valid directory name"},
        Case{"ThreeHundred", "C:\\" + std::string(297, 'A'), kSmall, "is too long"},
        // The destination plus the longest member name must stay a path OS/2 takes.
        Case{"TooLongForItsFiles",
             "C:\\" + std::string(60, 'A'),
             {kMegabyte, 0, 200},
             "at most 58 characters"},
        Case{"JustShortEnough", "C:\\" + std::string(55, 'A'), {kMegabyte, 0, 200}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    DriveAndFiles, DestinationChecks,
    ::testing::Values(
        Case{"NoSuchDrive", "Q:\\ORV", kSmall, "Drive Q: is not available"},
        Case{"LowerCaseNoSuchDrive", "q:\\orv", kSmall, "Drive Q: is not available"},
        Case{"AFile", "C:\\CONFIG.SYS", kSmall, "C:\\CONFIG.SYS is a file, not a directory"},
        Case{"BelowAFile", "C:\\CONFIG.SYS\\ORV", kSmall, "C:\\CONFIG.SYS is a file"},
        Case{"TrailingBackslashOnAFile", "C:\\CONFIG.SYS\\", kSmall, "C:\\CONFIG.SYS is a file"},
        Case{"NewDirectory", "C:\\ORV", kSmall, ""},
        Case{"NewDirectoryWithBackslash", "C:\\ORV\\", kSmall, ""},
        Case{"ExistingDirectory", "C:\\OS2\\APPS", kSmall, ""},
        Case{"DriveRoot", "D:\\", kSmall, ""}, Case{"BareDrive", "D:", kSmall, ""},
        Case{"LowerCase", "d:\\apps\\new", kSmall, ""}, Case{"Spaces", "D:\\My Apps", kSmall, ""}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Space, DestinationChecks,
    ::testing::Values(
        // 5.3 MB onto a drive with 1 MB free.
        Case{"DestinationFull",
             "E:\\APPS",
             {5 * kMegabyte + 300 * 1024, 0, 20},
             "Kelvane Oravel needs 6 megabytes on drive E:, which has 1 megabytes free"},
        Case{"DestinationFits", "D:\\APPS", {5 * kMegabyte, 2 * kMegabyte, 20}, ""},
        Case{"BootDriveFull",
             "D:\\APPS",
             {kMegabyte, 4 * kMegabyte, 20},
             "also needs 4 megabytes on the boot drive C:, which has 3 megabytes free"},
        // Both shares land on C: when it is the destination too: 2 + 2 MB > 3 MB.
        Case{"BothOnTheBootDrive",
             "C:\\ORV",
             {2 * kMegabyte, 2 * kMegabyte, 20},
             "needs 4 megabytes on drive C:"},
        Case{"BothFitOnTheBootDrive", "C:\\ORV", {kMegabyte, kMegabyte, 20}, ""},
        Case{"NothingSelected", "E:\\APPS", {0, 0, 0}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a payload (no executable to read), nothing is needed: the form checks still apply.
TEST(DestinationSpace, NoPayloadNeedsNothing) {
    OS2FILE* saved = SelfFile;
    SelfFile = nullptr;
    const SpaceNeeded needed = SelectedPackagesSpace();
    SelfFile = saved;
    EXPECT_EQ(needed.destinationBytes, 0u);
    EXPECT_EQ(needed.bootBytes, 0u);
}

} // namespace
