// Creating and finding Workplace Shell objects: classes, object ids, locations, folder names.
#include "wps_object_store.h"

#include <algorithm>

namespace machine {
namespace {

// These classes are always known; any other class, WPDesktop included, must go through
// RegisterClass before Create accepts it.
const char* const kBuiltInClasses[] = {"WPFolder", "WPProgram", "WPShadow", "WPUrl"};

// ASCII letters only; bytes above 0x7F pass through unchanged, so code page 850 letters compare by
// exact byte.
char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Upper(x) == Upper(y); });
}

// An OS/2 path in one spelling for comparing: upper case, '\' only, no trailing '\' but the
// root's.
std::string ComparablePath(const std::string& path) {
    std::string out;
    for (char c : path)
        out += c == '/' ? '\\' : Upper(c);
    // "c:/desktop/" becomes "C:\DESKTOP", while "C:\" keeps its slash because it is only three
    // characters long.
    while (out.size() > 3 && out.back() == '\\')
        out.pop_back();
    return out;
}

// A folder's directory name from its title: line breaks become blanks, characters no file
// name may hold become '!' (as "OS/2 System" lives in "OS!2 System").
std::string DirectoryNameFromTitle(const std::string& title) {
    std::string name;
    for (char c : title) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '^' || c == '\r' || c == '\n')
            name += ' ';
        else if (u < 0x20 || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos)
            name += '!';
        else
            name += c;
    }
    // Trailing blanks and dots are trimmed, then leading blanks; a title that trims to nothing
    // gives "Folder".
    while (!name.empty() && (name.back() == ' ' || name.back() == '.'))
        name.pop_back();
    while (!name.empty() && name.front() == ' ')
        name.erase(name.begin());
    return name.empty() ? "Folder" : name;
}

// Keys match in any case. A matching key keeps its place and takes the new value; a key not yet
// present is appended, and when from repeats a key, its last value wins.
void MergeSetup(std::vector<std::pair<std::string, std::string>>& into,
                const std::vector<std::pair<std::string, std::string>>& from) {
    for (const auto& pair : from) {
        auto same = std::find_if(into.begin(), into.end(),
                                 [&](const auto& kv) { return EqualNoCase(kv.first, pair.first); });
        if (same != into.end())
            same->second = pair.second;
        else
            into.push_back(pair);
    }
}

} // namespace

bool WpsObject::IsFolder() const {
    return className == "WPFolder" || className == "WPDesktop";
}

std::string WpsObject::Setting(const std::string& key) const {
    // The first match wins if a key occurs twice in setup.
    for (const auto& [k, v] : setup)
        if (EqualNoCase(k, key)) return v;
    return {};
}

std::vector<std::pair<std::string, std::string>> ParseSetupString(const std::string& setup) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t start = 0;
    // Using <= also lets the piece after the last ';' be read. "EXENAME=E.EXE;;STARTUPDIR" gives
    // (EXENAME, E.EXE) and (STARTUPDIR, ""), and a value keeps any '=' after the first.
    while (start <= setup.size()) {
        std::size_t end = setup.find(';', start);
        if (end == std::string::npos) end = setup.size();
        const std::string pair = setup.substr(start, end - start);
        if (!pair.empty()) {
            const std::size_t eq = pair.find('=');
            if (eq == std::string::npos)
                pairs.emplace_back(pair, "");
            else
                pairs.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
        }
        start = end + 1;
    }
    return pairs;
}

