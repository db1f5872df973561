// One Workplace Shell object per header entry: the setup string each kind composes, and the
// creation call with its install log record.
#pragma once

#include "os2.h"

#include <string>

// Setup strings. Optional parts are left out when their item is empty.
std::string FolderSetup(const std::string& iconFile, const std::string& objectId,
                        const std::string& furtherSetup);
std::string ProgramSetup(const std::string& executable, const std::string& iconFile,
                         const std::string& objectId, const std::string& furtherSetup);
std::string ShadowSetup(const std::string& shadowedObject, const std::string& objectId);
std::string ClassObjectSetup(const std::string& objectId, const std::string& furtherSetup);

// Each calls WinCreateObject with CO_UPDATEIFEXISTS, then logs the entry whatever the call
// returned. An empty class creates nothing but is still logged.
HOBJECT CreateFolderObject(const std::string& title, const std::string& iconFile,
                           const std::string& location, const std::string& objectId,
                           const std::string& furtherSetup);
HOBJECT CreateProgramObject(const std::string& title, const std::string& executable,
                            const std::string& iconFile, const std::string& location,
                            const std::string& objectId, const std::string& furtherSetup);
HOBJECT CreateShadowObject(const std::string& title, const std::string& shadowedObject,
                           const std::string& location, const std::string& objectId);
HOBJECT CreateClassObject(const std::string& title, const std::string& className,
                          const std::string& location, const std::string& objectId,
                          const std::string& furtherSetup);
