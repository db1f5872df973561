/*
 * Checks how the installer header behind the marker is read: dash-separated fields up to a '~',
 * leniently parsed numbers, empty fields wherever a short header stops early, at most 20 package
 * names, and an end mark that must lie within kHeaderLimit bytes. A second group checks the
 * startup text and exit code that DescribeFailure gives for each header and package-marker result.
 */
#include "installer_header.h"
#include "payload_failures.h"
#include "payload_image.h"

#include <gtest/gtest.h>

namespace {

const std::string kMarker = "KAVRIN-HEADER";

// Every image has filler in front of the marker, so a successful read shows the marker is searched
// for rather than expected at the start.
HeaderResult Read(const PayloadImage& image, InstallerHeader& header) {
    MemoryPayloadReader reader(image.Bytes());
    return ReadInstallerHeader(reader, header);
}

TEST(InstallerHeader, ReadsEveryFieldOfTheShippedLayout) {
    PayloadImage image;
    // Fields in order: product, version, title, install path, then the folder, program, shadow and
    // object groups, two empty config entry fields, config lines, picture width and height,
    // package count, and one name per package. The text after the '~' is not part of the header.
    image.Filler(3000).Text(kMarker).Text(
        "Kelvane Oravel-7.1-Installing Kelvane Oravel-C:\\-"
        "Kelvane Oravel,,<WP_DESKTOP>,<ORV_FOLDER>,-"
        "Options,%USERPATH%\\qzoption.exe,,<ORV_FOLDER>,<ORV_OPT>,-"
        "Readme,%USERPATH%\\readme.txt,<ORV_FOLDER>,<ORV_RM>-"
        "Home,WPUrl,<ORV_FOLDER>,<ORV_URL1>,URL=http://www.kelvane.example/-"
        "--DEVICE=%BOOTDRIVE%:\\OS2\\VODEZIV.IVA-100-275-2-Misc. Files-ORV Main Package~"
        "KAVRIN-ACE0");
    InstallerHeader h;
    ASSERT_EQ(Read(image, h), HeaderComplete);
    EXPECT_EQ(h.ProductName, "Kelvane Oravel");
    EXPECT_EQ(h.Version, "7.1");
    EXPECT_EQ(h.Title, "Installing Kelvane Oravel");
    EXPECT_EQ(h.InstallPath, "C:\\");
    EXPECT_EQ(h.FolderGroup, "Kelvane Oravel,,<WP_DESKTOP>,<ORV_FOLDER>,");
    EXPECT_EQ(h.ProgramGroup, "Options,%USERPATH%\\qzoption.exe,,<ORV_FOLDER>,<ORV_OPT>,");
    EXPECT_EQ(h.ShadowGroup, "Readme,%USERPATH%\\readme.txt,<ORV_FOLDER>,<ORV_RM>");
    EXPECT_EQ(h.ObjectGroup, "Home,WPUrl,<ORV_FOLDER>,<ORV_URL1>,URL=http://www.kelvane.example/");
    EXPECT_EQ(h.ConfigSetEntries, "");
    EXPECT_EQ(h.ConfigListEntries, "");
    EXPECT_EQ(h.ConfigLines, "DEVICE=%BOOTDRIVE%:\\OS2\\VODEZIV.IVA");
    EXPECT_EQ(h.PictureWidth, 100);
    EXPECT_EQ(h.PictureHeight, 275);
    EXPECT_EQ(h.PackageCount, 2);
    EXPECT_EQ(h.PackageNames, (std::vector<std::string>{"Misc. Files", "ORV Main Package"}));
}

TEST(InstallerHeader, NumbersAndMissingFields) {
    // In the first case the width field is empty and gives 0, while "  +275px" gives 275. In the
    // second, a count of 3 with only one name still reads as complete.
    struct Case {
        std::string fields;
        int width, height, count;
        std::size_t names;
        std::string title;
    } cases[] = {
        // empty numeric field, blanks and sign, digits stopping at a letter
        {"a-b-c-d-e-f-g-h-i-j-k--  +275px-2~", 0, 275, 2, 0, "c"},
        {"a-b-c-d-e-f-g-h-i-j-k-x-12-3-N~", 0, 12, 3, 1, "c"},
        // a header that ends early keeps the fields it never reached empty or 0
        {"a-b~", 0, 0, 0, 0, ""},
        {"~", 0, 0, 0, 0, ""},
    };
    for (const auto& c : cases) {
        PayloadImage image;
        image.Filler(10).Text(kMarker).Text(c.fields);
        InstallerHeader h;
        ASSERT_EQ(Read(image, h), HeaderComplete) << c.fields;
        EXPECT_EQ(h.PictureWidth, c.width) << c.fields;
        EXPECT_EQ(h.PictureHeight, c.height) << c.fields;
        EXPECT_EQ(h.PackageCount, c.count) << c.fields;
        EXPECT_EQ(h.PackageNames.size(), c.names) << c.fields;
        EXPECT_EQ(h.Title, c.title) << c.fields;
    }
}

std::string HeaderWithNames(int count, int names) {
    // Four named fields, seven empty ones, then width, height and count, so the count lands in
    // field 14 and the names follow it.
    std::string text = "p-v-t-C:\\--------100-275-" + std::to_string(count);
    for (int i = 0; i < names; ++i)
        text += "-Package " + std::to_string(i);
    return text + "~";
}

TEST(InstallerHeader, TwentyPackagesFillTheTableAndMoreAreRefused) {
    struct Case {
        int count, names;
        HeaderResult expected;
    } cases[] = {
        {20, 20, HeaderComplete},
        {20, 21, HeaderTooManyPackages},
        {21, 20, HeaderTooManyPackages},
        {2, 25, HeaderTooManyPackages},
    };
    // More than 20 names are refused even when the count says 2, and a count above 20 is refused
    // even with only 20 names.
    for (const auto& c : cases) {
        PayloadImage image;
        image.Filler(1).Text(kMarker).Text(HeaderWithNames(c.count, c.names));
        InstallerHeader h;
        EXPECT_EQ(Read(image, h), c.expected) << c.count << " packages, " << c.names << " names";
        if (c.expected == HeaderComplete) {
            ASSERT_EQ(h.PackageNames.size(), 20u);
            EXPECT_EQ(h.PackageNames.back(), "Package 19");
        }
        // Even a refused header never holds more than 20 names.
        EXPECT_LE(h.PackageNames.size(), 20u);
    }
}

// The header may use exactly kHeaderLimit bytes behind its marker, '~' included.
TEST(InstallerHeader, EndMarkMustLieWithinTheLimit) {
    for (std::size_t length : {kHeaderLimit, kHeaderLimit + 1}) {
        // The name is sized so that the text behind the marker, '~' included, is exactly length
        // bytes long.
        std::string name(length - std::string("a-b-c-d-e-f-g-h-i-j-k-1-2-3-~").size(), 'n');
        PayloadImage image;
        image.Filler(700).Text(kMarker).Text("a-b-c-d-e-f-g-h-i-j-k-1-2-3-" + name + "~");
        InstallerHeader h;
        EXPECT_EQ(Read(image, h), length == kHeaderLimit ? HeaderComplete : HeaderNoEndMark)
            << length;
    }
}

TEST(InstallerHeader, MissingMarkerIsReported) {
    PayloadImage image;
    // One letter short of the marker, so there is no full match anywhere.
    image.Filler(2000).Text("KAVRIN-HEADE");
    InstallerHeader h;
    EXPECT_EQ(Read(image, h), HeaderMarkerMissing);
}

} // namespace

