// The dialog keyboard interface.
#include "dialog_nav.h"
#include "pm_internal.h"

#include <algorithm>

namespace pm {

namespace {

struct Item {
    HWND hwnd;
    ULONG style;
    std::string cls;
};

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
    return i.cls == "#3" && (i.style & BS_PRIMARYSTYLES) == BS_PUSHBUTTON;
}

bool IsAutoRadio(const Item& i) {
    return i.cls == "#3" && (i.style & BS_PRIMARYSTYLES) == BS_AUTORADIOBUTTON;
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
        if (p == HWND_DESKTOP || p == HWND_OBJECT || !p) return 0;
        f = p;
    }
    return 0;
}

void MoveTab(HWND dlg, int dir) {
    auto items = ItemsOf(dlg);
    if (items.empty()) return;
    long n = static_cast<long>(items.size());
    long at = IndexOf(items, FocusChildOf(dlg));
    for (long step = 1; step <= n; ++step) {
        long base = at < 0 ? (dir > 0 ? -1 : 0) : at;
        long i = ((base + dir * step) % n + n) % n;
        if (Usable(items[i]) && (items[i].style & WS_TABSTOP)) {
            // Entering a radio group lands on its checked button.
            if (IsAutoRadio(items[i]) ||
                (items[i].cls == "#3" && (items[i].style & BS_PRIMARYSTYLES) == BS_RADIOBUTTON)) {
                for (HWND g : GroupOf(items[i].hwnd))
                    if (SHORT1FROMMR(WinSendMsg(g, BM_QUERYCHECK, nullptr, nullptr)) &&
                        WinIsWindowEnabled(g)) {
                        WinSetFocus(HWND_DESKTOP, g);
                        return;
                    }
            }
            WinSetFocus(HWND_DESKTOP, items[i].hwnd);
            return;
        }
    }
}

void MoveInGroup(HWND dlg, int dir) {
    HWND f = FocusChildOf(dlg);
    if (!f) return;
    auto group = GroupOf(f);
    auto items = ItemsOf(dlg);
    long n = static_cast<long>(group.size());
    long at = static_cast<long>(std::find(group.begin(), group.end(), f) - group.begin());
    for (long step = 1; step < n; ++step) {
        HWND g = group[((at + dir * step) % n + n) % n];
        long k = IndexOf(items, g);
        if (k < 0 || !Usable(items[k])) continue;
        WinSetFocus(HWND_DESKTOP, g);
        if (IsAutoRadio(items[k])) WinSendMsg(g, BM_CLICK, nullptr, nullptr);
        return;
    }
}

void PressDefault(HWND dlg) {
    auto items = ItemsOf(dlg);
    long f = IndexOf(items, FocusChildOf(dlg));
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

std::vector<HWND> GroupOf(HWND hwnd) {
    std::lock_guard lock(State().mutex);
    std::vector<HWND> group;
    Window* w = FindLocked(hwnd);
    Window* p = w ? FindLocked(w->parent) : nullptr;
    if (!p) return {hwnd};
    auto& kids = p->children;
    auto it = std::find(kids.begin(), kids.end(), hwnd);
    long at = static_cast<long>(it - kids.begin());
    long first = at;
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
    if ((fs & KC_KEYUP) || !(fs & KC_VIRTUALKEY)) return FALSE;
    switch (SHORT2FROMMP(mp2)) {
    case VK_TAB:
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
        WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL),
                   MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace pm
