// A dialog or message box that became active, once everything is idle: its screenshot goes to
// OS2_SCREENSHOTS and the wait for it to OS2_RECORD.
#include "desktop.h"
#include "input_recorder.h"
#include "pm_internal.h"

#include "display/png_writer.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace pm {

void NoteNewActiveWindow() {
    static const char* dir = std::getenv("OS2_SCREENSHOTS");
    bool shoot = dir && *dir;
    if (!shoot && !Recording()) {
        std::lock_guard lock(State().mutex);
        State().activeNotePending = false;
        return;
    }
    static std::mutex mutex;
    static std::set<HWND> shot; // a dialog active again after a message box is not new
    static int counter = 0;
    std::lock_guard guard(mutex);
    std::string name;
    int w, h;
    {
        auto& st = State();
        std::lock_guard lock(st.mutex);
        Window* a = FindLocked(st.active);
        if (!AllIdleLocked()) return;
        st.activeNotePending = false;
        if (!a || shot.count(a->hwnd) || !a->isDialog) return;
        shot.insert(a->hwnd);
        name = a->isMessageBox ? "msgbox" : "dialog" + std::to_string(a->templateId);
        RecordWaitLocked(a);
        w = st.screenWidth;
        h = st.screenHeight;
    }
    if (!shoot) return;
    display::Framebuffer fb(w, h);
    ComposeDesktop(fb);
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%03d-", ++counter);
    std::filesystem::create_directories(dir);
    display::WritePng(fb, std::filesystem::path(dir) / (prefix + name + ".png"));
}

} // namespace pm
