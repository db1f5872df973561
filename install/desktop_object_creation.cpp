/*
 * Builds Workplace Shell setup strings and creates folder, program, shadow and class objects from
 * them, then writes one log record per object. Each setup builder joins KEY=value parts with
 * semicolons and leaves out the empty ones. Each Create function logs its call whatever handle
 * comes back, and returns that handle to the caller.
 */
#include "desktop_object_creation.h"

#include "install_log.h"
#include "log_records.h"

// Each part after ICONFILE brings its own leading semicolon, so an empty icon file with an object
// ID gives ";OBJECTID=<id>".
std::string FolderSetup(const std::string& iconFile, const std::string& objectId,
                        const std::string& furtherSetup) {
    std::string setup;
    if (!iconFile.empty()) setup += "ICONFILE=" + iconFile;
    if (!objectId.empty()) setup += ";OBJECTID=" + objectId;
    if (!furtherSetup.empty()) setup += ";" + furtherSetup;
    return setup;
}

std::string ProgramSetup(const std::string& executable, const std::string& iconFile,
                         const std::string& objectId, const std::string& furtherSetup) {
    // EXENAME always comes first, even when the executable is empty, so each later part can start
    // with its semicolon.
    std::string setup = "EXENAME=" + executable;
    if (!iconFile.empty()) setup += ";ICONFILE=" + iconFile;
    if (!objectId.empty()) setup += ";OBJECTID=" + objectId;
    if (!furtherSetup.empty()) setup += ";" + furtherSetup;
    return setup;
}

std::string ShadowSetup(const std::string& shadowedObject, const std::string& objectId) {
    // The result always ends in a semicolon: a shadow with no object ID gives
    // "SHADOWID=<object>;".
    std::string setup = "SHADOWID=" + shadowedObject;
    if (!objectId.empty()) setup += ";OBJECTID=" + objectId;
    return setup + ";";
}

std::string ClassObjectSetup(const std::string& objectId, const std::string& furtherSetup) {
    std::string setup;
    if (!objectId.empty()) setup += "OBJECTID=" + objectId;
    if (!furtherSetup.empty()) {
        // The semicolon goes in only when both parts are present: an ID alone gives
        // "OBJECTID=<id>", and further setup alone is passed through as it is.
        if (!objectId.empty()) setup += ";";
        setup += furtherSetup;
    }
    return setup;
}

namespace {

// With CO_UPDATEIFEXISTS, an object whose ID already exists is updated instead of created a second
// time.
HOBJECT Create(const char* className, const std::string& title, const std::string& setup,
               const std::string& location) {
    return WinCreateObject(className, title.c_str(), setup.c_str(), location.c_str(),
                           CO_UPDATEIFEXISTS);
}

} // namespace

HOBJECT CreateFolderObject(const std::string& title, const std::string& iconFile,
                           const std::string& location, const std::string& objectId,
                           const std::string& furtherSetup) {
    const HOBJECT handle =
        Create("WPFolder", title, FolderSetup(iconFile, objectId, furtherSetup), location);
    // The record holds the caller's arguments, not the built setup string.
    WriteLogRecord(logtag::WpsFolderAdd, {title, iconFile, location, objectId, furtherSetup});
    return handle;
}

HOBJECT CreateProgramObject(const std::string& title, const std::string& executable,
                            const std::string& iconFile, const std::string& location,
                            const std::string& objectId, const std::string& furtherSetup) {
    const HOBJECT handle = Create(
        "WPProgram", title, ProgramSetup(executable, iconFile, objectId, furtherSetup), location);
    WriteLogRecord(logtag::WpsProgramAdd,
                   {title, executable, iconFile, location, objectId, furtherSetup});
    return handle;
}

HOBJECT CreateShadowObject(const std::string& title, const std::string& shadowedObject,
                           const std::string& location, const std::string& objectId) {
    const HOBJECT handle =
        Create("WPShadow", title, ShadowSetup(shadowedObject, objectId), location);
    WriteLogRecord(logtag::WpsShadowAdd, {title, shadowedObject, location, objectId});
    return handle;
}

HOBJECT CreateClassObject(const std::string& title, const std::string& className,
                          const std::string& location, const std::string& objectId,
                          const std::string& furtherSetup) {
    HOBJECT handle = 0;
    // An empty class name creates nothing and returns 0, but the record below is still written.
    if (!className.empty())
        handle =
            Create(className.c_str(), title, ClassObjectSetup(objectId, furtherSetup), location);
    WriteLogRecord(logtag::WpsObjectAdd, {title, className, location, objectId, furtherSetup});
    return handle;
}
