// The desktop as a person reads it: one line per object (title, class, object id), the settings
// that say what it does below it, folders' contents indented under them.
#include "wps_object_store.h"

#include <functional>

namespace machine {
namespace {

// The settings worth showing, in this order; the rest a person rarely needs to see.
const char* const kShownKeys[] = {"EXENAME",  "PARAMETERS", "STARTUPDIR",
                                  "ICONFILE", "SHADOWID",   "URL"};

std::string ShownTitle(const std::string& title) {
    std::string shown;
    for (char c : title)
        shown += (c == '^' || c == '\r' || c == '\n') ? ' ' : c;
    return shown;
}

} // namespace

std::string WpsObjectStore::FormatTree() const {
    std::string out;
    std::function<void(const WpsObject&, const std::string&, const std::string&)> print =
        [&](const WpsObject& o, const std::string& lead, const std::string& childLead) {
            out += lead + ShownTitle(o.title) + "  [" + o.className + "]";
            if (!o.objectId.empty()) out += "  " + o.objectId;
            out += "\n";

            std::vector<const WpsObject*> children;
            if (o.IsFolder())
                for (const auto& c : objects_)
                    if (c.parent == o.handle) children.push_back(&c);
            const std::string settingLead = childLead + (children.empty() ? "    " : "|   ");
            if (!o.directory.empty()) out += settingLead + "directory   " + o.directory + "\n";
            for (const char* key : kShownKeys) {
                const std::string value = o.Setting(key);
                if (value.empty()) continue;
                std::string label = key;
                label.resize(12, ' ');
                out += settingLead + label + value;
                if (std::string_view(key) == "SHADOWID" && value.front() == '<' && !FindById(value))
                    out += "  (no such object)";
                out += "\n";
            }
            for (std::size_t i = 0; i < children.size(); ++i) {
                const bool last = i + 1 == children.size();
                print(*children[i], childLead + (last ? "`-- " : "|-- "),
                      childLead + (last ? "    " : "|   "));
            }
        };
    for (const auto& o : objects_)
        if (o.parent == 0) print(o, "", "");
    return out;
}

} // namespace machine
