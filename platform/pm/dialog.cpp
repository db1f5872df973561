// Dialogs: windows built from compiled templates, the modal loop, dismissal and the default
// dialog procedure with its keyboard interface.
#include "dialog_nav.h"
#include "frame_window.h"
#include "pm_internal.h"
#include "resource_table.h"

#include "display/fonts.h"

#include <cstring>
#include <vector>

namespace pm {

// Horizontal dialog units are quarters of the font's average character width, vertical ones
// eighths of its character height; with width 6 and height 16, x 40 becomes 60 and cy 100 becomes
// 200. Zero metrics are raised to 1.
void DialogUnitsToPixels(const std::string& font, LONG& x, LONG& y, LONG& cx, LONG& cy) {
    const display::Font& f = display::GetFont(font);
    LONG cw = std::max(f.AvgCharWidth(), 1);
    LONG ch = std::max(f.CharHeight(), 1);
    x = x * cw / 4;
    cx = cx * cw / 4;
    y = y * ch / 8;
    cy = cy * ch / 8;
}

namespace {

// A PRESPARAMS block holding one font name.
std::vector<ULONG> FontPresParams(const char* font) {
    // Layout: the byte count of what follows the first ULONG, then the attribute id, the name's
    // length with its NUL, then the name padded to whole ULONGs; for an 11-byte name the block is
    // 6 ULONGs and block[0] is 19.
    std::size_t len = std::strlen(font) + 1;
    std::vector<ULONG> block(3 + (len + 3) / 4, 0);
    block[0] = static_cast<ULONG>(2 * sizeof(ULONG) + len);
    block[1] = PP_FONTNAMESIZE;
    block[2] = static_cast<ULONG>(len);
    std::memcpy(&block[3], font, len);
    return block;
}

// Wakes all waiters on the queue's condition variable after dismissed is set, so a waiting modal
// loop can look at the flag again.
void EndModal(Window* w) {
    if (w->queue) w->queue->cv.notify_all();
}

} // namespace

HWND LoadDialog(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, ULONG idDlg,
                PVOID pCreateParams) {
    const rc::Dialog* t = rc::FindDialog(idDlg);
    if (!t) {
        SetLastError(PMERR_RESOURCE_NOT_FOUND);
        return 0;
    }
    // A template without a font is measured in 9.WarpSans, but font presentation parameters go to
    // the frame only when the template names one.
    std::string font = t->font ? t->font : "9.WarpSans";
    LONG x = t->x, y = t->y, cx = t->cx, cy = t->cy;
    DialogUnitsToPixels(font, x, y, cx, cy);
    std::vector<ULONG> pp = FontPresParams(font.c_str());
    // The frame is created hidden whatever the template says; it is shown only after the controls
    // exist and WM_INITDLG has run.
    HWND frame = WinCreateWindow(hwndParent ? hwndParent : HWND_DESKTOP, WC_FRAME, t->title,
                                 t->style & ~WS_VISIBLE, x, y, cx, cy, hwndOwner, HWND_TOP, t->id,
                                 nullptr, t->font ? pp.data() : nullptr);
    if (!frame) return 0;
    SetFrameFlags(frame, t->frameFlags);
    {
        std::lock_guard lock(State().mutex);
        Window* w = FindLocked(frame);
        w->isDialog = true;
        w->templateId = t->id;
        w->font = font;
        w->systemModal = (t->frameFlags & FCF_SYSMODAL) != 0;
        if (w->systemModal) MakeModalLocked(w);
    }
    // Subclassing before the controls are made and WM_INITDLG is sent lets the dialog procedure
    // receive WM_INITDLG.
    if (pfnDlgProc) WinSubclassWindow(frame, pfnDlgProc);
    HWND firstTab = 0;
    for (std::uint32_t i = 0; i < t->controlCount; ++i) {
        const rc::Control& c = t->controls[i];
        LONG ex = c.x, ey = c.y, ecx = c.cx, ecy = c.cy;
        DialogUnitsToPixels(font, ex, ey, ecx, ecy);
        std::vector<ULONG> cpp;
        if (c.font) cpp = FontPresParams(c.font);
        HWND h = WinCreateWindow(frame, c.className, c.text, c.style, ex, ey, ecx, ecy, frame,
                                 HWND_TOP, c.id, const_cast<unsigned char*>(c.ctlData),
                                 c.font ? cpp.data() : nullptr);
        // The first enabled tab stop created is handed to WM_INITDLG in mp1; visibility is not
        // checked here.
        if (h && !firstTab && (c.style & WS_TABSTOP) && !(c.style & WS_DISABLED)) firstTab = h;
    }
    MRESULT changedFocus = WinSendMsg(frame, WM_INITDLG, MPFROMHWND(firstTab), pCreateParams);
    // TRUE: the procedure chose the focus. Otherwise (or when it chose none) the first tab
    // stop takes it, also when the procedure already showed and activated the dialog.
    HWND start = FirstTabStop(frame);
    bool focusNow = false;
    {
        std::lock_guard lock(State().mutex);
        Window* w = FindLocked(frame);
        // The dialog procedure may have destroyed the dialog during WM_INITDLG.
        if (!w) return 0;
        // The procedure may also have given the focus to the dialog itself (no control).
        bool chosen = changedFocus && (w->lastFocus || State().focus == frame);
        // Unless the procedure chose a focus, an active dialog gets the focus at once and an
        // inactive one records it in lastFocus for its activation.
        if (!chosen && start) {
            if (State().active == frame)
                focusNow = true;
            else
                w->lastFocus = start;
        }
    }
    if (focusNow) WinSetFocus(HWND_DESKTOP, start);
    if (t->style & WS_VISIBLE)
        WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
    return frame;
}

} // namespace pm

