#include "dos_datetime.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace cp {
namespace {

std::uint32_t Bits(FDATE date, FTIME time) {
    std::uint16_t d, t;
    std::memcpy(&d, &date, sizeof d);
    std::memcpy(&t, &time, sizeof t);
    return std::uint32_t(d) << 16 | t;
}

// What names the zone local times are in: TZ, or a newline (which names no zone) when unset.
const char* ZoneKey() {
    const char* zone = std::getenv("TZ");
    return zone ? zone : "\n";
}

// The last conversion of this thread. mktime looks at the zone file on every call, and the
// files of one installation mostly share a few dates; the zone named by TZ is part of the key.
struct LastConversion {
    bool valid = false;
    std::uint32_t bits = 0;
    std::string zone;
    bool converted = false;
    std::time_t when = 0;
};

bool ConvertDosDateTime(FDATE date, FTIME time, std::time_t& when) {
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

// The last few local times this thread took, for the same zone (TZ) as now: a folder's entries
// mostly share a few times (the write time of files unpacked together, the second they were
// made), and localtime_r costs more than the look at TZ.
struct RecentLocalTimes {
    static constexpr std::size_t kKept = 4;
    std::string zone;
    std::size_t count = 0, next = 0;
    std::time_t when[kKept]{};
    std::tm local[kKept]{};
};

void LocalTime(std::time_t when, std::tm& local) {
    thread_local RecentLocalTimes recent;
    const char* key = ZoneKey();
    if (recent.zone != key) {
        recent.zone = key;
        recent.count = recent.next = 0;
    }
    for (std::size_t i = 0; i < recent.count; ++i)
        if (recent.when[i] == when) {
            local = recent.local[i];
            return;
        }
    localtime_r(&when, &local);
    recent.when[recent.next] = when;
    recent.local[recent.next] = local;
    recent.next = (recent.next + 1) % RecentLocalTimes::kKept;
    if (recent.count < RecentLocalTimes::kKept) ++recent.count;
}

} // namespace

DosDateTime ToDosDateTime(std::time_t when) {
    std::tm local{};
    LocalTime(when, local);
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
    thread_local LastConversion last;
    const char* zone = ZoneKey();
    const std::uint32_t bits = Bits(date, time);
    if (last.valid && last.bits == bits && last.zone == zone) {
        when = last.when;
        return last.converted;
    }
    last.converted = ConvertDosDateTime(date, time, last.when);
    last.bits = bits;
    last.zone = zone;
    last.valid = true;
    when = last.when;
    return last.converted;
}

bool IsZero(FDATE date, FTIME time) {
    return date.day == 0 && date.month == 0 && date.year == 0 && time.twosecs == 0 &&
           time.minutes == 0 && time.hours == 0;
}

} // namespace cp