namespace {

TEST(PayloadFailures, StartupTextsAndExitCodes) {
    struct Case {
        HeaderResult result;
        const char* text;
        int exitCode;
    } cases[] = {
        {HeaderComplete, nullptr, 0},
        {HeaderMarkerMissing, "Could not find Selfinstaller header in executable.", 2},
        {HeaderNoEndMark, "Could not load all required variables!", 3},
        {HeaderTooManyPackages, "The installer header lists more than 20 packages!", 3},
    };
    for (const auto& c : cases) {
        // Complete maps to no text and exit code 0, a missing header marker to exit code 2, and
        // both a missing end mark and too many packages to exit code 3.
        PayloadFailure f = DescribeFailure(c.result);
        EXPECT_EQ(f.exitCode, c.exitCode) << c.result;
        if (c.text) {
            EXPECT_STREQ(f.text, c.text);
        } else {
            EXPECT_EQ(f.text, nullptr);
        }
    }
    // Both package-marker failures share one text and exit code 2.
    for (SelectResult r : {SelectMarkerMissing, SelectMarkerDamaged}) {
        EXPECT_STREQ(DescribeFailure(r).text, "Could not find ACE header in executable.");
        EXPECT_EQ(DescribeFailure(r).exitCode, 2);
    }
}

} // namespace
