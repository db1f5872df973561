/*
 * Installs a copy of the running installer as UNINSTAL.EXE in the %USERPATH% directory and creates
 * a program object that starts it with the uninstall option. The copy is made under a temporary
 * name that is logged before it exists, then moved into place and logged as an installed file with
 * its size and time stamp. A file already at the target is deleted when the resumed section had
 * installed it, and otherwise saved as an original first. CreateUninstallObject acts only once
 * that copy exists.
 */
#include "uninstall_program.h"

#include "desktop_object_creation.h"
#include "folder_tree.h"
#include "install_log.h"
#include "installer_variables.h"
#include "log_records.h"
#include "os2.h"
#include "saved_originals.h"
#include "startup_state.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char kProgramName[] = "UNINSTAL.EXE";

std::string ProgramPath() {
    std::string dir = ExpandVariables("%USERPATH%");
    // A backslash is added only when one is missing, so an empty expansion yields "\UNINSTAL.EXE".
    if (dir.empty() || dir.back() != '\\') dir += '\\';
    return dir + kProgramName;
}

// The product's folder: the object id the header's folder group gives, else the desktop.
std::string ProductFolderId() {
    // FolderGroup is split on every comma: "a,b,c,<F>" gives four items and the folder "<F>";
    // three or fewer items, or an empty fourth, give the desktop.
    std::vector<std::string> items;
    std::size_t start = 0;
    const std::string& group = installerHeader.FolderGroup;
    for (std::size_t comma; (comma = group.find(',', start)) != std::string::npos;
         start = comma + 1)
        items.push_back(group.substr(start, comma - start));
    items.push_back(group.substr(start));
    return items.size() > 3 && !items[3].empty() ? items[3] : "<WP_DESKTOP>";
}

// True only when some record has exactly this tag and text; a null section means no run is being
// resumed.
bool Holds(const LogSection* section, const char* tag, const std::string& value) {
    if (section == nullptr) return false;
    for (const LogRecord& record : section->records)
        if (record.tag == tag && record.text == value) return true;
    return false;
}

} // namespace

void InstallUninstallProgram(const LogSection* resumed) {
    if (SelfFilePath.empty()) return;
    const std::string target = ProgramPath();
    const std::string temporary = target + ".kv$";
    // The temporary name goes into the log before the file is created, so a run stopped during the
    // copy still has the name on record.
    WriteLogRecord(logtag::FileTemp, {temporary});
    DosDelete(temporary.c_str());
    if (DosCopy(SelfFilePath.c_str(), temporary.c_str(), DCPY_EXISTING) != NO_ERROR) {
        DosDelete(temporary.c_str());
        return;
    }
    FILESTATUS3 status{};
    if (DosQueryPathInfo(target.c_str(), FIL_STANDARD, &status, sizeof status) == NO_ERROR) {
        // The interrupted run's own copy goes; anything else there is saved like every file an
        // installation replaces.
        const bool ours = Holds(resumed, logtag::FileInst, target);
        if (ours ? DosDelete(target.c_str()) != NO_ERROR : !SaveOriginal(target)) {
            DosDelete(temporary.c_str());
            return;
        }
    }
    // Logged before the move, so an interrupted run that is resumed finds the target in its own
    // section and deletes it rather than saving it as an original.
    WriteLogRecord(logtag::FileInst, {target});
    if (DosMove(temporary.c_str(), target.c_str()) != NO_ERROR) {
        DosDelete(temporary.c_str());
        return;
    }
    if (DosQueryPathInfo(target.c_str(), FIL_STANDARD, &status, sizeof status) == NO_ERROR)
        WriteFileStamp(target, status.cbFile,
                       DosDateTimeOf(status.fdateLastWrite, status.ftimeLastWrite));
}

void CreateUninstallObject() {
    const std::string program = ProgramPath();
    FILESTATUS3 status{};
    // Without the copy the object would start nothing, so none is made.
    if (DosQueryPathInfo(program.c_str(), FIL_STANDARD, &status, sizeof status) != NO_ERROR)
        return; // no copy to start
    CreateProgramObject("Uninstall " + installerHeader.ProductName, program, "", ProductFolderId(),
                        "<ORV_UNINSTALL>",
                        "PARAMETERS=" + std::string(kUninstallOption) +
                            ";STARTUPDIR=" + ExpandVariables("%USERPATH%"));
}
