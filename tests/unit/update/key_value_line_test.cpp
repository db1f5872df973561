// Splitting update-description lines: comments, separators, quotes, no trimming.
#include "key_value_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ParseKeyValueLine, Cases) {
    struct Case {
        std::string line, key, value, rest;
    } cases[] = {
        {"version=7.1.1", "version", "7.1.1", ""},
        {"version=7.1.1\n", "version", "7.1.1", ""},     // one line feed dropped
        {"version=7.1.1\n\n", "version", "7.1.1\n", ""}, // only one
        {"version = 7.1.2", "version ", " 7.1.2", ""},   // nothing trimmed
        {"#version=9.9", "", "", ""},
        {" #version=9.9", " #version", "9.9", ""}, // a comment only at the start
        {"a=b=c", "a", "b", "c"},
        {"a==b===c=d", "a", "b", "c=d"}, // separator runs
        {"a=", "a", "", ""},
        {"=b", "", "b", ""},
        {"[update]", "[update]", "", ""},
        {"", "", "", ""},
        {"location1=\"ftp://mirror.example/pub\"", "location1", "ftp://mirror.example/pub", ""},
        {"a=\"b=c\"", "a", "b=c", ""},
        {"a=\"b=c\"=d\"e\"", "a", "b=c", "d\"e\""}, // quotes in the rest stay
        {"\"k=ey\"=v", "k=ey", "v", ""},
        {"a=b\"c", "a", "bc", ""},       // an open quote runs to the end
        {"a=\"\"=b", "a", "", "b"},      // an empty quoted text
        {"a=\"\"\"b=c", "a", "b=c", ""}, // three quotes: quoting stays on
        {"x\"y\"z", "xyz", "", ""},
        {"a=b\r", "a", "b\r", ""}, // only a line feed is dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const KeyValueLine parsed = ParseKeyValueLine(c.line.c_str(), '#', '=', '"');
        EXPECT_EQ(parsed.key, c.key);
        EXPECT_EQ(parsed.value, c.value);
        EXPECT_EQ(parsed.rest, c.rest);
    }
}

TEST(ParseKeyValueLine, OtherCharactersAndLongLines) {
    const KeyValueLine ini = ParseKeyValueLine("; x:y", ';', ':', '\'');
    EXPECT_EQ(ini.key, "");
    const KeyValueLine colon = ParseKeyValueLine("k:'a:b':c", ';', ':', '\'');
    EXPECT_EQ(colon.key, "k");
    EXPECT_EQ(colon.value, "a:b");
    EXPECT_EQ(colon.rest, "c");

    // Only the first 255 bytes are looked at.
    const std::string longLine = "k=" + std::string(300, 'v') + "=r";
    const KeyValueLine cut = ParseKeyValueLine(longLine.c_str(), '#', '=', '"');
    EXPECT_EQ(cut.value, std::string(253, 'v'));
    EXPECT_EQ(cut.rest, "");
}

} // namespace
