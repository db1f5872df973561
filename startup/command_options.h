// The installer's command line: the removal, and the unattended installation's response file
// and report log.
#pragma once

#include <optional>
#include <string>

struct CommandOptions {
    bool uninstall = false;   // /UNINSTALL, --uninstall
    std::string responseFile; // /R:FILE, --response FILE
    std::string reportLog;    // /L1:FILE, --report-log FILE
};

// The options of argv[1..argc-1] (letters in any case, '-' or '/' before the short ones);
// nullopt with error naming the argument that is not understood.
std::optional<CommandOptions> ParseCommandOptions(int argc, char* const argv[], std::string& error);
