// Where extracted members land: a host folder that member names can never leave. Names are split
// at '\' and '/'; absolute or drive-qualified names and ".." components are refused, and no
// symlink is ever followed below the folder (every step is opened with O_NOFOLLOW).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The components of a safe member name, or nothing when the name would leave the folder.
std::optional<std::vector<std::string>> SafeNameComponents(const std::string& name);

class ExtractTarget {
public:
    // Creates the folder when missing. Throws std::runtime_error when it cannot be used.
    explicit ExtractTarget(const std::string& folder);
    ~ExtractTarget();
    ExtractTarget(const ExtractTarget&) = delete;
    ExtractTarget& operator=(const ExtractTarget&) = delete;

    // Both throw std::runtime_error with a reason; `components` come from SafeNameComponents.
    void MakeDirectory(const std::vector<std::string>& components);
    // Returns an open file descriptor for writing the member, created or truncated.
    int CreateFile(const std::vector<std::string>& components);
    void RemoveFile(const std::vector<std::string>& components);

private:
    // Opens (creating as needed) the folder holding the last component; the caller closes it.
    int OpenParent(const std::vector<std::string>& components, std::size_t depth);

    int root_ = -1;
};

// Sets a written file's modification time from a DOS date and time (local time).
void SetDosModificationTime(int fd, std::uint32_t dosDateTime);
