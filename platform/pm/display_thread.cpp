// The display thread: brings up the backend, shows the composed desktop whenever it changed,
// and hands a person's input to the router. Also starts the script player.
#include "desktop.h"
#include "input_recorder.h"
#include "pm_internal.h"
#include "pm_unattended.h"
#include "script_player.h"

#include "display/colors.h"
#include "display/fonts.h"

#include <algorithm>
#include <atomic>
#include <cerrno> // program_invocation_short_name
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

namespace pm {

namespace {

// Wake may come from any thread; the mutex keeps the backend alive while it is called.
std::mutex gBackendMutex;
display::DisplayBackend* gBackend = nullptr;
std::condition_variable gDisplayReadyCv;
bool gDisplayReady = false; // the backend is up (or there is none to wait for)
std::once_flag gStartOnce;
std::atomic<bool> gStopDisplay{false};
std::atomic<bool> gAtExit{false};
std::atomic<bool> gDesktopStarted{false};
std::atomic<bool> gWithoutInput{false}; // the program answers its own windows

void SetDisplayReady() {
    std::lock_guard lock(gBackendMutex);
    gDisplayReady = true;
    gDisplayReadyCv.notify_all();
}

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

// A host display that does not answer (an X server on another machine that is gone) must not
// keep the program waiting invisibly: after a few seconds it ends as a platform that cannot
// start, naming the variable that pointed there.
constexpr auto kDisplayAnswerTime = std::chrono::seconds(5);

void WatchDisplayStart() {
    std::thread([] {
        std::unique_lock lock(gBackendMutex);
        if (gDisplayReadyCv.wait_for(lock, kDisplayAnswerTime, [] { return gDisplayReady; }))
            return;
        const char* variable =
            std::getenv("DISPLAY") && *std::getenv("DISPLAY") ? "DISPLAY" : "WAYLAND_DISPLAY";
        const char* value = std::getenv(variable);
        std::fprintf(stderr, "%s: no display: the display \"%s\" named by %s does not answer\n",
                     program_invocation_short_name, value ? value : "", variable);
        std::fflush(stderr);
        std::_Exit(ExitPlatformConfig);
    }).detach();
}

void DisplayThread(int width, int height) {
    std::string error;
    std::string kindError;
    if (display::ChooseBackendKind(kindError) == display::BackendKind::Sdl) WatchDisplayStart();
    auto backend = display::CreateBackend(width, height, error);
    if (!backend) {
        std::fprintf(stderr, "%s: no display: %s\n", program_invocation_short_name, error.c_str());
        std::fflush(stderr);
        std::_Exit(ExitPlatformConfig);
    }
    {
        std::lock_guard lock(gBackendMutex);
        gBackend = backend.get();
        gDisplayReady = true;
        gDisplayReadyCv.notify_all();
    }
    // The windows as composed, and the same with the pointer over them, as shown: a pointer
    // that moves is drawn again over the part of the desktop it left, without composing anew.
    display::Framebuffer desk(width, height, display::colors::Desktop);
    display::Framebuffer fb(width, height, display::colors::Desktop);
    display::Rect pointerArea;
    bool interactive = backend->Interactive();
    for (;;) {
        if (gStopDisplay) { // also when the stop came before the backend was there to wake
            EndDisplayThread(backend);
            return;
        }
        bool dirty, pointerMoved;
        {
            // Only this thread takes the flags down: a screenshot composes its own picture and
            // leaves the window's to be brought up to date here.
            std::lock_guard lock(State().mutex);
            dirty = std::exchange(State().desktopDirty, false);
            pointerMoved = std::exchange(State().pointerDirty, false);
        }
        if (interactive && dirty) {
            ComposeWindows(desk);
            fb = desk;
            pointerArea = DrawPointer(fb);
            backend->Present(fb, {});
        } else if (interactive && pointerMoved) {
            const display::Rect old = pointerArea;
            for (int y = old.yBottom; y < old.yTop; ++y)
                std::copy(desk.Row(y) + old.xLeft, desk.Row(y) + old.xRight, fb.Row(y) + old.xLeft);
            pointerArea = DrawPointer(fb);
            backend->Present(fb, {old, pointerArea});
        }
        if (dirty) NoteNewActiveWindow();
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
            // The person closed the desktop window: the active window is closed as its title
            // bar would close it, so that a program at work (an installation) can stop in order.
            // With no window open the machine is simply switched off.
            HWND active = 0;
            {
                std::lock_guard lock(State().mutex);
                active = State().active;
            }
            if (active != 0 && WinPostMsg(active, WM_CLOSE, nullptr, nullptr)) continue;
            std::fflush(nullptr);
            std::_Exit(0);
        }
        if (interactive) RouteInput(ev, true);
    }
}

} // namespace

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

void StartDesktopOnce() {
    std::call_once(gStartOnce, [] {
        gDesktopStarted = true;
        int w, h;
        {
            std::lock_guard lock(State().mutex);
            w = State().screenWidth;
            h = State().screenHeight;
        }
        const char* disp = std::getenv("OS2_DISPLAY");
        const char* input = std::getenv("OS2_INPUT");
        if (gWithoutInput.load() && input && *input) {
            std::fprintf(stderr, "%s: OS2_INPUT is not played: this run answers itself\n",
                         program_invocation_short_name);
            input = nullptr;
        }
        bool none = disp && std::strcmp(disp, "none") == 0;
        OpenRecorderFromEnvironment();
        if (none) SetDisplayReady();
        if (!none) {
            std::string error;
            display::BackendKind kind = display::ChooseBackendKind(error);
            if (!error.empty()) {
                std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, error.c_str());
                std::fflush(stderr);
                std::_Exit(ExitPlatformConfig);
            }
            if (const std::string font = display::MissingFontFile(); !font.empty()) {
                std::fprintf(stderr, "%s: font %s not found (install fonts-wine)\n",
                             program_invocation_short_name, font.c_str());
                std::fflush(stderr);
                std::_Exit(ExitPlatformConfig);
            }
            if (kind == display::BackendKind::Headless && !(input && *input) &&
                !gWithoutInput.load()) {
                std::fprintf(stderr,
                             "%s: the headless display needs an input script: set OS2_INPUT to "
                             "a script file, or run with a display (DISPLAY or OS2_DISPLAY=sdl)\n",
                             program_invocation_short_name);
                std::fflush(stderr);
                std::_Exit(ExitNoInput);
            }
            Runner().thread = std::thread(DisplayThread, w, h);
        }
        if (input && *input) StartScriptPlayer(input);
    });
}

} // namespace pm

BOOL PmRunWithoutInput() {
    if (pm::gDesktopStarted.load()) return FALSE;
    pm::gWithoutInput = true;
    return TRUE;
}
