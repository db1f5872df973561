// Frame windows: the window class behind WC_FRAME, standard windows and dialogs.
#pragma once

#include "os2_pm.h"

namespace pm {

// Where a frame's parts are, in the frame's coordinates.
struct FrameLayout {
    LONG border = 0;
    LONG titleHeight = 0;
    RECTL title{};
    RECTL sysMenu{};
    RECTL minButton{};
    RECTL maxButton{};
    RECTL client{};
};

FrameLayout LayoutOfFrame(HWND frame);
MRESULT EXPENTRY FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void SetFrameFlags(HWND frame, ULONG flags);

} // namespace pm
