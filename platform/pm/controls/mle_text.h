// Line layout of a multi-line edit's text: CR LF (or LF) ends a line, long lines wrap at spaces.
#pragma once

#include "display/fonts.h"

#include <string_view>
#include <vector>

namespace pm {

std::vector<std::string_view> LayoutMleLines(const display::Font& font, std::string_view text,
                                             int width, bool wrap);

} // namespace pm
