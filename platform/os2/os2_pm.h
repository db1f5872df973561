// The Presentation Manager API as the installer sees it: Win* calls, messages, dialogs,
// controls and their documented names and values. Written for this project.
#pragma once

#include "os2def.h"

#include <cstdint>

// ---- handles and message parameters ------------------------------------------------------------

typedef ULONG LHANDLE;
// Every handle kind is the same ULONG through LHANDLE, so the compiler does not tell them apart:
// an HPS passed where an HWND is expected compiles without a warning.
typedef LHANDLE HAB;
typedef LHANDLE HMQ;
typedef LHANDLE HWND;
typedef LHANDLE HPS;
typedef LHANDLE HPOINTER;
typedef LHANDLE HBITMAP;
// HMODULE_PM is the module argument of WinCreateStdWindow, WinLoadPointer, WinDlgBox and
// WinLoadDlg.
typedef LHANDLE HMODULE_PM;
typedef ULONG ERRORID;
typedef HWND* PHWND;
typedef LONG IPT; // insertion point of a multi-line edit
typedef IPT* PIPT;

// MPARAM and MRESULT are pointer-sized, while the values packed into them are 32-bit. Each macro
// below goes through std::uintptr_t, so an integer goes in zero-extended and comes back out by
// truncation on a 64-bit host as well. With OS/2's MAKEULONG, the first half given is the low 16
// bits, which is what the SHORT1 readers return.
typedef void* MPARAM;
typedef void* MRESULT;
// The window procedure type that WinRegisterClass, WinSubclassWindow, WinDlgBox and WinLoadDlg
// take. Its result goes back to whoever sent the message.
typedef MRESULT (*PFNWP)(HWND, ULONG, MPARAM, MPARAM);

#define EXPENTRY
#define APIENTRY

// The HWND_* values are reserved numbers that calls take in place of a real window. HWND_DESKTOP
// is the parent or hwndDesktop argument, and HWND_OBJECT is the parent of windows that are never
// shown.
#define NULLHANDLE ((LHANDLE)0)
#define HWND_DESKTOP ((HWND)1)
#define HWND_OBJECT ((HWND)2)
// HWND_TOP and HWND_BOTTOM go in hwndInsertBehind of WinSetWindowPos together with SWP_ZORDER.
#define HWND_TOP ((HWND)3)
#define HWND_BOTTOM ((HWND)4)

// The casts make the results signed. For example, MAKESHORT(0x00, 0x80) is (SHORT)0x8000, which is
// -32768.
#define MAKELONG(l, h) ((LONG)MAKEULONG(l, h))
#define MAKESHORT(l, h) ((SHORT)MAKEUSHORT(l, h))

// A null parameter, the same value as the (MPARAM)0 that WinCheckButton passes.
#define MPVOID ((MPARAM)0)
#define MPFROMP(p) ((MPARAM)(p))
// HWNDFROMMP reads the handle back unchanged.
#define MPFROMHWND(hwnd) ((MPARAM)(std::uintptr_t)(HWND)(hwnd))
// The cast to UCHAR comes first, so a signed char such as '\xE9' (-23) is packed as 0xE9 and not
// sign-extended into the high bits. CHAR1FROMMP returns 0xE9.
#define MPFROMCHAR(ch) ((MPARAM)(std::uintptr_t)(USHORT)(UCHAR)(ch))
// Going through USHORT keeps the value to 16 bits. MPFROMSHORT(-1) packs 0x0000FFFF, SHORT1FROMMP
// returns 0xFFFF, and a cast to SHORT gives -1 again.
#define MPFROMSHORT(s) ((MPARAM)(std::uintptr_t)(USHORT)(s))
#define MPFROM2SHORT(s1, s2) ((MPARAM)(std::uintptr_t)MAKEULONG(s1, s2))
// The short goes in the low half and the two chars in bytes 2 and 3. For example, (5, 'A', 'B')
// packs 0x42410005, CHAR3FROMMP returns 'A' and CHAR4FROMMP returns 'B'.
#define MPFROMSH2CH(s, uch1, uch2) ((MPARAM)(std::uintptr_t)MAKEULONG(s, MAKEUSHORT(uch1, uch2)))
// Going through ULONG keeps a negative LONG to 32 bits. LIT_FIRST (-1) packs as 0xFFFFFFFF rather
// than a 64-bit all-ones pointer, and this matters for WinQueryLboxSelectedItem.
#define MPFROMLONG(l) ((MPARAM)(std::uintptr_t)(ULONG)(l))

// This only yields a usable pointer when the parameter was built with MPFROMP from a real pointer.
#define PVOIDFROMMP(mp) ((PVOID)(mp))
#define HWNDFROMMP(mp) ((HWND)(std::uintptr_t)(mp))
// Byte n counts from the low end of the lower 32 bits, and the UCHAR cast drops everything above
// that byte.
#define CHAR1FROMMP(mp) ((UCHAR)((std::uintptr_t)(mp)))
#define CHAR2FROMMP(mp) ((UCHAR)((std::uintptr_t)(mp) >> 8))
#define CHAR3FROMMP(mp) ((UCHAR)((std::uintptr_t)(mp) >> 16))
#define CHAR4FROMMP(mp) ((UCHAR)((std::uintptr_t)(mp) >> 24))
// Both readers return USHORT. A signed result, such as a list box index, needs a further (SHORT)
// cast.
#define SHORT1FROMMP(mp) ((USHORT)(std::uintptr_t)(mp))
#define SHORT2FROMMP(mp) ((USHORT)((std::uintptr_t)(mp) >> 16))
// Despite the name, this returns ULONG and keeps only the low 32 bits of the pointer. Cast it to
// LONG for signed values.
#define LONGFROMMP(mp) ((ULONG)(std::uintptr_t)(mp))

// These mirror the MP macros for what a window procedure returns and what WinSendMsg hands back,
// with the same casts and the same round trips.
#define MRFROMP(p) ((MRESULT)(p))
#define MRFROMSHORT(s) ((MRESULT)(std::uintptr_t)(USHORT)(s))
#define MRFROM2SHORT(s1, s2) ((MRESULT)(std::uintptr_t)MAKEULONG(s1, s2))
#define MRFROMLONG(l) ((MRESULT)(std::uintptr_t)(ULONG)(l))
#define PVOIDFROMMR(mr) ((PVOID)(mr))
#define SHORT1FROMMR(mr) ((USHORT)(std::uintptr_t)(mr))
// The high 16 bits of a reply, the counterpart of MRFROM2SHORT's second value.
#define SHORT2FROMMR(mr) ((USHORT)((std::uintptr_t)(mr) >> 16))
#define LONGFROMMR(mr) ((ULONG)(std::uintptr_t)(mr))

// ---- geometry ---------------------------------------------------------------------------------

typedef struct _POINTL {
    // Presentation Manager puts the origin at the bottom left with y growing upward, hence yBottom
    // before yTop in RECTL.
    LONG x;
    LONG y;
} POINTL, *PPOINTL;

typedef struct _RECTL {
    LONG xLeft;
    LONG yBottom;
    LONG xRight;
    LONG yTop;
} RECTL, *PRECTL;

typedef struct _SIZEL {
    LONG cx;
    LONG cy;
} SIZEL, *PSIZEL;

