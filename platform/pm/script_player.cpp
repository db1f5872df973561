// The script player: waits until the application's threads are idle, then performs the next
// action as a person would (mouse clicks at a control's centre, keys to the focus window).
#include "script_player.h"

#include "desktop.h"
#include "pm_internal.h"

#include "display/png_writer.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

namespace pm {

namespace {

// One line naming each application thread that is not idle, by its windows.
std::string BusyThreadsLocked() {
    auto& st = State();
    std::string out;
    int n = 0;
    for (Queue* q : st.queues) {
        if (q->internal) continue;
        ++n;
        if (q->waiting && !HasPendingLocked(q)) continue;
        std::string windows;
        for (HWND h : st.topLevels) {
            Window* w = FindLocked(h);
            if (!w || w->queue != q) continue;
            if (!windows.empty()) windows += ", ";
            if (w->isMessageBox)
                windows += "a message box";
            else if (w->templateId)
                windows += "dialog " + std::to_string(w->templateId);
            else
                windows += "window \"" + w->text + "\"";
        }
        if (!out.empty()) out += "; ";
        out += "thread " + std::to_string(n) + " (" +
               (windows.empty() ? std::string("no window") : windows) + ")";
        if (q->inSend)
            out += " is busy with a message sent from another thread";
        else if (q->waiting)
            out += " has messages it has not taken";
        else
            out += " has not returned to its message loop";
    }
    if (st.threadsAwaitingQueue > 0) {
        if (!out.empty()) out += "; ";
        out += std::to_string(st.threadsAwaitingQueue) +
               " thread(s) with an anchor block and no message queue yet";
    }
    if (out.empty()) out = "no application thread has a message queue";
    return out;
}

// The active window's control with this id.
HWND ControlOfActive(ULONG id) {
    HWND active = WinQueryActiveWindow(HWND_DESKTOP);
    return active ? WinWindowFromID(active, id) : 0;
}

std::string TextOfWindow(HWND h) {
    std::string s(static_cast<std::size_t>(WinQueryWindowTextLength(h)) + 1, '\0');
    WinQueryWindowText(h, static_cast<LONG>(s.size()), s.data());
    s.resize(s.size() - 1);
    return s;
}

std::string WithoutMnemonic(std::string s) {
    std::erase(s, '~');
    return s;
}

// Where a person clicks a control: the middle of the part that takes the mouse (the field of
// a drop-down list, not the whole rectangle its open list would cover).
display::Point ClickPoint(HWND h) {
    std::lock_guard lock(State().mutex);
    Window* w = FindLocked(h);
    if (!w) return {0, 0};
    LONG ox, oy;
    ScreenOriginLocked(w, ox, oy);
    LONG bottom = w->hitHeight ? w->cy - w->hitHeight : 0;
    return {static_cast<int>(ox + w->cx / 2), static_cast<int>(oy + (bottom + w->cy) / 2)};
}

void Click(HWND h) {
    display::InputEvent ev;
    ev.button = 1;
    ev.pos = ClickPoint(h);
    ev.kind = display::InputEvent::MouseDown;
    RouteInput(ev);
    ev.kind = display::InputEvent::MouseUp;
    RouteInput(ev);
}

// Why a person could not use the control: "hidden", "disabled", or empty when they could.
std::string Unreachable(HWND h) {
    std::lock_guard lock(State().mutex);
    for (Window* w = FindLocked(h); w; w = FindLocked(w->parent)) {
        if (w->parent == HWND_OBJECT || !(w->style & WS_VISIBLE)) return "hidden";
        if (w->style & WS_DISABLED) return "disabled";
        if (w->parent == HWND_DESKTOP) break;
    }
    return {};
}

bool WaitForActive(bool (*match)(const Window*, ULONG), ULONG id, std::string& busy) {
    auto& st = State();
    std::unique_lock lock(st.mutex);
    auto ok = [&] {
        Window* a = FindLocked(st.active);
        return AllIdleLocked() && a && match(a, id);
    };
    if (st.idleCv.wait_for(lock, ScriptTimeout, ok)) return true;
    if (!AllIdleLocked()) busy = "; busy: " + BusyThreadsLocked();
    return false;
}

std::string ActiveDescription() {
    std::lock_guard lock(State().mutex);
    Window* a = FindLocked(State().active);
    if (!a) return "no window is active";
    if (a->isMessageBox) return "a message box is active";
    if (a->isDialog) return "dialog " + std::to_string(a->templateId) + " is active";
    return "window \"" + a->text + "\" is active";
}

std::string MessageBoxText() {
    std::lock_guard lock(State().mutex);
    Window* a = FindLocked(State().active);
    if (!a || !a->isMessageBox) return {};
    for (HWND c : a->children)
        if (Window* w = FindLocked(c); w && IsClass(w->className, WC_STATIC)) return w->text;
    return {};
}

bool Fail(std::string& why, std::string text) {
    why = std::move(text);
    return false;
}

void PlayerThread(std::vector<display::ScriptAction> actions) {
    HAB hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    {
        std::lock_guard lock(State().mutex);
        if (Queue* q = CurrentQueue()) q->internal = true;
    }
    WaitForDisplay(); // nobody clicks before the desktop is on the screen
    for (const display::ScriptAction& a : actions) {
        std::string why;
        if (!WaitUntilIdle(ScriptTimeout, why)) {
            std::fprintf(stderr,
                         "OS2_INPUT line %d: %s: the program was not idle within %d s: %s\n",
                         a.line, display::FormatScriptAction(a).c_str(),
                         static_cast<int>(ScriptTimeout.count()), why.c_str());
            std::fflush(nullptr);
            std::_Exit(ExitScriptFailed);
        }
        NoteNewActiveWindow();
        if (!RunScriptAction(a, why)) {
            std::fprintf(stderr, "OS2_INPUT line %d: %s: %s\n", a.line,
                         display::FormatScriptAction(a).c_str(), why.c_str());
            std::fflush(nullptr);
            std::_Exit(ExitScriptFailed);
        }
    }
    std::string busy;
    if (!WaitUntilIdle(ScriptTimeout, busy)) {
        std::fprintf(stderr,
                     "OS2_INPUT: after the script's end the program was not idle within %d s: %s\n",
                     static_cast<int>(ScriptTimeout.count()), busy.c_str());
        std::fflush(nullptr);
        std::_Exit(ExitScriptFailed);
    }
    NoteNewActiveWindow();
    std::fprintf(stderr, "OS2_INPUT: the script ended while the program waits for input (%s)\n",
                 ActiveDescription().c_str());
    std::fflush(nullptr);
    std::_Exit(ExitNoInput);
}

} // namespace

bool WaitUntilIdle(std::chrono::milliseconds limit, std::string& busy) {
    auto& st = State();
    std::unique_lock lock(st.mutex);
    if (st.idleCv.wait_for(lock, limit, [] { return AllIdleLocked(); })) return true;
    busy = BusyThreadsLocked();
    return false;
}

bool RunScriptAction(const display::ScriptAction& a, std::string& why) {
    using V = display::ScriptAction;
    switch (a.verb) {
    case V::Wait:
        if (std::string busy; !WaitForActive(
                [](const Window* w, ULONG id) {
                    return w->isDialog && w->templateId == id && (w->style & WS_VISIBLE);
                },
                static_cast<ULONG>(a.id), busy))
            return Fail(why, "dialog " + std::to_string(a.id) + " did not become active (" +
                                 ActiveDescription() + busy + ")");
        return true;
    case V::WaitMsgBox:
        if (std::string busy; !WaitForActive(
                [](const Window* w, ULONG) { return w->isMessageBox && (w->style & WS_VISIBLE); },
                0, busy))
            return Fail(why, "no message box became active (" + ActiveDescription() + busy + ")");
        return true;
    case V::ExpectMsgBox: {
        std::string t = MessageBoxText();
        if (t != a.text) return Fail(why, "the message box says \"" + t + "\"");
        return true;
    }
    case V::Close: {
        HWND active = WinQueryActiveWindow(HWND_DESKTOP);
        if (!active) return Fail(why, "no window is active");
        WinPostMsg(active, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_OTHER, TRUE));
        return true;
    }
    case V::Key: {
        display::InputEvent ev;
        ev.kind = display::InputEvent::KeyDown;
        ev.key = a.key;
        RouteInput(ev);
        return true;
    }
    case V::Answer: {
        HWND active = WinQueryActiveWindow(HWND_DESKTOP);
        for (HWND c = active ? WinQueryWindow(active, QW_TOP) : 0; c;
             c = WinQueryWindow(c, QW_NEXT))
            if (WinIsWindowVisible(c) && WithoutMnemonic(TextOfWindow(c)) == a.text &&
                (WinQueryWindowULong(c, QWL_STYLE) & BS_PRIMARYSTYLES) == BS_PUSHBUTTON) {
                Click(c);
                return true;
            }
        return Fail(why, "no button \"" + a.text + "\" (" + ActiveDescription() + ")");
    }
    case V::Screenshot: {
        int w = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
        int h = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
        display::Framebuffer fb(w, h);
        ComposeDesktop(fb);
        if (!display::WritePng(fb, a.text)) return Fail(why, "cannot write " + a.text);
        return true;
    }
    default:
        break;
    }
    // The rest address a control of the active window.
    HWND h = ControlOfActive(static_cast<ULONG>(a.id));
    if (!h)
        return Fail(why, "no control " + std::to_string(a.id) + " (" + ActiveDescription() + ")");
    switch (a.verb) {
    case V::ExpectText: {
        std::string t = TextOfWindow(h);
        if (t != a.text) return Fail(why, "the text is \"" + t + "\"");
        return true;
    }
    case V::ExpectChecked:
    case V::ExpectUnchecked: {
        bool checked = SHORT1FROMMR(WinSendMsg(h, BM_QUERYCHECK, nullptr, nullptr)) != 0;
        if (checked != (a.verb == V::ExpectChecked))
            return Fail(why, checked ? "it is checked" : "it is not checked");
        return true;
    }
    case V::ExpectEnabled:
    case V::ExpectDisabled: {
        bool enabled = WinIsWindowEnabled(h);
        if (enabled != (a.verb == V::ExpectEnabled))
            return Fail(why, enabled ? "it is enabled" : "it is disabled");
        return true;
    }
    default:
        break;
    }
    // A person could not click, type into or choose from a control they cannot reach.
    if (std::string state = Unreachable(h); !state.empty())
        return Fail(why, "control " + std::to_string(a.id) + " is " + state);
    switch (a.verb) {
    case V::Click:
        Click(h);
        return true;
    case V::Type:
        WinSetWindowText(h, a.text.c_str());
        return true;
    case V::Select:
    case V::SelectIndex: {
        LONG count =
            static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(h, LM_QUERYITEMCOUNT, nullptr, nullptr)));
        LONG pick = -1;
        if (a.verb == V::SelectIndex) {
            pick = a.index < count ? a.index : -1;
        } else {
            for (LONG i = 0; i < count && pick < 0; ++i) {
                char buf[512];
                WinSendMsg(h, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof buf), buf);
                if (a.text == buf) pick = i;
            }
        }
        if (pick < 0) return Fail(why, "no such row among " + std::to_string(count));
        WinSendMsg(h, LM_SELECTITEM, MPFROMSHORT(pick), MPFROMSHORT(TRUE));
        return true;
    }
    case V::Enter:
        if (!LONGFROMMR(WinSendMsg(h, WmEnterRowByText, MPFROMP(a.text.c_str()), nullptr)))
            return Fail(why, "no row \"" + a.text + "\"");
        return true;
    default:
        return Fail(why, "not supported");
    }
}

void StartScriptPlayer(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        std::fprintf(stderr, "OS2_INPUT: %s is a folder, not a script file\n", path.c_str());
        std::fflush(nullptr);
        std::_Exit(ExitScriptFailed);
    }
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "OS2_INPUT: cannot read %s\n", path.c_str());
        std::fflush(nullptr);
        std::_Exit(ExitScriptFailed);
    }
    std::string error;
    auto actions = display::ParseScript(in, error);
    if (!error.empty()) {
        std::fprintf(stderr, "OS2_INPUT: %s\n", error.c_str());
        std::fflush(nullptr);
        std::_Exit(ExitScriptFailed);
    }
    std::thread(PlayerThread, std::move(actions)).detach();
}

} // namespace pm
