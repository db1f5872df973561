// The current drive and directories of one command session. A session starts with a copy of
// the process's and then changes only its own, as a child process does on OS/2.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cmd {

class SessionPaths {
public:
    SessionPaths(char drive, std::map<char, std::vector<std::string>> directories);
    static SessionPaths FromProcess();

    char Drive() const { return drive_; }
    // "X:\A\B" (or "X:\" at the root).
    std::string CurrentDir(char drive) const;
    std::string CurrentDir() const { return CurrentDir(drive_); }

    // The full path of a name as this session sees it: drive and directory filled in, "." and
    // ".." resolved. Nothing when the name climbs above its drive's root or has a bad drive.
    std::optional<std::string> Absolute(std::string_view path) const;

    bool SetDrive(char drive);                    // false for a drive the machine lacks
    void SetDir(const std::string& absolutePath); // a path that Absolute gave

private:
    char drive_;
    std::map<char, std::vector<std::string>> dirs_;
};

// Splits "X:\A\B" into its drive and names; false when it is not such a path.
bool SplitAbsolute(std::string_view path, char& drive, std::vector<std::string>& names);

} // namespace cmd