// The field order is fl, cy, cx, y, x, which is the reverse of WinSetWindowPos's x, y, cx, cy.
// Fill it by name, not by position. fl holds SWP_* flags.
typedef struct _SWP {
    ULONG fl;
    LONG cy;
    LONG cx;
    LONG y;
    LONG x;
    HWND hwndInsertBehind;
    HWND hwnd;
    ULONG ulReserved1;
    ULONG ulReserved2;
} SWP, *PSWP;

// Filled by WinGetMsg or WinPeekMsg and handed unchanged to WinDispatchMsg.
typedef struct _QMSG {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    ULONG time;
    POINTL ptl;
    ULONG reserved;
} QMSG, *PQMSG;

// Presentation parameters passed at window creation.
typedef struct _PARAM {
    // An entry of variable length: cb bytes of data follow id and cb, and the next entry starts
    // right after them. sizeof(PARAM) is therefore not the size of an entry, and building one
    // means allocating the header plus cb bytes.
    ULONG id;
    ULONG cb;
    BYTE ab[1];
} PARAM, *PPARAM;

typedef struct _PRESPARAMS {
    // cb counts the bytes of all aparam entries that follow, not the number of entries.
    ULONG cb;
    PARAM aparam[1];
} PRESPARAMS, *PPRESPARAMS;

// The fields are WinCreateWindow's arguments in reverse order, from pPresParams first to
// hwndParent last, with pszName appearing as pszText. WM_CREATE carries a pointer to it in its
// second parameter.
typedef struct _CREATESTRUCT {
    PVOID pPresParams;
    PVOID pCtlData;
    ULONG id;
    HWND hwndInsertBehind;
    HWND hwndOwner;
    LONG cy;
    LONG cx;
    LONG y;
    LONG x;
    ULONG flStyle;
    PSZ pszText;
    PSZ pszClass;
    HWND hwndParent;
} CREATESTRUCT, *PCREATESTRUCT;

// ---- window messages --------------------------------------------------------------------------

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_ENABLE 0x0004
#define WM_SHOW 0x0005
#define WM_MOVE 0x0006
#define WM_SIZE 0x0007
#define WM_ADJUSTWINDOWPOS 0x0008
#define WM_SETWINDOWPARAMS 0x000A
#define WM_QUERYWINDOWPARAMS 0x000B
#define WM_HITTEST 0x000C
#define WM_ACTIVATE 0x000D
#define WM_SETFOCUS 0x000F
#define WM_SETSELECTION 0x0010
#define WM_COMMAND 0x0020
#define WM_SYSCOMMAND 0x0021
#define WM_HELP 0x0022
#define WM_PAINT 0x0023
#define WM_TIMER 0x0024
// WM_CLOSE asks a window to close, while WM_QUIT, once posted, ends the WinGetMsg loop.
#define WM_CLOSE 0x0029
#define WM_QUIT 0x002A
#define WM_SYSCOLORCHANGE 0x002B
#define WM_PRESPARAMCHANGED 0x002F
#define WM_CONTROL 0x0030
#define WM_VSCROLL 0x0031
// Scroll-bar commands in the high half of WM_VSCROLL's second parameter.
#define SB_LINEUP 1
#define SB_LINEDOWN 2
#define SB_PAGEUP 3
#define SB_PAGEDOWN 4
#define SB_SLIDERTRACK 5
#define SB_SLIDERPOSITION 6
#define SB_ENDSCROLL 7
// WM_HSCROLL carries the same command numbers 1 to 7 as above in the high half of its second
// parameter. No separate left and right names are defined here.
#define WM_HSCROLL 0x0032
#define WM_CONTROLPOINTER 0x0038
#define WM_QUERYDLGCODE 0x003A
#define WM_INITDLG 0x003B
#define WM_FOCUSCHANGE 0x0043
#define WM_SETICON 0x0047
#define WM_QUERYICON 0x0048
#define WM_ERASEBACKGROUND 0x004F
#define WM_WINDOWPOSCHANGED 0x0055
#define WM_MOUSEMOVE 0x0070
#define WM_BUTTON1DOWN 0x0071
#define WM_BUTTON1UP 0x0072
#define WM_BUTTON1DBLCLK 0x0073
#define WM_BUTTON2DOWN 0x0074
#define WM_BUTTON2UP 0x0075
#define WM_BUTTON2DBLCLK 0x0076
#define WM_CHAR 0x007A
// Private messages start here, such as WM_USER + 1, so they cannot meet any system message above.
#define WM_USER 0x1000

// WM_COMMAND sources (low half of the second parameter)
#define CMDSRC_OTHER 0
// The source of a WM_COMMAND: a push button, a menu or an accelerator key.
#define CMDSRC_PUSHBUTTON 1
#define CMDSRC_MENU 2
#define CMDSRC_ACCELERATOR 3

// WM_SYSCOMMAND commands
#define SC_SIZE 0x8000
// These arrive in the low half of WM_SYSCOMMAND's first parameter, like the command ids of
// WM_COMMAND.
#define SC_MOVE 0x8001
#define SC_MINIMIZE 0x8002
#define SC_MAXIMIZE 0x8003
#define SC_CLOSE 0x8004
#define SC_NEXT 0x8005
#define SC_APPMENU 0x8006
#define SC_SYSMENU 0x8007
#define SC_RESTORE 0x8008
#define SC_HIDE 0x8011

// System pointers (WinQuerySysPointer)
#define SPTR_ARROW 1
// Pass these to WinQuerySysPointer and the result to WinSetPointer, for example SPTR_WAIT during a
// long step.
#define SPTR_TEXT 2
#define SPTR_WAIT 3

// WM_CHAR flags (low half of the first parameter)
#define KC_NONE 0x0000
// These are bits that combine. A key release carries KC_KEYUP, so a handler wanting typed
// characters tests for KC_CHAR and the absence of KC_KEYUP.
#define KC_CHAR 0x0001
#define KC_VIRTUALKEY 0x0002
#define KC_SCANCODE 0x0004
#define KC_SHIFT 0x0008
#define KC_CTRL 0x0010
#define KC_ALT 0x0020
#define KC_KEYUP 0x0040
#define KC_PREVDOWN 0x0080

// Virtual keys
#ifndef VK_BUTTON1
#define VK_BUTTON1 0x01
#define VK_BUTTON2 0x02
#define VK_BUTTON3 0x03
#define VK_BREAK 0x04
#define VK_BACKSPACE 0x05
#define VK_TAB 0x06
#define VK_BACKTAB 0x07
#define VK_NEWLINE 0x08
#define VK_SHIFT 0x09
#define VK_CTRL 0x0A
#define VK_ALT 0x0B
#define VK_ALTGRAF 0x0C
#define VK_PAUSE 0x0D
#define VK_CAPSLOCK 0x0E
#define VK_ESC 0x0F
#define VK_SPACE 0x10
#define VK_PAGEUP 0x11
#define VK_PAGEDOWN 0x12
#define VK_END 0x13
#define VK_HOME 0x14
#define VK_LEFT 0x15
#define VK_UP 0x16
#define VK_RIGHT 0x17
#define VK_DOWN 0x18
#define VK_PRINTSCRN 0x19
#define VK_INSERT 0x1A
#define VK_DELETE 0x1B
#define VK_SCRLLOCK 0x1C
#define VK_NUMLOCK 0x1D
#define VK_ENTER 0x1E
#define VK_SYSRQ 0x1F
#define VK_F1 0x20
#define VK_F2 0x21
#define VK_F3 0x22
#define VK_F4 0x23
#define VK_F5 0x24
#define VK_F6 0x25
#define VK_F7 0x26
#define VK_F8 0x27
#define VK_F9 0x28
#define VK_F10 0x29
#define VK_F11 0x2A
#define VK_F12 0x2B
#endif

