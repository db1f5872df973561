#include "command_options.h"

#include <cctype>
#include <string_view>

namespace {

bool SameLetters(std::string_view text, std::string_view wanted) {
    if (text.size() != wanted.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) !=
            std::toupper(static_cast<unsigned char>(wanted[i])))
            return false;
    return true;
}

// "/R:FILE" or "-R:FILE": true with value set (possibly empty) when text starts so.
bool ShortWithValue(std::string_view text, std::string_view name, std::string& value) {
    if (text.size() < name.size() + 2 || (text[0] != '/' && text[0] != '-')) return false;
    if (!SameLetters(text.substr(1, name.size()), name) || text[name.size() + 1] != ':')
        return false;
    value = std::string(text.substr(name.size() + 2));
    return true;
}

} // namespace

std::optional<CommandOptions> ParseCommandOptions(int argc, char* const argv[],
                                                  std::string& error) {
    CommandOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i] ? argv[i] : "";
        std::string* target = nullptr;
        std::string value;
        bool haveValue = false;
        if (SameLetters(arg, "/UNINSTALL") || SameLetters(arg, "-UNINSTALL") ||
            SameLetters(arg, "--uninstall")) {
            options.uninstall = true;
            continue;
        }
        if (ShortWithValue(arg, "R", value)) {
            target = &options.responseFile;
            haveValue = true;
        } else if (ShortWithValue(arg, "L1", value)) {
            target = &options.reportLog;
            haveValue = true;
        } else if (SameLetters(arg, "--response") || SameLetters(arg, "--report-log")) {
            target = SameLetters(arg, "--response") ? &options.responseFile : &options.reportLog;
            if (i + 1 < argc && argv[i + 1]) {
                value = argv[++i];
                haveValue = true;
            }
        } else if (arg.rfind("--response=", 0) == 0 || arg.rfind("--report-log=", 0) == 0) {
            const bool response = arg.rfind("--response=", 0) == 0;
            target = response ? &options.responseFile : &options.reportLog;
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
        if (!target->empty()) {
            error = std::string(arg) + " is given twice";
            return std::nullopt;
        }
        *target = value;
    }
    if (!options.reportLog.empty() && options.responseFile.empty()) {
        error = "a report log (/L1:) is written by an unattended run: give its response file "
                "with /R:";
        return std::nullopt;
    }
    return options;
}
