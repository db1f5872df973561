/*
 * Parses a response file's text line by line into ResponseAnswers. Each line is trimmed, blank and
 * comment lines are skipped, and the rest is split at its first '='. The key is folded to lower
 * case and refused if it was already given; the value goes to TakeLine, which checks it against
 * the words that key allows and stores it. Package lists are matched against the installer's
 * package names by ReadPackages. After the last line, a destination forces a custom installation,
 * and any failure stops the parse at once with an error naming the line.
 */
#include "response_file.h"

#include "ascii_case.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace {

// Strips whitespace at both ends, which includes the '\r' of lines ending in CR LF; text made only
// of spaces becomes empty.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// Lower-cases each byte with std::tolower; the unsigned char cast keeps bytes above 127 valid
// arguments for it.
std::string Folded(std::string_view text) {
    std::string folded(text);
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return folded;
}

// Expects an already folded value, so "Yes" and "TRUE" are accepted too; any other word gives
// nullopt.
std::optional<bool> YesOrNo(const std::string& value) {
    if (value == "yes" || value == "true" || value == "1") return true;
    if (value == "no" || value == "false" || value == "0") return false;
    return std::nullopt;
}

// Splits a package list at commas and finds each item by number or by name.
bool ReadPackages(std::string_view list, const std::vector<std::string>& names,
                  std::vector<int>& packages, std::string& why) {
    packages.clear();
    // "all" must be the whole list; it leaves packages empty, which the answers read as every
    // package.
    if (Folded(Trimmed(list)) == "all") return true;
    while (true) {
        const std::size_t comma = list.find(',');
        const std::string item(Trimmed(list.substr(0, comma)));
        int found = -1;
        if (!item.empty() && std::all_of(item.begin(), item.end(),
                                         [](unsigned char c) { return std::isdigit(c); })) {
            // More than three digits leaves found at -1, so "0001" is refused and stoi never sees
            // a long number. With five names (index 0 included), "3" is taken and "5" refused as
            // outside 1 to 4.
            if (item.size() <= 3) found = std::stoi(item);
            if (found < 1 || found >= static_cast<int>(names.size())) {
                why = "no package " + item + " (the packages are 1 to " +
                      std::to_string(names.size() - 1) + ")";
                return false;
            }
        } else {
            // Index 0 is skipped because it is not a choice; if two names match, the later index
            // wins.
            for (std::size_t i = 1; i < names.size(); ++i)
                if (cp::EqualsIgnoringCase(names[i], item)) found = static_cast<int>(i);
            if (found < 0) {
                why = "no package is named \"" + item + "\"";
                return false;
            }
        }
        // A package given twice, by number or by name, is kept once, in the order it first
        // appeared.
        if (std::find(packages.begin(), packages.end(), found) == packages.end())
            packages.push_back(found);
        if (comma == std::string_view::npos) return true;
        list.remove_prefix(comma + 1);
    }
}

// Takes one "key = value" line into answers; false with why when it is not understood.
bool TakeLine(const std::string& key, const std::string& rawValue,
              const std::vector<std::string>& packageNames, ResponseAnswers& answers,
              bool& installTypeGiven, std::string& why) {
    // Comparisons use the folded value; rawValue keeps its case for messages, the destination path
    // and package names.
    const std::string value = Folded(rawValue);
    auto flag = [&](bool& target) {
        const std::optional<bool> answer = YesOrNo(value);
        if (!answer) {
            why = key + " must be yes or no, not \"" + rawValue + "\"";
            return false;
        }
        target = *answer;
        return true;
    };
    if (key == "licence" || key == "license") {
        if (value != "accept") {
            why = key + " must be accept, or left out to not accept it";
            return false;
        }
        answers.licenceAccepted = true;
        return true;
    }
    if (key == "check_for_updates") return flag(answers.checkForUpdates);
    if (key == "newer_version") {
        if (value != "keep" && value != "download") {
            why = "newer_version must be keep or download, not \"" + rawValue + "\"";
            return false;
        }
        answers.keepCurrentVersion = value == "keep";
        return true;
    }
    if (key == "download_site") {
        // Exactly one character from '1' to '4' is allowed; "3" is stored as 2.
        if (value.size() != 1 || value[0] < '1' || value[0] > '4') {
            why = "download_site must be 1, 2, 3 or 4, not \"" + rawValue + "\"";
            return false;
        }
        answers.downloadSite = value[0] - '1';
        return true;
    }
    if (key == "install_type") {
        if (value != "express" && value != "custom") {
            why = "install_type must be express or custom, not \"" + rawValue + "\"";
            return false;
        }
        answers.express = value == "express";
        // Recorded so ParseResponseFile can tell an explicit express from the default one.
        installTypeGiven = true;
        return true;
    }
    if (key == "destination") {
        if (rawValue.empty()) {
            why = "destination is empty";
            return false;
        }
        answers.destination = rawValue;
        return true;
    }
    if (key == "packages") return ReadPackages(rawValue, packageNames, answers.packages, why);
    if (key == "activate_driver") return flag(answers.activateDriver);
    if (key == "replace_newer_files") return flag(answers.replaceNewerFiles);
    if (key == "remove_copied_files") return flag(answers.removeCopiedFiles);
    if (key == "finish_interrupted_run") return flag(answers.finishInterruptedRun);
    if (key == "remove_product") return flag(answers.removeProduct);
    if (key == "reboot") return flag(answers.reboot);
    why = "unknown key \"" + key + "\"";
    return false;
}

} // namespace

std::optional<ResponseAnswers> ParseResponseFile(std::string_view text,
                                                 const std::vector<std::string>& packageNames,
                                                 std::string& error) {
    ResponseAnswers answers;
    bool installTypeGiven = false;
    std::set<std::string> seen;
    // A byte-order mark written by an editor is no part of the first key.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    // number counts every line, blank and comment lines included, so an error points at the line
    // as an editor shows it.
    for (int number = 1; !text.empty(); ++number) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        // Only the first '=' splits the line, so a value may itself hold '='.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            error = where + "\"key = value\" expected";
            return std::nullopt;
        }
        const std::string key = Folded(Trimmed(line.substr(0, equals)));
        const std::string value(Trimmed(line.substr(equals + 1)));
        // Keys are compared after folding, so "Reboot" followed by "reboot" counts as the same key
        // given twice.
        if (!seen.insert(key).second) {
            error = where + key + " is given twice";
            return std::nullopt;
        }
        std::string why;
        if (!TakeLine(key, value, packageNames, answers, installTypeGiven, why)) {
            error = where + why;
            return std::nullopt;
        }
    }
    // A destination implies a custom installation: with install_type = express it is refused, and
    // with no install_type express is turned off. This error names no line because it concerns the
    // whole file.
    if (!answers.destination.empty()) {
        if (installTypeGiven && answers.express) {
            error = "a destination is chosen by a custom installation: install_type = custom";
            return std::nullopt;
        }
        answers.express = false;
    }
    return answers;
}
