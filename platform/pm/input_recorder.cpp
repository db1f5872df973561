// OS2_RECORD: a person's clicks, keys and choices as script lines.
#include "input_recorder.h"

#include "display/backend.h"
#include "display/cp850.h"
#include "display/script_recorder.h"

#include <algorithm>
#include <cstdlib>

namespace pm {

namespace {

// Writes a person's actions as script lines when OS2_RECORD names a path; without it every
// recording function returns at once. Button clicks, named keys, list selections and entries,
// waits for dialogs and message boxes, and closes each become one action. Typing into an entry
// field is recorded differently: gTypedInto remembers the field, and the next other action first
// flushes one Type action holding the field's text at that moment. Functions ending in Locked
// expect State().mutex to be held, and the others take it themselves.
std::unique_ptr<display::ScriptRecorder> gRecorder;

// Keys typed into an entry field are recorded as one "type" with the text it ended with.
HWND gTypedInto = 0;

bool IsClassLocked(HWND h, PCSZ cls) {
    Window* w = FindLocked(h);
    return w && IsClass(w->className, cls);
}

void FlushTypingLocked() {
    // The text is read at flush time, so the recorded text is what the field ended with. If the
    // field is gone nothing is recorded, but gTypedInto is cleared anyway.
    Window* w = FindLocked(gTypedInto);
    gTypedInto = 0;
    if (!gRecorder || !w) return;
    display::ScriptAction a;
    a.verb = display::ScriptAction::Type;
    a.id = static_cast<int>(w->id);
    a.text = w->text;
    gRecorder->Record(a);
}

void RecordRow(HWND control, display::ScriptAction::Verb verb, int index, const std::string& text) {
    if (!gRecorder) return;
    std::lock_guard lock(State().mutex);
    if (gTypedInto) FlushTypingLocked();
    Window* w = FindLocked(control);
    if (!w) return;
    display::ScriptAction a;
    a.verb = verb;
    a.id = static_cast<int>(w->id);
    a.text = text;
    // Row text containing any digit is treated as varying: the selection is recorded by index, and
    // the text is kept only in a comment.
    bool varies =
        std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (verb == display::ScriptAction::Select && varies) {
        a.verb = display::ScriptAction::SelectIndex;
        a.index = index;
        gRecorder->Comment("row " + std::to_string(index) + " read \"" +
                           display::Cp850ToUtf8(text) + "\" when recorded");
    }
    gRecorder->Record(a);
}

} // namespace

void OpenRecorderFromEnvironment() {
    if (const char* rec = std::getenv("OS2_RECORD"); rec && *rec)
        gRecorder = std::make_unique<display::ScriptRecorder>(rec);
}

bool Recording() {
    return gRecorder != nullptr;
}

void RecordClickLocked(HWND hwnd) {
    if (!gRecorder) return;
    if (gTypedInto && gTypedInto != hwnd) FlushTypingLocked();
    Window* w = FindLocked(hwnd);
    Window* top = w ? TopLevelOfLocked(w) : nullptr;
    // Clicks on a top-level window itself, or on an unknown window, are not recorded.
    if (!w || !top || w == top) return;
    display::ScriptAction a;
    if (!IsClass(w->className, WC_BUTTON)) return; // the others record what they did
    if (top->isMessageBox) {
        a.verb = display::ScriptAction::Answer;
        a.text = w->text;
        // A message-box answer is recorded as the button's text with its '~' characters removed.
        std::erase(a.text, '~');
    } else {
        a.verb = display::ScriptAction::Click;
        a.id = static_cast<int>(w->id);
    }
    gRecorder->Record(a);
}

void RecordKeyInputLocked(const QMSG& key) {
    if (!gRecorder) return;
    HWND focus = key.hwnd;
    // A character message only marks the field as typed into; it is not recorded on its own.
    if (SHORT1FROMMP(key.mp1) & KC_CHAR) {
        if (IsClassLocked(focus, WC_ENTRYFIELD)) gTypedInto = focus;
        return;
    }
    int vk = SHORT2FROMMP(key.mp2);
    bool editing = vk == display::VkSpace || vk == display::VkBackspace ||
                   vk == display::VkDelete || vk == display::VkLeft || vk == display::VkRight ||
                   vk == display::VkHome || vk == display::VkEnd;
    if (editing && IsClassLocked(focus, WC_ENTRYFIELD)) {
        gTypedInto = focus;
        return;
    }
    // Keys a script cannot name (Shift on its own, Caps Lock) change nothing to replay.
    if (display::KeyName(vk).empty()) return;
    if (gTypedInto) FlushTypingLocked();
    display::ScriptAction a;
    a.verb = display::ScriptAction::Key;
    a.key = vk;
    a.modifiers = SHORT1FROMMP(key.mp1) & (KC_SHIFT | KC_CTRL | KC_ALT);
    // Example: Shift+Backtab is recorded as plain Backtab.
    if (vk == display::VkBacktab) a.modifiers &= ~KC_SHIFT; // Backtab is Shift+Tab already
    a.text = display::KeyChord(vk, a.modifiers);
    gRecorder->Record(a);
}

void RecordWaitLocked(const Window* active) {
    // Only message boxes and windows with a templateId produce wait actions.
    if (!gRecorder || !(active->isMessageBox || active->templateId)) return;
    if (gTypedInto) FlushTypingLocked();
    display::ScriptAction wait;
    wait.verb =
        active->isMessageBox ? display::ScriptAction::WaitMsgBox : display::ScriptAction::Wait;
    wait.id = static_cast<int>(active->templateId);
    gRecorder->Record(wait);
}

void RecordSelect(HWND control, int index, const std::string& rowText) {
    RecordRow(control, display::ScriptAction::Select, index, rowText);
}

void RecordEnter(HWND control, const std::string& rowText) {
    RecordRow(control, display::ScriptAction::Enter, 0, rowText);
}

void RecordClose() {
    if (!gRecorder) return;
    std::lock_guard lock(State().mutex);
    if (gTypedInto) FlushTypingLocked();
    display::ScriptAction a;
    a.verb = display::ScriptAction::Close;
    gRecorder->Record(a);
}

} // namespace pm
