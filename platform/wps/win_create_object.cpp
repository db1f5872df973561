// WinCreateObject and WinRegisterObjectClass: each call reads the machine's object store, changes
// it and writes it back, so another process (os2machine desktop) always sees a whole store.
#include "os2_cp.h"
#include "os2_wps.h"

#include "machine_config.h"
#include "wps_object_store.h"

#include <mutex>
#include <optional>

namespace {

std::mutex storeMutex;

machine::CreateMode ModeFromFlags(ULONG flags) {
    switch (flags) {
    case CO_REPLACEIFEXISTS:
        return machine::CreateMode::ReplaceIfExists;
    case CO_UPDATEIFEXISTS:
        return machine::CreateMode::UpdateIfExists;
    default:
        return machine::CreateMode::FailIfExists;
    }
}

// A folder object is also a directory, as on OS/2; its parents come first in the store, and a
// folder whose directory went missing gets it back.
void MakeFolderDirectories(const machine::WpsObjectStore& store) {
    for (const auto& o : store.Objects())
        if (o.IsFolder() && !o.directory.empty()) DosCreateDir(o.directory.c_str(), nullptr);
}

// Runs change on the machine's store and writes it back when change returns true.
template <typename Change> bool ChangeStore(Change change) {
    std::lock_guard lock(storeMutex);
    try {
        const machine::MachineConfig& m = machine::CurrentMachine();
        const auto file = machine::WpsStoreFile(m.folder);
        machine::WpsObjectStore store = machine::WpsObjectStore::Load(file, m.bootDrive);
        if (!change(store)) return false;
        store.Save(file);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

HOBJECT WinCreateObject(PCSZ pszClassName, PCSZ pszTitle, PCSZ pszSetupString, PCSZ pszLocation,
                        ULONG ulFlags) {
    if (!pszClassName || !pszLocation) return 0;
    if (ulFlags > CO_UPDATEIFEXISTS) return 0;
    HOBJECT handle = 0;
    std::optional<machine::WpsObjectStore> written;
    const bool created = ChangeStore([&](machine::WpsObjectStore& store) {
        handle =
            store.Create(pszClassName, pszTitle ? pszTitle : "",
                         pszSetupString ? pszSetupString : "", pszLocation, ModeFromFlags(ulFlags));
        if (handle != 0) written = store;
        return handle != 0;
    });
    if (!created) return 0; // a damaged or unwritable store: the object was not created
    MakeFolderDirectories(*written);
    return handle;
}

HOBJECT WinQueryObject(PCSZ pszObjectID) {
    if (!pszObjectID || !*pszObjectID) return 0;
    HOBJECT found = 0;
    ChangeStore([&](machine::WpsObjectStore& store) {
        const machine::WpsObject* o = pszObjectID[0] == '<' ? store.FindById(pszObjectID)
                                                            : store.ResolveLocation(pszObjectID);
        if (o) found = o->handle;
        return false;
    });
    return found;
}

BOOL WinDestroyObject(HOBJECT hObject) {
    // A folder is a directory too; what the user put into it as files stays, and so does it.
    // The directories go before the store is written: a program ended between the two leaves
    // the object in the store, where a later run finds and destroys it, never a directory that
    // no object accounts for. A store that cannot be written gets its directories back.
    std::vector<std::string> removed;
    const bool done = ChangeStore([&](machine::WpsObjectStore& store) {
        const auto gone = store.Destroy(hObject);
        if (!gone) return false;
        for (const std::string& dir : *gone)
            if (DosDeleteDir(dir.c_str()) == NO_ERROR) removed.push_back(dir);
        return true;
    });
    if (!done)
        for (auto dir = removed.rbegin(); dir != removed.rend(); ++dir)
            DosCreateDir(dir->c_str(), nullptr);
    return done;
}

HOBJECT WinMoveObject(HOBJECT hObjectofObject, HOBJECT hObjectofDest, ULONG) {
    const bool moved = ChangeStore(
        [&](machine::WpsObjectStore& store) { return store.Move(hObjectofObject, hObjectofDest); });
    return moved ? hObjectofObject : 0;
}

ULONG WinQueryFolderContents(HOBJECT hFolder, HOBJECT* pObjects, ULONG max) {
    std::vector<std::uint32_t> contents;
    ChangeStore([&](machine::WpsObjectStore& store) {
        contents = store.Contents(hFolder);
        return false;
    });
    for (ULONG i = 0; i < max && i < contents.size() && pObjects; ++i)
        pObjects[i] = contents[i];
    return static_cast<ULONG>(contents.size());
}

BOOL WinRegisterObjectClass(PCSZ pszClassName, PCSZ pszModName) {
    (void)pszModName;
    if (!pszClassName || !*pszClassName) return FALSE;
    return ChangeStore([&](machine::WpsObjectStore& store) {
        store.RegisterClass(pszClassName);
        return true;
    });
}
