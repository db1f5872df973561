#include "message_boxes.h"

#include "install_state.h"
#include "installer_ids.h"
#include "startup_state.h"
#include "wizard_state.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// The question box sits this many pixels right of and above the wizard's lower left corner,
// so the page it is about stays in view.
constexpr LONG kQuestionOffset = 30;
// Pixels between the question and the title bar.
constexpr LONG kTextGap = 4;

constexpr ULONG kErrorStyle = MB_OK | MB_ERROR | MB_SYSTEMMODAL | MB_MOVEABLE;
constexpr ULONG kNoticeStyle = MB_OK | MB_INFORMATION | MB_MOVEABLE;
constexpr ULONG kIconBits = 0x00F0;

// Formats into buffer, cutting what does not fit; returns the length kept.
template <std::size_t N>
std::size_t FormatInto(std::array<char, N>& buffer, const char* format, std::va_list args) {
    int needed = std::vsnprintf(buffer.data(), buffer.size(), format, args);
    if (needed < 0) {
        buffer[0] = '\0';
        return 0;
    }
    return std::min<std::size_t>(static_cast<std::size_t>(needed), N - 1);
}

void EnableExitButton(BOOL enable) {
    HWND wizard = WizardWindow.load();
    if (wizard != NULLHANDLE)
        WinEnableWindow(WinWindowFromID(wizard, ID_EXIT_INSTALLATION), enable);
}

// The height the text needs in its control, measured line by line as it wraps.
LONG WrappedTextHeight(HWND control, const char* text, LONG width) {
    HPS ps = WinGetPS(control);
    LONG height = 0;
    for (const char* rest = text; *rest;) {
        RECTL line{0, 0, width, 0x7FFF};
        LONG used = WinDrawText(ps, -1, rest, &line, 0, 0, DT_QUERYEXTENT | DT_WORDBREAK | DT_TOP);
        if (used <= 0) break;
        height += line.yTop - line.yBottom;
        rest += used;
    }
    WinReleasePS(ps);
    return height;
}

// The text area reaches from its place above the buttons up to just below the title bar, and
// a question longer than that makes the box taller: the area grows upward, the buttons stay at
// the bottom, and the box never grows beyond the screen.
void FitQuestionText(HWND box, const char* question) {
    HWND text = WinWindowFromID(box, ID_QUESTION_TEXT);
    SWP area{}, frame{};
    if (!text || !WinQueryWindowPos(text, &area) || !WinQueryWindowPos(box, &frame)) return;
    const LONG top = frame.cy - WinQuerySysValue(HWND_DESKTOP, SV_CYDLGFRAME) -
                     WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR) - kTextGap;
    const LONG room = top - area.y;
    LONG grow = WrappedTextHeight(text, question, area.cx) - room;
    grow = std::clamp<LONG>(grow, 0, WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - frame.cy);
    WinSetWindowPos(text, NULLHANDLE, 0, 0, area.cx, room + grow, SWP_SIZE);
    if (grow > 0) WinSetWindowPos(box, NULLHANDLE, 0, 0, frame.cx, frame.cy + grow, SWP_SIZE);
}

void PlaceQuestionBox(HWND box) {
    SWP wizard{}, self{};
    HWND wizardWindow = WizardWindow.load();
    if (wizardWindow == NULLHANDLE || !WinQueryWindowPos(wizardWindow, &wizard)) {
        wizard.x = 0;
        wizard.y = 0;
    }
    WinQueryWindowPos(box, &self);
    // A box made taller for a long question still shows its title bar.
    LONG y =
        std::min(wizard.y + kQuestionOffset, WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - self.cy);
    WinSetWindowPos(box, HWND_TOP, wizard.x + kQuestionOffset, std::max<LONG>(y, 0), 0, 0,
                    SWP_MOVE | SWP_ZORDER);
}

