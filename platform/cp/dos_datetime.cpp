#include "dos_datetime.h"

namespace cp {

DosDateTime ToDosDateTime(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    const int year = local.tm_year + 1900;
    DosDateTime result;
    if (year < 1980) {
        result.date.day = 1;
        result.date.month = 1;
        result.date.year = 0;
        return result;
    }
    if (year > 2107) {
        result.date = FDATE{31, 12, 127};
        result.time = FTIME{29, 59, 23};
        return result;
    }
    result.date.day = static_cast<USHORT>(local.tm_mday);
    result.date.month = static_cast<USHORT>(local.tm_mon + 1);
    result.date.year = static_cast<USHORT>(year - 1980);
    result.time.twosecs = static_cast<USHORT>(local.tm_sec / 2); // a leap second 60 reads as 58
    if (result.time.twosecs > 29) result.time.twosecs = 29;
    result.time.minutes = static_cast<USHORT>(local.tm_min);
    result.time.hours = static_cast<USHORT>(local.tm_hour);
    return result;
}

bool FromDosDateTime(FDATE date, FTIME time, std::time_t& when) {
    if (date.month < 1 || date.month > 12 || date.day < 1 || time.hours > 23 || time.minutes > 59 ||
        time.twosecs > 29)
        return false;
    std::tm local{};
    local.tm_year = date.year + 1980 - 1900;
    local.tm_mon = date.month - 1;
    local.tm_mday = date.day;
    local.tm_hour = time.hours;
    local.tm_min = time.minutes;
    local.tm_sec = time.twosecs * 2;
    local.tm_isdst = -1; // let the zone rules say whether daylight saving applies then
    when = std::mktime(&local);
    // mktime normalises 31 February into March: refuse dates that do not exist.
    return when != std::time_t(-1) && local.tm_mday == date.day && local.tm_mon == date.month - 1;
}

bool IsZero(FDATE date, FTIME time) {
    return date.day == 0 && date.month == 0 && date.year == 0 && time.twosecs == 0 &&
           time.minutes == 0 && time.hours == 0;
}

} // namespace cp