// ---- window styles, classes and frame flags ---------------------------------------------------

#define WS_VISIBLE 0x80000000UL
// The WS_* styles take the high 16 bits, and the low 16 bits are left to each control's own style
// (BS_, ES_, LS_ and so on). Both kinds can therefore be combined in one flStyle.
#define WS_DISABLED 0x40000000UL
#define WS_CLIPCHILDREN 0x20000000UL
#define WS_CLIPSIBLINGS 0x10000000UL
#define WS_PARENTCLIP 0x08000000UL
#define WS_SAVEBITS 0x04000000UL
#define WS_SYNCPAINT 0x02000000UL
#define WS_MINIMIZED 0x01000000UL
#define WS_MAXIMIZED 0x00800000UL
#define WS_ANIMATE 0x00400000UL
// WS_GROUP starts a group of controls for arrow keys, and WS_TABSTOP makes the Tab key stop at the
// control.
#define WS_GROUP 0x00010000UL
#define WS_TABSTOP 0x00020000UL
#define WS_MULTISELECT 0x00040000UL

#define CS_MOVENOTIFY 0x00000001UL
#define CS_SIZEREDRAW 0x00000004UL
#define CS_HITTEST 0x00000008UL
#define CS_PUBLIC 0x00000010UL
#define CS_FRAME 0x00000020UL
// The clip and save bits of a class use the same values as the WS_* bits of the same name.
#define CS_CLIPCHILDREN 0x20000000UL
#define CS_CLIPSIBLINGS 0x10000000UL
#define CS_PARENTCLIP 0x08000000UL
#define CS_SAVEBITS 0x04000000UL
#define CS_SYNCPAINT 0x02000000UL

// The system classes are small integers in pointer form.
#define WC_FRAME ((PSZ)(std::uintptr_t)0xffff0001UL)
// The class number sits in the low half under 0xffff. Going through std::uintptr_t keeps the value
// exact on a 64-bit host. Such a class is compared by value and never read as a string.
#define WC_COMBOBOX ((PSZ)(std::uintptr_t)0xffff0002UL)
#define WC_BUTTON ((PSZ)(std::uintptr_t)0xffff0003UL)
#define WC_MENU ((PSZ)(std::uintptr_t)0xffff0004UL)
#define WC_STATIC ((PSZ)(std::uintptr_t)0xffff0005UL)
#define WC_ENTRYFIELD ((PSZ)(std::uintptr_t)0xffff0006UL)
#define WC_LISTBOX ((PSZ)(std::uintptr_t)0xffff0007UL)
#define WC_SCROLLBAR ((PSZ)(std::uintptr_t)0xffff0008UL)
#define WC_TITLEBAR ((PSZ)(std::uintptr_t)0xffff0009UL)
#define WC_MLE ((PSZ)(std::uintptr_t)0xffff000AUL)
#define WC_SPINBUTTON ((PSZ)(std::uintptr_t)0xffff0020UL)
#define WC_CONTAINER ((PSZ)(std::uintptr_t)0xffff0025UL)
#define WC_SLIDER ((PSZ)(std::uintptr_t)0xffff0026UL)
#define WC_VALUESET ((PSZ)(std::uintptr_t)0xffff0027UL)
#define WC_NOTEBOOK ((PSZ)(std::uintptr_t)0xffff0028UL)

// FS_* are frame styles with their own bit layout, which differs from the FCF_* creation flags.
// For example, FS_SIZEBORDER is 0x800 while FCF_SIZEBORDER is 0x08, so the two must not be mixed.
#define FS_ICON 0x00000001UL
#define FS_ACCELTABLE 0x00000002UL
#define FS_SHELLPOSITION 0x00000004UL
#define FS_TASKLIST 0x00000008UL
#define FS_NOBYTEALIGN 0x00000010UL
#define FS_NOMOVEWITHOWNER 0x00000020UL
#define FS_SYSMODAL 0x00000040UL
#define FS_DLGBORDER 0x00000080UL
#define FS_BORDER 0x00000100UL
#define FS_SCREENALIGN 0x00000200UL
#define FS_MOUSEALIGN 0x00000400UL
#define FS_SIZEBORDER 0x00000800UL
#define FS_AUTOICON 0x00001000UL

#define FCF_TITLEBAR 0x00000001UL
#define FCF_SYSMENU 0x00000002UL
#define FCF_MENU 0x00000004UL
#define FCF_SIZEBORDER 0x00000008UL
#define FCF_MINBUTTON 0x00000010UL
#define FCF_MAXBUTTON 0x00000020UL
// FCF_MINMAX is FCF_MINBUTTON | FCF_MAXBUTTON (0x10 | 0x20).
#define FCF_MINMAX 0x00000030UL
#define FCF_VERTSCROLL 0x00000040UL
#define FCF_HORZSCROLL 0x00000080UL
#define FCF_DLGBORDER 0x00000100UL
#define FCF_BORDER 0x00000200UL
#define FCF_SHELLPOSITION 0x00000400UL
#define FCF_TASKLIST 0x00000800UL
#define FCF_NOBYTEALIGN 0x00001000UL
#define FCF_NOMOVEWITHOWNER 0x00002000UL
#define FCF_ICON 0x00004000UL
#define FCF_ACCELTABLE 0x00008000UL
#define FCF_SYSMODAL 0x00010000UL
#define FCF_SCREENALIGN 0x00020000UL
#define FCF_MOUSEALIGN 0x00040000UL
#define FCF_HIDEBUTTON 0x01000000UL
// FCF_HIDEMAX is FCF_HIDEBUTTON | FCF_MAXBUTTON (0x01000000 | 0x20).
#define FCF_HIDEMAX 0x01000020UL
#define FCF_CLOSEBUTTON 0x04000000UL
#define FCF_AUTOICON 0x40000000UL
// FCF_STANDARD is 0x3F (title bar, system menu, menu, size border, min and max buttons) plus
// SHELLPOSITION 0x400, TASKLIST 0x800, ICON 0x4000 and ACCELTABLE 0x8000. It therefore names a
// menu, an icon and an accelerator table by idResources.
#define FCF_STANDARD 0x0000CC3FUL

// Frame control ids
#define FID_SYSMENU 0x8002
// The children of a frame, found with WinWindowFromID(frame, FID_CLIENT) and the like.
#define FID_TITLEBAR 0x8003
#define FID_MINMAX 0x8004
#define FID_MENU 0x8005
#define FID_VERTSCROLL 0x8006
#define FID_HORZSCROLL 0x8007
#define FID_CLIENT 0x8008

// ---- window positions, relations and words ----------------------------------------------------

#define SWP_SIZE 0x0001
// These combine in the fl argument of WinSetWindowPos. The x and y arguments count only with
// SWP_MOVE, and cx and cy only with SWP_SIZE.
#define SWP_MOVE 0x0002
#define SWP_ZORDER 0x0004
#define SWP_SHOW 0x0008
#define SWP_HIDE 0x0010
#define SWP_NOREDRAW 0x0020
#define SWP_NOADJUST 0x0040
#define SWP_ACTIVATE 0x0080
#define SWP_DEACTIVATE 0x0100
#define SWP_MINIMIZE 0x0400
#define SWP_MAXIMIZE 0x0800
#define SWP_RESTORE 0x1000

