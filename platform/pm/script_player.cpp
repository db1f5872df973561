// The script player: waits until the application's threads are idle, then performs the next
// action as a person would (mouse clicks at a control's centre, keys to the focus window).
#include "script_player.h"

#include "desktop.h"
#include "pm_internal.h"

#include "display/png_writer.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

namespace pm {

namespace {

constexpr auto WaitTimeout = std::chrono::seconds(20);

void WaitIdle() {
    auto& st = State();
    std::unique_lock lock(st.mutex);
    st.idleCv.wait(lock, [] { return AllIdleLocked(); });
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

void Click(HWND h) {
    SWP swp;
    WinQueryWindowPos(h, &swp);
    POINTL centre{swp.cx / 2, swp.cy / 2};
    WinMapWindowPoints(h, HWND_DESKTOP, &centre, 1);
    display::InputEvent ev;
    ev.button = 1;
    ev.pos = {static_cast<int>(centre.x), static_cast<int>(centre.y)};
    ev.kind = display::InputEvent::MouseDown;
    RouteInput(ev);
    ev.kind = display::InputEvent::MouseUp;
    RouteInput(ev);
}

bool WaitForActive(bool (*match)(const Window*, ULONG), ULONG id) {
    auto& st = State();
    std::unique_lock lock(st.mutex);
    auto ok = [&] {
        Window* a = FindLocked(st.active);
        return AllIdleLocked() && a && match(a, id);
    };
    return st.idleCv.wait_for(lock, WaitTimeout, ok);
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
        if (Window* w = FindLocked(c); w && w->className == "#5") return w->text;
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
        WaitIdle();
        NoteNewActiveWindow();
        std::string why;
        if (!RunScriptAction(a, why)) {
            std::fprintf(stderr, "OS2_INPUT line %d: %s: %s\n", a.line,
                         display::FormatScriptAction(a).c_str(), why.c_str());
            std::fflush(nullptr);
            std::_Exit(ExitScriptFailed);
        }
    }
    WaitIdle();
    NoteNewActiveWindow();
    std::fprintf(stderr, "OS2_INPUT: the script ended while the program waits for input (%s)\n",
                 ActiveDescription().c_str());
    std::fflush(nullptr);
    std::_Exit(ExitNoInput);
}

} // namespace

bool RunScriptAction(const display::ScriptAction& a, std::string& why) {
    using V = display::ScriptAction;
    switch (a.verb) {
    case V::Wait:
        if (!WaitForActive(
                [](const Window* w, ULONG id) {
                    return w->isDialog && w->templateId == id && (w->style & WS_VISIBLE);
                },
                static_cast<ULONG>(a.id)))
            return Fail(why, "dialog " + std::to_string(a.id) + " did not become active (" +
                                 ActiveDescription() + ")");
        return true;
    case V::WaitMsgBox:
        if (!WaitForActive(
                [](const Window* w, ULONG) { return w->isMessageBox && (w->style & WS_VISIBLE); },
                0))
            return Fail(why, "no message box became active (" + ActiveDescription() + ")");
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
    case V::Click:
        if (!WinIsWindowVisible(h)) return Fail(why, "the control is hidden");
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
