/*
 * Turns argv into CommandOptions: each file option, in any of its spellings, picks a target string
 * and a value, then shared checks reject a missing or empty value and a second use. An unknown
 * argument, or a report log without a response file, ends parsing with nullopt and a message in
 * error.
 */
#include "command_options.h"

#include "ascii_case.h"

#include <string_view>

namespace {

// "/R:FILE" or "-R:FILE": true with value set (possibly empty) when text starts so.
bool ShortWithValue(std::string_view text, std::string_view name, std::string& value) {
    // '/R:' is the shortest match, giving an empty value that fails below; '/R' alone is not
    // matched and becomes an unknown option.
    if (text.size() < name.size() + 2 || (text[0] != '/' && text[0] != '-')) return false;
    if (!cp::EqualsIgnoringCase(text.substr(1, name.size()), name) || text[name.size() + 1] != ':')
        return false;
    value = std::string(text.substr(name.size() + 2));
    return true;
}

} // namespace

std::optional<CommandOptions> ParseCommandOptions(int argc, char* const argv[],
                                                  std::string& error) {
    CommandOptions options;
    for (int i = 1; i < argc; ++i) {
        // A null entry counts as an empty argument, which fails as unknown.
        const std::string_view arg = argv[i] ? argv[i] : "";
        std::string* target = nullptr;
        std::string value;
        bool haveValue = false;
        if (cp::EqualsIgnoringCase(arg, "/UNINSTALL") ||
            cp::EqualsIgnoringCase(arg, "-UNINSTALL") ||
            cp::EqualsIgnoringCase(arg, "--uninstall")) {
            options.uninstall = true;
            continue;
        }
        if (ShortWithValue(arg, "R", value)) {
            target = &options.responseFile;
            haveValue = true;
        } else if (ShortWithValue(arg, "L1", value)) {
            target = &options.reportLog;
            haveValue = true;
        } else if (cp::EqualsIgnoringCase(arg, "--response") ||
                   cp::EqualsIgnoringCase(arg, "--report-log")) {
            target = cp::EqualsIgnoringCase(arg, "--response") ? &options.responseFile
                                                               : &options.reportLog;
            // The next argument is consumed as the value; at the end of argv the missing-name
            // error follows.
            if (i + 1 < argc && argv[i + 1]) {
                value = argv[++i];
                haveValue = true;
            }
        } else if (arg.rfind("--response=", 0) == 0 || arg.rfind("--report-log=", 0) == 0) {
            const bool response = arg.rfind("--response=", 0) == 0;
            target = response ? &options.responseFile : &options.reportLog;
            // '--response=' alone gives an empty value, which is rejected below.
            value = std::string(arg.substr(arg.find('=') + 1));
            haveValue = true;
        } else {
            error = "unknown option \"" + std::string(arg) + "\"";
            return std::nullopt;
        }
        if (!haveValue || value.empty()) {
            error = std::string(arg) + " needs a file name";
            return std::nullopt;
        }
        // A filled target means the option came before in any spelling, e.g. '/R:a' then
        // '--response b'.
        if (!target->empty()) {
            error = std::string(arg) + " is given twice";
            return std::nullopt;
        }
        *target = value;
    }
    // Checked after the loop, so /R: and /L1: may come in either order.
    if (!options.reportLog.empty() && options.responseFile.empty()) {
        error = "a report log (/L1:) is written by an unattended run: give its response file "
                "with /R:";
        return std::nullopt;
    }
    return options;
}
