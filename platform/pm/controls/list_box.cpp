// List boxes and drop-down lists (combination boxes without typing).
#include "list_model.h"

#include "../input_recorder.h"
#include "scroll_bar.h"

#include "display/colors.h"

#include <algorithm>
#include <cstring>

namespace pm {

namespace c = display::colors;

// Answers the LM_* queries and edits on items and handles, which stay in step with the same length
// and order. handled tells whether msg was one of these messages, and selectionChanged whether
// selected moved, so the window procedure can decide about redraw, scrolling and notification. At
// most one row is selected at a time.
MRESULT ListModel::Handle(ULONG msg, MPARAM mp1, MPARAM mp2, bool& handled,
                          bool& selectionChanged) {
    handled = true;
    selectionChanged = false;
    int count = static_cast<int>(items.size());
    switch (msg) {
    case LM_QUERYITEMCOUNT:
        return MRFROMSHORT(count);
    case LM_INSERTITEM: {
        SHORT at = static_cast<SHORT>(SHORT1FROMMP(mp1));
        std::string text = mp2 ? static_cast<const char*>(mp2) : "";
        // Any position other than the two sort codes or a valid index, including one past the end,
        // appends the row.
        int i = count;
        // A sorted insert goes after any equal rows: inserting "b" into {"a", "b", "c"} in
        // ascending order gives index 2.
        if (at == LIT_SORTASCENDING)
            i = static_cast<int>(std::upper_bound(items.begin(), items.end(), text) -
                                 items.begin());
        else if (at == LIT_SORTDESCENDING)
            i = static_cast<int>(
                std::upper_bound(items.begin(), items.end(), text, std::greater<>()) -
                items.begin());
        else if (at >= 0 && at < count)
            i = at;
        items.insert(items.begin() + i, text);
        // A new row starts with handle 0, which keeps handles the same length as items.
        handles.insert(handles.begin() + i, 0);
        // The selection follows its row as the rows below the insert point shift down: selected 3
        // with an insert at 1 becomes 4. A negative selected stays as it is, since i is never
        // negative.
        if (selected >= i) ++selected;
        return MRFROMSHORT(i);
    }
    case LM_DELETEITEM: {
        int i = static_cast<SHORT>(SHORT1FROMMP(mp1));
        // An index out of range deletes nothing and returns the unchanged count; otherwise the
        // result is the number of rows left.
        if (i < 0 || i >= count) return MRFROMSHORT(count);
        items.erase(items.begin() + i);
        handles.erase(handles.begin() + i);
        // Deleting the selected row clears the selection and reports it. Deleting a row above it
        // only renumbers it, which does not count as a change.
        if (selected == i) {
            selected = LIT_NONE;
            selectionChanged = true;
        } else if (selected > i) {
            --selected;
        }
        return MRFROMSHORT(count - 1);
    }
    case LM_DELETEALL:
        items.clear();
        handles.clear();
        selectionChanged = selected != LIT_NONE;
        selected = LIT_NONE;
        // The view goes back to the first row, since there is nothing left to scroll.
        top = 0;
        return MRFROMLONG(TRUE);
    case LM_SELECTITEM: {
        int i = static_cast<SHORT>(SHORT1FROMMP(mp1));
        // Selecting turns row i on and replaces any other selection. Deselecting clears the
        // selection only when i is the selected row, so deselecting any other row changes nothing.
        bool on = SHORT1FROMMP(mp2) != 0;
        if (i == LIT_NONE) {
            selectionChanged = selected != LIT_NONE;
            selected = LIT_NONE;
            return MRFROMLONG(TRUE);
        }
        // An out-of-range index fails and leaves the selection as it was.
        if (i < 0 || i >= count) return MRFROMLONG(FALSE);
        int was = selected;
        selected = on ? i : (selected == i ? LIT_NONE : selected);
        selectionChanged = was != selected;
        return MRFROMLONG(TRUE);
    }
    case LM_QUERYSELECTION: {
        int after = static_cast<SHORT>(SHORT1FROMMP(mp1));
        // With at most one selection, a search from LIT_FIRST finds it, and a search after index
        // after finds it only if it lies beyond that index: with selected 4, after 2 gives 4 and
        // after 4 gives LIT_NONE.
        if (after != LIT_FIRST && after >= selected) return MRFROMSHORT(LIT_NONE);
        return MRFROMSHORT(selected);
    }
    case LM_QUERYITEMTEXTLENGTH: {
        int i = static_cast<SHORT>(SHORT1FROMMP(mp1));
        // Gives the length in bytes without the terminator, or LIT_ERROR for an index out of
        // range.
        return MRFROMSHORT(i >= 0 && i < count ? items[i].size() : LIT_ERROR);
    }
    case LM_QUERYITEMTEXT: {
        int i = static_cast<SHORT>(SHORT1FROMMP(mp1));
        // The high word of mp1 is the size of buf in bytes, including room for the terminator.
        int max = SHORT2FROMMP(mp1);
        char* buf = static_cast<char*>(mp2);
        if (!buf || max <= 0) return MRFROMSHORT(0);
        if (i < 0 || i >= count) {
            // A bad index still leaves an empty string in buf.
            buf[0] = 0;
            return MRFROMSHORT(0);
        }
        // The text is cut to leave room for the terminator: "Hello" with max 4 copies "Hel" and
        // returns 3.
        int n = std::min(static_cast<int>(items[i].size()), max - 1);
        std::memcpy(buf, items[i].data(), n);
        buf[n] = 0;
        return MRFROMSHORT(n);
    }
    case LM_SETITEMTEXT: {
        int i = static_cast<SHORT>(SHORT1FROMMP(mp1));
        // A null text fails instead of clearing the row.
        if (i < 0 || i >= count || !mp2) return MRFROMLONG(FALSE);
        items[i] = static_cast<const char*>(mp2);
        return MRFROMLONG(TRUE);
    }
    case LM_SETITEMHANDLE: {
        int i = static_cast<SHORT>(SHORT1FROMMP(mp1));
        if (i < 0 || i >= count) return MRFROMLONG(FALSE);
        handles[i] = LONGFROMMP(mp2);
        return MRFROMLONG(TRUE);
    }
    case LM_QUERYITEMHANDLE: {
        int i = static_cast<SHORT>(SHORT1FROMMP(mp1));
        // An out-of-range index reads as handle 0, the same value a new row starts with.
        return MRFROMLONG(i >= 0 && i < count ? handles[i] : 0);
    }
    case LM_SEARCHSTRING: {
        const char* s = static_cast<const char*>(mp2);
        // Returns the first row, counting from index 0, that begins with s, comparing bytes
        // exactly. mp1 is not read, and an empty s matches row 0 of any non-empty list.
        for (int i = 0; s && i < count; ++i)
            if (items[i].compare(0, std::strlen(s), s) == 0) return MRFROMSHORT(i);
        return MRFROMSHORT(LIT_NONE);
    }
    case LM_SETTOPINDEX:
        // top is clamped to the rows that exist: on an empty list it becomes 0, and an index past
        // the end puts the last row at the top.
        top = std::clamp<int>(static_cast<SHORT>(SHORT1FROMMP(mp1)), 0, std::max(count - 1, 0));
        return MRFROMLONG(TRUE);
    case LM_QUERYTOPINDEX:
        return MRFROMSHORT(top);
    default:
        // Messages other than LM_* are left to the window procedure.
        handled = false;
        return nullptr;
    }
}

int RowHeight(const display::Font& font) {
    // Each row gets two pixels of space beyond the font's line height.
    return font.LineHeight() + 2;
}

ListView ViewOfList(const display::Rect& area, const ListModel& model, const display::Font& font) {
    ListView v;
    v.rows = area;
    // At least one row counts as visible, even in an area lower than one row. An area 100 high
    // with rows 18 high shows 5 rows.
    v.visible = std::max(area.Height() / RowHeight(font), 1);
    // The bar appears only when there are more rows than fit. The rows then lose a strip
    // ScrollBarWidth wide at the right, and the bar takes that strip at the area's full height.
    v.scrolls = static_cast<int>(model.items.size()) > v.visible;
    if (v.scrolls) {
        v.rows.xRight -= ScrollBarWidth;
        v.bar = {v.rows.xRight, area.yBottom, area.xRight, area.yTop};
    }
    return v;
}

void PaintList(display::Painter& p, const display::Font& font, const display::Rect& area,
               const ListModel& model, bool enabled, bool focused) {
    ListView v = ViewOfList(area, model, font);
    int rh = RowHeight(font);
    // Rows are laid downward from the top of the area, with k counting from model.top. A partial
    // row at the bottom is not drawn, because visible rounds down.
    for (int k = 0; k < v.visible; ++k) {
        int i = model.top + k;
        if (i >= static_cast<int>(model.items.size())) break;
        display::Rect row{v.rows.xLeft, v.rows.yTop - (k + 1) * rh, v.rows.xRight,
                          v.rows.yTop - k * rh};
        bool sel = i == model.selected;
        // The selected row is filled with the highlight colour, and its text is drawn in highlight
        // text over the highlight whether the list is enabled or not.
        if (sel) p.FillRect(row, c::Highlight);
        p.DrawTextBox(font, {row.xLeft + 2, row.yBottom, row.xRight - 2, row.yTop}, model.items[i],
                      sel ? c::HighlightText : (enabled ? c::WindowText : c::DisabledText),
                      display::TextVCentre, sel ? c::Highlight : c::WindowBackground);
        // The focus shows on the selected row (light on its dark highlight), or on the first
        // row shown while nothing is selected.
        if (focused && (sel || (model.selected < 0 && k == 0)))
            p.DrawFocusRect(row, sel ? c::HighlightText : c::FocusRect);
    }
    // The bar's thumb shows model.top against the total number of rows.
    if (v.scrolls)
        PaintScrollBar(p, v.bar, model.top, v.visible, static_cast<int>(model.items.size()));
}

int ListModel::RowAt(const ListView& v, LONG y, const display::Font& font) const {
    // y counts up from the bottom, so the row index grows as y falls. With yTop 100, rows 18 high
    // and top 0, y from 99 down to 82 gives row 0 and y 81 gives row 1.
    int i = top + (v.rows.yTop - 1 - static_cast<int>(y)) / RowHeight(font);
    // y at or above yTop is refused because truncating division would map a small negative offset
    // to row top. An index past the last row gives -1.
    return y < v.rows.yTop && i >= 0 && i < static_cast<int>(items.size()) ? i : -1;
}

int ListModel::KeyTarget(USHORT vk, int visible) const {
    int n = static_cast<int>(items.size());
    switch (vk) {
    case VK_UP:
        // Each move is relative to selected and clamped to the rows that exist; with selected -1,
        // both Up and Down give row 0. On an empty list, Down, PageDown and End give -1, and
        // callers act only on a non-negative target.
        return std::max(selected - 1, 0);
    case VK_DOWN:
        return std::min(selected + 1, n - 1);
    case VK_PAGEUP:
        return std::max(selected - visible, 0);
    case VK_PAGEDOWN:
        return std::min(selected + visible, n - 1);
    case VK_HOME:
        return 0;
    case VK_END:
        return n - 1;
    default:
        return LIT_NONE;
    }
}

namespace {

struct ListBoxState : ControlState {
    // The state of one list box window: its rows, its selection and its scroll position.
    ListModel model;
};

struct ComboState : ControlState {
    ListModel model;
    // Tells whether the list below the field is open. It changes only through SetDropped, which
    // also resets the hit height and the window's raised flag.
    bool dropped = false;
};

int FieldHeight(HWND hwnd) {
    // The height of the entry field across the top of a drop-down: the font's line height plus 8
    // pixels.
    return FontOf(hwnd).LineHeight() + 8;
}

ListView ListBoxView(HWND hwnd, const ListModel& m) {
    PaintInfo info = QueryPaintInfo(hwnd);
    display::Rect r{0, 0, static_cast<int>(info.cx), static_cast<int>(info.cy)};
    // Inset by 2 for the sunken bevel. This is the same rectangle PaintListBox paints the rows
    // into, so clicks and keys map to the rows as they are drawn.
    return ViewOfList(r.Inset(2), m, FontOf(hwnd));
}

// The open list of a drop-down, below its field.
ListView DropView(HWND hwnd, const ListModel& m) {
    PaintInfo info = QueryPaintInfo(hwnd);
    // The window covers both the field and the list. The list gets the height below the field,
    // inset by 1 for the frame PaintCombo draws, so it matches the painted rows.
    display::Rect list{0, 0, static_cast<int>(info.cx),
                       static_cast<int>(info.cy) - FieldHeight(hwnd)};
    return ViewOfList(list.Inset(1), m, FontOf(hwnd));
}

void ComboSelectionChanged(HWND hwnd, ComboState& s) {
    // The field shows the selected row's text, or nothing when the selection is cleared.
    SetTextQuietly(hwnd, s.model.selected >= 0 ? s.model.items[s.model.selected] : "");
    // A drop-down list reports the list's new selection, then its changed field text.
    Notify(hwnd, CBN_LBSELECT, MPFROMHWND(hwnd));
    Notify(hwnd, CBN_EFCHANGE, MPFROMHWND(hwnd));
}

void SetDropped(HWND hwnd, ComboState& s, bool dropped) {
    s.dropped = dropped;
    // The hit height is set to the field's height while the list is closed and to 0 while it is
    // open. Opening also scrolls the list so the selected row is shown.
    SetHitHeight(hwnd, dropped ? 0 : FieldHeight(hwnd));
    if (dropped)
        s.model.top = KeepVisible(s.model.top, s.model.selected, DropView(hwnd, s.model).visible);
    {
        // The open list is drawn over its siblings; the tab order stays as it is.
        std::lock_guard lock(State().mutex);
        // FindLocked is called only while State().mutex is held. The scope releases the lock
        // before Invalidate runs.
        if (Window* w = FindLocked(hwnd)) w->raised = dropped;
    }
    Invalidate(hwnd);
}

void PaintCombo(HWND hwnd) {
    RECTL rc;
    HPS hps = WinBeginPaint(hwnd, 0, &rc);
    display::Painter* p = PainterOf(hps);
    if (!p) return;
    PaintInfo info = QueryPaintInfo(hwnd);
    auto& s = StateOf<ComboState>(hwnd);
    const display::Font& font = FontOf(hwnd);
    int fh = FieldHeight(hwnd);
    // The field is the top fh pixels of the window, since y counts up from the bottom. The arrow
    // button is fh - 2 wide at its right end.
    display::Rect field{0, static_cast<int>(info.cy) - fh, static_cast<int>(info.cx),
                        static_cast<int>(info.cy)};
    int bw = fh - 2;
    display::Rect text{field.xLeft, field.yBottom, field.xRight - bw, field.yTop};
    p->FillRect(text, c::EntryBackground);
    p->Bevel(text, display::BevelStyle::Sunken);
    // Focus is shown by highlighting the whole text, not by a focus frame.
    bool hl = info.focused;
    display::Rect inner = text.Inset(2);
    if (hl) p->FillRect(inner, c::Highlight);
    p->DrawTextBox(font, {inner.xLeft + 2, inner.yBottom, inner.xRight, inner.yTop}, info.text,
                   hl ? c::HighlightText : (info.enabled ? c::WindowText : c::DisabledText),
                   display::TextVCentre, hl ? c::Highlight : c::EntryBackground);
    display::Rect button{field.xRight - bw, field.yBottom, field.xRight, field.yTop};
    p->FillRect(button, c::ButtonMiddle);
    p->Bevel(button, display::BevelStyle::Raised, 2);
    p->DrawArrow(button.Inset(4), display::ArrowDirection::Down,
                 info.enabled ? c::WindowText : c::DisabledText);
    if (s.dropped) {
        // The open list fills everything below the field, inside a frame, and draws no focus frame
        // of its own.
        display::Rect list{0, 0, static_cast<int>(info.cx), field.yBottom};
        p->FillRect(list, c::WindowBackground);
        p->FrameRect(list, c::WindowFrame);
        PaintList(*p, font, list.Inset(1), s.model, info.enabled, false);
    }
}

void PaintListBox(HWND hwnd) {
    RECTL rc;
    HPS hps = WinBeginPaint(hwnd, 0, &rc);
    display::Painter* p = PainterOf(hps);
    if (!p) return;
    PaintInfo info = QueryPaintInfo(hwnd);
    auto& s = StateOf<ListBoxState>(hwnd);
    display::Rect r{0, 0, static_cast<int>(info.cx), static_cast<int>(info.cy)};
    p->FillRect(r, c::WindowBackground);
    p->Bevel(r, display::BevelStyle::Sunken);
    // The rows go inside the 2-pixel bevel, which is where ListBoxView expects them.
    PaintList(*p, FontOf(hwnd), r.Inset(2), s.model, info.enabled, info.focused);
}

} // namespace

MRESULT EXPENTRY ListBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto& s = StateOf<ListBoxState>(hwnd);
    bool handled = false, changed = false;
    // LM_* messages go to the model first; any other message falls through to the switch below.
    MRESULT r = s.model.Handle(msg, mp1, mp2, handled, changed);
    if (handled) {
        if (changed) {
            // A selection changed by a message is scrolled into view before LN_SELECT is sent.
            // Every handled message redraws, queries included.
            s.model.top =
                KeepVisible(s.model.top, s.model.selected, ListBoxView(hwnd, s.model).visible);
            Notify(hwnd, LN_SELECT, MPFROMHWND(hwnd));
        }
        Invalidate(hwnd);
        return r;
    }
    switch (msg) {
    case WM_PAINT:
        PaintListBox(hwnd);
        return nullptr;
    case WM_SETFOCUS:
        Invalidate(hwnd);
        return nullptr;
    case WM_VSCROLL: { // the scroll bar's commands, and the mouse wheel
        ListView v = ListBoxView(hwnd, s.model);
        s.model.top = ScrollByCommand(SHORT2FROMMP(mp2), s.model.top, v.visible,
                                      static_cast<int>(s.model.items.size()));
        Invalidate(hwnd);
        return nullptr;
    }
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: {
        // A disabled list box still consumes the click but does nothing with it.
        if (!WinIsWindowEnabled(hwnd)) return MRFROMLONG(TRUE);
        WinSetFocus(HWND_DESKTOP, hwnd);
        ListView v = ListBoxView(hwnd, s.model);
        // A click at or right of the bar's left edge scrolls the list and leaves the selection
        // alone.
        if (v.scrolls && MouseX(mp1) >= v.bar.xLeft) {
            s.model.top = ScrollBarClick(v.bar, MouseY(mp1), s.model.top, v.visible,
                                         static_cast<int>(s.model.items.size()));
            Invalidate(hwnd);
            return MRFROMLONG(TRUE);
        }
        int i = s.model.RowAt(v, MouseY(mp1), FontOf(hwnd));
        if (i >= 0) {
            // Only the first press of a double click is recorded, so the click is recorded once.
            if (msg == WM_BUTTON1DOWN) RecordSelect(hwnd, i, s.model.items[i]);
            if (i != s.model.selected) {
                // A clicked row is already in view, so top stays as it is.
                s.model.selected = i;
                Notify(hwnd, LN_SELECT, MPFROMHWND(hwnd));
            }
            // A double click sends LN_ENTER after any LN_SELECT from the same click.
            if (msg == WM_BUTTON1DBLCLK) Notify(hwnd, LN_ENTER, MPFROMHWND(hwnd));
        }
        Invalidate(hwnd);
        return MRFROMLONG(TRUE);
    }
    case WM_CHAR: {
        if (!IsKeyDown(mp1) || !WinIsWindowEnabled(hwnd))
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
        USHORT vk = VirtualKey(mp1, mp2);
        // Enter sends LN_ENTER and still passes on to the default procedure.
        if (vk == VK_NEWLINE || vk == VK_ENTER) {
            Notify(hwnd, LN_ENTER, MPFROMHWND(hwnd));
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
        }
        ListView v = ListBoxView(hwnd, s.model);
        int to = s.model.KeyTarget(vk, v.visible);
        if (to == LIT_NONE) return WinDefWindowProc(hwnd, msg, mp1, mp2);
        // A target equal to the current row, such as Up on row 0, is consumed without a
        // notification.
        if (to >= 0 && to != s.model.selected) {
            s.model.selected = to;
            s.model.top = KeepVisible(s.model.top, to, v.visible);
            Notify(hwnd, LN_SELECT, MPFROMHWND(hwnd));
            Invalidate(hwnd);
        }
        return MRFROMLONG(TRUE);
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

MRESULT EXPENTRY ComboBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto& s = StateOf<ComboState>(hwnd);
    bool handled = false, changed = false;
    MRESULT r = s.model.Handle(msg, mp1, mp2, handled, changed);
    if (handled) {
        // Unlike the list box, this redraws before the field text and notifications change, and it
        // moves no scroll position.
        Invalidate(hwnd);
        if (changed) ComboSelectionChanged(hwnd, s);
        return r;
    }
    int fh = FieldHeight(hwnd);
    switch (msg) {
    case WM_CREATE:
        // A new drop-down starts closed, with the same hit height that SetDropped sets when it
        // closes the list.
        SetHitHeight(hwnd, fh);
        return nullptr;
    case WM_PAINT:
        PaintCombo(hwnd);
        return nullptr;
    case WM_SETFOCUS:
        // An open list closes when the focus leaves it.
        if (!SHORT1FROMMP(mp2) && s.dropped) SetDropped(hwnd, s, false);
        Invalidate(hwnd);
        return nullptr;
    case WM_ENABLE:
        if (!SHORT1FROMMP(mp1) && s.dropped) SetDropped(hwnd, s, false);
        return nullptr;
    case WM_VSCROLL:
        // Scroll commands move the list only while it is open.
        if (s.dropped) {
            ListView v = DropView(hwnd, s.model);
            s.model.top = ScrollByCommand(SHORT2FROMMP(mp2), s.model.top, v.visible,
                                          static_cast<int>(s.model.items.size()));
            Invalidate(hwnd);
        }
        return nullptr;
    case CBM_SHOWLIST:
        SetDropped(hwnd, s, SHORT1FROMMP(mp1) != 0);
        return MRFROMLONG(TRUE);
    case CBM_ISLISTSHOWING:
        return MRFROMLONG(s.dropped);
    case WM_BUTTON1DOWN: {
        if (!WinIsWindowEnabled(hwnd)) return MRFROMLONG(TRUE);
        WinSetFocus(HWND_DESKTOP, hwnd);
        LONG cy = QueryPaintInfo(hwnd).cy;
        LONG y = MouseY(mp1);
        // y at or above cy - fh falls in the field, and a click there toggles the list. A click
        // below the field does nothing while the list is closed.
        if (y >= cy - fh) {
            SetDropped(hwnd, s, !s.dropped);
        } else if (s.dropped) {
            ListView v = DropView(hwnd, s.model);
            if (v.scrolls && MouseX(mp1) >= v.bar.xLeft) {
                // The list's scroll bar scrolls; the list stays open.
                s.model.top = ScrollBarClick(v.bar, y, s.model.top, v.visible,
                                             static_cast<int>(s.model.items.size()));
                Invalidate(hwnd);
                return MRFROMLONG(TRUE);
            }
            // A click on a row selects it and closes the list; a click below the last row only
            // closes it. The pick is recorded even when the row was already selected.
            int i = s.model.RowAt(v, y, FontOf(hwnd));
            if (i >= 0) {
                RecordSelect(hwnd, i, s.model.items[i]);
                if (i != s.model.selected) {
                    s.model.selected = i;
                    ComboSelectionChanged(hwnd, s);
                }
            }
            SetDropped(hwnd, s, false);
        }
        return MRFROMLONG(TRUE);
    }
    case WM_CHAR: {
        if (!IsKeyDown(mp1) || !WinIsWindowEnabled(hwnd))
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
        USHORT vk = VirtualKey(mp1, mp2);
        // Alt+Down toggles the list; plain Down falls through to navigation.
        if (vk == VK_DOWN && (SHORT1FROMMP(mp1) & KC_ALT)) {
            SetDropped(hwnd, s, !s.dropped);
            return MRFROMLONG(TRUE);
        }
        // Enter and Esc close an open list and keep the selection already made. When the list is
        // closed, they go on to KeyTarget, which returns LIT_NONE for them, and from there to the
        // default procedure.
        if ((vk == VK_NEWLINE || vk == VK_ENTER || vk == VK_ESC) && s.dropped) {
            SetDropped(hwnd, s, false);
            return MRFROMLONG(TRUE);
        }
        // Navigation works whether the list is open or closed. Paging uses the number of rows the
        // open list would show.
        ListView v = DropView(hwnd, s.model);
        int to = s.model.KeyTarget(vk, v.visible);
        if (to == LIT_NONE) return WinDefWindowProc(hwnd, msg, mp1, mp2);
        if (to >= 0 && to != s.model.selected) {
            s.model.selected = to;
            s.model.top = KeepVisible(s.model.top, to, v.visible);
            ComboSelectionChanged(hwnd, s);
        }
        return MRFROMLONG(TRUE);
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace pm
