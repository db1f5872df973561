// Reading "zader2.ini" from the current directory into the web variables.
#include "ini_line_reader.h"
#include "installer_variables.h"
#include "os2_cp.h"
#include "test_machine.h"
#include "update_description.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Puts the text on drive C as lines.txt, opens it with Os2Fopen and collects what each ReadIniLine
// call yields. A failed open is reported as a test failure and gives an empty vector.
std::vector<std::string> ReadLines(TestMachine& machine, const std::string& content) {
    machine.Put('C', "lines.txt", content);
    OS2FILE* file = Os2Fopen("C:\\lines.txt", "r");
    EXPECT_NE(file, nullptr);
    std::vector<std::string> lines;
    char line[kIniLineSize];
    // The loop ends when ReadIniLine returns false, which here happens only at the end of the
    // file.
    while (file && ReadIniLine(file, line))
        lines.push_back(line);
    if (file) Os2Fclose(file);
    return lines;
}

TEST(ReadIniLine, LinesAndPieces) {
    TestMachine machine;
    using Lines = std::vector<std::string>;
    // Both CR LF and a bare LF end a line, and the last line is kept even without a line end.
    EXPECT_EQ(ReadLines(machine, "a=1\r\nb=2\nc=3"), (Lines{"a=1", "b=2", "c=3"}));
    // A blank line before the end gives an empty string, but nothing follows the final CR LF.
    EXPECT_EQ(ReadLines(machine, "a=1\r\n\r\n"), (Lines{"a=1", ""}));
    // What lies between that CR and the LF ("b") is dropped, not returned as a line of its own.
    EXPECT_EQ(ReadLines(machine, "a\rb\r\n"), (Lines{"a"})); // cut at the first CR
    EXPECT_EQ(ReadLines(machine, ""), Lines{});
    // 300 characters: 254, then the other 46.
    EXPECT_EQ(ReadLines(machine, std::string(300, 'x') + "\r\n"),
              (Lines{std::string(254, 'x'), std::string(46, 'x')}));
    // Exactly 254: the line end comes as a line of its own.
    EXPECT_EQ(ReadLines(machine, std::string(254, 'y') + "\r\nz"),
              (Lines{std::string(254, 'y'), "", "z"}));
}

class Description : public ::testing::Test {
protected:
    // The variables are reset so that values from an earlier test cannot leak in. Disk 3 is C:,
    // and its root is made current so the relative name "zader2.ini" finds the file Read puts
    // there.
    void SetUp() override {
        Variables().ResetToInitialValues();
        EXPECT_EQ(DosSetDefaultDisk(3), NO_ERROR);
        EXPECT_EQ(DosSetCurrentDir("\\"), NO_ERROR);
    }
    bool Read(const std::string& content) {
        machine_.Put('C', "zader2.ini", content);
        // Each call overwrites the file, so successive Reads in one test act as successive
        // descriptions.
        return ReadUpdateDescription("zader2.ini");
    }
    static std::string Value(const char* name) { return Variables().Value(name); }

    TestMachine machine_;
};

TEST_F(Description, KeysGoToTheirVariables) {
    // Key names match in any case and surrounding quotes are stripped. A line starting with '#', a
    // blank around the key, or a longer key such as "versions" sets nothing, so %WEB_VER% keeps
    // 7.1.2.
    ASSERT_TRUE(Read("[latest]\r\n"
                     "# Kelvane Oravel\r\n"
                     "Version=7.1.2\r\n"
                     "DATE=2027-03-01\r\n"
                     "location1=\"ftp://ftp.kelvane.example/pub/orv712.zip\"\r\n"
                     "LoCaTiOn2=https://mirror.example/orv?a=b\r\n"
                     "location3=\"https://mirror.example/orv?a=b\"\r\n"
                     "location4=four\r\n"
                     "filename=orv712.zip\r\n"
                     "#version=9.9\r\n"
                     "version = 9.9\r\n"
                     "versions=9.9\r\n"));
    EXPECT_EQ(Value("%WEB_VER%"), "7.1.2");
    EXPECT_EQ(Value("%WEB_DATE%"), "2027-03-01");
    EXPECT_EQ(Value("%WEB_LOCATION1%"), "ftp://ftp.kelvane.example/pub/orv712.zip");
    EXPECT_EQ(Value("%WEB_LOCATION2%"), "https://mirror.example/orv?a"); // a second '=' ends it
    EXPECT_EQ(Value("%WEB_LOCATION3%"), "https://mirror.example/orv?a=b");
    EXPECT_EQ(Value("%WEB_LOCATION4%"), "four");
    // The filename key is not checked through a variable; it is read back with UpdateFileName.
    EXPECT_EQ(UpdateFileName(), "orv712.zip");
}

TEST_F(Description, LaterLinesAndLaterFiles) {
    ASSERT_TRUE(Read("version=7.1.1\nlocation2=two\nversion=7.1.0\n"));
    EXPECT_EQ(Value("%WEB_VER%"), "7.1.0"); // the last one wins
    // Keys the next description lacks keep their values.
    ASSERT_TRUE(Read("version=7.1.3\n"));
    EXPECT_EQ(Value("%WEB_VER%"), "7.1.3");
    EXPECT_EQ(Value("%WEB_LOCATION2%"), "two");
    // An empty value is a value.
    ASSERT_TRUE(Read("location2=\n"));
    EXPECT_EQ(Value("%WEB_LOCATION2%"), "");
}

TEST_F(Description, LongLinesAreSeveralLines) {
    // The first 254 characters hold the date; what follows is a line of its own.
    ASSERT_TRUE(Read("date=" + std::string(249, 'd') + "version=7.1.4\r\n"));
    EXPECT_EQ(Value("%WEB_DATE%"), std::string(249, 'd'));
    EXPECT_EQ(Value("%WEB_VER%"), "7.1.4");
}

TEST_F(Description, MissingFile) {
    // No file was put this time, so the read fails and %WEB_VER% keeps the empty value from the
    // reset.
    EXPECT_FALSE(ReadUpdateDescription("zader2.ini"));
    EXPECT_EQ(Value("%WEB_VER%"), "");
}

} // namespace