// Order matters: each folder is added before the next looks it up. Handles start at 0x30000, so
// the three folders are 0x30000 to 0x30002, with directories "C:\DESKTOP", "C:\DESKTOP\OS!2
// System" and "C:\DESKTOP\OS!2 System\System Setup".
WpsObjectStore::WpsObjectStore(char bootDrive) : bootDrive_(Upper(bootDrive)) {
    WpsObject desktop;
    desktop.className = "WPDesktop";
    desktop.title = "Desktop";
    desktop.objectId = "<WP_DESKTOP>";
    desktop.directory = std::string(1, bootDrive_) + ":\\DESKTOP";
    const std::uint32_t desktopHandle = Add(desktop);

    WpsObject system;
    system.className = "WPFolder";
    system.title = "OS/2 System";
    system.objectId = "<WP_OS2SYS>";
    system.parent = desktopHandle;
    system.directory = FolderDirectoryFor(*Find(desktopHandle), system.title);
    const std::uint32_t systemHandle = Add(system);

    WpsObject config;
    config.className = "WPFolder";
    config.title = "System Setup";
    config.objectId = "<WP_CONFIG>";
    config.parent = systemHandle;
    config.directory = FolderDirectoryFor(*Find(systemHandle), config.title);
    Add(config);
}

bool WpsObjectStore::IsKnownClass(const std::string& className) const {
    for (const char* builtIn : kBuiltInClasses)
        if (className == builtIn) return true;
    // Registered names match by exact case.
    return std::find(registeredClasses_.begin(), registeredClasses_.end(), className) !=
           registeredClasses_.end();
}

void WpsObjectStore::RegisterClass(const std::string& className) {
    // Empty names and names already known are ignored, so the list holds no duplicates.
    if (!className.empty() && !IsKnownClass(className)) registeredClasses_.push_back(className);
}

// A linear scan; the pointer it returns is valid only until the next Add or erase changes
// objects_.
const WpsObject* WpsObjectStore::Find(std::uint32_t handle) const {
    for (const auto& o : objects_)
        if (o.handle == handle) return &o;
    return nullptr;
}

WpsObject* WpsObjectStore::FindMutable(std::uint32_t handle) {
    return const_cast<WpsObject*>(Find(handle));
}

const WpsObject* WpsObjectStore::FindById(const std::string& objectId) const {
    // An empty id never matches, so objects without ids are never found by id.
    if (objectId.empty()) return nullptr;
    for (const auto& o : objects_)
        if (EqualNoCase(o.objectId, objectId)) return &o;
    return nullptr;
}

const WpsObject* WpsObjectStore::ResolveLocation(const std::string& location) const {
    if (location.empty()) return nullptr;
    // An id must name a folder; anything else is compared as a path, so "c:\desktop\" finds the
    // desktop.
    if (location.front() == '<') {
        const WpsObject* o = FindById(location);
        return o && o->IsFolder() ? o : nullptr;
    }
    const std::string wanted = ComparablePath(location);
    for (const auto& o : objects_)
        if (o.IsFolder() && ComparablePath(o.directory) == wanted) return &o;
    return nullptr;
}

std::string WpsObjectStore::FolderDirectoryFor(const WpsObject& parent,
                                               const std::string& title) const {
    const std::string base = parent.directory + "\\" + DirectoryNameFromTitle(title);
    std::string candidate = base;
    // Checks only the folders in this store. If "C:\DESKTOP\Games" is taken, it tries "Games 2",
    // then "Games 3", and so on.
    for (int n = 2; ResolveLocation(candidate); ++n)
        candidate = base + " " + std::to_string(n);
    return candidate;
}

std::uint32_t WpsObjectStore::Add(WpsObject object) {
    // Handles only ever go up, so a handle in this store is never given out twice.
    object.handle = nextHandle_++;
    objects_.push_back(std::move(object));
    return objects_.back().handle;
}

