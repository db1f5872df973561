#include "extraction_destination.h"

#include "extraction_context.h"
#include "extraction_driver.h"
#include "extraction_messages.h"
#include "install_log.h"
#include "install_thread.h"
#include "installer_variables.h"
#include "log_records.h"
#include "message_boxes.h"
#include "saved_originals.h"

#include <cstring>
#include <ctime>

namespace ace {
namespace {

// The parent directories of the last member placed, with their trailing backslash: members of
// one folder follow each other, and each would otherwise look at every folder on its way.
std::string knownFolders;

// Whether the folder `dirs` holds up to position `end` (a backslash) is among the known ones.
bool KnownFolder(const std::string& dirs, std::size_t end) {
    return end < knownFolders.size() && knownFolders.compare(0, end + 1, dirs, 0, end + 1) == 0;
}

bool QueryStatus(const std::string& path, FILESTATUS3& status) {
    return DosQueryPathInfo(path.c_str(), FIL_STANDARD, &status, sizeof status) == NO_ERROR;
}

bool Exists(const std::string& path) {
    FILESTATUS3 status{};
    return QueryStatus(path, status);
}

// Calendar time of a DOS date and time, taken as local time; -1 when it names no time.
std::time_t CalendarTime(std::uint16_t date, std::uint16_t time) {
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
    std::memcpy(&value, &date, sizeof value);
    return value;
}

std::uint16_t Bits(const FTIME& time) {
    std::uint16_t value;
    std::memcpy(&value, &time, sizeof value);
    return value;
}

// Asks before a file newer than the member is replaced, unless All was answered before.
DestinationOutcome ConfirmReplacingNewer(const std::string& path, const FILESTATUS3& existing,
                                         std::uint32_t dosDateTime) {
    if (NewerAllAnswered.load()) return DestinationOutcome::Write;
    const std::time_t present =
        CalendarTime(Bits(existing.fdateLastWrite), Bits(existing.ftimeLastWrite));
    const std::time_t member = CalendarTime(static_cast<std::uint16_t>(dosDateTime >> 16),
                                            static_cast<std::uint16_t>(dosDateTime & 0xFFFF));
    if (present != -1 && member != -1 && present <= member) return DestinationOutcome::Write;

    switch (QuestionBox(kAskNewer, LoggedPath(path).c_str())) {
    case AnswerYes:
        return DestinationOutcome::Write;
    case AnswerAll:
        NewerAllAnswered = 1;
        return DestinationOutcome::Write;
    case AnswerCancel:
        Extractor().extractError = ErrUserBreak;
        return DestinationOutcome::Cancelled;
    default:
        return DestinationOutcome::Kept;
    }
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// The temporary file the member is written to. Preferably one without a name in the member's
// folder: a run that ends, however, before the file takes its name leaves nothing behind, and
// nothing needs to be logged for it. Where the file system keeps no unnamed file, a file beside
// the member's place, created exclusively under a name of its own and logged before it exists,
// so that whatever happens next, a later undo finds it.
bool CreateTemporary(const std::string& path, Destination& destination) {
    const APIRET unnamed =
        DosOpenUnnamed(path.c_str(), &destination.handle, OPEN_ACTION_OPEN_IF_EXISTS);
    if (unnamed == NO_ERROR) {
        destination.unnamed = true;
        return true;
    }
    if (unnamed != ERROR_NOT_SUPPORTED) return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temporary = path + ".kv$";
        if (attempt > 0) temporary += std::to_string(attempt);
        if (Exists(temporary)) continue;
        if (ExtractingSupportFile.load() == 0)
            WriteLogRecord(logtag::FileTemp, {LoggedPath(temporary)});
        ULONG action = 0;
        const APIRET rc = DosOpen(temporary.c_str(), &destination.handle, &action, 0, FILE_NORMAL,
                                  OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_FAIL_IF_EXISTS,
                                  OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYWRITE, nullptr);
        if (rc == NO_ERROR) {
            destination.temporary = std::move(temporary);
            return true;
        }
        if (rc != ERROR_OPEN_FAILED && rc != ERROR_FILE_EXISTS) return false;
    }
    return false;
}

} // namespace

bool StaysInsideItsDirectory(const std::string& storedName) {
    if (storedName.empty() || IsSeparator(storedName[0])) return false;
    if (storedName.find(':') != std::string::npos) return false;
    std::size_t start = 0;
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
    return MapMemberName(storedName, Variables().Value("%USERPATH%"));
}

std::string MapMemberName(const std::string& storedName, const std::string& userPath) {
    return ReplaceAll(storedName, kUserDirWord, userPath);
}

void ForgetKnownFolders() {
    knownFolders.clear();
}

void CreateParentDirs(const std::string& path) {
    const std::size_t last = path.rfind('\\');
    if (last == std::string::npos) return;
    // The member's folder is the last member's: every folder on the way is known.
    if (knownFolders.size() == last + 1 && path.compare(0, last + 1, knownFolders) == 0) return;
    const std::string dirs = path.substr(0, last + 1);
    for (std::size_t i = 0; i < dirs.size(); ++i) {
        if (dirs[i] != '\\' || (i == 2 && dirs[1] == ':')) continue;
        if (KnownFolder(dirs, i)) continue;
        const std::string prefix = dirs.substr(0, i);
        if (Exists(prefix)) continue;
        // Logged before it is made: a run killed right after leaves nothing the log does not name.
        WriteLogRecord(logtag::NewDir, {LoggedPath(prefix)});
        if (DosCreateDir(prefix.c_str(), nullptr) != NO_ERROR) {
            Extractor().extractError = ErrWrite;
            ErrorBox(kMsgCannotCreateParentDir, prefix.c_str());
        }
    }
    if (Extractor().extractError == ErrNone) knownFolders = dirs;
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

Destination CreateDestination(const std::string& path, std::uint32_t attributes,
                              std::uint32_t dosDateTime) {
    ExtractorState& state = Extractor();
    Destination destination;
    // The usual case first: a new file in a folder that is there. One look at the name tells
    // both, and opens the member's file; anything else takes the long way below.
    if ((attributes & FILE_DIRECTORY) == 0) {
        CreateParentDirs(path);
        if (state.extractError != ErrNone) return destination;
        if (DosOpenUnnamed(path.c_str(), &destination.handle, OPEN_ACTION_FAIL_IF_EXISTS) ==
            NO_ERROR) {
            destination.unnamed = true;
            destination.outcome = DestinationOutcome::Write;
            return destination;
        }
    }
    FILESTATUS3 existing{};
    const bool exists = QueryStatus(path, existing);

    CreateParentDirs(path);
    if (state.extractError != ErrNone) return destination;

    if ((attributes & FILE_DIRECTORY) != 0) {
        if (!exists) WriteLogRecord(logtag::NewDir, {LoggedPath(path)});
        if (!exists ? DosCreateDir(path.c_str(), nullptr) != NO_ERROR
                    : (existing.attrFile & FILE_DIRECTORY) == 0) {
            ErrorBox(kMsgCannotCreateDirMember, path.c_str());
            return destination;
        }
        if (exists) WriteFolderFoundRecord(LoggedPath(path));
        destination.outcome = DestinationOutcome::Directory;
        return destination;
    }

    if (exists) {
        destination.outcome = ConfirmReplacingNewer(path, existing, dosDateTime);
        if (destination.outcome != DestinationOutcome::Write) return destination;
        // An empty directory in the file's place goes; a file is saved when it is replaced.
        if ((existing.attrFile & FILE_DIRECTORY) != 0 && !DeleteExisting(path)) {
            destination.outcome = DestinationOutcome::Failed;
            return destination;
        }
        destination.replaces = (existing.attrFile & FILE_DIRECTORY) == 0;
    }

    bool created = CreateTemporary(path, destination);
    if (!created && !knownFolders.empty()) {
        // A folder taken as known may have gone behind our back: look at the way once more.
        ForgetKnownFolders();
        CreateParentDirs(path);
        if (state.extractError != ErrNone) return destination;
        created = CreateTemporary(path, destination);
    }
    if (!created) {
        ErrorBox(kMsgCannotCreateFile, path.c_str());
        destination.outcome = DestinationOutcome::Failed;
        return destination;
    }
    destination.outcome = DestinationOutcome::Write;
    return destination;
}

bool CommitMember(const std::string& path, const Destination& destination) {
    const bool logged = ExtractingSupportFile.load() == 0;
    auto dropTemporary = [&] {
        if (!destination.unnamed) DosDelete(destination.temporary.c_str());
    };
    if (destination.replaces) {
        // A support file replaces only the copy an earlier page left in the root; nothing of
        // the machine's is saved for it.
        if (logged ? !SaveOriginal(LoggedPath(path)) : DosDelete(path.c_str()) != NO_ERROR) {
            ErrorBox(kMsgCannotDelete, path.c_str());
            dropTemporary();
            return false;
        }
    }
    if (logged) WriteLogRecord(logtag::FileInst, {LoggedPath(path)});
    const APIRET rc = destination.unnamed ? DosNameFile(destination.handle, path.c_str())
                                          : DosMove(destination.temporary.c_str(), path.c_str());
    if (rc != NO_ERROR) {
        ErrorBox(kMsgCannotCreateFile, path.c_str());
        dropTemporary();
        if (destination.replaces && logged) {
            const std::string full = LoggedPath(path);
            RestoreOriginal(full, SavedCopyPath(full));
        }
        return false;
    }
    return true;
}

} // namespace ace
