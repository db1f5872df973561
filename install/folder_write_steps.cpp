/*
 * Moves the last-write time of folders back by one two-second step while the setup script runs,
 * and afterwards restores the time on those whose stamp has not moved since.
 * StepBackFoldersWrittenAt returns one record per folder it changed, holding the original status
 * that PutBackUntouchedFolders later writes back. StepBack does the calendar arithmetic.
 */
#include "folder_write_steps.h"

#include "folder_tree.h"

namespace {

unsigned long LastWriteOf(const FILESTATUS3& status) {
    return DosDateTimeOf(status.fdateLastWrite, status.ftimeLastWrite);
}

// Gives a folder the last write `status` holds; its other times stay as they are.
bool SetLastWrite(const std::string& path, FILESTATUS3 status) {
    status.fdateCreation = {};
    status.ftimeCreation = {};
    status.fdateLastAccess = {};
    status.ftimeLastAccess = {};
    return DosSetPathInfo(path.c_str(), FIL_STANDARD, &status, sizeof status, 0) == NO_ERROR;
}

} // namespace

bool StepBack(FDATE& date, FTIME& time) {
    if (date.month < 1 || date.month > 12 || date.day < 1) return false;
    const bool first = date.year == 0 && date.month == 1 && date.day == 1;
    // Year 0 is 1980, the first year a DOS date holds. Midnight of 1 January that year has no step
    // before it, which also keeps the year from wrapping below zero.
    if (first && time.hours == 0 && time.minutes == 0 && time.twosecs == 0) return false;
    if (time.twosecs > 0) {
        --time.twosecs;
        return true;
    }
    // Carried into the minutes, hours, days, months and years as the calendar falls.
    time.twosecs = 29;
    if (time.minutes > 0) {
        --time.minutes;
        return true;
    }
    time.minutes = 59;
    if (time.hours > 0) {
        --time.hours;
        return true;
    }
    time.hours = 23;
    if (date.day > 1) {
        --date.day;
        return true;
    }
    if (date.month > 1) {
        --date.month;
    } else {
        --date.year;
        date.month = 12;
    }
    static constexpr USHORT kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const unsigned year = 1980u + date.year;
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    // For example, 1 March 2000 00:00:00 steps back to 29 February 2000 23:59:58, since 2000 is a
    // leap year; twosecs 29 is 58 seconds.
    date.day = date.month == 2 && leap ? 29 : kDays[date.month - 1];
    return true;
}

std::vector<SteppedBackFolder> StepBackFoldersWrittenAt(const std::vector<std::string>& folders,
                                                        unsigned long step) {
    std::vector<SteppedBackFolder> stepped;
    for (const std::string& folder : folders) {
        FILESTATUS3 status{};
        if (DosQueryPathInfo(folder.c_str(), FIL_STANDARD, &status, sizeof status) != NO_ERROR ||
            LastWriteOf(status) != step)
            continue;
        FILESTATUS3 back = status;
        // Only a folder whose new time was actually set is recorded, together with its original
        // status.
        if (StepBack(back.fdateLastWrite, back.ftimeLastWrite) && SetLastWrite(folder, back))
            stepped.push_back({folder, status, LastWriteOf(back)});
    }
    return stepped;
}

// The whole original status is written back, but SetLastWrite zeroes the creation and access
// fields, so only the last write changes.
void PutBackUntouchedFolders(const std::vector<SteppedBackFolder>& folders) {
    for (const SteppedBackFolder& folder : folders)
        // A folder written since has the script's time.
        if (LastWrite(folder.path) == folder.steppedBack) SetLastWrite(folder.path, folder.status);
}
