// The installer's command line: the removal, the response file and the report log, in the
// spellings a person may use, and the arguments that are refused.
#include "command_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Puts the program name in front as argv[0] and points argv into args, a by-value copy that lives
// until the parse returns.
std::optional<CommandOptions> Parse(std::vector<std::string> args, std::string& error) {
    args.insert(args.begin(), "orv71-install");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    return ParseCommandOptions(static_cast<int>(argv.size()), argv.data(), error);
}

TEST(CommandOptions, SpellingsOfEachOption) {
    // Options start with /, - or -- and compare without regard to case. A value comes after a
    // colon, after =, or as the next argument; /R: sets the response file and /L1: the report log.
    const struct {
        std::vector<std::string> args;
        bool uninstall;
        const char* response;
        const char* report;
    } cases[] = {
        {{}, false, "", ""},
        {{"/UNINSTALL"}, true, "", ""},
        {{"/uninstall"}, true, "", ""},
        {{"--uninstall"}, true, "", ""},
        {{"-Uninstall"}, true, "", ""},
        {{"/R:C:\\RESP.RSP"}, false, "C:\\RESP.RSP", ""},
        {{"/r:resp.rsp", "/l1:C:\\OUT.TXT"}, false, "resp.rsp", "C:\\OUT.TXT"},
        {{"-R:A", "-L1:B"}, false, "A", "B"},
        {{"--response", "C:\\A B.RSP", "--report-log", "C:\\L"}, false, "C:\\A B.RSP", "C:\\L"},
        {{"--response=C:\\R", "--report-log=C:\\L"}, false, "C:\\R", "C:\\L"},
        {{"/UNINSTALL", "/R:C:\\R"}, true, "C:\\R", ""},
    };
    for (const auto& c : cases) {
        std::string error;
        const std::optional<CommandOptions> options = Parse(c.args, error);
        ASSERT_TRUE(options.has_value()) << error;
        EXPECT_EQ(options->uninstall, c.uninstall);
        EXPECT_EQ(options->responseFile, c.response);
        EXPECT_EQ(options->reportLog, c.report);
    }
}

TEST(CommandOptions, RefusedArgumentsAreNamed) {
    // A /R without a colon is an unknown option, an empty or missing value needs a file name, a
    // repeated /R: is refused, and a report log given alone asks for a response file.
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"/X"}, "unknown option \"/X\""},
        {{"setup.rsp"}, "unknown option \"setup.rsp\""},
        {{"/R"}, "unknown option \"/R\""},
        {{"/R:"}, "/R: needs a file name"},
        {{"--response"}, "--response needs a file name"},
        {{"--response="}, "--response= needs a file name"},
        {{"/R:A", "/R:B"}, "/R:B is given twice"},
        {{"/L1:C:\\L"}, "give its response file with /R:"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Parse(c.args, error).has_value()) << c.args.front();
        // Only part of the message is checked, so the wording around the named argument may
        // change.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.args.front() << " gave: " << error;
    }
}

} // namespace
