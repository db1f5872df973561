// The dialog keyboard interface.
#include "dialog_nav.h"
#include "pm_internal.h"

#include <algorithm>

namespace pm {

namespace {

// A snapshot of one child taken under the state lock, so the keyboard code can send messages later
// without holding it.
struct Item {
    HWND hwnd;
    ULONG style;
    std::string cls;
};

// Children in the parent's child order, which the key handling treats as the template's order; an
// unknown dialog gives an empty list.
std::vector<Item> ItemsOf(HWND dlg) {
    std::lock_guard lock(State().mutex);
    std::vector<Item> items;
    Window* d = FindLocked(dlg);
    if (!d) return items;
    for (HWND c : d->children)
        if (Window* w = FindLocked(c)) items.push_back({c, w->style, w->className});
    return items;
}

bool Usable(const Item& i) {
    return (i.style & WS_VISIBLE) && !(i.style & WS_DISABLED);
}

bool IsPushButton(const Item& i) {
    return IsClass(i.cls, WC_BUTTON) && (i.style & BS_PRIMARYSTYLES) == BS_PUSHBUTTON;
}

bool IsAutoRadio(const Item& i) {
    return IsClass(i.cls, WC_BUTTON) && (i.style & BS_PRIMARYSTYLES) == BS_AUTORADIOBUTTON;
}

long IndexOf(const std::vector<Item>& items, HWND h) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].hwnd == h) return static_cast<long>(i);
    return -1;
}

// The focus window, or the dialog child that contains it.
HWND FocusChildOf(HWND dlg) {
    HWND f = WinQueryFocus(HWND_DESKTOP);
    while (f) {
        HWND p = WinQueryWindow(f, QW_PARENT);
        if (p == dlg) return f;
        // Focus outside the dialog, under the desktop or the object window, gives 0.
        if (p == HWND_DESKTOP || p == HWND_OBJECT || !p) return 0;
        f = p;
    }
    return 0;
}

bool IsRadio(const Item& i) {
    ULONG kind = i.style & BS_PRIMARYSTYLES;
    return IsClass(i.cls, WC_BUTTON) && (kind == BS_AUTORADIOBUTTON || kind == BS_RADIOBUTTON);
}

// The radio buttons next to each other in radio's group (a group runs on to the next WS_GROUP,
// which may take in other controls after the buttons).
std::vector<HWND> RadioRun(const std::vector<Item>& items, long at) {
    // Widens from at while the neighbours are radio buttons, stopping at a WS_GROUP start; with
    // [edit, R1 (WS_GROUP), R2, R3, button] and at on R2, the run is R1 to R3.
    long first = at, last = at;
    while (first > 0 && IsRadio(items[first - 1]) && !(items[first].style & WS_GROUP))
        --first;
    while (last + 1 < static_cast<long>(items.size()) && IsRadio(items[last + 1]) &&
           !(items[last + 1].style & WS_GROUP))
        ++last;
    std::vector<HWND> run;
    for (long i = first; i <= last; ++i)
        run.push_back(items[i].hwnd);
    return run;
}

// Where the keyboard enters a radio group, from either side: its checked button, else its
// first usable button.
HWND RadioEntry(const std::vector<Item>& items, long at) {
    HWND first = 0;
    for (HWND g : RadioRun(items, at)) {
        const Item& it = items[IndexOf(items, g)];
        if (!Usable(it)) continue;
        if (SHORT1FROMMR(WinSendMsg(g, BM_QUERYCHECK, nullptr, nullptr))) return g;
        if (!first) first = g;
    }
    // When no button in the run is usable, the button at at is returned anyway.
    return first ? first : items[at].hwnd;
}

// Tab and Backtab go from one tab stop to the next in the template's order; a radio group
// counts as one stop, so they leave it rather than return to its checked button.
HWND NextTabStop(HWND dlg, HWND from, int dir) {
    auto items = ItemsOf(dlg);
    if (items.empty()) return 0;
    long n = static_cast<long>(items.size());
    long at = IndexOf(items, from);
    std::vector<HWND> fromGroup;
    if (at >= 0 && IsRadio(items[at])) fromGroup = RadioRun(items, at);
    // At most n steps, so the search wraps once and can come back to from itself when it is the
    // only stop.
    for (long step = 1; step <= n; ++step) {
        // With no from (or one not among the children), forward starts at index 0 and backward at
        // the last: for 5 items, base 0 and dir -1 give ((0 - 1) % 5 + 5) % 5 = 4.
        long base = at < 0 ? (dir > 0 ? -1 : 0) : at;
        long i = ((base + dir * step) % n + n) % n;
        const Item& it = items[i];
        if (!Usable(it) || !(it.style & WS_TABSTOP)) continue;
        if (std::find(fromGroup.begin(), fromGroup.end(), it.hwnd) != fromGroup.end()) continue;
        return IsRadio(it) ? RadioEntry(items, i) : it.hwnd;
    }
    return 0;
}

void MoveTab(HWND dlg, int dir) {
    if (HWND to = NextTabStop(dlg, FocusChildOf(dlg), dir)) WinSetFocus(HWND_DESKTOP, to);
}

