// The Presentation Manager's shared state: windows, message queues, classes. One mutex guards
// it all; window procedures always run with the mutex released, on the window's own thread.
#pragma once

#include "os2_pm.h"

#include "display/framebuffer.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace pm {

struct Queue;

// A message sent across threads; lives on the sender's stack until answered.
struct SentMessage {
    HWND hwnd = 0;
    ULONG msg = 0;
    MPARAM mp1 = nullptr;
    MPARAM mp2 = nullptr;
    MRESULT result = nullptr;
    bool done = false;
    Queue* sender = nullptr;
    std::condition_variable* wake = nullptr; // the sender's queue or its own
};

struct Queue {
    HMQ hmq = 0;
    HAB hab = 0;
    std::thread::id thread;
    std::deque<QMSG> posted;
    std::deque<SentMessage*> sent;
    std::condition_variable cv;
    bool waiting = false;     // blocked in a receive loop
    bool internal = false;    // a PM-internal thread (script player); not counted for idleness
    int inSend = 0;           // handling a message sent from another thread
    bool firstThread = false; // the process's first thread owns this queue
};

// Control-specific state; owned by the window and used only on the window's thread.
struct ControlState {
    virtual ~ControlState() = default;
};

// The pixels of one top-level window, painted by its thread and read by the compositor.
struct Surface {
    std::mutex mutex;
    display::Framebuffer fb{1, 1};
    bool fresh = false; // painted since the compositor last looked
};

struct Window {
    HWND hwnd = 0;
    std::string className;
    PFNWP proc = nullptr;
    PFNWP classProc = nullptr; // the class's own procedure (dialogs: the frame's)
    ULONG style = 0;
    ULONG id = 0;
    HWND parent = 0;
    HWND owner = 0;
    std::vector<HWND> children; // creation order: tab order, and painting order but for `raised`
    bool raised = false;        // drawn and hit above its siblings (an open drop-down list)
    LONG x = 0, y = 0, cx = 0, cy = 0;
    std::string text;
    std::string font; // PP_FONTNAMESIZE, empty: inherited
    Queue* queue = nullptr;
    std::map<LONG, std::uintptr_t> words;
    ULONG cbWindowData = 0;
    std::unique_ptr<ControlState> control;
    HPOINTER icon = 0;
    // top-level windows
    bool needsPaint = false;
    display::Rect invalid; // what needs painting, in the window's own coordinates; empty: all
    std::shared_ptr<Surface> surface;
    HWND lastFocus = 0;
    // The size and place a minimised or maximised frame returns to.
    LONG restoreX = 0, restoreY = 0, restoreCx = 0, restoreCy = 0;
    bool hasRestore = false;
    // frames and dialogs
    ULONG frameFlags = 0;
    USHORT pressedTitleButton = 0; // SC_MINIMIZE or SC_MAXIMIZE while its button is held
    bool isDialog = false;
    bool dismissed = false;
    ULONG dlgResult = 0;
    ULONG templateId = 0; // dialogs made from a template
    bool isMessageBox = false;
    bool isMenu = false; // a frame's system menu, owned by the frame
    bool systemModal = false;
    // Nonzero for a modal box (a message box, a system-modal dialog): while it is visible it
    // takes the input of every window of the application but the boxes shown after it.
    std::uint64_t modalOrder = 0;
    bool destroying = false;
    LONG hitHeight = 0; // nonzero: only the top hitHeight pixels take mouse input
};

struct ClassInfo {
    PFNWP proc = nullptr;
    ULONG style = 0;
    ULONG cbWindowData = 0;
};

struct PmState {
    std::mutex mutex;
    std::unordered_map<HWND, std::unique_ptr<Window>> windows;
    std::map<std::string, ClassInfo> classes;
    std::vector<Queue*> queues;
    int threadsAwaitingQueue = 0; // threads with an anchor block and no message queue yet
    std::vector<HWND> topLevels;  // z-order, bottom first
    HWND focus = 0;
    HWND active = 0;
    HWND capture = 0; // takes all mouse input until released
    ULONG nextHandle = 0x80000100;
    std::condition_variable idleCv; // a queue became idle or the desktop changed
    int screenWidth = 1024;
    int screenHeight = 768;
    bool desktopDirty = true;
    std::uint64_t activations = 0;  // counts changes of the active window
    bool activeNotePending = false; // the display should look at a newly active window
    std::uint64_t nextModalOrder = 1;
    // The mouse pointer: its shape (0: the arrow), where it is on the screen (it starts in the
    // middle, as PM puts it) and whether the display has still to show a change of either.
    HPOINTER pointer = 0;
    display::Point pointerPos{-1, -1};
    bool pointerDirty = false;
    long exitCode = -1; // another thread asked the first thread to end the process with it
    // Counts the messages window procedures were given: the script player bounds only a wait
    // in which this stands still.
    std::atomic<std::uint64_t> messagesHandled{0};
};

PmState& State();