std::uint32_t WpsObjectStore::Create(const std::string& className, const std::string& title,
                                     const std::string& setup, const std::string& location,
                                     CreateMode mode) {
    if (!IsKnownClass(className)) return 0;
    const WpsObject* folder = ResolveLocation(location);
    if (!folder) return 0;
    const std::uint32_t parent = folder->handle;

    std::vector<std::pair<std::string, std::string>> settings;
    std::string objectId;
    // OBJECTID becomes the object id instead of a setting; if it is given twice, the last value
    // wins.
    for (auto& [key, value] : ParseSetupString(setup)) {
        if (EqualNoCase(key, "OBJECTID"))
            objectId = value;
        else
            settings.emplace_back(key, value);
    }
    // A shadow is nothing without the object it stands for.
    if (className == "WPShadow") {
        auto target = std::find_if(settings.begin(), settings.end(), [](const auto& kv) {
            return EqualNoCase(kv.first, "SHADOWID");
        });
        // Only a non-empty SHADOWID is required here; whether it names an existing object is not
        // checked.
        if (target == settings.end() || target->second.empty()) return 0;
    }

    // With no OBJECTID in the setup, the id is empty, nothing is found, and a new object is always
    // created.
    if (const WpsObject* existing = FindById(objectId)) {
        WpsObject& o = *FindMutable(existing->handle);
        switch (mode) {
        case CreateMode::FailIfExists:
            return 0;
        case CreateMode::UpdateIfExists:
            // Class and location stay as they were, and an empty title keeps the old one.
            if (!title.empty()) o.title = title;
            MergeSetup(o.setup, settings);
            return o.handle;
        case CreateMode::ReplaceIfExists:
            // A folder cannot move into itself or into one of its own folders.
            for (const WpsObject* up = Find(parent); up; up = Find(up->parent))
                if (up->handle == o.handle) return 0;
            if (o.IsFolder() && className != "WPFolder") {
                for (const auto& other : objects_)
                    if (other.parent == o.handle) return 0; // would strand what it holds
                o.directory.clear();
            }
            // A folder that stays a folder keeps its old directory, even when it changes parent.
            if (!o.IsFolder() && className == "WPFolder")
                o.directory = FolderDirectoryFor(*Find(parent), title);
            o.className = className;
            o.title = title;
            o.parent = parent;
            // Replace discards the old settings, while Update merges into them.
            o.setup = std::move(settings);
            return o.handle;
        }
    }

    WpsObject object;
    object.className = className;
    object.title = title;
    object.objectId = objectId;
    object.parent = parent;
    object.setup = std::move(settings);
    // folder is still valid here, since nothing has been added to objects_ since ResolveLocation.
    if (object.IsFolder()) object.directory = FolderDirectoryFor(*folder, title);
    return Add(std::move(object));
}

std::optional<std::vector<std::string>> WpsObjectStore::Destroy(std::uint32_t handle) {
    const WpsObject* object = Find(handle);
    // An object with parent 0 sits at the top, like the desktop, and is never removed.
    if (!object || object->parent == 0) return std::nullopt; // the desktop itself stays
    std::vector<std::string> directories;
    // Contents are removed first, so directories collect deepest first.
    for (std::uint32_t inside : Contents(handle)) {
        auto below = Destroy(inside);
        if (below) directories.insert(directories.end(), below->begin(), below->end());
    }
    // The recursive erases shift objects_ and invalidate the earlier pointer, so the object is
    // looked up again.
    object = Find(handle);
    if (object->IsFolder() && !object->directory.empty()) directories.push_back(object->directory);
    objects_.erase(std::find_if(objects_.begin(), objects_.end(),
                                [&](const WpsObject& o) { return o.handle == handle; }));
    return directories;
}

bool WpsObjectStore::Move(std::uint32_t handle, std::uint32_t folder) {
    WpsObject* object = FindMutable(handle);
    const WpsObject* target = Find(folder);
    // An object at the top (parent 0) is never moved.
    if (!object || !target || !target->IsFolder() || object->parent == 0) return false;
    // Walks up from the target; meeting the object means the target is the object itself or lies
    // inside it.
    for (const WpsObject* up = target; up; up = Find(up->parent))
        if (up->handle == handle) return false;
    object->parent = folder;
    return true;
}

std::vector<std::uint32_t> WpsObjectStore::Contents(std::uint32_t folder) const {
    std::vector<std::uint32_t> handles;
    for (const auto& o : objects_)
        if (o.parent == folder && o.handle != folder) handles.push_back(o.handle);
    return handles;
}

std::filesystem::path WpsStoreFile(const std::filesystem::path& machineFolder) {
    return machineFolder / "desktop.objects";
}

} // namespace machine