// These are the lCode values of WinQueryWindow: siblings, children at the top or bottom, the owner
// or the parent.
#define QW_NEXT 0
#define QW_PREV 1
#define QW_TOP 2
#define QW_BOTTOM 3
#define QW_OWNER 4
#define QW_PARENT 5
#define QW_NEXTTOP 6
#define QW_PREVTOP 7
#define QW_FRAMEOWNER 8

// Indices from 0 up address the window data whose size the class gave as cbWindowData in
// WinRegisterClass. QWL_USER is the first word of that data. The negative indices are reserved
// words of every window, and QWS_ID is a USHORT read with WinQueryWindowUShort.
#define QWL_USER 0
#define QWS_ID (-1)
#define QWL_STYLE (-2)
#define QWP_PFNWP (-3)
#define QWL_HMQ (-4)

// ---- system values ----------------------------------------------------------------------------

#define SV_SWAPBUTTON 0
// These are the iSysValue of WinQuerySysValue(HWND_DESKTOP, ...). The numbers are not contiguous.
#define SV_DBLCLKTIME 1
#define SV_CXDBLCLK 2
#define SV_CYDBLCLK 3
#define SV_CXSIZEBORDER 4
#define SV_CYSIZEBORDER 5
#define SV_ALARM 6
#define SV_CURSORRATE 9
#define SV_CXSCREEN 20
#define SV_CYSCREEN 21
#define SV_CXVSCROLL 22
#define SV_CYHSCROLL 23
#define SV_CYVSCROLLARROW 24
#define SV_CXHSCROLLARROW 25
#define SV_CXBORDER 26
#define SV_CYBORDER 27
#define SV_CXDLGFRAME 28
#define SV_CYDLGFRAME 29
#define SV_CYTITLEBAR 30
#define SV_CYVSLIDER 31
#define SV_CXHSLIDER 32
#define SV_CXMINMAXBUTTON 33
#define SV_CYMINMAXBUTTON 34
#define SV_CYMENU 35
#define SV_CXFULLSCREEN 36
#define SV_CYFULLSCREEN 37
#define SV_CXICON 38
#define SV_CYICON 39
#define SV_CXPOINTER 40
#define SV_CYPOINTER 41

// ---- presentation parameters and colours ------------------------------------------------------

#define PP_FOREGROUNDCOLOR 1
// These are the ids of WinSetPresParam. PP_FONTNAMESIZE takes a string, a point size, a dot and a
// face name, with the terminating zero counted in cbParam.
#define PP_BACKGROUNDCOLOR 3
#define PP_FONTNAMESIZE 15

#define CLR_DEFAULT (-3)
// The negative values name fixed colours, and 0 to 15 are the indices of the default table.
// WinFillRect and WinDrawText take LONG colours, so the negative values fit.
#define CLR_WHITE (-2)
#define CLR_BLACK (-1)
#define CLR_BACKGROUND 0
#define CLR_BLUE 1
#define CLR_RED 2
#define CLR_PINK 3
#define CLR_GREEN 4
#define CLR_CYAN 5
#define CLR_YELLOW 6
#define CLR_NEUTRAL 7
#define CLR_DARKGRAY 8
#define CLR_DARKBLUE 9
#define CLR_DARKRED 10
#define CLR_DARKPINK 11
#define CLR_DARKGREEN 12
#define CLR_DARKCYAN 13
#define CLR_BROWN 14
#define CLR_PALEGRAY 15

// WinDrawText and static text alignment
#define DT_LEFT 0x0000
// DT_LEFT and DT_TOP are 0 and cannot be tested with &: left alignment is the absence of DT_CENTER
// and DT_RIGHT. With DT_QUERYEXTENT, WinDrawText sets prcl to the text's extent instead of
// drawing.
#define DT_QUERYEXTENT 0x0002
#define DT_UNDERSCORE 0x0010
#define DT_STRIKEOUT 0x0020
#define DT_TEXTATTRS 0x0040
#define DT_EXTERNALLEADING 0x0080
#define DT_CENTER 0x0100
#define DT_RIGHT 0x0200
#define DT_TOP 0x0000
#define DT_VCENTER 0x0400
#define DT_BOTTOM 0x0800
#define DT_HALFTONE 0x1000
#define DT_MNEMONIC 0x2000
#define DT_WORDBREAK 0x4000
#define DT_ERASERECT 0x8000

// ---- buttons ----------------------------------------------------------------------------------

#define BS_PUSHBUTTON 0
// The primary button styles are numbers in the low nibble, not bits, so test them with (style &
// BS_PRIMARYSTYLES) == BS_CHECKBOX. For example, BS_RADIOBUTTON (3) & BS_CHECKBOX (1) is nonzero
// although it is no check box.
#define BS_CHECKBOX 1
#define BS_AUTOCHECKBOX 2
#define BS_RADIOBUTTON 3
#define BS_AUTORADIOBUTTON 4
#define BS_3STATE 5
#define BS_AUTO3STATE 6
#define BS_USERBUTTON 7
#define BS_PRIMARYSTYLES 0x000F
#define BS_BITMAP 0x0040
#define BS_ICON 0x0080
#define BS_HELP 0x0100
#define BS_SYSCOMMAND 0x0200
#define BS_DEFAULT 0x0400
#define BS_NOPOINTERFOCUS 0x0800
#define BS_NOBORDER 0x1000
#define BS_NOCURSORSELECT 0x2000
#define BS_AUTOSIZE 0x4000

#define BM_CLICK 0x0120
#define BM_QUERYCHECKINDEX 0x0121
#define BM_QUERYHILITE 0x0122
#define BM_SETHILITE 0x0123
#define BM_QUERYCHECK 0x0124
// BM_SETCHECK takes 0 (unchecked), 1 (checked) or 2 (indeterminate, for 3-state styles) in the low
// half of its first parameter.
#define BM_SETCHECK 0x0125
#define BM_SETDEFAULT 0x0126

// These notification codes arrive with WM_CONTROL, the control id in the low half of the first
// parameter and the code in the high half.
#define BN_CLICKED 1
#define BN_DBLCLICKED 2
#define BN_PAINT 3

// ---- static controls --------------------------------------------------------------------------

#define SS_TEXT 0x0001
// The SS_* kinds are numbers like the button styles. Only SS_AUTOSIZE is a bit to add to them.
#define SS_GROUPBOX 0x0002
#define SS_ICON 0x0003
#define SS_BITMAP 0x0004
#define SS_FGNDRECT 0x0005
#define SS_HALFTONERECT 0x0006
#define SS_BKGNDRECT 0x0007
#define SS_FGNDFRAME 0x0008
#define SS_HALFTONEFRAME 0x0009
#define SS_BKGNDFRAME 0x000A
#define SS_SYSICON 0x000B
#define SS_AUTOSIZE 0x0040

// ---- entry field ------------------------------------------------------------------------------

#define ES_LEFT 0x0000
// ES_LEFT is 0, so left alignment is the absence of ES_CENTER and ES_RIGHT.
#define ES_CENTER 0x0001
#define ES_RIGHT 0x0002
#define ES_AUTOSCROLL 0x0004
#define ES_MARGIN 0x0008
#define ES_AUTOTAB 0x0010
#define ES_READONLY 0x0020
#define ES_COMMAND 0x0040
#define ES_UNREADABLE 0x0080
#define ES_AUTOSIZE 0x0200

