// EditConfigSys: the installer header's CONFIG.SYS instructions applied to the boot drive's
// CONFIG.SYS. Each header field is a flat comma-separated list; fields of any length are used
// whole.
#include "config_sys_editor.h"

#include "boot_drive.h"
#include "config_line_table.h"
#include "installer_variables.h"
#include "startup_state.h"

#include <string>
#include <vector>

namespace {

// Comma-separated items; the text after the last comma is the last item (empty when the field
// ends with a comma).
std::vector<std::string> SplitAtCommas(const std::string& field) {
    std::vector<std::string> items;
    std::size_t start = 0;
    for (std::size_t comma; (comma = field.find(',', start)) != std::string::npos;
         start = comma + 1)
        items.push_back(field.substr(start, comma - start));
    items.push_back(field.substr(start));
    return items;
}

void ApplyConfigLines(ConfigLineTable& table, const std::string& field) {
    const std::vector<std::string> items = SplitAtCommas(field);
    for (std::size_t i = 0; i < items.size(); ++i) {
        // An empty item between commas is a line (the empty one); a comma at the end adds nothing.
        if (i + 1 == items.size() && items[i].empty()) break;
        AddConfigLine(table, ExpandVariables(items[i]));
    }
}

int ModeOf(const std::string& mode) {
    return mode.empty() ? -1 : mode[0] - '0';
}

// NAME,VALUE,MODE triples. The entry the field ends in honours its MODE like the others; one
// that stops before its VALUE sets nothing, nor does the empty one after a final comma.
void ApplySetEntries(ConfigLineTable& table, const std::string& field) {
    const std::vector<std::string> items = SplitAtCommas(field);
    std::size_t i = 0;
    for (; i + 3 <= items.size(); i += 3)
        SetVariableLine(table, items[i], items[i + 1], ModeOf(items[i + 2]));
    if (items.size() - i == 2) SetVariableLine(table, items[i], items[i + 1], ModeOf(""));
}

// NAME,VALUE pairs, walked the same way.
void ApplyListEntries(ConfigLineTable& table, const std::string& field) {
    const std::vector<std::string> items = SplitAtCommas(field);
    std::size_t i = 0;
    for (; i + 2 <= items.size(); i += 2)
        AppendToListLine(table, items[i], items[i + 1]);
}

} // namespace

void ApplyConfigEntries(ConfigLineTable& table, const std::string& configLines,
                        const std::string& setEntries, const std::string& listEntries) {
    if (!configLines.empty()) ApplyConfigLines(table, configLines);
    if (!setEntries.empty()) ApplySetEntries(table, setEntries);
    if (!listEntries.empty()) ApplyListEntries(table, listEntries);
}

namespace {

// The lines this edit put in, in file order.
std::vector<std::string> NewLines(const ConfigLineTable& table) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < table.Size(); ++i)
        if (table.IsNew(i)) lines.emplace_back(table.Line(i));
    return lines;
}

} // namespace

ConfigSysEditResult EditConfigSys() {
    const std::string path = defaultPaths.ConfigSys;
    const InstallerHeader& header = installerHeader;
    ConfigLineTable table;
    ConfigSysEditResult result;
    if (LoadConfigFile(table, path.c_str()) != 0) {
        // Unreadable: what the edits give on an empty file is what the user has to add.
        table.path = path;
        ApplyConfigEntries(table, header.ConfigLines, header.ConfigSetEntries,
                           header.ConfigListEntries);
        result.linesToAdd = NewLines(table);
        return result;
    }
    ApplyConfigEntries(table, header.ConfigLines, header.ConfigSetEntries,
                       header.ConfigListEntries);
    // Nothing to change: the file is left alone, read-only or not.
    if (table.ChangeCount() == 0 || SaveConfigFile(table, path.c_str()) == 0) {
        // Records follow the change they describe: only a file that holds them is logged.
        WriteConfigRecords(table);
        result.written = true;
        return result;
    }
    result.linesToAdd = NewLines(table);
    return result;
}
