// WinMessageBox: a modal box with an icon, a word-wrapped text and a row of buttons, built
// as a dialog on the calling thread.
#include "controls/control_util.h"
#include "dialog_nav.h"
#include "frame_window.h"
#include "paint.h"
#include "pm_internal.h"

#include "display/colors.h"
#include "display/fonts.h"

#include <algorithm>
#include <vector>

namespace pm {

namespace {

// A button's label and the id it has as a child of the box; a press arrives as WM_COMMAND with
// that id, which MessageBoxProc passes to WinDismissDlg, so the id is what WinMessageBox returns.
struct ButtonDef {
    const char* text;
    ULONG id;
};

// Only the low four bits choose the set. Any value not listed here gives a single OK button.
std::vector<ButtonDef> ButtonsOf(ULONG style) {
    switch (style & 0x000F) {
    case MB_OKCANCEL:
        return {{"OK", MBID_OK}, {"Cancel", MBID_CANCEL}};
    case MB_RETRYCANCEL:
        return {{"Retry", MBID_RETRY}, {"Cancel", MBID_CANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{"Abort", MBID_ABORT}, {"Retry", MBID_RETRY}, {"Ignore", MBID_IGNORE}};
    case MB_YESNO:
        return {{"Yes", MBID_YES}, {"No", MBID_NO}};
    case MB_YESNOCANCEL:
        return {{"Yes", MBID_YES}, {"No", MBID_NO}, {"Cancel", MBID_CANCEL}};
    case MB_CANCEL:
        return {{"Cancel", MBID_CANCEL}};
    case MB_ENTER:
        return {{"Enter", MBID_ENTER}};
    case MB_ENTERCANCEL:
        return {{"Enter", MBID_ENTER}, {"Cancel", MBID_CANCEL}};
    default:
        return {{"OK", MBID_OK}};
    }
}

// The icon child has this id and the text IconId + 1. The WM_CLOSE scan counts only children with
// a lower id as buttons.
constexpr ULONG IconId = 0x7F00;
constexpr int IconSize = 32;
constexpr int Margin = 12;

// The icon, drawn rather than loaded, with smooth edges: a red disc with a white X, a yellow
// triangle with a black "!", a blue disc with a white "?" or "i".
MRESULT EXPENTRY IconProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Only WM_PAINT is handled here; every other message goes to the default window procedure.
    if (msg != WM_PAINT) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    RECTL rc;
    HPS hps = WinBeginPaint(hwnd, 0, &rc);
    display::Painter* p = PainterOf(hps);
    // Without a painter for the presentation space, nothing is drawn.
    if (!p) return nullptr;
    std::string sign = TextOf(hwnd);
    const double mid = IconSize / 2.0;
    p->FillRect({0, 0, IconSize, IconSize}, display::colors::DialogBackground);
    // The window text is the sign WinMessageBox chose. "!" is a dark triangle with a yellow one
    // inset in it, then a bar from y 22 down to 12.5 and a dot at y 7.5 for the point.
    if (sign == "!") {
        p->FillTriangle(mid, IconSize - 1.0, 1.0, 2.0, IconSize - 1.0, 2.0, 0x303030);
        p->FillTriangle(mid, IconSize - 3.5, 3.2, 3.2, IconSize - 3.2, 3.2, 0xF0D000);
        p->DrawThickLine(mid, 22.0, mid, 12.5, 3.2, display::colors::Black);
        p->FillDisc(mid, 7.5, 1.9, display::colors::Black);
        return nullptr;
    }
    // A dark disc of radius 15.5 under a coloured one of 14.5 leaves a one-pixel rim. The colour
    // is red for "X" and blue for "?" and "i".
    display::Color disc = sign == "X" ? 0xC00000 : 0x1040C0;
    p->FillDisc(mid, mid, mid - 0.5, 0x303030);
    p->FillDisc(mid, mid, mid - 1.5, disc);
    if (sign == "X") {
        p->DrawThickLine(10.0, 10.0, 22.0, 22.0, 3.5, display::colors::White);
        p->DrawThickLine(10.0, 22.0, 22.0, 10.0, 3.5, display::colors::White);
        return nullptr;
    }
    // "?" and "i" are text centred in the square, drawn on the disc colour.
    p->DrawTextBox(display::GetFont("9.WarpSans Bold"), {0, 0, IconSize, IconSize}, sign,
                   display::colors::White, display::TextCentre | display::TextVCentre, disc);
    return nullptr;
}

MRESULT EXPENTRY MessageBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_COMMAND:
        // Each button's command ends the dialog with that button's id.
        WinDismissDlg(hwnd, SHORT1FROMMP(mp1));
        return nullptr;
    case WM_CLOSE: {
        // Closing counts as Cancel where there is one, else as the only button.
        HWND cancel = WinWindowFromID(hwnd, MBID_CANCEL);
        // Without Cancel, the scan keeps the last child in QW_NEXT order whose id is below IconId,
        // so icon and text never count. If no child qualifies, the result stays 0.
        HWND first = WinQueryWindow(hwnd, QW_TOP);
        ULONG id = cancel ? MBID_CANCEL : 0;
        if (!cancel) {
            for (HWND c = first; c; c = WinQueryWindow(c, QW_NEXT))
                if (WinQueryWindowULong(c, QWS_ID) < IconId) id = WinQueryWindowULong(c, QWS_ID);
        }
        WinDismissDlg(hwnd, id);
        return nullptr;
    }
    case WM_CHAR:
        // Esc goes down as a virtual key and is posted as WM_CLOSE, so it gives the same result as
        // closing from the title bar.
        if (!(SHORT1FROMMP(mp1) & KC_KEYUP) && (SHORT1FROMMP(mp1) & KC_VIRTUALKEY) &&
            SHORT2FROMMP(mp2) == VK_ESC) {
            WinPostMsg(hwnd, WM_CLOSE, nullptr, nullptr);
            return MRFROMLONG(TRUE);
        }
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

} // namespace pm

using namespace pm;

ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG,
                    ULONG flStyle) {
    // The dialog runs its modal loop on the calling thread, which therefore needs a message queue.
    if (!CurrentQueue()) {
        SetLastError(PMERR_NO_MSG_QUEUE);
        return MBID_ERROR;
    }
    // The static initialiser registers the icon class once per process, even with several threads
    // calling.
    static bool registered = [] {
        WinRegisterClass(0, "PM.MessageBoxIcon", IconProc, 0, 0);
        return true;
    }();
    (void)registered;
    const display::Font& font = display::GetFont("9.WarpSans");
    const display::Font& bold = display::GetFont("9.WarpSans Bold");
    std::string text = pszText ? pszText : "";
    std::string caption = pszCaption ? pszCaption : "";
    auto buttons = ButtonsOf(flStyle);
    ULONG icon = flStyle & 0x00F0;
    // The second nibble picks the icon. An unknown value gives no icon, and with iconWidth 0 no
    // icon column is reserved.
    const char* sign = icon == MB_ICONHAND          ? "X"
                       : icon == MB_ICONEXCLAMATION ? "!"
                       : icon == MB_ICONQUESTION    ? "?"
                       : icon == MB_ICONASTERISK    ? "i"
                                                    : nullptr;

    LONG sw = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    LONG sh = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    LONG border = FrameBorderWidth(FCF_DLGBORDER);
    LONG title = TitleBarHeight(FCF_TITLEBAR);
    // Buttons are the bold font's line height plus 10 tall.
    int bh = bold.LineHeight() + 10;
    int iconWidth = sign ? IconSize + Margin : 0;
    // Size: the text wraps at a comfortable width and the box grows to hold it all; a text too
    // long for that on the screen is wrapped wider, up to the screen's width, before the box
    // stops growing at the screen's height.
    const int chromeWidth = iconWidth + 2 * Margin + 2 * static_cast<int>(border);
    const int chromeHeight = bh + 3 * Margin + static_cast<int>(2 * border + title);
    // Both limits have a floor: at least 160 wide and one line tall, even on a very small screen.
    const int widest = std::max(160, static_cast<int>(sw) - chromeWidth);
    const int tallest = std::max(font.LineHeight(), static_cast<int>(sh) - chromeHeight);
    // The first wrap width is the text's unwrapped width plus 8, held to 160..360. A text 1000
    // wide starts at 360; if its wrapped height exceeds tallest, the width grows by half each pass
    // (540, 810, ...) until it fits or reaches widest.
    int textWidth = std::clamp(font.TextWidth(text) + 8, 160, 360);
    auto ext = display::Painter::MeasureText(font, text, display::TextWordBreak, textWidth);
    while (ext.height > tallest && textWidth < widest) {
        textWidth = std::min(widest, textWidth + textWidth / 2);
        ext = display::Painter::MeasureText(font, text, display::TextWordBreak, textWidth);
    }
    // Text still taller than tallest is given only tallest and is cut off.
    int textHeight = std::clamp(ext.height, font.LineHeight(), tallest);
    int bw = 0;
    for (auto& b : buttons)
        bw = std::max(bw, bold.TextWidth(b.text) + 24);
    bw = std::max(bw, 70);
    int rowWidth = static_cast<int>(buttons.size()) * (bw + 8) - 8;
    int cx = std::max(iconWidth + textWidth, rowWidth) + 2 * Margin + 2 * border;
    int bodyHeight = std::max(textHeight, sign ? IconSize : 0);
    int cy = bodyHeight + bh + 3 * Margin + 2 * border + title;

    // The box is centred on the screen, whatever parent is given.
    HWND box = WinCreateWindow(hwndParent ? hwndParent : HWND_DESKTOP, WC_FRAME, caption.c_str(), 0,
                               (sw - cx) / 2, (sh - cy) / 2, cx, cy, hwndOwner, HWND_TOP, 0,
                               nullptr, nullptr);
    if (!box) return MBID_ERROR;
    SetFrameFlags(box, FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER);
    {
        std::lock_guard lock(State().mutex);
        Window* w = FindLocked(box);
        w->isDialog = true;
        w->isMessageBox = true;
        w->systemModal = (flStyle & MB_SYSTEMMODAL) != 0;
        // System- and application-modal alike: the application is this process.
        MakeModalLocked(w);
        w->font = "9.WarpSans";
    }
    WinSubclassWindow(box, MessageBoxProc);
    // Coordinates count from the bottom. The icon and text hang down from top, and the buttons sit
    // Margin above the bottom border.
    int top = cy - static_cast<int>(border + title) - Margin;
    if (sign)
        WinCreateWindow(box, "PM.MessageBoxIcon", sign, WS_VISIBLE, border + Margin, top - IconSize,
                        IconSize, IconSize, box, HWND_TOP, IconId, nullptr, nullptr);
    WinCreateWindow(box, WC_STATIC, text.c_str(),
                    WS_VISIBLE | SS_TEXT | DT_LEFT | DT_TOP | DT_WORDBREAK,
                    border + Margin + iconWidth, top - textHeight, textWidth, textHeight, box,
                    HWND_TOP, IconId + 1, nullptr, nullptr);
    // The button row is centred in the box's full width.
    int x = (cx - rowWidth) / 2;
    ULONG defIndex = (flStyle & MB_DEFBUTTON3) ? 2 : (flStyle & MB_DEFBUTTON2) ? 1 : 0;
    // The default index is clamped to the last button: MB_DEFBUTTON3 on a Yes/No box makes No the
    // default.
    defIndex = std::min<ULONG>(defIndex, static_cast<ULONG>(buttons.size()) - 1);
    HWND focus = 0;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        ULONG style = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | (i == defIndex ? BS_DEFAULT : 0);
        // The first button starts the group.
        if (i == 0) style |= WS_GROUP;
        const char boldFont[] = "9.WarpSans Bold";
        // A presentation-parameter block for the bold font. cb counts the id and length fields
        // plus the name, and sizeof includes the terminating NUL, which the copy carries too.
        struct {
            ULONG cb;
            ULONG id;
            ULONG len;
            char font[sizeof boldFont];
        } pp{2 * sizeof(ULONG) + sizeof boldFont, PP_FONTNAMESIZE, sizeof boldFont, {}};
        std::copy(std::begin(boldFont), std::end(boldFont), pp.font);
        HWND b = WinCreateWindow(box, WC_BUTTON, buttons[i].text, style,
                                 x + static_cast<int>(i) * (bw + 8), border + Margin, bw, bh, box,
                                 HWND_TOP, buttons[i].id, nullptr, &pp);
        // The default button gets the focus once the box is shown.
        if (i == defIndex) focus = b;
    }
    // Shown first, then given the focus: a box that took the focus while still hidden would be
    // active without blocking anything yet, and a window another thread activates meanwhile
    // would come before it.
    WinSetWindowPos(box, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
    if (focus) WinSetFocus(HWND_DESKTOP, focus);
    // WinProcessDlg returns when a dismissal ends the loop. The box is destroyed only after that,
    // and DID_ERROR becomes MBID_ERROR.
    ULONG result = WinProcessDlg(box);
    WinDestroyWindow(box);
    return result == DID_ERROR ? MBID_ERROR : result;
}