MRESULT EXPENTRY QuestionBoxProc(HWND box, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        const char* caption = BoxCaption();
        WinSetWindowText(box, caption ? caption : "");
        EnableExitButton(FALSE);
        const char* question = static_cast<const char*>(PVOIDFROMMP(mp2));
        WinSetDlgItemText(box, ID_QUESTION_TEXT, question);
        FitQuestionText(box, question);
        PlaceQuestionBox(box);
        return MRFROMLONG(FALSE);
    }
    case WM_COMMAND: {
        ULONG answer;
        switch (SHORT1FROMMP(mp1)) {
        case ID_QUESTION_YES:
            answer = AnswerYes;
            break;
        case ID_QUESTION_ALL:
            answer = AnswerAll;
            break;
        case ID_QUESTION_NO:
            answer = AnswerNo;
            break;
        case ID_QUESTION_CANCEL:
            answer = AnswerCancel;
            break;
        default:
            return MRFROMLONG(0); // only the four answers end the question
        }
        EnableExitButton(TRUE);
        if (answer == AnswerCancel) {
            AbortReason = AbortReasonValue::Cancel;
            InstallState = InstallStateValue::Aborted;
        }
        WinDismissDlg(box, answer);
        return MRFROMLONG(0);
    }
    }
    return WinDefDlgProc(box, msg, mp1, mp2);
}

} // namespace

namespace {
std::string captionOverride;
std::atomic<BoxResponder*> responder{nullptr};
} // namespace

void SetBoxResponder(BoxResponder* newResponder) {
    responder = newResponder;
}

void UseBoxCaption(const std::string& caption) {
    captionOverride = caption;
}

const char* BoxCaption() {
    if (!captionOverride.empty()) return captionOverride.c_str();
    return installerHeader.Title.empty() ? nullptr : installerHeader.Title.c_str();
}

QuestionAnswer QuestionBox(const char* format, ...) {
    // Each question formats into its own buffer and hands it to the box, so two threads asking
    // at once cannot overwrite each other's text.
    std::array<char, kQuestionTextLimit + 1> text;
    std::va_list args;
    va_start(args, format);
    FormatInto(text, format, args);
    va_end(args);
    if (BoxResponder* answering = responder.load()) {
        const QuestionAnswer answer = answering->AnswerReplaceNewer(text.data());
        if (answer == AnswerCancel) {
            AbortReason = AbortReasonValue::Cancel;
            InstallState = InstallStateValue::Aborted;
        }
        return answer;
    }
    ULONG result = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, QuestionBoxProc, NULLHANDLE, DLG_QUESTION,
                             text.data());
    // A box that could not be shown overwrites nothing: No keeps the file that is there.
    if (result > AnswerCancel) return AnswerNo;
    return static_cast<QuestionAnswer>(result);
}

ULONG ErrorBox(const char* format, ...) {
    std::array<char, kErrorTextLimit + 1> text;
    std::va_list args;
    va_start(args, format);
    FormatInto(text, format, args);
    va_end(args);
    AbortReason = AbortReasonValue::Error;
    InstallState = InstallStateValue::Aborted;
    if (BoxResponder* answering = responder.load()) {
        answering->Shown(BoxResponder::Kind::Error, text.data());
        return MBID_OK;
    }
    return WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text.data(), BoxCaption(), 0, kErrorStyle);
}

int NoticeBox(const char* format, ...) {
    std::array<char, kNoticeTextLimit + 1> text;
    std::va_list args;
    va_start(args, format);
    std::size_t length = FormatInto(text, format, args);
    va_end(args);
    OkBox(text.data(), BoxCaption(), kNoticeStyle);
    return static_cast<int>(length);
}

bool YesNoBox(YesNoQuestion which, const char* text, ULONG style) {
    if (BoxResponder* answering = responder.load()) return answering->AnswerYesNo(which, text);
    return WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text, BoxCaption(), 0, style) == MBID_YES;
}

void OkBox(const char* text, const char* caption, ULONG style) {
    if (BoxResponder* answering = responder.load()) {
        const bool error = (style & kIconBits) == MB_ERROR;
        answering->Shown(error ? BoxResponder::Kind::Error : BoxResponder::Kind::Notice, text);
        return;
    }
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text, caption, 0, style);
}
