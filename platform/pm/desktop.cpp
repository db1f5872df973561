// The desktop: composing the top-level windows, the display thread, and routing host input
// to the windows as PM messages.
#include "desktop.h"

#include "pm_internal.h"
#include "script_player.h"

#include "display/colors.h"
#include "display/fonts.h"
#include "display/painter.h"
#include "display/png_writer.h"
#include "display/script_recorder.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>

namespace pm {

namespace {

// Wake may come from any thread; the mutex keeps the backend alive while it is called.
std::mutex gBackendMutex;
display::DisplayBackend* gBackend = nullptr;
std::condition_variable gDisplayReadyCv;
bool gDisplayReady = false; // the backend is up (or there is none to wait for)

void SetDisplayReady() {
    std::lock_guard lock(gBackendMutex);
    gDisplayReady = true;
    gDisplayReadyCv.notify_all();
}
std::once_flag gStartOnce;

struct Placed {
    LONG x, y, cx, cy;
    std::shared_ptr<Surface> surface;
};

std::vector<Placed> VisibleTopLevels() {
    auto& st = State();
    std::lock_guard lock(st.mutex);
    std::vector<Placed> out;
    for (HWND h : st.topLevels) {
        Window* w = FindLocked(h);
        if (w && (w->style & WS_VISIBLE) && w->surface)
            out.push_back({w->x, w->y, w->cx, w->cy, w->surface});
    }
    st.desktopDirty = false;
    return out;
}

// The window and the point in its coordinates under a screen point; 0 for none.
HWND HitTestLocked(LONG x, LONG y, LONG& wx, LONG& wy) {
    auto& st = State();
    Window* top = nullptr;
    for (auto it = st.topLevels.rbegin(); it != st.topLevels.rend(); ++it) {
        Window* w = FindLocked(*it);
        if (!w || !(w->style & WS_VISIBLE)) continue;
        if (x >= w->x && x < w->x + w->cx && y >= w->y && y < w->y + w->cy) {
            top = w;
            break;
        }
    }
    if (!top) return 0;
    // A system-modal box takes all input while it is up.
    for (HWND h : st.topLevels) {
        Window* w = FindLocked(h);
        if (w && w->systemModal && (w->style & WS_VISIBLE) && w != top) return 0;
    }
    if (top->style & WS_DISABLED) return 0;
    Window* at = top;
    wx = x - top->x;
    wy = y - top->y;
    for (;;) {
        Window* hit = nullptr;
        for (auto it = at->children.rbegin(); it != at->children.rend(); ++it) {
            Window* c = FindLocked(*it);
            if (!c || !(c->style & WS_VISIBLE)) continue;
            LONG bottom = c->hitHeight ? c->y + c->cy - c->hitHeight : c->y;
            if (wx >= c->x && wx < c->x + c->cx && wy >= bottom && wy < c->y + c->cy) {
                hit = c;
                break;
            }
        }
        if (!hit) break;
        if (hit->style & WS_DISABLED) return 0;
        wx -= hit->x;
        wy -= hit->y;
        at = hit;
    }
    return at->hwnd;
}

// A frame dragged by its title bar follows the mouse until the button is released.
struct Drag {
    HWND frame = 0;
    LONG fromX = 0, fromY = 0;
    LONG frameX = 0, frameY = 0;
};
Drag gDrag;

// The title bar's text area (not its buttons) of a frame that is not maximised.
bool OnTitleBarLocked(const Window* w, LONG x, LONG y) {
    if (!w || w->parent != HWND_DESKTOP || (w->style & WS_MAXIMIZED)) return false;
    LONG b = FrameBorderWidth(w->frameFlags);
    LONG t = TitleBarHeight(w->frameFlags);
    if (t == 0 || y < w->cy - b - t || y >= w->cy - b) return false;
    LONG buttons =
        ((w->frameFlags & FCF_MINBUTTON) ? t : 0) + ((w->frameFlags & FCF_MAXBUTTON) ? t : 0);
    LONG left = b + ((w->frameFlags & FCF_SYSMENU) ? t : 0);
    return x >= left && x < w->cx - b - buttons;
}

void PostLocked(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* w = FindLocked(hwnd);
    if (!w || !w->queue) return;
    w->queue->posted.push_back(QMSG{hwnd, msg, mp1, mp2, 0, {0, 0}, 0});
    w->queue->cv.notify_all();
}

std::unique_ptr<display::ScriptRecorder>& Recorder() {
    static std::unique_ptr<display::ScriptRecorder> r;
    return r;
}

// Keys typed into an entry field are recorded as one "type" with the text it ended with.
HWND gTypedInto = 0;

void FlushTypingLocked() {
    auto& rec = Recorder();
    Window* w = FindLocked(gTypedInto);
    gTypedInto = 0;
    if (!rec || !w) return;
    display::ScriptAction a;
    a.verb = display::ScriptAction::Type;
    a.id = static_cast<int>(w->id);
    a.text = w->text;
    rec->Record(a);
}

bool IsEntryField(HWND h) {
    Window* w = FindLocked(h);
    return w && w->className == "#6";
}

// OS2_RECORD: a click on a control of the active window, as a script would say it.
void RecordClickLocked(HWND hwnd) {
    auto& rec = Recorder();
    if (!rec) return;
    if (gTypedInto && gTypedInto != hwnd) FlushTypingLocked();
    Window* w = FindLocked(hwnd);
    Window* top = w ? TopLevelOfLocked(w) : nullptr;
    if (!w || !top || w == top) return;
    display::ScriptAction a;
    if (top->isMessageBox && w->className == "#3") {
        a.verb = display::ScriptAction::Answer;
        a.text = w->text;
    } else {
        a.verb = display::ScriptAction::Click;
        a.id = static_cast<int>(w->id);
    }
    rec->Record(a);
}

std::atomic<bool> gStopDisplay{false};

void DisplayThread(int width, int height);

std::atomic<bool> gAtExit{false};

// The display thread ends when the application's last queue goes, or at the latest when the
// program's statics go at exit.
struct DisplayRunner {
    std::mutex mutex;
    std::thread thread;
    void Stop() {
        std::lock_guard lock(mutex);
        gStopDisplay = true;
        WakeDisplay();
        if (thread.joinable()) thread.join();
    }
    ~DisplayRunner() {
        gAtExit = true;
        Stop();
    }
};

DisplayRunner& Runner() {
    static DisplayRunner runner;
    return runner;
}

// Leaves the thread; at exit a window system's backend is left to the process's end, since the
// graphics driver behind it may already have torn itself down.
void EndDisplayThread(std::unique_ptr<display::DisplayBackend>& backend) {
    {
        std::lock_guard lock(gBackendMutex);
        gBackend = nullptr;
    }
    if (gAtExit && backend->Interactive()) (void)backend.release();
}

void DisplayThread(int width, int height) {
    std::string error;
    auto backend = display::CreateBackend(width, height, error);
    if (!backend) {
        std::fprintf(stderr, "kvinst: no display: %s\n", error.c_str());
        std::fflush(stderr);
        std::_Exit(ExitPlatformConfig);
    }
    {
        std::lock_guard lock(gBackendMutex);
        gBackend = backend.get();
        gDisplayReady = true;
        gDisplayReadyCv.notify_all();
    }
    display::Framebuffer fb(width, height, display::colors::Desktop);
    bool interactive = backend->Interactive();
    for (;;) {
        if (gStopDisplay) { // also when the stop came before the backend was there to wake
            EndDisplayThread(backend);
            return;
        }
        bool dirty;
        {
            std::lock_guard lock(State().mutex);
            dirty = State().desktopDirty;
        }
        if (dirty) {
            ComposeDesktop(fb);
            backend->Present(fb, {});
            NoteNewActiveWindow();
        }
        display::InputEvent ev;
        bool got = backend->WaitEvent(ev, -1);
        if (gStopDisplay) {
            EndDisplayThread(backend);
            return;
        }
        if (!got) {
            NoteNewActiveWindow();
            continue;
        }
        if (ev.kind == display::InputEvent::Quit) {
            // The person closed the desktop: the machine is switched off.
            std::fflush(nullptr);
            std::_Exit(0);
        }
        if (interactive) RouteInput(ev, true);
    }
}

} // namespace

void SetDesktopSize(int width, int height) {
    auto& st = State();
    std::lock_guard lock(st.mutex);
    if (width > 0 && height > 0) {
        st.screenWidth = width;
        st.screenHeight = height;
    }
}

void NotifyDesktopChanged() {
    auto& st = State();
    {
        std::lock_guard lock(st.mutex);
        st.desktopDirty = true;
        st.idleCv.notify_all();
    }
    WakeDisplay();
}

void StopDisplay() {
    Runner().Stop();
}

void WaitForDisplay() {
    std::unique_lock lock(gBackendMutex);
    gDisplayReadyCv.wait(lock, [] { return gDisplayReady; });
}

void WakeDisplay() {
    std::lock_guard lock(gBackendMutex);
    if (gBackend) gBackend->Wake();
}

void ComposeDesktop(display::Framebuffer& fb) {
    auto placed = VisibleTopLevels();
    display::Painter p(fb, fb.Bounds(), {0, 0});
    p.FillRect(fb.Bounds(), display::colors::Desktop);
    for (const Placed& w : placed) {
        std::lock_guard slock(w.surface->mutex);
        const display::Framebuffer& s = w.surface->fb;
        w.surface->fresh = false;
        for (int y = 0; y < std::min<int>(s.Height(), w.cy); ++y) {
            int sy = w.y + y;
            if (sy < 0 || sy >= fb.Height()) continue;
            const display::Color* src = s.Row(y);
            display::Color* dst = fb.Row(sy);
            for (int x = 0; x < std::min<int>(s.Width(), w.cx); ++x) {
                int sx = w.x + x;
                if (sx >= 0 && sx < fb.Width()) dst[sx] = src[x];
            }
        }
    }
    fb.AddDamage(fb.Bounds());
}

void RouteInput(const display::InputEvent& ev, bool fromPerson) {
    using K = display::InputEvent;
    auto& st = State();
    std::lock_guard lock(st.mutex);
    switch (ev.kind) {
    case K::MouseMove:
        if (Window* w = FindLocked(gDrag.frame)) {
            w->x = gDrag.frameX + ev.pos.x - gDrag.fromX;
            w->y = gDrag.frameY + ev.pos.y - gDrag.fromY;
            st.desktopDirty = true;
            WakeDisplay();
        }
        return;
    case K::MouseDown:
    case K::MouseUp:
    case K::MouseDoubleClick: {
        if (ev.button != 1) return;
        if (ev.kind == K::MouseUp && gDrag.frame) {
            gDrag = Drag{};
            return;
        }
        LONG wx = 0, wy = 0;
        HWND h = HitTestLocked(ev.pos.x, ev.pos.y, wx, wy);
        if (!h) return;
        if (ev.kind == K::MouseDown) {
            if (Window* top = TopLevelOfLocked(FindLocked(h))) SetActiveLocked(top->hwnd);
            if (fromPerson) RecordClickLocked(h);
            if (OnTitleBarLocked(FindLocked(h), wx, wy)) {
                Window* w = FindLocked(h);
                gDrag = Drag{h, ev.pos.x, ev.pos.y, w->x, w->y};
                return;
            }
        }
        ULONG msg = ev.kind == K::MouseDown ? WM_BUTTON1DOWN
                    : ev.kind == K::MouseUp ? WM_BUTTON1UP
                                            : WM_BUTTON1DBLCLK;
        PostLocked(h, msg, MPFROM2SHORT(wx, wy), MPFROM2SHORT(0, ev.modifiers));
        return;
    }
    case K::KeyDown:
        if (!st.focus) st.focus = st.active; // keys still reach the active window
        if (!st.focus || !ev.key) return;
        if (auto& rec = Recorder(); rec && fromPerson) {
            bool editing = ev.key == display::VkBackspace || ev.key == display::VkDelete ||
                           ev.key == display::VkLeft || ev.key == display::VkRight ||
                           ev.key == display::VkHome || ev.key == display::VkEnd;
            if (editing && IsEntryField(st.focus)) {
                gTypedInto = st.focus;
            } else {
                if (gTypedInto) FlushTypingLocked();
                display::ScriptAction a;
                a.verb = display::ScriptAction::Key;
                a.key = ev.key;
                a.text = std::string(display::KeyName(ev.key));
                if (!a.text.empty()) rec->Record(a);
            }
        }
        PostLocked(st.focus, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY | ev.modifiers, 1, 0),
                   MPFROM2SHORT(0, ev.key));
        return;
    case K::Char:
        if (!st.focus || ev.ch < 0x20) return;
        if (fromPerson && IsEntryField(st.focus)) gTypedInto = st.focus;
        PostLocked(st.focus, WM_CHAR, MPFROMSH2CH(KC_CHAR | ev.modifiers, 1, 0),
                   MPFROM2SHORT(ev.ch, 0));
        return;
    default:
        return;
    }
}