void MoveInGroup(HWND dlg, int dir) {
    HWND f = FocusChildOf(dlg);
    // Nothing happens when the focus is not inside the dialog.
    if (!f) return;
    auto group = GroupOf(f);
    auto items = ItemsOf(dlg);
    long n = static_cast<long>(group.size());
    long at = static_cast<long>(std::find(group.begin(), group.end(), f) - group.begin());
    // Steps through the group with wrap-around, skipping controls that are unusable or not in the
    // dialog's list; a one-member group does nothing.
    for (long step = 1; step < n; ++step) {
        HWND g = group[((at + dir * step) % n + n) % n];
        long k = IndexOf(items, g);
        if (k < 0 || !Usable(items[k])) continue;
        WinSetFocus(HWND_DESKTOP, g);
        // Only automatic radio buttons are clicked, so the check follows the focus; other controls
        // just take the focus.
        if (IsAutoRadio(items[k])) WinSendMsg(g, BM_CLICK, nullptr, nullptr);
        return;
    }
}

void PressDefault(HWND dlg) {
    auto items = ItemsOf(dlg);
    long f = IndexOf(items, FocusChildOf(dlg));
    // A focused push button is pressed itself; otherwise the first usable push button with
    // BS_DEFAULT, and none when there is no such button.
    if (f >= 0 && IsPushButton(items[f])) {
        WinSendMsg(items[f].hwnd, BM_CLICK, nullptr, nullptr);
        return;
    }
    for (const Item& i : items)
        if (IsPushButton(i) && (i.style & BS_DEFAULT) && Usable(i)) {
            WinSendMsg(i.hwnd, BM_CLICK, nullptr, nullptr);
            return;
        }
}

} // namespace

HWND FirstTabStop(HWND dlg) {
    return NextTabStop(dlg, 0, 1);
}

void MoveFocusOffUnusable(HWND hwnd) {
    if (WinQueryWindow(hwnd, QW_PARENT) == HWND_DESKTOP) return; // activation handles frames
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    // Walk up from the focus to its top-level window (for a control just moved to the object
    // window: to the dialog that owns it), noting the top-level's child on the way.
    HWND top = 0, child = 0;
    bool inside = false;
    for (HWND f = focus; f;) {
        if (f == hwnd) inside = true;
        HWND p = WinQueryWindow(f, QW_PARENT);
        if (p == HWND_DESKTOP) {
            top = f;
            break;
        }
        if (p == HWND_OBJECT || !p) {
            child = f;
            top = WinQueryWindow(f, QW_OWNER);
            break;
        }
        if (WinQueryWindow(p, QW_PARENT) == HWND_DESKTOP) child = f;
        f = p;
    }
    // Nothing to do when the focus is outside hwnd, no top-level window was found, or the
    // top-level window itself holds the focus.
    if (!inside || !top || focus == top) return;
    if (IsUsable(focus)) return;
    HWND to = NextTabStop(top, child, 1);
    // Falls back to the top-level window when there is no other tab stop, the next one is the same
    // child, or WinSetFocus fails.
    if (!to || to == child || !WinSetFocus(HWND_DESKTOP, to)) WinSetFocus(HWND_DESKTOP, top);
}

std::vector<HWND> GroupOf(HWND hwnd) {
    std::lock_guard lock(State().mutex);
    std::vector<HWND> group;
    Window* w = FindLocked(hwnd);
    Window* p = w ? FindLocked(w->parent) : nullptr;
    // A window without a known parent forms a group of its own.
    if (!p) return {hwnd};
    auto& kids = p->children;
    auto it = std::find(kids.begin(), kids.end(), hwnd);
    long at = static_cast<long>(it - kids.begin());
    long first = at;
    // The group begins at the nearest WS_GROUP at or before hwnd and ends before the next one;
    // with children [A (WS_GROUP), B, C (WS_GROUP), D], D's group is C and D.
    while (first > 0) {
        Window* k = FindLocked(kids[first]);
        if (k && (k->style & WS_GROUP)) break;
        --first;
    }
    for (long i = first; i < static_cast<long>(kids.size()); ++i) {
        Window* k = FindLocked(kids[i]);
        if (!k) continue;
        if (i > first && (k->style & WS_GROUP)) break;
        group.push_back(kids[i]);
    }
    return group;
}

BOOL HandleDialogKey(HWND hwndDlg, MPARAM mp1, MPARAM mp2) {
    USHORT fs = SHORT1FROMMP(mp1);
    // Key releases and character keys are left to the caller.
    if ((fs & KC_KEYUP) || !(fs & KC_VIRTUALKEY)) return FALSE;
    switch (SHORT2FROMMP(mp2)) {
    case VK_TAB:
        // Shift turns Tab into a backward move, the same as Backtab.
        MoveTab(hwndDlg, (fs & KC_SHIFT) ? -1 : 1);
        return TRUE;
    case VK_BACKTAB:
        MoveTab(hwndDlg, -1);
        return TRUE;
    case VK_DOWN:
    case VK_RIGHT:
        MoveInGroup(hwndDlg, 1);
        return TRUE;
    case VK_UP:
    case VK_LEFT:
        MoveInGroup(hwndDlg, -1);
        return TRUE;
    case VK_NEWLINE:
    case VK_ENTER:
        PressDefault(hwndDlg);
        return TRUE;
    case VK_ESC:
        // Escape is posted as a DID_CANCEL command, so the dialog procedure handles it like a
        // Cancel button.
        WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL),
                   MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace pm
