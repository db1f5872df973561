// DOS dates and times: local time, two-second steps, years 1980 to 2107.
#pragma once

#include "os2_cp.h"

#include <ctime>

namespace cp {

struct DosDateTime {
    FDATE date{};
    FTIME time{};
};

// Host time → DOS date and time; times outside 1980..2107 are clamped to the nearest end.
DosDateTime ToDosDateTime(std::time_t when);
// DOS date and time → host time; false for an impossible date or time.
bool FromDosDateTime(FDATE date, FTIME time, std::time_t& when);
// A date and time of all zero bits: "leave this one unchanged" when setting file times.
bool IsZero(FDATE date, FTIME time);

} // namespace cp
