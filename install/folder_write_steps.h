// Folders the setup script may write to, told apart by their last-write times. The file system
// keeps those in two-second steps: a folder that the extraction wrote to in the step the script
// starts in cannot show, afterwards, whether the script wrote to it too. While the script runs,
// such a folder's last write stands one step back; a write by the script moves it forward again.
// Folders the script left alone get their time back.
#pragma once

#include "os2.h"

#include <string>
#include <vector>

// One step (two seconds) before the date and time given; false, and nothing changed, when that
// falls before the file system's first day or the date is no date.
bool StepBack(FDATE& date, FTIME& time);

// A folder whose last write was stepped back.
struct SteppedBackFolder {
    std::string path;
    FILESTATUS3 status;        // as it was before
    unsigned long steppedBack; // the last write it was given, as a DOS date-time word
};

// Steps back the last write of each folder written at `step` (a DOS date-time word, date in the
// high 16 bits), the step the script starts in; those not stepped back are left as they are.
std::vector<SteppedBackFolder> StepBackFoldersWrittenAt(const std::vector<std::string>& folders,
                                                        unsigned long step);

// Gives each folder still at its stepped-back time its last write from before.
void PutBackUntouchedFolders(const std::vector<SteppedBackFolder>& folders);
