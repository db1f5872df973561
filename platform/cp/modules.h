// The module table behind DosLoadModule, DosQueryProcAddr, DosQueryModuleHandle and
// DosFreeModule: the machine's installed modules (loadable) and loaded ones (in memory).
#pragma once

#include "os2_process.h"

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace cp {

// "C:\OS2\DLL\ftpapi.dll" and "FTPAPI" name the same module: no path, no ".DLL", upper case.
std::string ModuleKey(std::string_view name);

class ModuleTable {
public:
    ModuleTable(const std::vector<std::string>& installed, const std::vector<std::string>& loaded);

    // On ERROR_MOD_NOT_FOUND, failedName receives the name that could not be found.
    APIRET Load(std::string_view name, HMODULE* handle, std::string* failedName);
    APIRET Free(HMODULE handle);
    APIRET QueryProcAddr(HMODULE handle, ULONG ordinal, const char* procName, PFN* entry);
    APIRET QueryHandle(std::string_view name, HMODULE* handle);

private:
    struct Module {
        std::string key;
        HMODULE handle = 0;
        bool installed = false; // DosLoadModule may bring it in
        bool resident = false;  // in memory without a load of ours (the machine's loaded list)
        int loadCount = 0;
    };
    Module* FindByKey(const std::string& key);
    Module* FindByHandle(HMODULE handle);

    std::mutex mutex_;
    std::vector<Module> modules_;
};

// The process's table, built from the machine on first use.
ModuleTable& ProcessModules();

// The entry points a module offers by name; empty for modules that export nothing we emulate.
PFN ModuleProcedure(const std::string& moduleKey, std::string_view procName);

} // namespace cp
