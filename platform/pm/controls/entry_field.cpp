// The entry field: one line of editable text with a cursor, a selection and a length limit.
#include "control_util.h"

#include "display/colors.h"

#include <algorithm>

namespace pm {

namespace {

namespace c = display::colors;

constexpr int DefaultTextLimit = 32; // as PM's entry field starts
constexpr int Margin = 3;

// cursor and anchor are character offsets into the window text, and the selection lies between
// them; it is empty when they are equal. first is moved by painting to keep the cursor visible.
// changed is read and cleared by EM_QUERYCHANGED.
struct EntryState : ControlState {
    int cursor = 0;
    int anchor = 0;
    int limit = DefaultTextLimit;
    int first = 0; // first character shown
    bool changed = false;
};

void Changed(HWND hwnd, EntryState& s) {
    s.changed = true;
    Notify(hwnd, EN_CHANGE, MPFROMHWND(hwnd));
}

void ReplaceSelection(HWND hwnd, EntryState& s, const std::string& with) {
    std::string t = TextOf(hwnd);
    // Both ends are clamped to the current text, since the text can change without moving them.
    // room is the limit less the text that stays: a limit of 32 with 30 characters and 2 selected
    // leaves 4.
    int a = std::min(s.cursor, s.anchor), b = std::max(s.cursor, s.anchor);
    a = std::clamp(a, 0, static_cast<int>(t.size()));
    b = std::clamp(b, 0, static_cast<int>(t.size()));
    std::string ins = with;
    int room = s.limit - (static_cast<int>(t.size()) - (b - a));
    // An insertion that is too long is cut to fit and EN_OVERFLOW is sent. If no part of a
    // non-empty insertion fits, the text is left unchanged.
    if (static_cast<int>(ins.size()) > room) {
        ins.resize(std::max(room, 0));
        Notify(hwnd, EN_OVERFLOW, MPFROMHWND(hwnd));
        if (ins.empty() && !with.empty()) return;
    }
    t.replace(a, b - a, ins);
    // The cursor lands after the inserted text, and the selection collapses there.
    s.cursor = s.anchor = a + static_cast<int>(ins.size());
    SetTextQuietly(hwnd, t);
    Changed(hwnd, s);
}

bool HandleKey(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    USHORT fs = SHORT1FROMMP(mp1);
    auto& s = StateOf<EntryState>(hwnd);
    bool readOnly = WinQueryWindowULong(hwnd, QWL_STYLE) & ES_READONLY;
    // The length is read once; move clamps to it, so the arrows stop at both ends. With Shift
    // held, the anchor stays put and the selection grows.
    int len = static_cast<int>(TextOf(hwnd).size());
    bool shift = fs & KC_SHIFT;
    auto move = [&](int to) {
        s.cursor = std::clamp(to, 0, len);
        if (!shift) s.anchor = s.cursor;
        Invalidate(hwnd);
        return true;
    };
    switch (VirtualKey(mp1, mp2)) {
    case VK_LEFT:
        return move(s.cursor - 1);
    case VK_RIGHT:
        return move(s.cursor + 1);
    case VK_HOME:
        return move(0);
    case VK_END:
        return move(len);
    case VK_BACKSPACE:
        if (readOnly) return true;
        // With nothing selected, Backspace first selects the character before the cursor and then
        // deletes it. At offset 0 with nothing selected, nothing changes.
        if (s.cursor == s.anchor && s.cursor > 0) s.anchor = s.cursor - 1;
        if (s.cursor != s.anchor) ReplaceSelection(hwnd, s, "");
        return true;
    case VK_DELETE:
        if (readOnly) return true;
        if (s.cursor == s.anchor && s.cursor < len) s.anchor = s.cursor + 1;
        if (s.cursor != s.anchor) ReplaceSelection(hwnd, s, "");
        return true;
    // Typed characters arrive with no virtual key, or as VK_SPACE. Any other virtual key not
    // handled above is left to the default procedure.
    case 0:
    case VK_SPACE:
        break;
    default:
        return false;
    }
    // Only printable characters without Ctrl or Alt are typed. A read-only field still reports
    // them as handled, so they go no further.
    if ((fs & KC_CHAR) && !(fs & (KC_CTRL | KC_ALT))) {
        unsigned char ch = static_cast<unsigned char>(SHORT1FROMMP(mp2));
        if (ch >= 0x20 && !readOnly)
            ReplaceSelection(hwnd, s, std::string(1, static_cast<char>(ch)));
        return ch >= 0x20;
    }
    return false;
}

void PaintEntry(HWND hwnd) {
    RECTL rc;
    HPS hps = WinBeginPaint(hwnd, 0, &rc);
    display::Painter* p = PainterOf(hps);
    if (!p) return;
    PaintInfo info = QueryPaintInfo(hwnd);
    auto& s = StateOf<EntryState>(hwnd);
    const display::Font& font = FontOf(hwnd);
    display::Rect r{0, 0, static_cast<int>(info.cx), static_cast<int>(info.cy)};
    bool margin = info.style & ES_MARGIN;
    p->FillRect(r, margin ? c::EntryBackground : c::DialogBackground);
    if (margin) {
        // Warp 4's sunken field: a grey and white outer edge, a black and grey inner one.
        p->Bevel(r, display::BevelStyle::Sunken, 1);
        p->Bevel(r.Inset(1), display::BevelStyle::Sunken, 1, c::ButtonMiddle, c::Black);
    }
    display::Rect inner = margin ? r.Inset(Margin) : r;
    std::string_view text = info.text;
    int len = static_cast<int>(text.size());
    // The text can shrink between paints, so the offsets are clamped before use.
    s.cursor = std::clamp(s.cursor, 0, len);
    s.anchor = std::clamp(s.anchor, 0, len);
    // Keep the cursor in view.
    s.first = std::clamp(s.first, 0, s.cursor);
    while (s.first < s.cursor &&
           font.TextWidth(text.substr(s.first, s.cursor - s.first)) > inner.Width() - 1)
        ++s.first;
    int baseline = inner.yBottom + (inner.Height() - font.LineHeight()) / 2 + font.Descent();
    p->IntersectClip(inner);
    int x = inner.xLeft;
    int a = std::min(s.cursor, s.anchor), b = std::max(s.cursor, s.anchor);
    display::Color ink = info.enabled ? c::WindowText : c::DisabledText;
    // Characters are drawn one at a time, so each can be highlighted on its own, and only while
    // the field is focused. ES_UNREADABLE draws an asterisk but advances by the real character's
    // width.
    for (int i = s.first; i < len && x < inner.xRight; ++i) {
        std::string_view ch = text.substr(i, 1);
        int w = font.TextWidth(ch);
        bool selected = info.focused && i >= a && i < b;
        if (selected) p->FillRect({x, inner.yBottom, x + w, inner.yTop}, c::Highlight);
        if (info.style & ES_UNREADABLE) ch = "*";
        p->DrawText(font, {x, baseline}, ch, selected ? c::HighlightText : ink);
        x += w;
    }
    if (info.focused && info.activeTop) {
        int cx = inner.xLeft + font.TextWidth(text.substr(s.first, s.cursor - s.first));
        p->FillRect({cx, inner.yBottom, cx + 1, inner.yTop}, c::WindowText);
    }
}

// Walks the characters from first. A click left of a character's middle lands before it: with a
// 3-pixel margin and an 8-pixel first character, any x below 7 gives first. A click past the last
// character gives the text length.
int CharAt(HWND hwnd, LONG x) {
    auto& s = StateOf<EntryState>(hwnd);
    const display::Font& font = FontOf(hwnd);
    std::string t = TextOf(hwnd);
    int pos = (WinQueryWindowULong(hwnd, QWL_STYLE) & ES_MARGIN) ? Margin : 0;
    for (int i = s.first; i < static_cast<int>(t.size()); ++i) {
        int w = font.CharWidth(static_cast<std::uint8_t>(t[i]));
        if (x < pos + w / 2) return i;
        pos += w;
    }
    return static_cast<int>(t.size());
}

} // namespace

MRESULT EXPENTRY EntryFieldProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE: {
        StateOf<EntryState>(hwnd);
        // With a margin the border goes round the given rectangle, which stays the text's.
        auto* cs = static_cast<PCREATESTRUCT>(PVOIDFROMMP(mp2));
        if (cs && (cs->flStyle & ES_MARGIN))
            WinSetWindowPos(hwnd, 0, cs->x - Margin, cs->y - Margin, cs->cx + 2 * Margin,
                            cs->cy + 2 * Margin, SWP_MOVE | SWP_SIZE);
        return nullptr;
    }
    case WM_PAINT:
        PaintEntry(hwnd);
        return nullptr;
    case WM_SETWINDOWPARAMS: {
        auto& s = StateOf<EntryState>(hwnd);
        // New text from outside scrolls back to the start and selects everything, with anchor 0
        // and the cursor at the end. It counts as a change and sends EN_CHANGE.
        s.first = 0;
        s.anchor = 0;
        s.cursor = static_cast<int>(TextOf(hwnd).size());
        Changed(hwnd, s);
        return MRFROMLONG(TRUE);
    }
    case EM_SETTEXTLIMIT:
        // The new limit applies only to later insertions; existing longer text is not cut.
        StateOf<EntryState>(hwnd).limit = SHORT1FROMMP(mp1);
        return MRFROMLONG(TRUE);
    case EM_QUERYSEL: {
        auto& s = StateOf<EntryState>(hwnd);
        // The low word is the start of the selection and the high word its end, whichever way the
        // selection was made.
        return MRFROM2SHORT(std::min(s.cursor, s.anchor), std::max(s.cursor, s.anchor));
    }
    case EM_SETSEL: {
        auto& s = StateOf<EntryState>(hwnd);
        int len = static_cast<int>(TextOf(hwnd).size());
        // The offsets are read as signed values, so a negative one clamps to 0 and a large one to
        // the text length.
        s.anchor = std::clamp<int>(static_cast<SHORT>(SHORT1FROMMP(mp1)), 0, len);
        s.cursor = std::clamp<int>(static_cast<SHORT>(SHORT2FROMMP(mp1)), 0, len);
        Invalidate(hwnd);
        return MRFROMLONG(TRUE);
    }
    case EM_QUERYCHANGED: {
        auto& s = StateOf<EntryState>(hwnd);
        // Reports whether the text changed since the last query, then clears the flag.
        bool c = s.changed;
        s.changed = false;
        return MRFROMLONG(c);
    }
    case EM_QUERYREADONLY:
        return MRFROMLONG((WinQueryWindowULong(hwnd, QWL_STYLE) & ES_READONLY) != 0);
    case EM_SETREADONLY: {
        ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
        WinSetWindowULong(hwnd, QWL_STYLE,
                          SHORT1FROMMP(mp1) ? (style | ES_READONLY) : (style & ~ES_READONLY));
        // Returns the read-only state from before the change.
        return MRFROMLONG((style & ES_READONLY) != 0);
    }
    case EM_CLEAR: {
        auto& s = StateOf<EntryState>(hwnd);
        ReplaceSelection(hwnd, s, "");
        return MRFROMLONG(TRUE);
    }
    case WM_BUTTON1DOWN: {
        if (!WinIsWindowEnabled(hwnd)) return MRFROMLONG(TRUE);
        WinSetFocus(HWND_DESKTOP, hwnd);
        auto& s = StateOf<EntryState>(hwnd);
        // A click collapses the selection at the nearest character boundary.
        s.cursor = s.anchor = CharAt(hwnd, MouseX(mp1));
        Invalidate(hwnd);
        return MRFROMLONG(TRUE);
    }
    case WM_BUTTON1DBLCLK: {
        if (!WinIsWindowEnabled(hwnd)) return MRFROMLONG(TRUE);
        auto& s = StateOf<EntryState>(hwnd);
        s.anchor = 0;
        s.cursor = static_cast<int>(TextOf(hwnd).size());
        Invalidate(hwnd);
        return MRFROMLONG(TRUE);
    }
    case WM_SETFOCUS:
        if (SHORT1FROMMP(mp2)) {
            // Tabbed into: the whole text is selected, ready to be typed over.
            auto& s = StateOf<EntryState>(hwnd);
            s.anchor = 0;
            s.cursor = static_cast<int>(TextOf(hwnd).size());
        }
        Invalidate(hwnd);
        return nullptr;
    case WM_CHAR:
        // A disabled field changes nothing, even with the focus still on it.
        if (IsKeyDown(mp1) && WinIsWindowEnabled(hwnd) && HandleKey(hwnd, mp1, mp2))
            return MRFROMLONG(TRUE);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace pm