#define EM_QUERYCHANGED 0x0140
#define EM_QUERYSEL 0x0141
#define EM_SETSEL 0x0142
#define EM_SETTEXTLIMIT 0x0143
#define EM_CUT 0x0144
#define EM_COPY 0x0145
#define EM_CLEAR 0x0146
#define EM_PASTE 0x0147
#define EM_QUERYFIRSTCHAR 0x0148
#define EM_SETFIRSTCHAR 0x0149
#define EM_QUERYREADONLY 0x014A
#define EM_SETREADONLY 0x014B
#define EM_SETINSERTMODE 0x014C

// Unlike the button notifications, these codes are distinct bits.
#define EN_SETFOCUS 0x0001
#define EN_KILLFOCUS 0x0002
#define EN_CHANGE 0x0004
#define EN_SCROLL 0x0008
#define EN_OVERFLOW 0x0020

// ---- list box and combination box -------------------------------------------------------------

#define LS_MULTIPLESEL 0x0001
#define LS_OWNERDRAW 0x0002
#define LS_NOADJUSTPOS 0x0004
#define LS_HORZSCROLL 0x0008
#define LS_EXTENDEDSEL 0x0010

#define LM_QUERYITEMCOUNT 0x0160
#define LM_INSERTITEM 0x0161
#define LM_SETTOPINDEX 0x0162
#define LM_DELETEITEM 0x0163
#define LM_SELECTITEM 0x0164
#define LM_QUERYSELECTION 0x0165
#define LM_SETITEMTEXT 0x0166
#define LM_QUERYITEMTEXTLENGTH 0x0167
#define LM_QUERYITEMTEXT 0x0168
#define LM_SETITEMHANDLE 0x0169
#define LM_QUERYITEMHANDLE 0x016A
#define LM_SEARCHSTRING 0x016B
#define LM_SETITEMHEIGHT 0x016C
#define LM_QUERYTOPINDEX 0x016D
#define LM_DELETEALL 0x016E

#define LIT_CURSOR (-4)
// Several of these share a value: LIT_NONE, LIT_FIRST and LIT_END are all -1, LIT_MEMERROR and
// LIT_SORTASCENDING are -2, and LIT_ERROR and LIT_SORTDESCENDING are -3. The meaning depends on
// the message, as an insertion index for LM_INSERTITEM or as a result of a query. A result arrives
// in a 16-bit half and must be cast to SHORT before it is compared.
#define LIT_ERROR (-3)
#define LIT_MEMERROR (-2)
#define LIT_NONE (-1)
#define LIT_FIRST (-1)
#define LIT_END (-1)
#define LIT_SORTASCENDING (-2)
#define LIT_SORTDESCENDING (-3)

#define LN_SELECT 1
#define LN_SETFOCUS 2
#define LN_KILLFOCUS 3
#define LN_SCROLL 4
#define LN_ENTER 5

// These are numbers, not bits; a combination box has exactly one of them.
#define CBS_SIMPLE 0x0001
#define CBS_DROPDOWN 0x0002
#define CBS_DROPDOWNLIST 0x0004

#define CBM_SHOWLIST 0x0170
#define CBM_HILITE 0x0171
#define CBM_ISLISTSHOWING 0x0172

#define CBN_EFCHANGE 1
#define CBN_EFSCROLL 2
#define CBN_MEMERROR 3
#define CBN_LBSELECT 4
#define CBN_LBSCROLL 5
#define CBN_SHOWLIST 6
#define CBN_ENTER 7

// ---- multi-line edit --------------------------------------------------------------------------

#define MLS_WORDWRAP 0x0001
#define MLS_BORDER 0x0002
#define MLS_VSCROLL 0x0004
#define MLS_HSCROLL 0x0008
#define MLS_READONLY 0x0010
#define MLS_IGNORETAB 0x0020
#define MLS_DISABLEUNDO 0x0040

#define MLM_SETTEXTLIMIT 0x01B0
#define MLM_QUERYTEXTLIMIT 0x01B1
#define MLM_SETFORMATRECT 0x01B2
#define MLM_QUERYFORMATRECT 0x01B3
#define MLM_SETWRAP 0x01B4
#define MLM_QUERYWRAP 0x01B5
#define MLM_SETTABSTOP 0x01B6
#define MLM_QUERYTABSTOP 0x01B7
#define MLM_SETREADONLY 0x01B8
#define MLM_QUERYREADONLY 0x01B9
#define MLM_QUERYCHANGED 0x01BA
#define MLM_SETCHANGED 0x01BB
#define MLM_QUERYLINECOUNT 0x01BC
#define MLM_CHARFROMLINE 0x01BD
#define MLM_LINEFROMCHAR 0x01BE
#define MLM_QUERYLINELENGTH 0x01BF
#define MLM_QUERYTEXTLENGTH 0x01C0
#define MLM_FORMAT 0x01C1
#define MLM_SETIMPORTEXPORT 0x01C2
#define MLM_IMPORT 0x01C3
#define MLM_EXPORT 0x01C4
#define MLM_DELETE 0x01C6
#define MLM_QUERYFORMATLINELENGTH 0x01C7
#define MLM_QUERYFORMATTEXTLENGTH 0x01C8
#define MLM_INSERT 0x01C9
#define MLM_SETSEL 0x01CA
#define MLM_QUERYSEL 0x01CB

// These are the formats of MLM_FORMAT, which decides how line ends are read by MLM_IMPORT and
// written by MLM_EXPORT.
#define MLFIE_CFTEXT 0
#define MLFIE_NOTRANS 1
#define MLFIE_WINFMT 2

// ---- slider -----------------------------------------------------------------------------------

#define SLS_HORIZONTAL 0x0000
// Several pairs share a bit whose sense depends on SLS_VERTICAL: SLS_BOTTOM and SLS_LEFT are both
// 0x2, SLS_TOP and SLS_RIGHT are both 0x4, and the button and home pairs work the same way. The 0
// values are the defaults.
#define SLS_VERTICAL 0x0001
#define SLS_CENTER 0x0000
#define SLS_BOTTOM 0x0002
#define SLS_TOP 0x0004
#define SLS_LEFT 0x0002
#define SLS_RIGHT 0x0004
#define SLS_SNAPTOINCREMENT 0x0008
#define SLS_BUTTONSLEFT 0x0010
#define SLS_BUTTONSBOTTOM 0x0010
#define SLS_BUTTONSRIGHT 0x0020
#define SLS_BUTTONSTOP 0x0020
#define SLS_HOMELEFT 0x0000
#define SLS_HOMEBOTTOM 0x0000
#define SLS_HOMERIGHT 0x0040
#define SLS_HOMETOP 0x0040
#define SLS_PRIMARYSCALE1 0x0000
#define SLS_PRIMARYSCALE2 0x0080
#define SLS_READONLY 0x0100
#define SLS_RIBBONSTRIP 0x0200
#define SLS_OWNERDRAW 0x0400

#define SLM_ADDDETENT 0x0369
#define SLM_QUERYDETENTPOS 0x036A
#define SLM_QUERYSCALETEXT 0x036B
#define SLM_QUERYSLIDERINFO 0x036C
#define SLM_QUERYTICKPOS 0x036D
#define SLM_QUERYTICKSIZE 0x036E
#define SLM_REMOVEDETENT 0x036F
#define SLM_SETSCALETEXT 0x0370
#define SLM_SETSLIDERINFO 0x0371
#define SLM_SETTICKSIZE 0x0372

