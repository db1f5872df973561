// The rows of a list box or of a drop-down list, and the LM_* messages on them.
#pragma once

#include "control_util.h"

#include <string>
#include <vector>

namespace pm {

// Where the rows of a list go in its area, with a scroll bar when they do not all fit.
struct ListView {
    display::Rect rows;
    display::Rect bar;
    int visible = 1; // rows that fit
    bool scrolls = false;
};

struct ListModel {
    std::vector<std::string> items;
    std::vector<ULONG> handles;
    int selected = LIT_NONE;
    int top = 0;

    // Handles an LM_* message; selectionChanged is set when the selection moved.
    MRESULT Handle(ULONG msg, MPARAM mp1, MPARAM mp2, bool& handled, bool& selectionChanged);
    // The row at height y, or -1.
    int RowAt(const ListView& view, LONG y, const display::Font& font) const;
    // The row a navigation key moves the selection to; LIT_NONE for other keys.
    int KeyTarget(USHORT vk, int visible) const;
};

ListView ViewOfList(const display::Rect& area, const ListModel& model, const display::Font& font);
// Paints the rows from model.top into area, and the scroll bar when they do not all fit.
void PaintList(display::Painter& p, const display::Font& font, const display::Rect& area,
               const ListModel& model, bool enabled, bool focused);
int RowHeight(const display::Font& font);

} // namespace pm
