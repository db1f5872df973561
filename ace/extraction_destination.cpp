/*
 * Prepares the disk side of each archive member on OS/2. StaysInsideItsDirectory screens the
 * stored name, MapMemberName swaps in the user path, and CreateDestination makes the parent
 * directories, asks before replacing a newer file, deletes the old file and opens the new one.
 * Failures go into Extractor().extractError and error boxes. Install-log records go through
 * WritePathRecord, whose form depends on whether the path has a drive and whether %INSTALLPATH%
 * ends in a backslash.
 */
#include "ace/extraction_destination.h"

#include "ace/extract_messages.h"
#include "ace/extraction_context.h"
#include "ace/extraction_driver.h"
#include "install_log.h"
#include "install_thread.h"
#include "installer_variables.h"
#include "message_boxes.h"

#include <cstring>
#include <ctime>

namespace ace {
namespace {

bool QueryStatus(const std::string& path, FILESTATUS3& status) {
    return DosQueryPathInfo(path.c_str(), FIL_STANDARD, &status, sizeof status) == NO_ERROR;
}

bool Exists(const std::string& path) {
    FILESTATUS3 status{};
    return QueryStatus(path, status);
}

bool IsDriveQualified(const std::string& path) {
    return path.size() > 1 && path[1] == ':';
}

// Calendar time of a DOS date and time, taken as local time; -1 when it names no time.
std::time_t CalendarTime(std::uint16_t date, std::uint16_t time) {
    // DOS date bits 0-4 hold the day, 5-8 the month and 9-15 the years since 1980. Time bits 11-15
    // hold the hour, 5-10 the minute and 0-4 the seconds halved, so time 0x6A8F gives 13:20:30.
    // tm_isdst -1 lets mktime decide daylight saving.
    std::tm tm{};
    tm.tm_mday = date & 0x1F;
    tm.tm_mon = ((date >> 5) & 0x0F) - 1;
    tm.tm_year = (date >> 9) + 80;
    tm.tm_hour = time >> 11;
    tm.tm_min = (time >> 5) & 0x3F;
    tm.tm_sec = (time & 0x1F) * 2;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

std::uint16_t Bits(const FDATE& date) {
    std::uint16_t value;
    // Copies the bit-field struct's bytes to get its packed 16-bit value.
    std::memcpy(&value, &date, sizeof value);
    return value;
}

std::uint16_t Bits(const FTIME& time) {
    std::uint16_t value;
    std::memcpy(&value, &time, sizeof value);
    return value;
}

// False when the user keeps the existing file (No) or stops (Cancel).
bool MayReplaceNewer(const std::string& path, const FILESTATUS3& existing,
                     std::uint32_t dosDateTime) {
    // After an All answer, no later file is compared or asked about.
    if (NewerAllAnswered.load()) return true;
    const std::time_t present =
        CalendarTime(Bits(existing.fdateLastWrite), Bits(existing.ftimeLastWrite));
    // The member's stamp holds the date in its high 16 bits and the time in its low 16 bits.
    const std::time_t member = CalendarTime(static_cast<std::uint16_t>(dosDateTime >> 16),
                                            static_cast<std::uint16_t>(dosDateTime & 0xFFFF));
    // The file is replaced without asking only when both times convert and the existing one is not
    // later; a time mktime cannot convert leads to the question.
    if (present != -1 && member != -1 && present <= member) return true;

    QuestionAnswer answer;
    const std::string base = Variables().Value("%INSTALLPATH%");
    // The question takes the same three path forms as WritePathRecord.
    if (IsDriveQualified(path))
        answer = QuestionBox(kAskNewerQualified, path.c_str());
    else if (!base.empty() && base.back() == '\\')
        answer = QuestionBox(kAskNewerJoined, base.c_str(), path.c_str());
    else
        answer = QuestionBox(kAskNewerSeparated, base.c_str(), path.c_str());
    // Any answer other than Yes, All or Cancel keeps the existing file.
    switch (answer) {
    case AnswerYes:
        return true;
    case AnswerAll:
        NewerAllAnswered = 1;
        return true;
    case AnswerCancel:
        Extractor().extractError = ErrUserBreak;
        return false;
    default:
        return false;
    }
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

} // namespace

bool StaysInsideItsDirectory(const std::string& storedName) {
    // Rejects an empty name, a leading separator and any colon.
    if (storedName.empty() || IsSeparator(storedName[0])) return false;
    if (storedName.find(':') != std::string::npos) return false;
    std::size_t start = 0;
    // Running to size inclusive also checks the last component, even an empty one after a trailing
    // separator. "a\..\b" fails on its second component, while "a..b" passes because only a whole
    // ".." component counts.
    while (start <= storedName.size()) {
        std::size_t end = start;
        while (end < storedName.size() && !IsSeparator(storedName[end]))
            ++end;
        if (storedName.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

std::string MapMemberName(const std::string& storedName) {
    return ReplaceAll(storedName, kUserDirWord, Variables().Value("%USERPATH%"));
}

void WritePathRecord(const char* qualified, const char* joined, const char* separated,
                     const std::string& path) {
    if (IsDriveQualified(path)) {
        WriteRecord(qualified, path.c_str());
        return;
    }
    const std::string base = Variables().Value("%INSTALLPATH%");
    // The joined form is used when the base already ends in a backslash, so no separator is
    // doubled.
    WriteRecord(!base.empty() && base.back() == '\\' ? joined : separated, base.c_str(),
                path.c_str());
}

void CreateParentDirs(const std::string& path) {
    const std::size_t last = path.rfind('\\');
    if (last == std::string::npos) return;
    // Each backslash of the directory part ends one prefix to create. For "C:\a\b\f.txt" the
    // prefixes are "C:\a" and "C:\a\b". The backslash at index 2 after a drive letter is skipped,
    // since "C:" is the drive itself.
    const std::string dirs = path.substr(0, last + 1);
    for (std::size_t i = 0; i < dirs.size(); ++i) {
        if (dirs[i] != '\\' || (i == 2 && dirs[1] == ':')) continue;
        const std::string prefix = dirs.substr(0, i);
        if (Exists(prefix)) continue;
        if (DosCreateDir(prefix.c_str(), nullptr) != NO_ERROR) {
            Extractor().extractError = ErrWrite;
            ErrorBox(kMsgCannotCreateParentDir, prefix.c_str());
            // After a failure the deeper prefixes are still tried, each failing one showing its
            // own box; the ErrWrite flag stays set.
            continue;
        }
        // Only directories this call created get a log record.
        WritePathRecord(kLogNewDirQualified, kLogNewDirJoined, kLogNewDirSeparated, prefix);
    }
}

bool DeleteExisting(const std::string& path) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (DosDelete(path.c_str()) == NO_ERROR) return true;
        if (DosDeleteDir(path.c_str()) == NO_ERROR) return true;
        // An executable module in use stays locked until the system lets go of it.
        if (attempt == 0) DosReplaceModule(path.c_str(), nullptr, nullptr);
    }
    ErrorBox(kMsgCannotDelete, path.c_str());
    return false;
}

bool CreateDestination(const std::string& path, std::uint32_t attributes, std::uint32_t dosDateTime,
                       HFILE& handle) {
    ExtractorState& state = Extractor();
    FILESTATUS3 existing{};
    // The status is taken before parents are made, and it decides both the directory case and the
    // replacement case.
    const bool exists = QueryStatus(path, existing);

    CreateParentDirs(path);
    // Stops on any error in the state, whether from the parents or recorded earlier.
    if (state.extractError != ErrNone) return false;

    if ((attributes & FILE_DIRECTORY) != 0) {
        // A missing directory is created and an existing directory is accepted; an existing file
        // of that name is an error.
        if (!exists ? DosCreateDir(path.c_str(), nullptr) != NO_ERROR
                    : (existing.attrFile & FILE_DIRECTORY) == 0) {
            ErrorBox(kMsgCannotCreateDirMember, path.c_str());
            return false;
        }
        WritePathRecord(kLogNewDirQualified, kLogNewDirJoined, kLogNewDirSeparated, path);
        return false; // a directory has no data to write
    }

    if (exists) {
        if (!MayReplaceNewer(path, existing, dosDateTime)) return false;
        // A read-only file cannot be deleted: clear its attributes first.
        existing.attrFile = FILE_NORMAL;
        // Its result is not checked; a file that still resists shows up in DeleteExisting.
        DosSetPathInfo(path.c_str(), FIL_STANDARD, &existing, sizeof existing, 0);
        if (!DeleteExisting(path)) return false;
    }

    ULONG action = 0;
    // Deny-write sharing keeps other processes from writing the file while it is being extracted.
    if (DosOpen(path.c_str(), &handle, &action, 0, FILE_NORMAL,
                OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS,
                OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYWRITE, nullptr) != NO_ERROR) {
        ErrorBox(kMsgCannotCreateFile, path.c_str());
        return false;
    }
    // Support files get no install-log record.
    if (ExtractingSupportFile.load() == 0)
        WritePathRecord(kLogFileInstQualified, kLogFileInstJoined, kLogFileInstSeparated, path);
    return true;
}

} // namespace ace
