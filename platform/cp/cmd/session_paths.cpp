/*
 * Resolves names typed in a command session to absolute "X:\A\B" paths. A path is held as a drive
 * letter plus a vector of directory names: Walk applies a relative path's names to such a vector,
 * resolving "." and "..", and Join turns it back into text. SessionPaths keeps a current drive and
 * one names vector per drive, copied from the process in FromProcess; Absolute starts from that
 * vector unless the path begins with a slash, and SetDir stores a path back by splitting it with
 * SplitAbsolute.
 */
#include "session_paths.h"
#include "ascii_case.h"

#include "drive_paths.h"
#include "machine_config.h"
#include "process_drives.h"

namespace cmd {

namespace {

bool IsDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// 'C' with {"A", "B"} gives "C:\A\B"; with no names it gives "C:\".
std::string Join(char drive, const std::vector<std::string>& names) {
    std::string out{drive, ':', '\\'};
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) out += '\\';
        out += names[i];
    }
    return out;
}

// Appends the names of rel to names; false when ".." would climb above the root.
bool Walk(std::vector<std::string>& names, std::string_view rel) {
    std::size_t start = 0;
    // The <= lets the text after the last separator count as a name; "A\..\B" pushes A, pops it,
    // then pushes B, and empty names from doubled or trailing separators are skipped.
    while (start <= rel.size()) {
        std::size_t end = rel.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = rel.size();
        std::string_view name = rel.substr(start, end - start);
        if (name == "..") {
            if (names.empty()) return false;
            names.pop_back();
        } else if (!name.empty() && name != ".") {
            names.emplace_back(name);
        }
        start = end + 1;
    }
    return true;
}

} // namespace

bool SplitAbsolute(std::string_view path, char& drive, std::vector<std::string>& names) {
    if (path.size() < 3 || !IsDriveLetter(path[0]) || path[1] != ':' ||
        (path[2] != '\\' && path[2] != '/'))
        return false;
    drive = cp::AsciiUpper(path[0]);
    names.clear();
    return Walk(names, path.substr(3));
}

SessionPaths::SessionPaths(char drive, std::map<char, std::vector<std::string>> directories)
    : drive_(cp::AsciiUpper(drive)), dirs_(std::move(directories)) {}

SessionPaths SessionPaths::FromProcess() {
    std::map<char, std::vector<std::string>> dirs;
    for (const auto& [letter, config] : machine::CurrentMachine().drives)
        dirs[letter] = cp::CurrentDirectoryOf(letter);
    return SessionPaths(cp::CurrentDriveLetter(), std::move(dirs));
}

std::string SessionPaths::CurrentDir(char drive) const {
    auto it = dirs_.find(cp::AsciiUpper(drive));
    // A drive with no entry in the map reports its root.
    return Join(cp::AsciiUpper(drive), it == dirs_.end() ? std::vector<std::string>{} : it->second);
}

std::optional<std::string> SessionPaths::Absolute(std::string_view path) const {
    char drive = drive_;
    if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':') {
        drive = cp::AsciiUpper(path[0]);
        path.remove_prefix(2);
    }
    if (cp::DriveRoot(drive).empty()) return std::nullopt;
    std::vector<std::string> names;
    // A leading slash starts from the root; anything else, including a bare "D:", starts from that
    // drive's current directory.
    if (path.empty() || (path[0] != '\\' && path[0] != '/')) {
        auto it = dirs_.find(drive);
        if (it != dirs_.end()) names = it->second;
    }
    if (!Walk(names, path)) return std::nullopt;
    return Join(drive, names);
}

bool SessionPaths::SetDrive(char drive) {
    drive = cp::AsciiUpper(drive);
    if (!IsDriveLetter(drive) || cp::DriveRoot(drive).empty()) return false;
    drive_ = drive;
    return true;
}

void SessionPaths::SetDir(const std::string& absolutePath) {
    char drive;
    std::vector<std::string> names;
    // A path that is not "X:\..." is ignored and changes nothing.
    if (SplitAbsolute(absolutePath, drive, names)) dirs_[drive] = std::move(names);
}

} // namespace cmd
