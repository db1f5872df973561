// The response file of an unattended installation: every key, the defaults, and the lines that
// are refused with the line's number.
#include "response_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Package numbers in the answers are indexes into this list: the errors below offer only 1 to 2,
// and the first entry can be picked neither by number nor by name.
const std::vector<std::string> kPackages = {"Misc. Files", "ORV Main Package", "Extras"};

// Fails the test with the text and the error when parsing is refused, then returns default answers
// so the checks that follow still run.
ResponseAnswers Parsed(const std::string& text) {
    std::string error;
    const std::optional<ResponseAnswers> answers = ParseResponseFile(text, kPackages, error);
    EXPECT_TRUE(answers.has_value()) << text << ": " << error;
    return answers.value_or(ResponseAnswers{});
}

TEST(ResponseFile, AnEmptyFileGivesTheDocumentedDefaults) {
    // An empty text is accepted; an empty packages list is also what "packages = all" gives.
    const ResponseAnswers answers = Parsed("");
    EXPECT_FALSE(answers.licenceAccepted);
    EXPECT_FALSE(answers.checkForUpdates);
    EXPECT_TRUE(answers.keepCurrentVersion);
    EXPECT_EQ(answers.downloadSite, 0);
    EXPECT_TRUE(answers.express);
    EXPECT_TRUE(answers.destination.empty());
    EXPECT_TRUE(answers.packages.empty());
    EXPECT_TRUE(answers.activateDriver);
    EXPECT_FALSE(answers.replaceNewerFiles);
    EXPECT_TRUE(answers.removeCopiedFiles);
    EXPECT_TRUE(answers.finishInterruptedRun);
    EXPECT_TRUE(answers.removeProduct);
    EXPECT_FALSE(answers.reboot);
}

TEST(ResponseFile, EveryKeyIsTakenInAnyCaseWithCommentsAndWindowsLineEnds) {
    // A leading byte-order mark, lines starting with # or ;, blank lines and CR LF ends are all
    // passed over; keys and values match in any case, and yes, true and 1 or no, false and NO are
    // all read as booleans.
    const ResponseAnswers answers = Parsed("\xEF\xBB\xBF# written by hand\r\n"
                                           "LICENCE = Accept\r\n"
                                           "; updates too\r\n"
                                           "\r\n"
                                           "check_for_updates=yes\r\n"
                                           "Newer_Version = download\r\n"
                                           "download_site = 3\r\n"
                                           "install_type = custom\r\n"
                                           "destination =  D:\\Apps\\Oravel Driver  \r\n"
                                           "packages = extras, 1\r\n"
                                           "activate_driver = false\r\n"
                                           "replace_newer_files = 1\r\n"
                                           "remove_copied_files = no\r\n"
                                           "finish_interrupted_run = NO\r\n"
                                           "remove_product = no\r\n"
                                           "reboot = true");
    EXPECT_TRUE(answers.licenceAccepted);
    EXPECT_TRUE(answers.checkForUpdates);
    EXPECT_FALSE(answers.keepCurrentVersion);
    // Sites are stored from zero: download_site = 3 gives 2.
    EXPECT_EQ(answers.downloadSite, 2);
    EXPECT_FALSE(answers.express);
    // The value is trimmed at both ends but keeps its inner spaces.
    EXPECT_EQ(answers.destination, "D:\\Apps\\Oravel Driver");
    // "extras" names the entry at index 2 and is kept ahead of 1, in the order written.
    EXPECT_EQ(answers.packages, (std::vector<int>{2, 1}));
    EXPECT_FALSE(answers.activateDriver);
    EXPECT_TRUE(answers.replaceNewerFiles);
    EXPECT_FALSE(answers.removeCopiedFiles);
    EXPECT_FALSE(answers.finishInterruptedRun);
    EXPECT_FALSE(answers.removeProduct);
    EXPECT_TRUE(answers.reboot);
}

TEST(ResponseFile, PackagesByNumberOrNameOnceEach) {
    // "all" gives an empty list; a name matches in any case and with spaces around it, and a
    // package given again by number or name is kept once, at its first place.
    EXPECT_TRUE(Parsed("packages = all").packages.empty());
    EXPECT_EQ(Parsed("packages = ORV main package").packages, std::vector<int>{1});
    EXPECT_EQ(Parsed("packages = 1, orv main package ,1").packages, std::vector<int>{1});
    EXPECT_EQ(Parsed("packages = 2,1").packages, (std::vector<int>{2, 1}));
}

TEST(ResponseFile, ADestinationMakesTheInstallationCustom) {
    // A destination alone turns express off, with or without install_type = custom.
    EXPECT_FALSE(Parsed("destination = E:\\ORV").express);
    EXPECT_FALSE(Parsed("install_type = custom\ndestination = E:\\ORV").express);
}

TEST(ResponseFile, LinesNotUnderstoodAreRefusedByNumber) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"licence = accept\ncolour = red", "line 2: unknown key \"colour\""},
        {"\n\n# c\nreboot = later", "line 4: reboot must be yes or no, not \"later\""},
        {"licence = yes", "line 1: licence must be accept"},
        {"reboot = no\nREBOOT = no", "line 2: reboot is given twice"},
        {"install_type = typical", "install_type must be express or custom"},
        {"newer_version = skip", "newer_version must be keep or download"},
        {"download_site = 5", "download_site must be 1, 2, 3 or 4"},
        {"download_site = 0", "download_site must be 1, 2, 3 or 4"},
        {"destination =", "line 1: destination is empty"},
        {"packages = 0", "no package 0 (the packages are 1 to 2)"},
        {"packages = 3", "no package 3"},
        {"packages = 99999999999", "no package 99999999999"},
        {"packages = Misc. Files", "no package is named \"Misc. Files\""},
        {"packages = 1,,2", "no package is named \"\""},
        {"just words", "line 1: \"key = value\" expected"},
        {"install_type = express\ndestination = D:\\ORV", "install_type = custom"},
    };
    for (const auto& c : cases) {
        std::string error;
        // A refused text must give no answers at all, not a partial result.
        EXPECT_FALSE(ParseResponseFile(c.text, kPackages, error).has_value()) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
    }
}

} // namespace