// The two groups reuse 0 and 1: SMA_SHAFTDIMENSIONS equals SMA_RANGEVALUE. They fill the two
// halves of one MPFROM2SHORT parameter of the SLM_* messages, so the equal numbers do not clash.
#define SMA_SHAFTDIMENSIONS 0x0000
#define SMA_SHAFTPOSITION 0x0001
#define SMA_SLIDERARMDIMENSIONS 0x0002
#define SMA_SLIDERARMPOSITION 0x0003
#define SMA_RANGEVALUE 0x0000
#define SMA_INCREMENTVALUE 0x0001

#define SLN_CHANGE 1
#define SLN_SLIDERTRACK 2

// This is the pCtlData of WinCreateWindow for WC_SLIDER, and cbSize is set to sizeof(SLDCDATA).
// The increments set the number of steps on each scale.
typedef struct _SLDCDATA {
    ULONG cbSize;
    USHORT usScale1Increments;
    USHORT usScale1Spacing;
    USHORT usScale2Increments;
    USHORT usScale2Spacing;
} SLDCDATA, *PSLDCDATA;

// ---- container --------------------------------------------------------------------------------

#define CCS_EXTENDSEL 0x0001
#define CCS_MULTIPLESEL 0x0002
#define CCS_SINGLESEL 0x0004
#define CCS_AUTOPOSITION 0x0008
#define CCS_VERIFYPOINTERS 0x0010
#define CCS_READONLY 0x0020
#define CCS_MINIRECORDCORE 0x0040

#define CM_ALLOCDETAILFIELDINFO 0x0330
#define CM_ALLOCRECORD 0x0331
#define CM_ARRANGE 0x0332
#define CM_ERASERECORD 0x0333
#define CM_FILTER 0x0334
#define CM_FREEDETAILFIELDINFO 0x0335
#define CM_FREERECORD 0x0336
#define CM_INSERTDETAILFIELDINFO 0x0338
#define CM_INSERTRECORD 0x0339
#define CM_INVALIDATEDETAILFIELDINFO 0x033A
#define CM_INVALIDATERECORD 0x033B
#define CM_QUERYCNRINFO 0x033D
#define CM_QUERYDETAILFIELDINFO 0x033E
#define CM_QUERYRECORD 0x0340
#define CM_QUERYRECORDEMPHASIS 0x0341
#define CM_REMOVEDETAILFIELDINFO 0x0345
#define CM_REMOVERECORD 0x0346
#define CM_SETCNRINFO 0x0349
#define CM_SETRECORDEMPHASIS 0x034A

#define CN_ENTER 106
#define CN_EMPHASIS 108
#define CN_KILLFOCUS 109
#define CN_SETFOCUS 110

// The view bits combine with the CA_* attributes in CNRINFO's flWindowAttr.
#define CV_TEXT 0x00000001UL
#define CV_NAME 0x00000002UL
#define CV_ICON 0x00000004UL
#define CV_DETAIL 0x00000008UL
#define CV_FLOW 0x00000010UL
#define CV_MINI 0x00000020UL
#define CV_TREE 0x00000040UL
#define CA_CONTAINERTITLE 0x00000200UL
#define CA_TITLESEPARATOR 0x00004000UL
#define CA_DETAILSVIEWTITLES 0x00000400UL

// Each bit names one CNRINFO field for CM_SETCNRINFO, and only the fields named there are applied.
// For example, CMA_FLWINDOWATTR changes the view and leaves the title alone.
#define CMA_PSORTRECORD 0x00000001UL
#define CMA_PFIELDINFOLAST 0x00000002UL
#define CMA_PFIELDINFOOBJECT 0x00000004UL
#define CMA_CBTREEINDENT 0x00000008UL
#define CMA_CXTREELINE 0x00000010UL
#define CMA_PSZCNRTITLE 0x00000020UL
#define CMA_FLWINDOWATTR 0x00000040UL
#define CMA_PTLORIGIN 0x00000080UL
#define CMA_DELTA 0x00000100UL
#define CMA_SLBITMAPORICON 0x00000200UL
#define CMA_SLTREEBITMAPORICON 0x00000400UL
#define CMA_LINESPACING 0x00002000UL
#define CMA_XVERTSPLITBAR 0x00008000UL

// record placement and removal
#define CMA_TOP 0x0001
// These reuse numbers of the group above and of each other (CMA_TOP, CMA_FREE and CMA_PSORTRECORD
// are all 1), and which meaning holds depends on the message. CMA_TOP and CMA_BOTTOM go in
// RECORDINSERT's zOrder, CMA_FIRST and CMA_NEXT in a CM_QUERYRECORD, and CMA_FREE | CMA_INVALIDATE
// in a CM_REMOVERECORD.
#define CMA_BOTTOM 0x0002
#define CMA_FIRST 0x0010
#define CMA_LAST 0x0020
#define CMA_END 0x0040
#define CMA_NEXT 0x0100
#define CMA_FREE 0x0001
#define CMA_INVALIDATE 0x0002

// These go in FIELDINFO's flData for the column and flTitle for its heading. The data type bits
// (STRING, ULONG, DATE, TIME, BITMAPORICON) decide how the value at offStruct is read.
#define CFA_LEFT 0x00000001UL
#define CFA_RIGHT 0x00000002UL
#define CFA_CENTER 0x00000004UL
#define CFA_TOP 0x00000008UL
#define CFA_VCENTER 0x00000010UL
#define CFA_BOTTOM 0x00000020UL
#define CFA_INVISIBLE 0x00000040UL
#define CFA_BITMAPORICON 0x00000100UL
#define CFA_SEPARATOR 0x00000200UL
#define CFA_HORZSEPARATOR 0x00000400UL
#define CFA_STRING 0x00000800UL
#define CFA_OWNER 0x00001000UL
#define CFA_DATE 0x00002000UL
#define CFA_TIME 0x00004000UL
#define CFA_FIREADONLY 0x00008000UL
#define CFA_FITITLEREADONLY 0x00010000UL
#define CFA_ULONG 0x00020000UL

// These are the bits of RECORDCORE's flRecordAttr, changed with CM_SETRECORDEMPHASIS and reported
// by CN_EMPHASIS.
#define CRA_SELECTED 0x00000001UL
#define CRA_TARGET 0x00000002UL
#define CRA_CURSORED 0x00000004UL
#define CRA_INUSE 0x00000008UL
#define CRA_RECORDREADONLY 0x00000040UL

// An incomplete type, so a tree item description can only be passed by pointer.
typedef struct _TREEITEMDESC* PTREEITEMDESC;

typedef struct _RECORDCORE {
    // cb is the size of the record core alone. The bytes a record carries beyond it are reached
    // through FIELDINFO's offStruct, counted from the start of the record. preccNextRecord chains
    // records that are allocated or inserted together.
    ULONG cb;
    ULONG flRecordAttr;
    POINTL ptlIcon;
    struct _RECORDCORE* preccNextRecord;
    PSZ pszIcon;
    HPOINTER hptrIcon;
    HPOINTER hptrMiniIcon;
    HBITMAP hbmBitmap;
    HBITMAP hbmMiniBitmap;
    PTREEITEMDESC pTreeItemDesc;
    PSZ pszText;
    PSZ pszName;
    PSZ pszTree;
} RECORDCORE, *PRECORDCORE;

typedef struct _FIELDINFO {
    // Columns form a list through pNextFieldInfo, and offStruct is the byte offset of the column's
    // value in each record.
    ULONG cb;
    ULONG flData;
    ULONG flTitle;
    PVOID pTitleData;
    ULONG offStruct;
    PVOID pUserData;
    struct _FIELDINFO* pNextFieldInfo;
    ULONG cxWidth;
} FIELDINFO, *PFIELDINFO;

