/*
 * Checks the variable table and the two text functions: ReplaceAll substitutes one name from left
 * to right, and ExpandVariables applies every table entry in the table's fixed order, which
 * decides whose values get expanded in turn. Values go in through VariableTable::Set, which cuts
 * them to the buffer size and refuses fixed or unknown names.
 */
#include "installer_variables.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

TEST(VariableTable, SixteenEntriesInTheirFixedOrder) {
    const char* expected[] = {
        "%INSTALLPATH%",   "%BOOTDRIVE%",     "%ANYSTRING%",     "%WINPATH%",
        "%WINJPATH%",      "%WINTPATH%",      "%WINHPATH%",      "%USERPATH%",
        "%VERSION%",       "%WEB_VER%",       "%WEB_DATE%",      "%WEB_LOCATION1%",
        "%WEB_LOCATION2%", "%WEB_LOCATION3%", "%WEB_LOCATION4%", "%PRI%"};
    // The order matters because ExpandVariables replaces entries in this order, as the
    // later-variables test shows.
    ASSERT_EQ(kVariableEntries.size(), std::size(expected));
    for (std::size_t i = 0; i < kVariableEntries.size(); ++i)
        EXPECT_EQ(kVariableEntries[i].name, expected[i]) << i;
}

TEST(ReplaceAll, ReplacesLeftToRightWithoutOverlap) {
    // Scanning resumes after each inserted value: "%A%A%" matches only at 0 and leaves "A%", and
    // "aa" matches "aaaa" twice, not three times.
    struct Case {
        std::string_view text, name, value, expected;
    } cases[] = {
        {"", "%A%", "x", ""},
        {"%A%", "%A%", "", ""},
        {"a%A%b%A%c", "%A%", "[v]", "a[v]b[v]c"},
        {"%A%A%", "%A%", "1", "1A%"},
        {"%A", "%A%", "1", "%A"},           // a name running past the end does not match
        {"%A%", "%A%", "%A%%A%", "%A%%A%"}, // the inserted value is not searched again
        {"aaaa", "aa", "b", "bb"},
        {"abc", "", "x", "abc"}, // an empty name replaces nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceAll(c.text, c.name, c.value), c.expected) << c.text << " / " << c.name;
}

TEST(ReplaceAll, LongResultsGrowRatherThanBeingCut) {
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "<%X%>";
    const std::string value(100, 'v');
    std::string result = ReplaceAll(text, "%X%", value);
    // Each 5-byte "<%X%>" becomes 2 brackets plus 100 letters, so the result is 60 × 102 = 6120
    // bytes.
    ASSERT_EQ(result.size(), 60u * 102u);
    EXPECT_EQ(result.substr(result.size() - 3), "vv>");
}

class ExpandVariablesTest : public ::testing::Test {
protected:
    VariableTable table;
    // Asserts that every Set succeeds and names the variable that failed.
    void Set(std::vector<std::pair<std::string_view, std::string_view>> values) {
        for (auto [name, value] : values)
            ASSERT_TRUE(table.Set(name, value)) << name;
    }
};

TEST_F(ExpandVariablesTest, ValuesAsTheProgramSetsThem) {
    Set({{"%BOOTDRIVE%", "E"}, {"%INSTALLPATH%", "E:\\"}, {"%USERPATH%", "E:\\APPS\\ORV"}});
    // The Windows paths stay on drive C even with boot drive E, unset web values and %ANYSTRING%
    // expand to nothing, and only exact upper-case names match.
    struct Case {
        std::string_view text, expected;
    } cases[] = {
        {"%BOOTDRIVE%:\\OS2\\VODEZIV.IVA", "E:\\OS2\\VODEZIV.IVA"},
        {"%USERPATH%;%USERPATH%\\dll", "E:\\APPS\\ORV;E:\\APPS\\ORV\\dll"},
        {"%ANYSTRING%", ""},
        {"%WINPATH%", "C:\\OS2\\MDOS\\WINOS2"}, // the Windows paths keep drive C
        {"%WINHPATH%|%WINJPATH%|%WINTPATH%", "C:\\OS2\\MDOS\\WINHOS2|C:\\OS2\\MDOS\\WINJOS2|"
                                             "C:\\OS2\\MDOS\\WINTOS2"},
        {"%VERSION% %PRI%", "7.1.0 SVGA"},
        {"%INSTALLPATH%OS2", "E:\\OS2"},
        {"100% sure", "100% sure"},
        {"%NOSUCH% and %bootdrive%", "%NOSUCH% and %bootdrive%"}, // names compare exactly
        {"%WEB_VER%%WEB_DATE%%WEB_LOCATION1%", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandVariables(c.text, table), c.expected) << c.text;
}

TEST_F(ExpandVariablesTest, LaterVariablesAreScannedInEarlierValuesOnly) {
    // Entries are replaced in table order, so a value gets expanded only for names later in the
    // table. %INSTALLPATH% comes first and becomes %USERPATH%\, then %USERPATH% and %VERSION% are
    // replaced in turn, giving D:\ORV7.1.0\. %WEB_VER% comes after %VERSION% and %WEB_LOCATION4%
    // after %WEB_DATE%, so their contents stay as they are.
    Set({{"%USERPATH%", "D:\\ORV%VERSION%"},
         {"%WEB_VER%", "v%VERSION%"},
         {"%INSTALLPATH%", "%USERPATH%\\"},
         {"%WEB_LOCATION4%", "%WEB_DATE%"}});
    struct Case {
        std::string_view text, expected;
    } cases[] = {
        {"%USERPATH%", "D:\\ORV7.1.0"},
        {"%WEB_VER%", "v%VERSION%"},
        {"%INSTALLPATH%", "D:\\ORV7.1.0\\"},
        {"%WEB_LOCATION4%", "%WEB_DATE%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandVariables(c.text, table), c.expected) << c.text;
}

TEST_F(ExpandVariablesTest, WebValuesAppearOnceTheUpdateCheckSetsThem) {
    EXPECT_EQ(ExpandVariables("Version %WEB_VER%.", table), "Version .");
    Set({{"%WEB_VER%", "7.2"}});
    EXPECT_EQ(ExpandVariables("Version %WEB_VER%.", table), "Version 7.2.");
}

TEST_F(ExpandVariablesTest, BuffersKeepTheirRoomAndFixedValuesStay) {
    ASSERT_TRUE(table.Set("%USERPATH%", std::string(500, 'u')));
    // A value longer than the buffer is cut to the buffer size less one.
    EXPECT_EQ(table.Value("%USERPATH%").size(), kPathValueSize - 1);
    ASSERT_TRUE(table.Set("%WEB_LOCATION2%", std::string(300, 'w')));
    EXPECT_EQ(table.Value("%WEB_LOCATION2%").size(), kWebValueSize - 1);
    EXPECT_FALSE(table.Set("%VERSION%", "9"));
    EXPECT_FALSE(table.Set("%ANYSTRING%", "x"));
    EXPECT_FALSE(table.Set("%NOSUCH%", "x"));
    EXPECT_EQ(ExpandVariables("%VERSION%%ANYSTRING%", table), "7.1.0");
    // Resetting restores the starting values, here C:\ORV for %USERPATH%.
    table.ResetToInitialValues();
    EXPECT_EQ(table.Value("%USERPATH%"), "C:\\ORV");
}

} // namespace