using namespace pm;

HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE_PM, ULONG idDlg,
                PVOID pCreateParams) {
    return LoadDialog(hwndParent, hwndOwner, pfnDlgProc, idDlg, pCreateParams);
}

ULONG WinProcessDlg(HWND hwndDlg) {
    Queue* q = CurrentQueue();
    HWND ownerTop = 0;
    {
        std::lock_guard lock(State().mutex);
        Window* w = FindLocked(hwndDlg);
        // Only the thread that owns the dialog's queue may run its modal loop.
        if (!w || !q || w->queue != q) {
            SetLastError(PMERR_INVALID_HWND);
            return DID_ERROR;
        }
        // Reset so a dialog that was dismissed before can be run again.
        w->dismissed = false;
        // The owner stays disabled while its modal dialog is up.
        Window* owner = FindLocked(w->owner);
        Window* top = owner ? TopLevelOfLocked(owner) : nullptr;
        // An owner that is already disabled is left alone, and so is not re-enabled at the end
        // either.
        if (top && !(top->style & WS_DISABLED) && top->hwnd != hwndDlg) ownerTop = top->hwnd;
    }
    if (ownerTop) WinEnableWindow(ownerTop, FALSE);
    if (!WinIsWindowVisible(hwndDlg) || WinQueryActiveWindow(HWND_DESKTOP) != hwndDlg)
        WinSetWindowPos(hwndDlg, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
    ULONG result = DID_ERROR;
    // The flag is checked before each receive, so a dismissal made by a message dispatched in the
    // previous round ends the loop; a destroyed dialog ends it with DID_ERROR.
    for (;;) {
        {
            std::lock_guard lock(State().mutex);
            Window* w = FindLocked(hwndDlg);
            if (!w) break;
            if (w->dismissed) {
                result = w->dlgResult;
                break;
            }
        }
        QMSG m;
        if (!ReceiveOne(q, &m, true, 0, 0, 0, true, hwndDlg)) continue;
        if (m.msg == WM_QUIT) {
            // The application is ending: leave the dialog and let the outer loop see the quit.
            WinPostQueueMsg(q->hmq, WM_QUIT, m.mp1, m.mp2);
            result = DID_CANCEL;
            break;
        }
        WinDispatchMsg(q->hab, &m);
    }
    if (ownerTop) WinEnableWindow(ownerTop, TRUE);
    return result;
}

// Loads, runs and destroys the dialog; a template that fails to load gives DID_ERROR with no loop
// run.
ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE_PM hmod, ULONG idDlg,
                PVOID pCreateParams) {
    HWND dlg = WinLoadDlg(hwndParent, hwndOwner, pfnDlgProc, hmod, idDlg, pCreateParams);
    if (!dlg) return DID_ERROR;
    ULONG r = WinProcessDlg(dlg);
    WinDestroyWindow(dlg);
    return r;
}

BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult) {
    {
        std::lock_guard lock(State().mutex);
        Window* w = FindLocked(hwndDlg);
        if (!w) {
            SetLastError(PMERR_INVALID_HWND);
            return FALSE;
        }
        w->dismissed = true;
        // Only the low 16 bits are kept: 0x10001 is stored as 1.
        w->dlgResult = usResult & 0xFFFF;
        EndModal(w);
    }
    // Hidden, not destroyed; WinDlgBox destroys it once the loop returns.
    WinSetWindowPos(hwndDlg, 0, 0, 0, 0, 0, SWP_HIDE);
    return TRUE;
}

MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        // FALSE leaves the focus to LoadDialog's choice of the first tab stop.
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        // Any command, whatever its source, ends the dialog with the command's id as its result.
        WinDismissDlg(hwndDlg, SHORT1FROMMP(mp1));
        return nullptr;
    case WM_CLOSE:
        // Closing is turned into a DID_CANCEL command, so a procedure that handles WM_COMMAND
        // decides about it too.
        WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return nullptr;
    case WM_CHAR:
        // A minimized dialog leaves keys to the frame, so the dialog keyboard interface works only
        // while it is not minimized.
        if (WinQueryWindowULong(hwndDlg, QWL_STYLE) & WS_MINIMIZED)
            return FrameProc(hwndDlg, msg, mp1, mp2);
        return MRFROMLONG(HandleDialogKey(hwndDlg, mp1, mp2));
    case WM_CONTROL:
        return nullptr;
    default:
        return FrameProc(hwndDlg, msg, mp1, mp2);
    }
}

MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2) {
    HWND h = WinWindowFromID(hwndDlg, idItem);
    return h ? WinSendMsg(h, msg, mp1, mp2) : nullptr;
}

BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText) {
    HWND h = WinWindowFromID(hwndDlg, idItem);
    return h ? WinSetWindowText(h, pszText) : FALSE;
}

ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG lMaxText, PSZ pszText) {
    HWND h = WinWindowFromID(hwndDlg, idItem);
    if (!h) {
        // A missing item still empties the caller's buffer when there is room for the terminator.
        if (pszText && lMaxText > 0) pszText[0] = 0;
        return 0;
    }
    return static_cast<ULONG>(WinQueryWindowText(h, lMaxText, pszText));
}