typedef struct _FIELDINFOINSERT {
    // cFieldInfoInsert counts the columns inserted along the pNextFieldInfo chain, and
    // pFieldInfoOrder names where they go.
    ULONG cb;
    PFIELDINFO pFieldInfoOrder;
    ULONG fInvalidateFieldInfo;
    ULONG cFieldInfoInsert;
} FIELDINFOINSERT, *PFIELDINFOINSERT;

typedef struct _RECORDINSERT {
    // cRecordsInsert counts records along the preccNextRecord chain. pRecordParent places them
    // under a record in the tree view, and zOrder takes CMA_TOP or CMA_BOTTOM.
    ULONG cb;
    PRECORDCORE pRecordOrder;
    PRECORDCORE pRecordParent;
    ULONG fInvalidateRecord;
    ULONG zOrder;
    ULONG cRecordsInsert;
} RECORDINSERT, *PRECORDINSERT;

typedef struct _CNRINFO {
    // cb is set to sizeof(CNRINFO). A CM_SETCNRINFO applies only the fields named by its CMA_*
    // flags.
    ULONG cb;
    PVOID pSortRecord;
    PFIELDINFO pFieldInfoLast;
    PFIELDINFO pFieldInfoObject;
    PSZ pszCnrTitle;
    ULONG flWindowAttr;
    POINTL ptlOrigin;
    ULONG cDelta;
    ULONG cRecords;
    SIZEL slBitmapOrIcon;
    SIZEL slTreeBitmapOrIcon;
    HBITMAP hbmExpanded;
    HBITMAP hbmCollapsed;
    HPOINTER hptrExpanded;
    HPOINTER hptrCollapsed;
    LONG cyLineSpacing;
    LONG cxTreeIndent;
    LONG cxTreeLine;
    ULONG cFields;
    LONG xVertSplitbar;
} CNRINFO, *PCNRINFO;

typedef struct _NOTIFYRECORDENTER {
    // A pointer to this comes in the second parameter of WM_CONTROL with CN_ENTER.
    HWND hwndCnr;
    ULONG fKey;
    PRECORDCORE pRecord;
} NOTIFYRECORDENTER, *PNOTIFYRECORDENTER;

typedef struct _NOTIFYRECORDEMPHASIS {
    // This comes with CN_EMPHASIS, and fEmphasisMask holds the CRA_* bits that changed on pRecord.
    HWND hwndCnr;
    PRECORDCORE pRecord;
    ULONG fEmphasisMask;
} NOTIFYRECORDEMPHASIS, *PNOTIFYRECORDEMPHASIS;

// ---- dialogs and message boxes ----------------------------------------------------------------

#define DID_OK 1
// DID_OK and DID_CANCEL have the same values as MBID_OK and MBID_CANCEL. DID_ERROR is what
// WinDlgBox and WinProcessDlg return when the dialog could not be shown.
#define DID_CANCEL 2
#define DID_ERROR 0xFFFF

#define MB_OK 0x0000
// The button sets are numbers 0 to 8 in the low nibble and the icons are numbers in 0xF0, so each
// group is tested by its whole nibble. Several names share a value: MB_ERROR leads through
// MB_CRITICAL and MB_CUACRITICAL to 0x40, the same as MB_ICONHAND.
#define MB_OKCANCEL 0x0001
#define MB_RETRYCANCEL 0x0002
#define MB_ABORTRETRYIGNORE 0x0003
#define MB_YESNO 0x0004
#define MB_YESNOCANCEL 0x0005
#define MB_CANCEL 0x0006
#define MB_ENTER 0x0007
#define MB_ENTERCANCEL 0x0008
#define MB_NOICON 0x0000
#define MB_CUANOTIFICATION 0x0000
#define MB_ICONQUESTION 0x0010
#define MB_ICONEXCLAMATION 0x0020
#define MB_CUAWARNING 0x0020
#define MB_ICONASTERISK 0x0030
#define MB_ICONHAND 0x0040
#define MB_CUACRITICAL 0x0040
#define MB_QUERY MB_ICONQUESTION
#define MB_WARNING MB_CUAWARNING
#define MB_INFORMATION MB_ICONASTERISK
#define MB_CRITICAL MB_CUACRITICAL
#define MB_ERROR MB_CRITICAL
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_HELP 0x2000
#define MB_MOVEABLE 0x4000
#define MB_NONMODAL 0x8000

// These are the results of WinMessageBox, one for each button that can be pressed. MBID_ERROR
// means no box was shown.
#define MBID_OK 1
#define MBID_CANCEL 2
#define MBID_ABORT 3
#define MBID_RETRY 4
#define MBID_IGNORE 5
#define MBID_YES 6
#define MBID_NO 7
#define MBID_HELP 8
#define MBID_ENTER 9
#define MBID_ERROR 0xFFFF

// ---- errors -----------------------------------------------------------------------------------

#define SEVERITY_NOERROR 0x0000
#define SEVERITY_WARNING 0x0004
#define SEVERITY_ERROR 0x0008
#define SEVERITY_SEVERE 0x000C
// The error number goes in the low half and the severity in the high half. For example,
// MAKEERRORID(SEVERITY_ERROR, PMERR_INVALID_HWND) is 0x00081001, ERRORIDERROR returns 0x1001 and
// ERRORIDSEV returns 8.
#define MAKEERRORID(sev, error) ((ERRORID)(MAKEULONG((error), (sev))))
#define ERRORIDERROR(errid) (LOUSHORT(errid))
#define ERRORIDSEV(errid) (HIUSHORT(errid))

// Compare these with ERRORIDERROR(WinGetLastError(hab)), not with the whole ERRORID, which carries
// the severity as well.
#define PMERR_INVALID_HWND 0x1001
#define PMERR_INVALID_HMQ 0x1002
#define PMERR_PARAMETER_OUT_OF_RANGE 0x1003
#define PMERR_INVALID_FLAG 0x1019
#define PMERR_NO_MSG_QUEUE 0x1036
#define PMERR_RESOURCE_NOT_FOUND 0x100A
#define PMERR_INVALID_PARAMETERS 0x1208
#define PMERR_NOT_IN_A_PM_SESSION 0x1017
#define PMERR_MSG_QUEUE_ALREADY_EXISTS 0x1039
#define PMERR_WINDOW_NOT_LOCKED 0x1032

// ---- calls ------------------------------------------------------------------------------------

// Anchor blocks and message queues
HAB WinInitialize(ULONG flOptions);
BOOL WinTerminate(HAB hab);
// A thread creates its queue after WinInitialize and before any window, and destroys it before
// WinTerminate. A cmsg of 0 asks for the default queue size.
HMQ WinCreateMsgQueue(HAB hab, LONG cmsg);
BOOL WinDestroyMsgQueue(HMQ hmq);
ERRORID WinGetLastError(HAB hab);
HAB WinQueryAnchorBlock(HWND hwnd);

// Messages
BOOL WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast);
BOOL WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast,
                ULONG fl);
// The message loop is WinGetMsg followed by WinDispatchMsg, repeated until WinGetMsg returns
// FALSE, which it does on WM_QUIT.
MRESULT WinDispatchMsg(HAB hab, PQMSG pqmsg);
// WinPostMsg queues the message and returns at once. WinSendMsg runs the receiver's procedure and
// returns its result, and WinInSendMsg tells a procedure which of the two it is serving.
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinInSendMsg(HAB hab);
// The fl of WinPeekMsg: PM_NOREMOVE only looks, while PM_REMOVE takes the message off the queue as
// WinGetMsg does.
#define PM_REMOVE 0x0001
#define PM_NOREMOVE 0x0000

