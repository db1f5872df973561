// The container in details view: column descriptions, records with an icon and a name,
// single selection, and the row-entered notification on a double click or Enter.
#include "../input_recorder.h"
#include "../resource_images.h"
#include "control_util.h"
#include "scroll_bar.h"

#include "display/colors.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace pm {

namespace {

namespace c = display::colors;

// Per-window state of a container, created by StateOf on first use. records holds the rows in
// display order and fields holds the columns from left to right. The destructor frees both lists
// with std::free, which matches the calloc in CM_ALLOCRECORD and CM_ALLOCDETAILFIELDINFO. Whatever
// is still inserted when the state goes away is released here.
struct ContainerState : ControlState {
    std::vector<PRECORDCORE> records; // inserted, in order
    std::vector<PFIELDINFO> fields;   // inserted columns, in order
    // Holds the values set through CM_SETCNRINFO and returned by CM_QUERYCNRINFO. Its cRecords is
    // filled in only at query time.
    CNRINFO info{};
    // Index of the record drawn in the first visible row. Scrolling, ShowRow and CM_REMOVERECORD
    // move it.
    int top = 0;
    ~ContainerState() override {
        for (PRECORDCORE r : records)
            std::free(r);
        for (PFIELDINFO f : fields)
            std::free(f);
    }
};

// Icon edge in pixels: the slBitmapOrIcon height when it is positive, otherwise 16. It serves as
// both the width and the height of every drawn icon.
int IconSize(const ContainerState& s) {
    return s.info.slBitmapOrIcon.cy > 0 ? static_cast<int>(s.info.slBitmapOrIcon.cy) : 16;
}

// Row pitch is the larger of the icon size and the font's line height, plus 4 pixels. For example,
// a 16-pixel icon with a 13-pixel line gives 20.
int RowHeightOf(const ContainerState& s, const display::Font& font) {
    return std::max(IconSize(s), font.LineHeight()) + 4;
}

// Column titles, and the rule beneath them, take room only when CA_DETAILSVIEWTITLES is in
// flWindowAttr. WM_CREATE leaves that bit clear.
bool ShowsTitles(const ContainerState& s) {
    return (s.info.flWindowAttr & CA_DETAILSVIEWTITLES) != 0;
}

// The window rectangle minus the 2-pixel sunken bevel that PaintContainer draws.
display::Rect Inner(const PaintInfo& info) {
    return display::Rect{0, 0, static_cast<int>(info.cx), static_cast<int>(info.cy)}.Inset(2);
}

// A vertical scroll bar appears when the rows do not all fit.
bool NeedsScrollBar(const PaintInfo& info, const ContainerState& s, const display::Font& font) {
    // Uses the same vertical budget as RowsArea, but before the bar's width is taken away, so the
    // decision does not depend on itself. At least one row always counts as fitting. For example,
    // 90 pixels of rows at 20 per row fit 4, so a fifth record brings the bar.
    display::Rect r = Inner(info);
    if (ShowsTitles(s)) r.yTop -= font.LineHeight() + 4;
    return static_cast<int>(s.records.size()) > std::max(r.Height() / RowHeightOf(s, font), 1);
}

// Where the rows go: the inside of the bevel, less a title band of one line plus 4 pixels at the
// top, less ScrollBarWidth on the right when a bar is shown. RowAt, VisibleRows and the painter
// all measure from this rectangle, so they agree on row positions.
display::Rect RowsArea(const PaintInfo& info, const ContainerState& s, const display::Font& font) {
    display::Rect r = Inner(info);
    if (ShowsTitles(s)) r.yTop -= font.LineHeight() + 4;
    if (NeedsScrollBar(info, s, font)) r.xRight -= ScrollBarWidth;
    return r;
}

// Reads a column's value from the record's memory at the field's offStruct byte offset, copying
// bytes rather than casting the pointer. The record must have been allocated with enough extra
// bytes to cover offStruct plus sizeof(T).
template <typename T> T FieldValue(PRECORDCORE r, const FIELDINFO* f) {
    T v{};
    std::memcpy(&v, reinterpret_cast<const char*>(r) + f->offStruct, sizeof(T));
    return v;
}

// A nonzero cxWidth wins outright. Otherwise the width is the widest of the text title and every
// record's value in this column, plus 10 pixels. Icon columns count the icon size, string columns
// the text width, and null strings are skipped. This runs on every paint, over all records.
int ColumnWidth(const ContainerState& s, const FIELDINFO* f, const display::Font& font) {
    if (f->cxWidth) return static_cast<int>(f->cxWidth);
    int w = 0;
    if (f->pTitleData && !(f->flTitle & CFA_BITMAPORICON))
        w = font.TextWidth(static_cast<const char*>(f->pTitleData));
    for (PRECORDCORE r : s.records) {
        if (f->flData & CFA_BITMAPORICON)
            w = std::max(w, IconSize(s));
        else if (f->flData & CFA_STRING)
            if (const char* t = FieldValue<const char*>(r, f)) w = std::max(w, font.TextWidth(t));
    }
    return w + 10;
}

// Paints in this order: background and bevel, then titles, then the visible rows from s.top, then
// the focus frame, then the scroll bar. Column widths are worked out once per paint so that titles
// and cells line up.
void PaintContainer(HWND hwnd) {
    RECTL rc;
    HPS hps = WinBeginPaint(hwnd, 0, &rc);
    display::Painter* p = PainterOf(hps);
    if (!p) return;
    PaintInfo info = QueryPaintInfo(hwnd);
    auto& s = StateOf<ContainerState>(hwnd);
    const display::Font& font = FontOf(hwnd);
    display::Rect r{0, 0, static_cast<int>(info.cx), static_cast<int>(info.cy)};
    p->FillRect(r, c::WindowBackground);
    p->Bevel(r, display::BevelStyle::Sunken, 2);
    display::Rect rows = RowsArea(info, s, font);
    int rh = RowHeightOf(s, font);
    std::vector<int> widths;
    for (PFIELDINFO f : s.fields)
        widths.push_back(ColumnWidth(s, f, font));
    // A copy of the painter is clipped to the inside of the bevel, so cells wider than the window
    // cannot cover the border. The scroll bar is drawn later through the unclipped p.
    display::Painter cp = *p;
    cp.IntersectClip(r.Inset(2));
    if (ShowsTitles(s)) {
        int x = rows.xLeft;
        // The title band runs from the top of the rows area up to just under the top bevel. Each
        // text title is inset 3 pixels from its column's left edge and centred vertically, and
        // also horizontally with CFA_CENTER. Icon titles are not drawn.
        display::Rect title{rows.xLeft, rows.yTop, rows.xRight, r.yTop - 2};
        for (std::size_t i = 0; i < s.fields.size(); ++i) {
            const FIELDINFO* f = s.fields[i];
            if (f->pTitleData && !(f->flTitle & CFA_BITMAPORICON))
                cp.DrawTextBox(font, {x + 3, title.yBottom, x + widths[i], title.yTop},
                               static_cast<const char*>(f->pTitleData), c::WindowText,
                               display::TextVCentre |
                                   ((f->flTitle & CFA_CENTER) ? display::TextCentre : 0),
                               c::WindowBackground);
            x += widths[i];
        }
        cp.FillRect({rows.xLeft, rows.yTop, rows.xRight, rows.yTop + 1}, c::ButtonDark);
    }
    // Number of rows that fit, at least one. The same count is passed to the scroll bar below.
    int visible = std::max(rows.Height() / rh, 1);
    for (int k = 0; k < visible; ++k) {
        int i = s.top + k;
        if (i >= static_cast<int>(s.records.size())) break;
        PRECORDCORE rec = s.records[i];
        // Rows stack downward from rows.yTop: row k spans from yTop-(k+1)*rh to yTop-k*rh. With
        // yTop 100 and rh 20, the second visible row spans 60 to 80.
        display::Rect row{rows.xLeft, rows.yTop - (k + 1) * rh, rows.xRight, rows.yTop - k * rh};
        bool sel = rec->flRecordAttr & CRA_SELECTED;
        int x = row.xLeft;
        for (std::size_t j = 0; j < s.fields.size(); ++j) {
            const FIELDINFO* f = s.fields[j];
            display::Rect cell{x, row.yBottom, x + widths[j], row.yTop};
            if (f->flData & CFA_BITMAPORICON) {
                // Icons come from the HPOINTER stored in the record, and a handle PointerImage
                // cannot resolve leaves the cell empty. The icon is centred in the cell with
                // CFA_CENTER, otherwise placed 2 pixels in, and it is always centred vertically in
                // the row.
                auto img = PointerImage(FieldValue<HPOINTER>(rec, f));
                int sz = IconSize(s);
                int ix = (f->flData & CFA_CENTER) ? cell.xLeft + (cell.Width() - sz) / 2
                                                  : cell.xLeft + 2;
                if (img)
                    cp.DrawImage(*img, display::MakeRect(ix, cell.yBottom + (rh - sz) / 2, sz, sz));
            } else if (f->flData & CFA_STRING) {
                const char* t = FieldValue<const char*>(rec, f);
                display::Rect tr{cell.xLeft + 2, cell.yBottom, cell.xRight, cell.yTop};
                // Only the text of a selected record is highlighted, not the whole row. The box
                // runs from one pixel left of the text to 4 pixels past its width.
                if (sel) {
                    int tw = t ? font.TextWidth(t) + 4 : 0;
                    cp.FillRect({tr.xLeft - 1, tr.yBottom + 1, tr.xLeft + tw, tr.yTop - 1},
                                c::Highlight);
                }
                // The baseline centres the font's line in the row, raised by the font's descent.
                if (t)
                    cp.DrawText(
                        font,
                        {tr.xLeft + 1, tr.yBottom + (rh - font.LineHeight()) / 2 + font.Descent()},
                        t, sel ? c::HighlightText : c::WindowText);
            }
            if (f->flData & CFA_SEPARATOR)
                cp.FillRect({cell.xRight - 1, cell.yBottom, cell.xRight, cell.yTop}, c::ButtonDark);
            x += widths[j];
        }
        // The focus frame surrounds the whole row of the cursored record, and only while the
        // window has the focus.
        if ((rec->flRecordAttr & CRA_CURSORED) && info.focused) cp.DrawFocusRect(row);
    }
    // With no cursored record the focus shows on the first row, or on the empty container.
    if (info.focused && std::none_of(s.records.begin(), s.records.end(), [](PRECORDCORE rec) {
            return (rec->flRecordAttr & CRA_CURSORED) != 0;
        })) {
        if (s.records.empty())
            cp.DrawFocusRect(rows.Inset(1));
        else
            cp.DrawFocusRect({rows.xLeft, rows.yTop - rh, rows.xRight, rows.yTop});
    }
    // The bar sits inside the bevel on the right and covers the full inner height, title band
    // included. It is given the top index, the visible row count and the total.
    if (NeedsScrollBar(info, s, font)) {
        display::Rect in = Inner(info);
        PaintScrollBar(*p, {in.xRight - ScrollBarWidth, in.yBottom, in.xRight, in.yTop}, s.top,
                       visible, static_cast<int>(s.records.size()));
    }
}

// Finds a record's display position by pointer identity, or returns -1 for a record that was never
// inserted or has been removed.
int IndexOf(const ContainerState& s, PRECORDCORE r) {
    auto it = std::find(s.records.begin(), s.records.end(), r);
    return it == s.records.end() ? -1 : static_cast<int>(it - s.records.begin());
}

// Single selection: clears selected and cursored on every record, sets both on record i, tells the
// owner through CN_EMPHASIS, then repaints. An index out of range changes nothing and sends
// nothing.
void Select(HWND hwnd, ContainerState& s, int i) {
    if (i < 0 || i >= static_cast<int>(s.records.size())) return;
    for (PRECORDCORE r : s.records)
        r->flRecordAttr &= ~(CRA_SELECTED | CRA_CURSORED);
    s.records[i]->flRecordAttr |= CRA_SELECTED | CRA_CURSORED;
    NOTIFYRECORDEMPHASIS ne{hwnd, s.records[i], CRA_SELECTED};
    Notify(hwnd, CN_EMPHASIS, &ne);
    Invalidate(hwnd);
}

// Sends CN_ENTER to the owner with the record and the key code. A click or script passes 0, and
// the Enter keys pass VK_NEWLINE.
void EnterRecord(HWND hwnd, ContainerState& s, PRECORDCORE rec, ULONG key) {
    NOTIFYRECORDENTER nre{hwnd, key, rec};
    Notify(hwnd, CN_ENTER, &nre);
    (void)s;
}

// Returns the first record that is cursored or selected, or -1 if none is. Keyboard moves start
// from this index.
int Selected(const ContainerState& s) {
    for (std::size_t i = 0; i < s.records.size(); ++i)
        if (s.records[i]->flRecordAttr & (CRA_CURSORED | CRA_SELECTED)) return static_cast<int>(i);
    return -1;
}

// Maps a window y coordinate to a record index, counting rows down from rows.yTop. With yTop 100,
// rh 20 and top 5, y 75 gives 5 + 24/20 = 6. Points on the titles, below the rows, or past the
// last record give -1.
int RowAt(HWND hwnd, ContainerState& s, LONG y) {
    PaintInfo info = QueryPaintInfo(hwnd);
    const display::Font& font = FontOf(hwnd);
    display::Rect rows = RowsArea(info, s, font);
    if (y >= rows.yTop || y < rows.yBottom) return -1;
    int i = s.top + (rows.yTop - 1 - static_cast<int>(y)) / RowHeightOf(s, font);
    return i < static_cast<int>(s.records.size()) ? i : -1;
}

int VisibleRows(HWND hwnd, const ContainerState& s) {
    PaintInfo info = QueryPaintInfo(hwnd);
    const display::Font& font = FontOf(hwnd);
    return std::max(RowsArea(info, s, font).Height() / RowHeightOf(s, font), 1);
}

// Moves top only as far as KeepVisible decides is needed for row i to fall among the visible rows.
void ShowRow(HWND hwnd, ContainerState& s, int i) {
    s.top = KeepVisible(s.top, i, VisibleRows(hwnd, s));
}

} // namespace

