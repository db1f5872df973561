// The registry of compiled resources and the images decoded from them.
#include "resource_table.h"
#include "pm_internal.h"
#include "resource_images.h"

#include <map>
#include <mutex>
#include <vector>

namespace pm::rc {

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<const Module*> modules;
    std::map<std::uint32_t, std::shared_ptr<const display::Image>> bitmaps;
    std::map<std::uint32_t, std::shared_ptr<const display::Image>> pointers;
};

Registry& Reg() {
    // Allocated once and never deleted, so it stays usable during static destruction.
    static Registry* r = new Registry;
    return *r;
}

// Walks modules in registration order and returns the first item with the id, so the earlier
// module wins on a duplicate id. The result points into that module's own tables.
template <typename T, typename F> const T* Find(std::uint32_t id, F pick) {
    std::lock_guard lock(Reg().mutex);
    for (const Module* m : Reg().modules) {
        auto [items, count] = pick(*m);
        for (std::uint32_t i = 0; i < count; ++i)
            if (items[i].id == id) return &items[i];
    }
    return nullptr;
}

// A missing resource gives null. The lock is held through decoding and the result is cached,
// including null when the data does not decode, so each id is decoded at most once.
std::shared_ptr<const display::Image>
Decode(const Binary* b, std::map<std::uint32_t, std::shared_ptr<const display::Image>>& cache,
       std::uint32_t id) {
    if (!b) return nullptr;
    std::lock_guard lock(Reg().mutex);
    auto it = cache.find(id);
    if (it != cache.end()) return it->second;
    auto img = display::DecodeImage({b->data, b->size});
    std::shared_ptr<const display::Image> p =
        img ? std::make_shared<const display::Image>(std::move(*img)) : nullptr;
    cache[id] = p;
    return p;
}

} // namespace

// Only the address is kept, so the module must stay alive as long as lookups can run.
void Register(const Module& module) {
    std::lock_guard lock(Reg().mutex);
    Reg().modules.push_back(&module);
}

const Dialog* FindDialog(std::uint32_t id) {
    return Find<Dialog>(id, [](const Module& m) { return std::pair(m.dialogs, m.dialogCount); });
}

const Binary* FindBitmap(std::uint32_t id) {
    return Find<Binary>(id, [](const Module& m) { return std::pair(m.bitmaps, m.bitmapCount); });
}

const Binary* FindPointer(std::uint32_t id) {
    return Find<Binary>(id, [](const Module& m) { return std::pair(m.pointers, m.pointerCount); });
}

} // namespace pm::rc

namespace pm {

std::shared_ptr<const display::Image> BitmapImage(ULONG id) {
    static std::map<std::uint32_t, std::shared_ptr<const display::Image>> cache;
    return rc::Decode(rc::FindBitmap(id), cache, id);
}

std::shared_ptr<const display::Image> PointerImage(HPOINTER hptr) {
    static std::map<std::uint32_t, std::shared_ptr<const display::Image>> cache;
    // A handle holds PointerHandleBase in its high half and the id in its low half: 0x7E000005 is
    // pointer 5. Any other handle, including 0, gives null.
    if ((hptr & 0xFFFF0000u) != PointerHandleBase) return nullptr;
    ULONG id = hptr & 0xFFFF;
    return rc::Decode(rc::FindPointer(id), cache, id);
}

} // namespace pm

using namespace pm;

// Returns 0 with PMERR_RESOURCE_NOT_FOUND when no module has the id; otherwise id 5 gives handle
// 0x7E000005.
HPOINTER WinLoadPointer(HWND, HMODULE_PM, ULONG idres) {
    if (!rc::FindPointer(idres)) {
        SetLastError(PMERR_RESOURCE_NOT_FOUND);
        return 0;
    }
    return PointerHandleBase | (idres & 0xFFFF);
}

// WinLoadPointer allocates nothing for a handle, so destroying one only reports success.
BOOL WinDestroyPointer(HPOINTER) {
    return TRUE;
}