bool AllIdleLocked() {
    auto& st = State();
    bool any = false;
    for (Queue* q : st.queues) {
        if (q->internal) continue;
        any = true;
        if (!q->waiting || HasPendingLocked(q)) return false;
    }
    return any;
}

void NoteNewActiveWindow() {
    static const char* dir = std::getenv("OS2_SCREENSHOTS");
    bool shoot = dir && *dir;
    if (!shoot && !Recorder()) {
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
        if (auto& rec = Recorder(); rec && (a->isMessageBox || a->templateId)) {
            if (gTypedInto) FlushTypingLocked();
            display::ScriptAction wait;
            wait.verb =
                a->isMessageBox ? display::ScriptAction::WaitMsgBox : display::ScriptAction::Wait;
            wait.id = static_cast<int>(a->templateId);
            rec->Record(wait);
        }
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

void StartDesktopOnce() {
    std::call_once(gStartOnce, [] {
        int w, h;
        {
            std::lock_guard lock(State().mutex);
            w = State().screenWidth;
            h = State().screenHeight;
        }
        const char* disp = std::getenv("OS2_DISPLAY");
        const char* input = std::getenv("OS2_INPUT");
        bool none = disp && std::strcmp(disp, "none") == 0;
        if (const char* rec = std::getenv("OS2_RECORD"); rec && *rec)
            Recorder() = std::make_unique<display::ScriptRecorder>(rec);
        if (none) SetDisplayReady();
        if (!none) {
            std::string error;
            display::BackendKind kind = display::ChooseBackendKind(error);
            if (!error.empty()) {
                std::fprintf(stderr, "kvinst: %s\n", error.c_str());
                std::fflush(stderr);
                std::_Exit(ExitPlatformConfig);
            }
            if (const std::string font = display::MissingFontFile(); !font.empty()) {
                std::fprintf(stderr, "kvinst: font %s not found (install fonts-wine)\n",
                             font.c_str());
                std::fflush(stderr);
                std::_Exit(ExitPlatformConfig);
            }
            if (kind == display::BackendKind::Headless && !(input && *input)) {
                std::fprintf(stderr,
                             "kvinst: the headless display needs an input script: set OS2_INPUT to "
                             "a script file, or run with a display (DISPLAY or OS2_DISPLAY=sdl)\n");
                std::fflush(stderr);
                std::_Exit(ExitNoInput);
            }
            Runner().thread = std::thread(DisplayThread, w, h);
        }
        if (input && *input) StartScriptPlayer(input);
    });
}

} // namespace pm