// Lookups; the caller holds the mutex.
Window* FindLocked(HWND hwnd);
Window* TopLevelOfLocked(Window* w);
bool IsTopLevelLocked(const Window* w);
std::string FontOfLocked(const Window* w);
// The window's rectangle relative to its top-level window (the top-level itself: 0,0).
void OffsetInTopLevelLocked(const Window* w, LONG& x, LONG& y);
void InvalidateLocked(Window* w);
// Makes top the active window and gives the focus to wantFocus, or else to the window's last
// focus or its first tab stop. The WM_SETFOCUS and WM_ACTIVATE messages this causes are queued
// and go out when the FocusMessages guard of the public call ends.
void SetActiveLocked(HWND top, HWND wantFocus = 0);
// The visible modal box that blocks the top-level window w (the latest shown), or nullptr.
Window* BlockerOfLocked(const Window* w);
// Makes w a modal box, later than every box before it.
void MakeModalLocked(Window* w);
// Keeps the visible modal boxes above the windows they block, in the order they were shown.
void KeepModalsOnTopLocked();
// Moves the focus within the active window (or activates its top-level window first).
void SetFocusLocked(HWND hwnd);
// True when the window and its parents below the top-level window are enabled and visible.
bool UsableLocked(const Window* w);
bool IsUsable(HWND hwnd);
// Children in drawing order, bottom first (raised ones last).
std::vector<HWND> PaintOrderLocked(const Window* w);
// The window's lower-left corner on the screen.
void ScreenOriginLocked(const Window* w, LONG& x, LONG& y);

// Declared before the lock in a public call: sends the focus and activation messages queued
// while the mutex was held, once it is released (to windows of this thread directly, to
// those of other threads by posting, so that no thread blocks on another while holding state).
struct FocusMessages {
    FocusMessages() = default;
    ~FocusMessages();
    FocusMessages(const FocusMessages&) = delete;
    FocusMessages& operator=(const FocusMessages&) = delete;
};
void QueueFocusMessageLocked(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
bool HasPendingLocked(const Queue* q);

// The calling thread's queue, or nullptr.
Queue* CurrentQueue();
void SetLastError(ULONG code);

// Calls the window's procedure on this thread (the caller must be the owner, mutex not held).
MRESULT CallProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Handles messages sent to this thread until stop() is true; used by every receive loop.
// Returns a posted message when wantPosted is set and one is there.
// A modal loop names its window: the call then also returns (false) once that window has been
// dismissed or destroyed.
bool ReceiveOne(Queue* q, QMSG* out, bool wait, HWND filter, ULONG first, ULONG last, bool remove,
                HWND modal = 0);

// QMSG.reserved of a key from the keyboard: it goes to the focus window as it is when the
// message is taken from the queue, as keys typed ahead follow a focus change made before them.
constexpr ULONG QmsgKeyboardInput = 1;
constexpr ULONG QmsgFromPerson = 2; // and a person typed it: OS2_RECORD writes it then
// QMSG.reserved of a person's release on the control pressed: recorded as a click when taken,
// in order with the keys around it.
constexpr ULONG QmsgRecordClick = 4;
// QMSG.reserved of a mouse message from the router; QMSG.ptl holds its screen point.
constexpr ULONG QmsgMouseInput = 8;
// A press taken from q is aimed again at what lies under its point now: the handling of an
// earlier click may have changed it (a drop-down list that opened). The moves and the release
// of the same press queued behind it follow it. Mutex held.
void RetargetPressLocked(Queue* q, QMSG& press);

// Internal messages, in the system's reserved range below WM_USER.
constexpr ULONG WmDestroyOnOwner = 0x0FF0;
constexpr ULONG WmEnterRowByText = 0x0FF1; // container: mp1 = the row's text
constexpr ULONG WmFindRowByText = 0x0FF2;  // container: TRUE when a row shows mp1's text

// System class names of WC_* atoms ("#3" for WC_BUTTON).
std::string ClassNameOf(PCSZ psz);
// True when className is the registered name of a class given as a WC_* constant or a name.
inline bool IsClass(const std::string& className, PCSZ wc) {
    return className == ClassNameOf(wc);
}
void RegisterSystemClasses();

// Paints every top-level window of the queue that needs it.
void PaintPending(Queue* q);

// Dialog font metrics for dialog units.
void DialogUnitsToPixels(const std::string& font, LONG& x, LONG& y, LONG& cx, LONG& cy);

// Wakes the compositor and the idle watchers.
void NotifyDesktopChanged();
// Wakes the display thread only.
void WakeDisplay();

// A minimised frame shows as an icon of this size in a row along the desktop's bottom.
constexpr LONG MinimizedCx = 80;
constexpr LONG MinimizedCy = 56;

// Moves the pointer to a screen point (mouse input). Mutex held.
void MovePointerLocked(display::Point at);
// Sets the pointer's shape. Mutex held.
void SetPointerLocked(HPOINTER pointer);

// Frame geometry.
LONG FrameBorderWidth(ULONG frameFlags);
LONG TitleBarHeight(ULONG frameFlags);

} // namespace pm