// Windows
BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle,
                      ULONG cbWindowData);
// pszClass may be a registered name or a WC_* number. pCtlData is the control's own data, such as
// an SLDCDATA, and pPresParams points to a PRESPARAMS.
HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y,
                     LONG cx, LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id,
                     PVOID pCtlData, PVOID pPresParams);
// pflCreateFlags points to FCF_* flags. The call returns the frame and hands the client window
// back through phwndClient.
HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG styleClient, HMODULE_PM hmod, ULONG idResources,
                        PHWND phwndClient);
BOOL WinDestroyWindow(HWND hwnd);
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinIsWindow(HAB hab, HWND hwnd);
HWND WinQueryWindow(HWND hwnd, LONG lCode);
HWND WinWindowFromID(HWND hwndParent, ULONG id);
BOOL WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw);
BOOL WinSetOwner(HWND hwnd, HWND hwndNewOwner);
BOOL WinShowWindow(HWND hwnd, BOOL fShow);
BOOL WinIsWindowVisible(HWND hwnd);
BOOL WinEnableWindow(HWND hwnd, BOOL fEnable);
BOOL WinIsWindowEnabled(HWND hwnd);
BOOL WinSetWindowText(HWND hwnd, PCSZ pszText);
// cchBufferMax counts the terminating zero, and the result is the length copied. To fit the whole
// text, size the buffer at WinQueryWindowTextLength plus 1.
LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCHAR pchBuffer);
LONG WinQueryWindowTextLength(HWND hwnd);
// The arguments come in the order x, y, cx, cy, unlike the field order of SWP. Only the parts
// named in fl are applied.
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp);
BOOL WinQueryWindowRect(HWND hwnd, PRECTL prclDest);
BOOL WinInvalidateRect(HWND hwnd, PRECTL pwrc, BOOL fIncludeChildren);
BOOL WinUpdateWindow(HWND hwnd);
// prgptl holds cwpt points. A RECTL can be mapped as two points, since it is laid out as a
// lower-left POINTL followed by an upper-right one.
BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt);
BOOL WinSetFocus(HWND hwndDesktop, HWND hwndSetFocus);
HWND WinQueryFocus(HWND hwndDesktop);
BOOL WinSetActiveWindow(HWND hwndDesktop, HWND hwnd);
HWND WinQueryActiveWindow(HWND hwndDesktop);
BOOL WinSetCapture(HWND hwndDesktop, HWND hwnd);
HWND WinQueryCapture(HWND hwndDesktop);
LONG WinQuerySysValue(HWND hwndDesktop, LONG iSysValue);
BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam);
ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf, PVOID pbBuf,
                        ULONG fs);
// The index is QWL_USER or above for class data, or one of the negative reserved words.
ULONG WinQueryWindowULong(HWND hwnd, LONG index);
BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul);
USHORT WinQueryWindowUShort(HWND hwnd, LONG index);
BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT us);
PVOID WinQueryWindowPtr(HWND hwnd, LONG index);
BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p);
// The result is the previous procedure, to which the new one passes every message it does not
// handle itself.
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp);
HPOINTER WinLoadPointer(HWND hwndDesktop, HMODULE_PM hmod, ULONG idres);
BOOL WinDestroyPointer(HPOINTER hptr);
// With fCopy TRUE, the pointer returned is a copy to be freed with WinDestroyPointer.
HPOINTER WinQuerySysPointer(HWND hwndDesktop, LONG iptr, BOOL fCopy);
BOOL WinSetPointer(HWND hwndDesktop, HPOINTER hptrNew);
HPOINTER WinQueryPointer(HWND hwndDesktop);

// Painting
HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint);
// A presentation space of the window outside WM_PAINT; here it serves to measure text
// (WinDrawText with DT_QUERYEXTENT), what is drawn through it is not shown.
HPS WinGetPS(HWND hwnd);
// Each WinGetPS is paired with a WinReleasePS, as each WinBeginPaint is paired with a WinEndPaint.
BOOL WinReleasePS(HPS hps);
BOOL WinEndPaint(HPS hps);
BOOL WinFillRect(HPS hps, PRECTL prcl, LONG lColor);
// A cchText of -1 takes the text up to its terminating zero. The result is the number of
// characters drawn, and with DT_WORDBREAK this is how far one line reached, so the caller
// continues from there.
LONG WinDrawText(HPS hps, LONG cchText, PCSZ lpchText, PRECTL prcl, LONG clrFore, LONG clrBack,
                 ULONG flCmd);

// Dialogs and controls
ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE_PM hmod, ULONG idDlg,
                PVOID pCreateParams);
// WinLoadDlg creates the dialog, and WinProcessDlg then runs it modally until it is dismissed.
// WinDlgBox does both in one call.
HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE_PM hmod, ULONG idDlg,
                PVOID pCreateParams);
ULONG WinProcessDlg(HWND hwndDlg);
// usResult becomes the return value of WinDlgBox or WinProcessDlg.
BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult);
// A dialog procedure hands the messages it does not handle to WinDefDlgProc, not to
// WinDefWindowProc.
MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText);
ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG lMaxText, PSZ pszText);
ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                    ULONG flStyle);

// Sends BM_SETCHECK with the state in the low half of the first parameter and returns the low half
// of the reply, which is the previous state.
inline ULONG WinCheckButton(HWND hwndDlg, ULONG id, USHORT usChkstate) {
    return SHORT1FROMMR(
        WinSendDlgItemMsg(hwndDlg, id, BM_SETCHECK, MPFROMSHORT(usChkstate), (MPARAM)0));
}
// Returns 0, 1 or 2 from the low half of BM_QUERYCHECK's reply.
inline ULONG WinQueryButtonCheckstate(HWND hwndDlg, ULONG id) {
    return SHORT1FROMMR(WinSendDlgItemMsg(hwndDlg, id, BM_QUERYCHECK, (MPARAM)0, (MPARAM)0));
}
// These are macros, so their arguments are not type-checked. Each looks up the control with
// WinWindowFromID on every use.
#define WinEnableControl(hwndDlg, id, fEnable)                                                     \
    WinEnableWindow(WinWindowFromID(hwndDlg, id), fEnable)
#define WinIsControlEnabled(hwndDlg, id) ((BOOL)WinIsWindowEnabled(WinWindowFromID(hwndDlg, id)))
// The count comes back as a whole 32-bit reply, cast to LONG.
#define WinQueryLboxCount(hwndLbox)                                                                \
    ((LONG)LONGFROMMR(WinSendMsg(hwndLbox, LM_QUERYITEMCOUNT, (MPARAM)0, (MPARAM)0)))
// LIT_FIRST (-1) travels through MPFROMLONG as 0xFFFFFFFF to start the search at the first item.
// The reply's low half is cast to SHORT, so with nothing selected 0xFFFF becomes -1, which is
// LIT_NONE, and an index such as 3 stays 3.
#define WinQueryLboxSelectedItem(hwndLbox)                                                         \
    ((LONG)(SHORT)SHORT1FROMMR(                                                                    \
        WinSendMsg(hwndLbox, LM_QUERYSELECTION, MPFROMLONG(LIT_FIRST), (MPARAM)0)))
