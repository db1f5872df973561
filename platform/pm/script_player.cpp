// The script player: waits until the application's threads are idle, then performs the next
// action as a person would (mouse clicks at a control's centre, keys to the focus window).
#include "script_player.h"

#include "desktop.h"
#include "pm_internal.h"

#include "display/png_writer.h"
#include "pm_script_names.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace pm {

namespace {

// A thread of the process, other than the caller, that is on a CPU or in uninterruptible I/O:
// a thread just started that has not reached the PM yet (between its creation and its first
// message queue), or work done outside any message queue. Says which, or empty when none is.
std::string RunningThreadOtherThanCaller() {
    const pid_t self = static_cast<pid_t>(::syscall(SYS_gettid));
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks) return {};
    std::string found;
    while (dirent* e = ::readdir(tasks)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9' || std::atoi(e->d_name) == self) continue;
        std::ifstream stat(std::string("/proc/self/task/") + e->d_name + "/stat");
        std::string line;
        std::getline(stat, line);
        // "tid (name) S ...": the name may hold anything, the state follows its last ')'.
        std::size_t close = line.rfind(')');
        if (close == std::string::npos || close + 2 >= line.size()) continue;
        char state = line[close + 2];
        if (state == 'R' || state == 'D') {
            std::size_t open = line.find('(');
            found = "thread " + std::string(e->d_name) + " \"" +
                    line.substr(open + 1, close - open - 1) +
                    "\" is running outside a message queue";
            break;
        }
    }
    ::closedir(tasks);
    return found;
}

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
    if (std::string running = RunningThreadOtherThanCaller(); !running.empty()) {
        if (!out.empty()) out += "; ";
        out += running;
    }
    if (out.empty()) out = "no application thread has a message queue";
    return out;
}

