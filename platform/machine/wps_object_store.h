// The Workplace Shell objects of an emulated machine: folders, programs, shadows, URLs and
// objects of registered classes, each with its title, object id, location and settings. Kept in
// desktop.objects in the machine folder, one readable block per object.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace machine {

struct WpsObject {
    std::uint32_t handle = 0;
    std::string className;
    std::string title;                                      // '^' is a line break
    std::string objectId;                                   // "<...>" or empty
    std::uint32_t parent = 0;                               // the folder holding it; 0: none
    std::string directory;                                  // folders only: their OS/2 path
    std::vector<std::pair<std::string, std::string>> setup; // KEY, VALUE in the order given

    bool IsFolder() const;
    // The value of a setup key (any case), empty when absent.
    std::string Setting(const std::string& key) const;
};

// KEY=VALUE pairs separated by ';'. Empty pairs are skipped; a pair without '=' is a key with
// an empty value.
std::vector<std::pair<std::string, std::string>> ParseSetupString(const std::string& setup);

enum class CreateMode { FailIfExists, ReplaceIfExists, UpdateIfExists };

class WpsObjectStore {
public:
    // A fresh store: the desktop (its folder on the boot drive's \DESKTOP) and the system folders
    // every Warp desktop has.
    explicit WpsObjectStore(char bootDrive = 'C');

    // Reads the store's file; a missing file gives the fresh store. Throws std::runtime_error
    // naming the file and line for a damaged one.
    static WpsObjectStore Load(const std::filesystem::path& file, char bootDrive);
    // Writes the file through a temporary beside it and one rename.
    void Save(const std::filesystem::path& file) const;
    std::string Serialize() const;

    bool IsKnownClass(const std::string& className) const;
    void RegisterClass(const std::string& className);

    // The folder a location names: an object id of a folder, or a folder's path.
    const WpsObject* ResolveLocation(const std::string& location) const;

    // Creates (or, by mode, updates or replaces) an object. Returns its handle, or 0 when the
    // class is unknown, the location names no folder, a shadow has no SHADOWID, or the id
    // exists under FailIfExists. A new folder gets a directory inside its location's.
    std::uint32_t Create(const std::string& className, const std::string& title,
                         const std::string& setup, const std::string& location, CreateMode mode);

    // Removes an object; a folder goes with everything inside it. Returns the folder directories
    // of what went (deepest first), or nothing when there is no such object or it is the desktop.
    std::optional<std::vector<std::string>> Destroy(std::uint32_t handle);
    // Moves an object into a folder; false when either is missing, the target is no folder, or a
    // folder would move into itself.
    bool Move(std::uint32_t handle, std::uint32_t folder);
    // The handles of the objects directly inside a folder, in creation order.
    std::vector<std::uint32_t> Contents(std::uint32_t folder) const;

    const std::vector<WpsObject>& Objects() const { return objects_; }
    const WpsObject* Find(std::uint32_t handle) const;
    const WpsObject* FindById(const std::string& objectId) const;

    // The desktop as an indented tree with each object's class, title, id and key settings.
    std::string FormatTree() const;

private:
    WpsObject* FindMutable(std::uint32_t handle);
    std::string FolderDirectoryFor(const WpsObject& parent, const std::string& title) const;
    std::uint32_t Add(WpsObject object);

    char bootDrive_;
    std::uint32_t nextHandle_ = 0x30000;
    std::vector<std::string> registeredClasses_;
    std::vector<WpsObject> objects_;
};

// desktop.objects in the machine folder.
std::filesystem::path WpsStoreFile(const std::filesystem::path& machineFolder);

} // namespace machine