// The text of the record a script names, for "enter": its name (or icon text).
std::string ContainerRecordText(PRECORDCORE r) {
    // Tries the name first, then the icon text, then the text, and returns an empty string when
    // all three are null. The find and enter-by-text messages compare against this value.
    if (r->pszName) return r->pszName;
    if (r->pszIcon) return r->pszIcon;
    return r->pszText ? r->pszText : "";
}

MRESULT EXPENTRY ContainerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The state is fetched before the switch, so every message creates it if it is absent,
    // including messages passed to WinDefWindowProc.
    auto& s = StateOf<ContainerState>(hwnd);
    switch (msg) {
    case WM_CREATE:
        s.info.cb = sizeof(CNRINFO);
        // Starts in icon view without titles, but painting always lays out rows and columns.
        // Titles appear only once CM_SETCNRINFO sets them.
        s.info.flWindowAttr = CV_ICON;
        return nullptr;
    case WM_PAINT:
        PaintContainer(hwnd);
        return nullptr;
    case CM_ALLOCRECORD: {
        // mp1 gives the extra bytes each record gets after RECORDCORE for its own column data, and
        // the low word of mp2 gives the count. The records come back zeroed and chained through
        // preccNextRecord.
        ULONG extra = LONGFROMMP(mp1);
        USHORT count = SHORT1FROMMP(mp2);
        PRECORDCORE first = nullptr, prev = nullptr;
        for (USHORT i = 0; i < count; ++i) {
            auto* r = static_cast<PRECORDCORE>(std::calloc(1, sizeof(RECORDCORE) + extra));
            // A failed allocation ends the chain there, so the caller may get fewer records than
            // asked for, or null.
            if (!r) break;
            r->cb = sizeof(RECORDCORE);
            if (prev)
                prev->preccNextRecord = r;
            else
                first = r;
            prev = r;
        }
        return MRFROMP(first);
    }
    case CM_FREERECORD: {
        // Frees only records that are not currently inserted; an inserted record stays with the
        // container until it is removed. The result is TRUE either way.
        auto** recs = static_cast<PRECORDCORE*>(mp1);
        for (USHORT i = 0; recs && i < SHORT1FROMMP(mp2); ++i)
            if (IndexOf(s, recs[i]) < 0) std::free(recs[i]);
        return MRFROMLONG(TRUE);
    }
    case CM_INSERTRECORD: {
        auto* first = static_cast<PRECORDCORE>(mp1);
        auto* ri = static_cast<PRECORDINSERT>(mp2);
        if (!first || !ri) return MRFROMLONG(0);
        std::vector<PRECORDCORE> add;
        PRECORDCORE r = first;
        // Takes cRecordsInsert records from the chain, at least one, and stops early at a null
        // link.
        for (ULONG i = 0; r && i < std::max<ULONG>(ri->cRecordsInsert, 1);
             ++i, r = r->preccNextRecord)
            add.push_back(r);
        auto at = s.records.end();
        // pRecordOrder is CMA_FIRST, CMA_END, or a record to insert after. A record the container
        // does not hold leaves the position at the end.
        if (reinterpret_cast<std::uintptr_t>(ri->pRecordOrder) == CMA_FIRST) {
            at = s.records.begin();
        } else if (reinterpret_cast<std::uintptr_t>(ri->pRecordOrder) != CMA_END) {
            int k = IndexOf(s, ri->pRecordOrder);
            if (k >= 0) at = s.records.begin() + k + 1;
        }
        s.records.insert(at, add.begin(), add.end());
        if (ri->fInvalidateRecord) Invalidate(hwnd);
        return MRFROMLONG(s.records.size());
    }
    case CM_REMOVERECORD: {
        auto** recs = static_cast<PRECORDCORE*>(mp1);
        USHORT count = SHORT1FROMMP(mp2);
        USHORT flags = SHORT2FROMMP(mp2);
        std::vector<PRECORDCORE> gone;
        // A count of 0 removes every record at once. Otherwise each listed record is removed if it
        // is found, and unknown ones are ignored.
        if (count == 0)
            gone.swap(s.records);
        else
            for (USHORT i = 0; recs && i < count; ++i)
                if (int k = IndexOf(s, recs[i]); k >= 0) {
                    gone.push_back(recs[i]);
                    s.records.erase(s.records.begin() + k);
                }
        // Without CMA_FREE, the removed records stay allocated and belong to the caller again.
        if (flags & CMA_FREE)
            for (PRECORDCORE r : gone)
                std::free(r);
        // Keeps top within the remaining records. For example, top 8 with 3 records left becomes
        // 2, and an empty container resets it to 0.
        s.top = std::min<int>(s.top, std::max<int>(static_cast<int>(s.records.size()) - 1, 0));
        if (flags & CMA_INVALIDATE) Invalidate(hwnd);
        return MRFROMLONG(s.records.size());
    }
    case CM_QUERYRECORD: {
        auto* r = static_cast<PRECORDCORE>(mp1);
        USHORT cmd = SHORT1FROMMP(mp2);
        // CMA_FIRST and CMA_LAST ignore mp1. CMA_NEXT returns the record after mp1, or null at the
        // end or for an unknown record. Other commands return null.
        if (s.records.empty()) return nullptr;
        if (cmd == CMA_FIRST) return MRFROMP(s.records.front());
        if (cmd == CMA_LAST) return MRFROMP(s.records.back());
        int k = IndexOf(s, r);
        if (cmd == CMA_NEXT && k >= 0 && k + 1 < static_cast<int>(s.records.size()))
            return MRFROMP(s.records[k + 1]);
        return nullptr;
    }
    case CM_QUERYRECORDEMPHASIS: {
        auto* after = static_cast<PRECORDCORE>(mp1);
        ULONG mask = SHORT1FROMMP(mp2);
        // Searches forward from the record after mp1, or from the start when mp1 is CMA_FIRST, for
        // a record sharing any bit with the mask. An unknown record gives IndexOf -1, so the
        // search starts at 0.
        int from = reinterpret_cast<std::uintptr_t>(after) == CMA_FIRST ? 0 : IndexOf(s, after) + 1;
        for (int i = std::max(from, 0); i < static_cast<int>(s.records.size()); ++i)
            if (s.records[i]->flRecordAttr & mask) return MRFROMP(s.records[i]);
        return nullptr;
    }
    case CM_SETRECORDEMPHASIS: {
        auto* r = static_cast<PRECORDCORE>(mp1);
        int k = IndexOf(s, r);
        if (k < 0) return MRFROMLONG(FALSE);
        // Turning on CRA_SELECTED goes through Select, which deselects every other record, sets
        // cursored and notifies the owner. Any other bit is set or cleared on this record alone,
        // with no notification.
        if (SHORT1FROMMP(mp2) && (SHORT2FROMMP(mp2) & CRA_SELECTED)) {
            Select(hwnd, s, k);
        } else if (SHORT1FROMMP(mp2)) {
            r->flRecordAttr |= SHORT2FROMMP(mp2);
        } else {
            r->flRecordAttr &= ~static_cast<ULONG>(SHORT2FROMMP(mp2));
        }
        Invalidate(hwnd);
        return MRFROMLONG(TRUE);
    }
    case CM_INVALIDATERECORD:
    case CM_INVALIDATEDETAILFIELDINFO:
    case CM_ARRANGE:
        Invalidate(hwnd);
        return MRFROMLONG(TRUE);
    case CM_ALLOCDETAILFIELDINFO: {
        // Columns come back zeroed and chained through pNextFieldInfo; a failed allocation ends
        // the chain early.
        USHORT count = SHORT1FROMMP(mp1);
        PFIELDINFO first = nullptr, prev = nullptr;
        for (USHORT i = 0; i < count; ++i) {
            auto* f = static_cast<PFIELDINFO>(std::calloc(1, sizeof(FIELDINFO)));
            if (!f) break;
            f->cb = sizeof(FIELDINFO);
            if (prev)
                prev->pNextFieldInfo = f;
            else
                first = f;
            prev = f;
        }
        return MRFROMP(first);
    }
    case CM_FREEDETAILFIELDINFO: {
        auto** fs = static_cast<PFIELDINFO*>(mp1);
        // As with records, only columns that are not currently inserted are freed.
        for (USHORT i = 0; fs && i < SHORT1FROMMP(mp2); ++i)
            if (std::find(s.fields.begin(), s.fields.end(), fs[i]) == s.fields.end())
                std::free(fs[i]);
        return MRFROMLONG(TRUE);
    }
    case CM_INSERTDETAILFIELDINFO: {
        auto* f = static_cast<PFIELDINFO>(mp1);
        auto* fi = static_cast<PFIELDINFOINSERT>(mp2);
        if (!f || !fi) return MRFROMLONG(0);
        std::vector<PFIELDINFO> add;
        for (ULONG i = 0; f && i < std::max<ULONG>(fi->cFieldInfoInsert, 1);
             ++i, f = f->pNextFieldInfo)
            add.push_back(f);
        // Only CMA_FIRST puts the new columns at the front; any other order value appends them.
        auto at = reinterpret_cast<std::uintptr_t>(fi->pFieldInfoOrder) == CMA_FIRST
                      ? s.fields.begin()
                      : s.fields.end();
        s.fields.insert(at, add.begin(), add.end());
        // cFields is kept in step with the inserted columns so that CM_QUERYCNRINFO reports it.
        s.info.cFields = static_cast<ULONG>(s.fields.size());
        if (fi->fInvalidateFieldInfo) Invalidate(hwnd);
        return MRFROMLONG(s.fields.size());
    }
    case CM_SETCNRINFO: {
        auto* ci = static_cast<PCNRINFO>(mp1);
        ULONG fl = LONGFROMMP(mp2);
        if (!ci) return MRFROMLONG(FALSE);
        // Copies only the members whose CMA_ flags are given. For the title and field members, the
        // caller's pointers are stored as they are.
        if (fl & CMA_FLWINDOWATTR) s.info.flWindowAttr = ci->flWindowAttr;
        if (fl & CMA_SLBITMAPORICON) s.info.slBitmapOrIcon = ci->slBitmapOrIcon;
        if (fl & CMA_PSZCNRTITLE) s.info.pszCnrTitle = ci->pszCnrTitle;
        if (fl & CMA_LINESPACING) s.info.cyLineSpacing = ci->cyLineSpacing;
        if (fl & CMA_PFIELDINFOLAST) s.info.pFieldInfoLast = ci->pFieldInfoLast;
        if (fl & CMA_XVERTSPLITBAR) s.info.xVertSplitbar = ci->xVertSplitbar;
        Invalidate(hwnd);
        return MRFROMLONG(TRUE);
    }
    case CM_QUERYCNRINFO: {
        auto* ci = static_cast<PCNRINFO>(mp1);
        // Copies the smaller of the size in mp2 and sizeof(CNRINFO), and returns that byte count
        // even when mp1 is null.
        ULONG cb = std::min<ULONG>(SHORT1FROMMP(mp2), sizeof(CNRINFO));
        s.info.cRecords = static_cast<ULONG>(s.records.size());
        if (ci) std::memcpy(ci, &s.info, cb);
        return MRFROMLONG(cb);
    }
    case WmFindRowByText:
        // mp1 is a C string. The answer is whether any record's ContainerRecordText equals it
        // exactly.
        for (const auto& record : s.records)
            if (ContainerRecordText(record) == static_cast<const char*>(mp1))
                return MRFROMLONG(TRUE);
        return MRFROMLONG(FALSE);
    case WmEnterRowByText: {
        // A script's double click on the row showing this text.
        for (std::size_t i = 0; i < s.records.size(); ++i)
            if (ContainerRecordText(s.records[i]) == static_cast<const char*>(mp1)) {
                // Scrolls to the first matching row, selects it, then sends CN_ENTER, so the owner
                // already sees the selection while handling the enter.
                ShowRow(hwnd, s, static_cast<int>(i));
                Select(hwnd, s, static_cast<int>(i));
                EnterRecord(hwnd, s, s.records[i], 0);
                return MRFROMLONG(TRUE);
            }
        return MRFROMLONG(FALSE);
    }
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: {
        if (!WinIsWindowEnabled(hwnd)) return MRFROMLONG(TRUE);
        WinSetFocus(HWND_DESKTOP, hwnd);
        PaintInfo info = QueryPaintInfo(hwnd);
        const display::Font& font = FontOf(hwnd);
        // Clicks in the bar's strip scroll the view instead of selecting.
        if (NeedsScrollBar(info, s, font) && MouseX(mp1) >= Inner(info).xRight - ScrollBarWidth) {
            display::Rect in = Inner(info);
            s.top = ScrollBarClick({in.xRight - ScrollBarWidth, in.yBottom, in.xRight, in.yTop},
                                   MouseY(mp1), s.top, VisibleRows(hwnd, s),
                                   static_cast<int>(s.records.size()));
            Invalidate(hwnd);
            return MRFROMLONG(TRUE);
        }
        // A click on the titles or below the last row leaves the selection alone. On a double
        // click, the row's text is recorded for scripts before CN_ENTER is sent.
        int i = RowAt(hwnd, s, MouseY(mp1));
        if (i >= 0) {
            Select(hwnd, s, i);
            if (msg == WM_BUTTON1DBLCLK) {
                RecordEnter(hwnd, ContainerRecordText(s.records[i]));
                EnterRecord(hwnd, s, s.records[i], 0);
            }
        }
        return MRFROMLONG(TRUE);
    }
    case WM_SETFOCUS:
        Invalidate(hwnd); // the focus frame comes and goes
        return nullptr;
    case WM_VSCROLL: // the scroll bar's commands, and the mouse wheel
        // ScrollByCommand works out the new top from the command in the high word of mp2, the
        // current top, the page size and the count.
        s.top = ScrollByCommand(SHORT2FROMMP(mp2), s.top, VisibleRows(hwnd, s),
                                static_cast<int>(s.records.size()));
        Invalidate(hwnd);
        return nullptr;
    case WM_CHAR: {
        if (!IsKeyDown(mp1) || !WinIsWindowEnabled(hwnd))
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
        // Keys start from the current selection, or -1 if there is none. From -1, both Up and Down
        // land on row 0.
        int i = Selected(s);
        int n = static_cast<int>(s.records.size());
        switch (VirtualKey(mp1, mp2)) {
        case VK_UP:
            i = std::max(i - 1, 0);
            break;
        case VK_DOWN:
            // With no records, n - 1 is -1; the n > 0 check below keeps that value from being
            // used.
            i = std::min(i + 1, n - 1);
            break;
        case VK_HOME:
            i = 0;
            break;
        case VK_END:
            i = n - 1;
            break;
        case VK_PAGEUP:
            // Page keys move by the number of visible rows, clamped to the first or last record.
            i = std::max(i - VisibleRows(hwnd, s), 0);
            break;
        case VK_PAGEDOWN:
            i = std::min(i + VisibleRows(hwnd, s), n - 1);
            break;
        case VK_NEWLINE:
        case VK_ENTER:
            if (i >= 0) {
                EnterRecord(hwnd, s, s.records[i], VK_NEWLINE);
                return MRFROMLONG(TRUE);
            }
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
        default:
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
        }
        // After a move, the new row is scrolled into view and then selected, which also repaints.
        if (n > 0) {
            ShowRow(hwnd, s, i);
            Select(hwnd, s, i);
        }
        return MRFROMLONG(TRUE);
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace pm
