// Unit tests drive windows through messages only: no desktop is shown and no script is played.
#pragma once

#include <cstdlib>

namespace {
[[maybe_unused]] const bool noDisplay = (setenv("OS2_DISPLAY", "none", 1), true);
}
