// CreateDesktopObjects: the header's four object groups become Workplace Shell objects, folders
// first so that the objects after them can name a folder's object id as their location.
#include "desktop_objects.h"

#include "desktop_object_creation.h"
#include "installer_variables.h"
#include "startup_state.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using Items = std::vector<std::string>;

// The group is split at its commas first and each item expanded after, so that a value holding
// a comma (a destination such as C:\ORV,X) stays within its item. Every entry has itemsPerEntry
// items; the entry the text ends in is created too, its missing items empty, so a text ending
// with a comma gives one more, empty, entry.
void CreateGroup(const std::string& group, std::size_t itemsPerEntry,
                 const std::function<void(const Items&)>& create) {
    if (group.empty()) return;
    Items items;
    std::size_t start = 0;
    for (std::size_t comma; (comma = group.find(',', start)) != std::string::npos;
         start = comma + 1)
        items.push_back(ExpandVariables(group.substr(start, comma - start)));
    items.push_back(ExpandVariables(group.substr(start)));

    for (std::size_t first = 0;; first += itemsPerEntry) {
        Items entry(itemsPerEntry);
        for (std::size_t i = 0; i < itemsPerEntry && first + i < items.size(); ++i)
            entry[i] = items[first + i];
        create(entry);
        if (first + itemsPerEntry >= items.size()) break;
    }
}

} // namespace

void CreateDesktopObjects() {
    const InstallerHeader& h = installerHeader;
    CreateGroup(h.FolderGroup, 5,
                [](const Items& e) { CreateFolderObject(e[0], e[1], e[2], e[3], e[4]); });
    CreateGroup(h.ProgramGroup, 6,
                [](const Items& e) { CreateProgramObject(e[0], e[1], e[2], e[3], e[4], e[5]); });
    CreateGroup(h.ShadowGroup, 4,
                [](const Items& e) { CreateShadowObject(e[0], e[1], e[2], e[3]); });
    CreateGroup(h.ObjectGroup, 5,
                [](const Items& e) { CreateClassObject(e[0], e[1], e[2], e[3], e[4]); });
}
