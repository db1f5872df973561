/*
 * Serves the OS/2 module calls from a per-process table of module names, keyed by the upper-case
 * base name without ".DLL" and built from the current machine's installed and loaded lists. Load
 * counts references, Free takes them back, and a handle answers only while its module is resident
 * or loaded at least once. Procedure lookup goes by the module's key and the export name.
 * ProcessModules builds the table anew whenever the current machine configuration is another
 * object, so load counts from the old table are lost.
 */
#include "modules.h"
#include "ascii_case.h"

#include "ftp_client.h"
#include "machine_config.h"

#include <cstring>
#include <memory>

namespace cp {

namespace {

// Handles are small nonzero numbers, as OS/2 gives them; 0 stays "no module".
constexpr HMODULE kFirstHandle = 0x100;

} // namespace

// Drops everything up to the last backslash, slash or colon, upper-cases the rest and strips a
// trailing ".DLL" only when something precedes it: "C:\OS2\ftpapi.dll" gives "FTPAPI", while
// ".dll" alone stays ".DLL".
std::string ModuleKey(std::string_view name) {
    auto cut = name.find_last_of("\\/:");
    if (cut != std::string_view::npos) name.remove_prefix(cut + 1);
    std::string key;
    for (char c : name)
        key.push_back(AsciiUpper(c));
    if (key.size() > 4 && key.compare(key.size() - 4, 4, ".DLL") == 0) key.resize(key.size() - 4);
    return key;
}

ModuleTable::ModuleTable(const std::vector<std::string>& installed,
                         const std::vector<std::string>& loaded) {
    // A name listed twice, or in both lists, yields one entry carrying both flags; handles follow
    // first appearance, so the first name gets 0x100 and the second 0x101.
    auto add = [this](const std::string& name) -> Module& {
        std::string key = ModuleKey(name);
        if (Module* m = FindByKey(key)) return *m;
        Module m;
        m.key = key;
        m.handle = kFirstHandle + HMODULE(modules_.size());
        modules_.push_back(m);
        return modules_.back();
    };
    for (const auto& name : installed)
        add(name).installed = true;
    for (const auto& name : loaded)
        add(name).resident = true;
}

ModuleTable::Module* ModuleTable::FindByKey(const std::string& key) {
    for (auto& m : modules_)
        if (m.key == key) return &m;
    return nullptr;
}

ModuleTable::Module* ModuleTable::FindByHandle(HMODULE handle) {
    for (auto& m : modules_)
        if (m.handle == handle && (m.resident || m.loadCount > 0)) return &m;
    return nullptr;
}

APIRET ModuleTable::Load(std::string_view name, HMODULE* handle, std::string* failedName) {
    if (handle == nullptr) return ERROR_INVALID_PARAMETER;
    std::string key = ModuleKey(name);
    std::lock_guard lock(mutex_);
    // An empty key, as from a name ending in a separator, is never found; the caller is then told
    // the name as given.
    Module* m = key.empty() ? nullptr : FindByKey(key);
    if (m == nullptr || !(m->installed || m->resident)) {
        if (failedName) *failedName = key.empty() ? std::string(name) : key;
        return ERROR_MOD_NOT_FOUND;
    }
    ++m->loadCount;
    *handle = m->handle;
    return NO_ERROR;
}

APIRET ModuleTable::Free(HMODULE handle) {
    std::lock_guard lock(mutex_);
    Module* m = FindByHandle(handle);
    // A resident module never loaded through Load cannot be freed, though its handle still answers
    // other queries.
    if (m == nullptr || m->loadCount == 0) return ERROR_INVALID_HANDLE;
    --m->loadCount;
    return NO_ERROR;
}

APIRET ModuleTable::QueryProcAddr(HMODULE handle, ULONG ordinal, const char* procName, PFN* entry) {
    if (entry == nullptr) return ERROR_INVALID_PARAMETER;
    std::string key;
    {
        std::lock_guard lock(mutex_);
        Module* m = FindByHandle(handle);
        if (m == nullptr) return ERROR_INVALID_HANDLE;
        key = m->key;
    }
    // None of our modules exports by ordinal; a nonzero ordinal is looked up and not found.
    if (ordinal != 0 || procName == nullptr) return ERROR_PROC_NOT_FOUND;
    PFN pfn = ModuleProcedure(key, procName);
    if (pfn == nullptr) return ERROR_PROC_NOT_FOUND;
    *entry = pfn;
    return NO_ERROR;
}

APIRET ModuleTable::QueryHandle(std::string_view name, HMODULE* handle) {
    if (handle == nullptr) return ERROR_INVALID_PARAMETER;
    std::string key = ModuleKey(name);
    std::lock_guard lock(mutex_);
    Module* m = key.empty() ? nullptr : FindByKey(key);
    // Unlike Load, an installed module counts only once it has been loaded; a resident one always
    // does.
    if (m == nullptr || !(m->resident || m->loadCount > 0)) return ERROR_MOD_NOT_FOUND;
    *handle = m->handle;
    return NO_ERROR;
}

ModuleTable& ProcessModules() {
    // Rebuilt when tests load another machine; the installer loads one for its whole run.
    static std::mutex mutex;
    static const machine::MachineConfig* source = nullptr;
    static std::unique_ptr<ModuleTable> table;
    const machine::MachineConfig& config = machine::CurrentMachine();
    std::lock_guard lock(mutex);
    // The configuration is compared by address, not by content.
    if (source != &config) {
        table = std::make_unique<ModuleTable>(config.modulesInstalled, config.modulesLoaded);
        source = &config;
    }
    return *table;
}

PFN ModuleProcedure(const std::string& moduleKey, std::string_view procName) {
    // Export names are case-sensitive, as in a module's name table.
    // Callers cast the entry back to its real type (PFNFTPGET); void(*)() carries it there.
    if (moduleKey == "FTPAPI" && procName == "ftpget")
        return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&FtpGetEntry));
    return nullptr;
}

} // namespace cp

APIRET DosLoadModule(PSZ pszName, ULONG cbName, PCSZ pszModname, PHMODULE phmod) {
    if (pszModname == nullptr || phmod == nullptr) return ERROR_INVALID_PARAMETER;
    std::string failed;
    APIRET rc = cp::ProcessModules().Load(pszModname, phmod, &failed);
    if (rc != NO_ERROR && pszName != nullptr && cbName > 0) {
        // The failed name is cut to fit with its terminator: with cbName 4, "FTPAPI" becomes
        // "FTP".
        std::size_t n = std::min<std::size_t>(failed.size(), cbName - 1);
        std::memcpy(pszName, failed.data(), n);
        pszName[n] = '\0';
    }
    return rc;
}

APIRET DosFreeModule(HMODULE hmod) {
    return cp::ProcessModules().Free(hmod);
}

APIRET DosQueryProcAddr(HMODULE hmod, ULONG ordinal, PCSZ pszName, PFN* ppfn) {
    return cp::ProcessModules().QueryProcAddr(hmod, ordinal, pszName, ppfn);
}

APIRET DosQueryModuleHandle(PCSZ pszModname, PHMODULE phmod) {
    if (pszModname == nullptr) return ERROR_INVALID_PARAMETER;
    return cp::ProcessModules().QueryHandle(pszModname, phmod);
}
