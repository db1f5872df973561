// The multi-line edit: text imported in pieces through a transfer buffer, shown word-wrapped
// with a vertical scroll bar; read-only as the installer uses it.
#include "control_util.h"
#include "mle_text.h"
#include "scroll_bar.h"

#include "display/colors.h"

#include <algorithm>
#include <cstring>

namespace pm {

namespace {

namespace c = display::colors;

// Per-window state. buffer and bufferSize describe a transfer buffer the caller owns;
// MLM_SETIMPORTEXPORT sets it, and MLM_IMPORT and MLM_EXPORT read or write it.
struct MleState : ControlState {
    char* buffer = nullptr;
    ULONG bufferSize = 0;
    ULONG format = MLFIE_CFTEXT;
    bool readOnly = false;
    bool wrap = false;
    // The index of the first laid-out line shown. Scroll keeps it between 0 and LineCount minus
    // VisibleLines.
    int topLine = 0;
    // Set by each import. MLM_QUERYCHANGED reads it and MLM_SETCHANGED resets it.
    bool changed = false;
};

// The text's layout area: 2 pixels in for a border, minus the scroll bar strip, then 2 pixels of
// padding. Width 200 with both styles gives xLeft 4 and xRight 196 - ScrollBarWidth.
display::Rect TextArea(const PaintInfo& info) {
    display::Rect r{0, 0, static_cast<int>(info.cx), static_cast<int>(info.cy)};
    if (info.style & MLS_BORDER) r = r.Inset(2);
    if (info.style & MLS_VSCROLL) r.xRight -= ScrollBarWidth;
    return r.Inset(2);
}

display::Rect ScrollBarOf(const PaintInfo& info) {
    int inset = (info.style & MLS_BORDER) ? 2 : 0;
    // The bar sits at the right edge, inside any border, in the strip that TextArea gives up. It
    // is computed whatever the style, so callers test MLS_VSCROLL.
    return {static_cast<int>(info.cx) - inset - ScrollBarWidth, inset,
            static_cast<int>(info.cx) - inset, static_cast<int>(info.cy) - inset};
}

int VisibleLines(HWND hwnd) {
    PaintInfo info = QueryPaintInfo(hwnd);
    // The result is at least 1, and a zero line height is treated as 1 so the division never
    // divides by zero.
    return std::max(1, TextArea(info).Height() / std::max(FontOf(hwnd).LineHeight(), 1));
}

int LineCount(HWND hwnd) {
    PaintInfo info = QueryPaintInfo(hwnd);
    auto& s = StateOf<MleState>(hwnd);
    // Lays out the whole text at the painted width and wrap setting, so the count agrees with the
    // lines PaintMle draws. The layout is redone on every call.
    return static_cast<int>(
        LayoutMleLines(FontOf(hwnd), info.text, TextArea(info).Width(), s.wrap).size());
}

void Scroll(HWND hwnd, int to) {
    auto& s = StateOf<MleState>(hwnd);
    // With 30 lines and 10 visible, top ranges from 0 to 20; a text with fewer lines than fit
    // keeps it at 0.
    int maxTop = std::max(0, LineCount(hwnd) - VisibleLines(hwnd));
    s.topLine = std::clamp(to, 0, maxTop);
    Invalidate(hwnd);
}

void PaintMle(HWND hwnd) {
    RECTL rc;
    HPS hps = WinBeginPaint(hwnd, 0, &rc);
    display::Painter* p = PainterOf(hps);
    if (!p) return;
    PaintInfo info = QueryPaintInfo(hwnd);
    auto& s = StateOf<MleState>(hwnd);
    const display::Font& font = FontOf(hwnd);
    display::Rect r{0, 0, static_cast<int>(info.cx), static_cast<int>(info.cy)};
    p->FillRect(r, c::WindowBackground);
    if (info.style & MLS_BORDER) p->Bevel(r, display::BevelStyle::Sunken, 2);
    display::Rect area = TextArea(info);
    auto lines = LayoutMleLines(font, info.text, area.Width(), s.wrap);
    int lh = std::max(font.LineHeight(), 1);
    int visible = std::max(1, area.Height() / lh);
    {
        // Text is drawn through a clipped copy of the painter so long lines stay out of the border
        // and the scroll bar. The focus frame and the bar below use the unclipped painter.
        display::Painter clipped = *p;
        clipped.IntersectClip(area);
        for (int k = 0; k < visible; ++k) {
            int i = s.topLine + k;
            if (i >= static_cast<int>(lines.size())) break;
            // Line k's box runs down lh pixels from yTop - k*lh, and the baseline sits Descent
            // above the bottom of that box.
            int baseline = area.yTop - (k + 1) * lh + font.Descent();
            clipped.DrawText(font, {area.xLeft, baseline}, lines[i],
                             info.enabled ? c::WindowText : c::DisabledText);
        }
    }
    if (info.focused) p->DrawFocusRect(area.Inset(-1));
    if (info.style & MLS_VSCROLL)
        PaintScrollBar(*p, ScrollBarOf(info), s.topLine, visible,
                       std::max(static_cast<int>(lines.size()), 1));
}

MRESULT Import(HWND hwnd, MleState& s, PIPT ipt, ULONG count) {
    if (!s.buffer || !ipt) return MRFROMLONG(0);
    // Only as many bytes as the buffer holds are taken, NUL bytes included.
    count = std::min(count, s.bufferSize);
    std::string text = TextOf(hwnd);
    // A negative or too-large insertion point appends at the end.
    std::size_t at = *ipt < 0 || static_cast<std::size_t>(*ipt) > text.size()
                         ? text.size()
                         : static_cast<std::size_t>(*ipt);
    text.insert(at, s.buffer, count);
    SetTextQuietly(hwnd, text);
    *ipt = static_cast<IPT>(at + count);
    s.changed = true;
    return MRFROMLONG(count);
}

} // namespace

MRESULT EXPENTRY MleProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto& s = StateOf<MleState>(hwnd);
    switch (msg) {
    case WM_CREATE: {
        ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
        s.readOnly = style & MLS_READONLY;
        s.wrap = style & MLS_WORDWRAP;
        return nullptr;
    }
    case WM_PAINT:
        PaintMle(hwnd);
        return nullptr;
    case WM_SETWINDOWPARAMS:
        // Scrolling returns to the first line.
        s.topLine = 0;
        return MRFROMLONG(TRUE);
    case MLM_SETIMPORTEXPORT:
        s.buffer = static_cast<char*>(mp1);
        s.bufferSize = LONGFROMMP(mp2);
        return MRFROMLONG(TRUE);
    case MLM_FORMAT:
        s.format = LONGFROMMP(mp1);
        return MRFROMLONG(TRUE);
    case MLM_IMPORT:
        return Import(hwnd, s, static_cast<PIPT>(mp1), LONGFROMMP(mp2));
    case MLM_EXPORT: {
        auto* ipt = static_cast<PIPT>(mp1);
        auto* count = static_cast<PULONG>(mp2);
        if (!s.buffer || !ipt || !count) return MRFROMLONG(0);
        std::string text = TextOf(hwnd);
        // The start is clamped into the text, and n is the smallest of what the caller asks for,
        // what the buffer holds and what the text has left. For example, 10 bytes of text, *ipt 4,
        // *count 100 and a 3-byte buffer give n 3, *ipt 7 and *count 97. No terminator is written.
        std::size_t at = std::min<std::size_t>(std::max<IPT>(*ipt, 0), text.size());
        ULONG n = std::min<ULONG>({*count, s.bufferSize, static_cast<ULONG>(text.size() - at)});
        std::memcpy(s.buffer, text.data() + at, n);
        *ipt = static_cast<IPT>(at + n);
        *count -= n;
        return MRFROMLONG(n);
    }
    case MLM_INSERT: {
        if (!mp1) return MRFROMLONG(0);
        // Appends at the end of the text and returns the number of bytes added.
        SetTextQuietly(hwnd, TextOf(hwnd) + static_cast<const char*>(mp1));
        return MRFROMLONG(std::strlen(static_cast<const char*>(mp1)));
    }
    case MLM_DELETE: {
        std::string text = TextOf(hwnd);
        // Start and length are clamped into the text, and the result is the number of bytes
        // actually removed.
        std::size_t at = std::min<std::size_t>(std::max<LONG>(LONGFROMMP(mp1), 0), text.size());
        std::size_t n = std::min<std::size_t>(LONGFROMMP(mp2), text.size() - at);
        text.erase(at, n);
        SetTextQuietly(hwnd, text);
        return MRFROMLONG(n);
    }
    case MLM_QUERYTEXTLENGTH:
    case MLM_QUERYFORMATTEXTLENGTH:
        // Both messages return the text's byte count.
        return MRFROMLONG(TextOf(hwnd).size());
    case MLM_QUERYLINECOUNT:
        return MRFROMLONG(LineCount(hwnd));
    case MLM_SETREADONLY: {
        bool was = s.readOnly;
        s.readOnly = LONGFROMMP(mp1) != 0;
        // Returns the previous setting, as MLM_SETWRAP and MLM_SETCHANGED also do.
        return MRFROMLONG(was);
    }
    case MLM_QUERYREADONLY:
        return MRFROMLONG(s.readOnly);
    case MLM_SETWRAP: {
        bool was = s.wrap;
        s.wrap = LONGFROMMP(mp1) != 0;
        Invalidate(hwnd);
        return MRFROMLONG(was);
    }
    case MLM_QUERYWRAP:
        return MRFROMLONG(s.wrap);
    case MLM_QUERYCHANGED:
        return MRFROMLONG(s.changed);
    case MLM_SETCHANGED: {
        bool was = s.changed;
        s.changed = LONGFROMMP(mp1) != 0;
        return MRFROMLONG(was);
    }
    case MLM_SETTEXTLIMIT:
        // No limit is stored; the message returns 0.
        return MRFROMLONG(0);
    case WM_SETFOCUS:
        Invalidate(hwnd); // the focus frame comes and goes
        return nullptr;
    case WM_VSCROLL: // the scroll bar's commands, and the mouse wheel
        Scroll(hwnd,
               ScrollByCommand(SHORT2FROMMP(mp2), s.topLine, VisibleLines(hwnd), LineCount(hwnd)));
        return nullptr;
    case WM_BUTTON1DOWN: {
        if (!WinIsWindowEnabled(hwnd)) return MRFROMLONG(TRUE);
        WinSetFocus(HWND_DESKTOP, hwnd);
        PaintInfo info = QueryPaintInfo(hwnd);
        display::Rect bar = ScrollBarOf(info);
        // Only clicks on the scroll bar have any effect.
        if ((info.style & MLS_VSCROLL) && MouseX(mp1) >= bar.xLeft)
            Scroll(hwnd, ScrollBarClick(bar, MouseY(mp1), s.topLine, VisibleLines(hwnd),
                                        LineCount(hwnd)));
        return MRFROMLONG(TRUE);
    }
    case WM_CHAR: {
        if (!IsKeyDown(mp1) || !WinIsWindowEnabled(hwnd))
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
        // Keys move the view; there is no cursor to move.
        switch (VirtualKey(mp1, mp2)) {
        case VK_UP:
            Scroll(hwnd, s.topLine - 1);
            return MRFROMLONG(TRUE);
        case VK_DOWN:
            Scroll(hwnd, s.topLine + 1);
            return MRFROMLONG(TRUE);
        case VK_PAGEUP:
            Scroll(hwnd, s.topLine - VisibleLines(hwnd));
            return MRFROMLONG(TRUE);
        case VK_PAGEDOWN:
            Scroll(hwnd, s.topLine + VisibleLines(hwnd));
            return MRFROMLONG(TRUE);
        case VK_HOME:
            Scroll(hwnd, 0);
            return MRFROMLONG(TRUE);
        case VK_END:
            // Scroll clamps this to the last full page.
            Scroll(hwnd, LineCount(hwnd));
            return MRFROMLONG(TRUE);
        default:
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
        }
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace pm
