// The rows of a list box or of a drop-down list, and the LM_* messages on them.
#pragma once

#include "control_util.h"

#include <string>
#include <vector>

namespace pm {

struct ListModel {
    std::vector<std::string> items;
    std::vector<ULONG> handles;
    int selected = LIT_NONE;
    int top = 0;

    // Handles an LM_* message; selectionChanged is set when the selection moved.
    MRESULT Handle(ULONG msg, MPARAM mp1, MPARAM mp2, bool& handled, bool& selectionChanged);
};

// Paints rows from model.top into r; returns the rows that fit.
int PaintRows(display::Painter& p, const display::Font& font, const display::Rect& r,
              const ListModel& model, bool enabled, bool focused);
int RowHeight(const display::Font& font);

} // namespace pm
