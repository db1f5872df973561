#include "text_viewer.h"

#include "installer_ids.h"
#include "message_boxes.h"
#include "os2_cp.h"
#include "os2_process.h"
#include "text_import.h"
#include "wizard_messages.h"
#include "wizard_state.h"

#include <atomic>
#include <cstring>
#include <semaphore>
#include <vector>

namespace {

constexpr ULONG kWindowDataBytes = 32;
constexpr const char* kViewerFont = "9.Warpsans";

// The file the next viewer shows; one viewer is open at a time, since the wizard disables its
// button until the viewer has closed.
std::atomic<const char*> ViewerFileName{nullptr};
// Released by the viewer's thread once it has its message queue: the wizard goes on only when
// the window system knows the new thread, so nothing can take the wizard for idle before it.
std::binary_semaphore ViewerQueueReady{0};
// The text control, for the client window's procedure.
std::atomic<HWND> ViewerText{NULLHANDLE};
// The sizing border, read when the client is created and kept for the window's life.
std::atomic<LONG> BorderWidth{0};
std::atomic<LONG> BorderHeight{0};

MRESULT EXPENTRY ViewClientProc(HWND client, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE:
        BorderWidth = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
        BorderHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER);
        return MRFROMLONG(FALSE);
    case WM_SIZE:
        // The text covers the client: placed inside the frame's border, the client's size.
        if (HWND text = ViewerText.load())
            WinSetWindowPos(text, HWND_TOP, BorderWidth, BorderHeight, SHORT1FROMMP(mp2),
                            SHORT2FROMMP(mp2), SWP_MOVE | SWP_SIZE);
        break;
    }
    return WinDefWindowProc(client, msg, mp1, mp2);
}

// The frame's own procedure, under the viewer's keys.
std::atomic<PFNWP> ViewerFrameProc{nullptr};

// Keys the text control leaves alone reach the frame, its owner: Esc and F3 close the viewer,
// as they leave a reading window elsewhere in the system.
MRESULT EXPENTRY ViewFrameProc(HWND frame, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CHAR && !(SHORT1FROMMP(mp1) & KC_KEYUP) && (SHORT1FROMMP(mp1) & KC_VIRTUALKEY) &&
        !(SHORT1FROMMP(mp1) & (KC_ALT | KC_CTRL | KC_SHIFT))) {
        USHORT key = SHORT2FROMMP(mp2);
        if (key == VK_ESC || key == VK_F3) {
            WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE),
                       MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
            return MRFROMLONG(TRUE);
        }
    }
    PFNWP next = ViewerFrameProc.load();
    return next ? next(frame, msg, mp1, mp2) : WinDefWindowProc(frame, msg, mp1, mp2);
}

// A PRESPARAMS block holding one font name and size.
std::vector<ULONG> FontPresParams(const char* font) {
    std::size_t length = std::strlen(font) + 1;
    std::vector<ULONG> block(3 + (length + 3) / 4, 0);
    block[0] = static_cast<ULONG>(2 * sizeof(ULONG) + length);
    block[1] = PP_FONTNAMESIZE;
    block[2] = static_cast<ULONG>(length);
    std::memcpy(&block[3], font, length);
    return block;
}

void OpenViewer(HAB anchor, const char* fileName) {
    WinRegisterClass(anchor, TextViewerClass, ViewClientProc, CS_SIZEREDRAW, kWindowDataBytes);
    ULONG frameFlags =
        FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_TASKLIST | FCF_SHELLPOSITION;
    HWND client = NULLHANDLE;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE | WS_MAXIMIZED, &frameFlags,
                                    TextViewerClass, fileName, 0, NULLHANDLE, 0, &client);
    if (frame) ViewerFrameProc = WinSubclassWindow(frame, ViewFrameProc);
    std::vector<ULONG> font = FontPresParams(kViewerFont);
    HWND text =
        WinCreateWindow(frame, WC_MLE, "", MLS_READONLY | MLS_WORDWRAP | MLS_BORDER | MLS_VSCROLL,
                        0, 0, 100, 100, frame, HWND_TOP, ID_VIEWER_TEXT, nullptr, font.data());
    ViewerText = text;
    WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_MAXIMIZE | SWP_ZORDER | SWP_ACTIVATE);
    if (text) {
        // Fit the text to the client now that the frame has its size.
        SWP clientPos{};
        WinQueryWindowPos(client, &clientPos);
        WinSetWindowPos(text, HWND_TOP, BorderWidth, BorderHeight, clientPos.cx, clientPos.cy,
                        SWP_MOVE | SWP_SIZE);
        WinShowWindow(text, TRUE);
    }
    if (!text) {
        NoticeBox("Error %lu while creating MLE window.",
                  static_cast<unsigned long>(ERRORIDERROR(WinGetLastError(anchor))));
        return;
    }
    ImportFileIntoMle(text, fileName);
}

} // namespace

void TextViewer(ULONG) {
    const char* name = ViewerFileName.load();
    HAB anchor = WinInitialize(0);
    HMQ queue = WinCreateMsgQueue(anchor, 0);
    ViewerQueueReady.release();
    OpenViewer(anchor, name);
    DosDelete(name);
    QMSG msg;
    while (WinGetMsg(anchor, &msg, NULLHANDLE, 0, 0))
        WinDispatchMsg(anchor, &msg);
    ViewerText = NULLHANDLE;
    WinSendMsg(WizardWindow.load(), UM_VIEWER_CLOSED, MPVOID, MPVOID);
    WinDestroyMsgQueue(queue);
    WinTerminate(anchor);
}

bool StartTextViewer(const char* fileName) {
    ViewerFileName = fileName;
    TID thread = 0;
    if (DosCreateThread(&thread, TextViewer, 0, CREATE_READY, WorkerThreadStack) != NO_ERROR) {
        // No thread for the viewer: said so, and its file goes as the viewer would remove it.
        DosDelete(fileName);
        NoticeBox("There is not enough memory to show %s.", fileName);
        return false;
    }
    ViewerQueueReady.acquire();
    return true;
}