// Every application thread idle in the PM, and no other thread at work. The threads are looked
// at with the mutex released: a thread on its way to its first queue may be blocked on it.
bool IdleLocked(std::unique_lock<std::mutex>& lock) {
    auto& st = State();
    if (!AllIdleLocked()) return false;
    const std::uint64_t handled = st.messagesHandled.load();
    lock.unlock();
    const bool running = !RunningThreadOtherThanCaller().empty();
    lock.lock();
    return !running && AllIdleLocked() && st.messagesHandled.load() == handled;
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

// Waits with State().mutex held until ok() holds; gives up once the program has made no
// progress for limit (a long extraction that keeps handling messages is not cut short).
template <class Pred>
bool WaitWhileProgressing(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds limit,
                          Pred ok) {
    using Clock = std::chrono::steady_clock;
    auto& st = State();
    std::uint64_t seen = st.messagesHandled.load();
    Clock::time_point quietSince = Clock::now();
    for (;;) {
        if (ok()) return true;
        Clock::time_point now = Clock::now();
        if (now - quietSince >= limit) return false;
        // Progress and threads outside the PM do not wake the wait; they are looked at every
        // slice.
        st.idleCv.wait_for(lock, std::min<Clock::duration>(quietSince + limit - now,
                                                           std::chrono::milliseconds(5)));
        if (std::uint64_t n = st.messagesHandled.load(); n != seen) {
            seen = n;
            quietSince = Clock::now();
        }
    }
}

bool WaitForActive(bool (*match)(const Window*, ULONG), ULONG id, std::string& busy) {
    auto& st = State();
    std::unique_lock lock(st.mutex);
    auto ok = [&] {
        if (!IdleLocked(lock)) return false;
        Window* a = FindLocked(st.active); // looked up after the lock was taken again
        return a && match(a, id);
    };
    if (WaitWhileProgressing(lock, ScriptTimeout(), ok)) return true;
    if (!IdleLocked(lock)) busy = "; busy: " + BusyThreadsLocked();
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

// The names scripts may use for ids.
struct ScriptNames {
    std::mutex mutex;
    std::map<std::string, int> ids;
};
ScriptNames& Names() {
    static ScriptNames* names = new ScriptNames; // a player may look up during the exit
    return *names;
}

// The script being played, and how far: the line at next is the first not yet played. An
// action that acts counts as played once it starts (the program may end from it); a wait or
// an expectation once it held.
struct PlayedScript {
    std::vector<display::ScriptAction> actions;
    std::atomic<std::size_t> next{0};
};
std::atomic<PlayedScript*> gScript{nullptr};

// Ends the process with one line on standard error.
[[noreturn]] void EndScript(int code, const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(nullptr);
    std::_Exit(code);
}

std::string LinePrefix(const display::ScriptAction& a) {
    return "OS2_INPUT line " + std::to_string(a.line) + ": " + display::FormatScriptAction(a);
}

// A program that ends with lines of its script unplayed did not do what the script checks.
void CheckScriptPlayedAtExit() {
    PlayedScript* script = gScript.load();
    if (!script) return;
    std::size_t next = script->next.load();
    if (next >= script->actions.size()) return;
    const display::ScriptAction& a = script->actions[next];
    if (a.verb == display::ScriptAction::Exit) return; // the end the script waits for
    EndScript(ExitScriptFailed, LinePrefix(a) + ": the program ended before this line was played");
}

bool Acts(display::ScriptAction::Verb v) {
    using V = display::ScriptAction;
    switch (v) {
    case V::Wait:
    case V::WaitMsgBox:
    case V::ExpectText:
    case V::ExpectMsgBox:
    case V::ExpectChecked:
    case V::ExpectUnchecked:
    case V::ExpectEnabled:
    case V::ExpectDisabled:
    case V::Exit:
        return false;
    default:
        return true;
    }
}

// The program should end now: waits for it as long as it makes progress.
[[noreturn]] void AwaitProgramEnd(const display::ScriptAction& a) {
    auto& st = State();
    std::unique_lock lock(st.mutex);
    WaitWhileProgressing(lock, ScriptTimeout(), [] { return false; });
    lock.unlock();
    EndScript(ExitScriptFailed,
              LinePrefix(a) + ": the program did not end (" + ActiveDescription() + ")");
}

void PlayerThread(PlayedScript* script) {
    HAB hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    {
        std::lock_guard lock(State().mutex);
        if (Queue* q = CurrentQueue()) q->internal = true;
    }
    WaitForDisplay(); // nobody clicks before the desktop is on the screen
    char quiet[64];
    std::snprintf(quiet, sizeof quiet, "made no progress for %g s",
                  static_cast<double>(ScriptTimeout().count()) / 1000);
    const std::string notIdle = std::string(": the program was not idle and ") + quiet + ": ";
    for (std::size_t i = 0; i < script->actions.size(); ++i) {
        const display::ScriptAction& a = script->actions[i];
        std::string why;
        if (a.verb == display::ScriptAction::Exit) AwaitProgramEnd(a);
        if (!WaitUntilIdle(ScriptTimeout(), why))
            EndScript(ExitScriptFailed, LinePrefix(a) + notIdle + why);
        NoteNewActiveWindow();
        if (Acts(a.verb)) script->next = i + 1;
        if (!RunScriptAction(a, why)) EndScript(ExitScriptFailed, LinePrefix(a) + ": " + why);
        script->next = i + 1;
    }
    std::string busy;
    if (!WaitUntilIdle(ScriptTimeout(), busy))
        EndScript(ExitScriptFailed, "OS2_INPUT: after the script's end" + notIdle + busy);
    NoteNewActiveWindow();
    EndScript(ExitNoInput, "OS2_INPUT: the script ended while the program waits for input (" +
                               ActiveDescription() + ")");
}

// The id an action names, looked up when it was given by name.
bool ResolveId(const display::ScriptAction& a, int& id, std::string& why) {
    id = a.id;
    if (a.idName.empty() || ScriptNameToId(a.idName, id)) return true;
    return Fail(why, "no id is named " + a.idName);
}

std::string IdText(const display::ScriptAction& a) {
    return a.idName.empty() ? std::to_string(a.id) : a.idName;
}

std::chrono::milliseconds TimeoutFromEnvironment() {
    const char* text = std::getenv("OS2_SCRIPT_TIMEOUT");
    if (!text || !*text) return DefaultScriptTimeout;
    double seconds = 0;
    auto [end, ec] = std::from_chars(text, text + std::strlen(text), seconds);
    if (ec != std::errc() || *end != '\0' || !(seconds > 0) || seconds > 1e6) {
        std::fprintf(
            stderr, "OS2_SCRIPT_TIMEOUT: expected a number of seconds above 0, found '%s'\n", text);
        std::fflush(nullptr);
        std::_Exit(ExitPlatformConfig);
    }
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

} // namespace

std::chrono::milliseconds ScriptTimeout() {
    static const std::chrono::milliseconds timeout = TimeoutFromEnvironment();
    return timeout;
}

bool ScriptNameToId(const std::string& name, int& id) {
    auto& names = Names();
    std::lock_guard lock(names.mutex);
    auto it = names.ids.find(name);
    if (it == names.ids.end()) return false;
    id = it->second;
    return true;
}

bool WaitUntilIdle(std::chrono::milliseconds limit, std::string& busy) {
    auto& st = State();
    std::unique_lock lock(st.mutex);
    if (WaitWhileProgressing(lock, limit, [&] { return IdleLocked(lock); })) return true;
    busy = BusyThreadsLocked();
    return false;
}

bool RunScriptAction(const display::ScriptAction& a, std::string& why) {
    using V = display::ScriptAction;
    int id = 0;
    if (!ResolveId(a, id, why)) return false;
    switch (a.verb) {
    case V::Wait:
        if (std::string busy; !WaitForActive(
                [](const Window* w, ULONG wanted) {
                    return w->isDialog && w->templateId == wanted && (w->style & WS_VISIBLE);
                },
                static_cast<ULONG>(id), busy))
            return Fail(why, "dialog " + std::to_string(id) + " did not become active (" +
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
        ev.modifiers = a.modifiers;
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
    case V::Exit:
        return Fail(why, "the program is still running");
    default:
        break;
    }
    // The rest address a control of the active window.
    HWND h = ControlOfActive(static_cast<ULONG>(id));
    if (!h) return Fail(why, "no control " + IdText(a) + " (" + ActiveDescription() + ")");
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
        return Fail(why, "control " + IdText(a) + " is " + state);
    switch (a.verb) {
    case V::Click:
        Click(h);
        return true;
    case V::Type: {
        // The control hears of its new text as a posted message: its owner may answer the
        // change with a box, which the next line of the script deals with.
        {
            std::lock_guard lock(State().mutex);
            Window* w = FindLocked(h);
            if (!w) return Fail(why, "control " + IdText(a) + " went away");
            w->text = a.text;
            InvalidateLocked(w);
        }
        WinPostMsg(h, WM_SETWINDOWPARAMS, nullptr, nullptr);
        return true;
    }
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
        // Posted: the owner may answer the choice with a box.
        WinPostMsg(h, LM_SELECTITEM, MPFROMSHORT(pick), MPFROMSHORT(TRUE));
        return true;
    }
    case V::Enter:
        if (!LONGFROMMR(WinSendMsg(h, WmFindRowByText, MPFROMP(a.text.c_str()), nullptr)))
            return Fail(why, "no row \"" + a.text + "\"");
        // Posted, as a double click is; the text lives as long as the script.
        WinPostMsg(h, WmEnterRowByText, MPFROMP(a.text.c_str()), nullptr);
        return true;
    default:
        return Fail(why, "not supported");
    }
}

void StartScriptPlayer(const std::string& path) {
    (void)ScriptTimeout(); // a faulty OS2_SCRIPT_TIMEOUT stops the program before it starts
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        EndScript(ExitScriptFailed, "OS2_INPUT: " + path + " is a folder, not a script file");
    std::ifstream in(path, std::ios::binary);
    if (!in) EndScript(ExitScriptFailed, "OS2_INPUT: cannot read " + path);
    std::string error;
    auto* script = new PlayedScript; // read by the exit check, so never freed
    script->actions = display::ParseScript(in, error);
    if (!error.empty()) EndScript(ExitScriptFailed, "OS2_INPUT: " + error);
    // With names registered, a misspelt one stops the program before it starts.
    bool anyNames;
    {
        std::lock_guard lock(Names().mutex);
        anyNames = !Names().ids.empty();
    }
    for (const display::ScriptAction& a : script->actions) {
        int id;
        if (anyNames && !a.idName.empty() && !ScriptNameToId(a.idName, id))
            EndScript(ExitScriptFailed,
                      "OS2_INPUT line " + std::to_string(a.line) + ": no id is named " + a.idName);
    }
    gScript = script;
    std::atexit(CheckScriptPlayedAtExit);
    std::thread(PlayerThread, script).detach();
}

} // namespace pm

BOOL PmSetScriptNames(const PMSCRIPTNAME* names, ULONG count) {
    auto& table = pm::Names();
    std::lock_guard lock(table.mutex);
    BOOL ok = TRUE;
    for (ULONG i = 0; i < count; ++i) {
        PCSZ name = names[i].pszName;
        bool valid = name && ((*name >= 'A' && *name <= 'Z') || (*name >= 'a' && *name <= 'z') ||
                              *name == '_');
        for (PCSZ c = name; valid && *c; ++c)
            valid = (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || *c == '_' ||
                    (*c >= '0' && *c <= '9');
        // "msgbox" after "wait" is a word of the language, not a name.
        if (!valid || std::string(name) == "msgbox") {
            ok = FALSE;
            continue;
        }
        table.ids[name] = static_cast<int>(names[i].id);
    }
    return ok;
}
