/*
 * Runs the Destination page's directory browser and judges the directory Next is given. The drive
 * list offers drives C: to Z: that have enough room, and DriveRows records which drive each row
 * stands for. Choosing a drive row or entering a container row moves BrowsePath, lists its
 * subdirectories again and copies it to the entry field. DestinationProblem checks the entry's
 * form, the drive, any file in the way and the free space, and returns the first notice it finds.
 * The space it checks against is a SpaceNeeded that SelectedPackagesSpace sums from the selected
 * packages' archive headers.
 */
#include "destination_page.h"

#include "ace/archive_walker.h"
#include "boot_drive.h"
#include "browse_path.h"
#include "free_space.h"
#include "install_choices.h"
#include "installer_ids.h"
#include "message_boxes.h"
#include "os2_cp.h"
#include "package_marker.h"
#include "previous_install.h"
#include "self_file_reader.h"
#include "self_file_source.h"
#include "startup_state.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Drives with less room than this are not offered.
constexpr ULONG kMinimumFreeMegabytes = 15;
// Drive numbers count A: as 1, so 3 to 26 span 24 drives, which is also the number of entries in
// DriveRows.
constexpr ULONG kFirstDrive = 3; // C:
constexpr ULONG kLastDrive = 26; // Z:
// Width and height given to the container for the mini folder icons.
constexpr LONG kSmallIconSize = 15;
// Directories only, whatever else is set on them.
constexpr ULONG kDirectoriesOnly = MUST_HAVE_DIRECTORY | FILE_DIRECTORY | FILE_ARCHIVED |
                                   FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM;

// The drive number of each row of the drive list, in row order.
std::array<ULONG, kLastDrive - kFirstDrive + 1> DriveRows{};

// Turns a drive number into its letter by ASCII offset: 3 + 64 = 67, which is 'C'.
char DriveLetter(ULONG number) {
    return static_cast<char>(number + 64);
}

// A directory row: the record the container shows, followed by the name it points at.
struct DirectoryRecord {
    // The container allocates each record with the name's bytes right after core, so the text
    // pointers set while filling point into the record itself and are freed with it.
    RECORDCORE core;
    char name[CCHMAXPATH];
};

// Names found in the directory, "." left out; ".." is kept.
std::vector<std::string> FindDirectories(const std::string& mask, std::size_t limit) {
    std::vector<std::string> names;
    HDIR dir = HDIR_CREATE;
    FILEFINDBUF3 found{};
    ULONG count = 1;
    APIRET rc = DosFindFirst(mask.c_str(), &dir, kDirectoriesOnly, &found, sizeof found, &count,
                             FIL_STANDARD);
    // Reading stops at the first error, which includes running out of entries, or once limit names
    // are kept; each call asks for a single entry.
    while (rc == NO_ERROR && names.size() < limit) {
        if (std::strcmp(found.achName, ".") != 0) names.emplace_back(found.achName);
        count = 1;
        rc = DosFindNext(dir, &found, sizeof found, &count);
    }
    DosFindClose(dir);
    return names;
}

void RemoveAllRows(HWND list) {
    // A count of zero removes every row, and CMA_FREE frees their memory, names included, since
    // the names live inside the records.
    WinSendMsg(list, CM_REMOVERECORD, MPVOID, MPFROM2SHORT(0, CMA_FREE | CMA_INVALIDATE));
}

// Fills the directory list from BrowsePath in two passes: count, then fill the rows allocated.
void ListDirectories(HWND page) {
    HWND list = WinWindowFromID(page, ID_DIRECTORY_LIST);
    std::string mask = SearchMask(BrowsePath);
    RemoveAllRows(list);
    // The first pass only counts, so CM_ALLOCRECORD can allocate one linked chain of exactly that
    // many records, each with extra bytes for a name.
    std::size_t count = FindDirectories(mask, SIZE_MAX).size();
    auto* first =
        count == 0
            ? nullptr
            : static_cast<PRECORDCORE>(PVOIDFROMMR(WinSendMsg(
                  list, CM_ALLOCRECORD, MPFROMLONG(sizeof(DirectoryRecord) - sizeof(RECORDCORE)),
                  MPFROMSHORT(static_cast<USHORT>(count)))));
    // With no directory found (count 0) or a failed allocation, the notice is shown and the list
    // stays empty.
    if (!first) {
        NoticeBox("Error populating directory");
        return;
    }
    // Loaded on the first call, then shared by every row of every listing.
    static const HPOINTER folder = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, PTR_FOLDER);
    // The second pass is capped at count, so a directory that gained entries since the first pass
    // cannot fill more records than the chain holds.
    std::vector<std::string> names = FindDirectories(mask, count);
    ULONG filled = 0;
    PRECORDCORE record = first;
    for (const std::string& name : names) {
        if (!record) break;
        auto* row = reinterpret_cast<DirectoryRecord*>(record);
        std::snprintf(row->name, sizeof row->name, "%s", name.c_str());
        record->hptrIcon = folder;
        record->hptrMiniIcon = folder;
        record->pszIcon = row->name;
        record->pszText = row->name;
        record->pszName = row->name;
        record = record->preccNextRecord;
        ++filled;
    }
    // Rows the second pass did not fill (the directory changed in between) are not shown.
    for (PRECORDCORE unused = record; unused;) {
        PRECORDCORE next = unused->preccNextRecord;
        WinSendMsg(list, CM_FREERECORD, MPFROMP(&unused), MPFROMSHORT(1));
        unused = next;
    }
    // When nothing was filled, the loop above has already freed the whole chain, so there is
    // nothing to insert.
    if (filled == 0) return;
    RECORDINSERT insert{};
    insert.cb = sizeof insert;
    insert.pRecordOrder = reinterpret_cast<PRECORDCORE>(CMA_END);
    insert.pRecordParent = nullptr;
    insert.fInvalidateRecord = TRUE;
    insert.zOrder = CMA_TOP;
    // Only the filled records are inserted, starting at the head of the chain.
    insert.cRecordsInsert = filled;
    WinSendMsg(list, CM_INSERTRECORD, MPFROMP(first), MPFROMP(&insert));
}

void ShowBrowsePath(HWND page) {
    WinSetDlgItemText(page, ID_DESTINATION_ENTRY, BrowsePath.c_str());
}

// Lists each drive from C: to Z: that has at least kMinimumFreeMegabytes free and remembers each
// row's drive number, since skipped drives leave no row. For example, with C: at 10 megabytes free
// and D: at 500, row 0 is D: and DriveRows[0] is 4.
void FillDriveList(HWND page) {
    HWND drives = WinWindowFromID(page, ID_DRIVE_LIST);
    WinSendMsg(drives, LM_DELETEALL, MPVOID, MPVOID);
    LONG rows = 0;
    LONG bootRow = LIT_NONE;
    for (ULONG drive = kFirstDrive; drive <= kLastDrive; ++drive) {
        ULONG free = FreeMegabytes(drive);
        if (free < kMinimumFreeMegabytes) continue;
        char text[64];
        std::snprintf(text, sizeof text, "Drive %c: %lu megabytes free.", DriveLetter(drive),
                      static_cast<unsigned long>(free));
        WinSendMsg(drives, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(text));
        DriveRows[rows] = drive;
        // The boot drive's row is preselected when it is listed; if it has too little room it has
        // no row, and row 0 is selected instead.
        if (DriveLetter(drive) == BootDriveLetter) bootRow = rows;
        ++rows;
    }
    // With no drive listed nothing is selected, so the directory list and the entry field keep
    // what they had.
    if (rows == 0) return;
    // Selecting the row reports a drive change, which lists the drive and fills the entry field.
    WinSendMsg(drives, LM_SELECTITEM, MPFROMSHORT(bootRow == LIT_NONE ? 0 : bootRow),
               MPFROMSHORT(TRUE));
}

// Gives the directory container two detail columns, an icon read from each record's hptrIcon and a
// name read from its pszName, then switches it to the details view with mini icons and column
// titles.
void SetUpColumns(HWND page) {
    HWND list = WinWindowFromID(page, ID_DIRECTORY_LIST);
    auto* icon = static_cast<PFIELDINFO>(
        PVOIDFROMMR(WinSendMsg(list, CM_ALLOCDETAILFIELDINFO, MPFROMSHORT(2), MPVOID)));
    if (!icon) {
        NoticeBox("Error creating Directory container!");
        return;
    }
    // CM_ALLOCDETAILFIELDINFO returns the two field infos as a chain; the second one becomes the
    // name column.
    PFIELDINFO name = icon->pNextFieldInfo;
    // Static storage keeps the titles alive after this function returns, since the field infos
    // point at them.
    static char iconTitle[] = "Icon";
    static char nameTitle[] = "Name";
    icon->flData = CFA_BITMAPORICON | CFA_CENTER | CFA_SEPARATOR | CFA_HORZSEPARATOR;
    icon->flTitle = CFA_CENTER | CFA_FITITLEREADONLY;
    icon->pTitleData = iconTitle;
    icon->offStruct = offsetof(RECORDCORE, hptrIcon);
    name->flData = CFA_STRING | CFA_LEFT | CFA_HORZSEPARATOR;
    name->flTitle = CFA_LEFT | CFA_FITITLEREADONLY;
    name->pTitleData = nameTitle;
    name->offStruct = offsetof(RECORDCORE, pszName);
    FIELDINFOINSERT insert{};
    insert.cb = sizeof insert;
    insert.pFieldInfoOrder = reinterpret_cast<PFIELDINFO>(CMA_FIRST);
    insert.cFieldInfoInsert = 2;
    insert.fInvalidateFieldInfo = TRUE;
    WinSendMsg(list, CM_INSERTDETAILFIELDINFO, MPFROMP(icon), MPFROMP(&insert));

    CNRINFO info{};
    info.cb = sizeof info;
    info.flWindowAttr = CV_DETAIL | CV_MINI | CA_DETAILSVIEWTITLES;
    info.slBitmapOrIcon.cx = kSmallIconSize;
    info.slBitmapOrIcon.cy = kSmallIconSize;
    // The flags limit the change to the window attributes and the icon size.
    WinSendMsg(list, CM_SETCNRINFO, MPFROMP(&info),
               MPFROMLONG(CMA_FLWINDOWATTR | CMA_SLBITMAPORICON));
}

void DriveChanged(HWND page) {
    HWND drives = WinWindowFromID(page, ID_DRIVE_LIST);
    LONG row = WinQueryLboxSelectedItem(drives);
    // A negative row means nothing is selected; rows beyond DriveRows are ignored as well.
    if (row < 0 || row >= static_cast<LONG>(DriveRows.size())) return;
    BrowsePath = PathOnDrive(BrowsePath, DriveLetter(DriveRows[row]));
    ListDirectories(page);
    ShowBrowsePath(page);
}

void RowEntered(HWND page, const NOTIFYRECORDENTER* entered) {
    if (!entered || !entered->pRecord) return;
    const char* name = entered->pRecord->pszName;
    if (!name) return;
    // The row's name is copied first: listing again frees the record it lives in.
    std::string chosen = name;
    // ".." climbs one level; any other name is entered below BrowsePath.
    BrowsePath = chosen == ".." ? PathUp(BrowsePath) : PathInto(BrowsePath, chosen);
    ListDirectories(page);
    ShowBrowsePath(page);
}

// The word a member's stored name carries when it goes below the destination directory.
constexpr std::string_view kUserDirWord = "USERDIR";
// 1024 * 1024 bytes.
constexpr std::uint64_t kMegabyte = 1048576;

// Formats into a 1024-byte buffer, so a longer notice is cut off.
std::string Format(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

std::string ProductName() {
    return installerHeader.ProductName.empty() ? std::string("the product")
                                               : installerHeader.ProductName;
}

// Rounds up, so 1 byte reports 1 megabyte and 1048577 bytes report 2.
unsigned long WholeMegabytes(std::uint64_t bytes) {
    return static_cast<unsigned long>((bytes + kMegabyte - 1) / kMegabyte);
}

// Adds up one package's members by walking only its archive's headers; a package that is not
// found, or an archive that does not open, adds nothing.
void AddPackage(int index, SpaceNeeded& needed) {
    SelfFileReader reader(SelfFile);
    SelectedPackage package;
    if (SelectPackage(reader, index, package) != SelectFound) return;
    ace::SelfFileSource bytes;
    ace::ArchiveWalker walker(bytes, static_cast<std::uint64_t>(package.ArchiveOffset.load()),
                              static_cast<std::uint64_t>(package.ArchiveSize.load()),
                              ace::WalkMode::HeadersOnly);
    if (!walker.Open()) return;
    ace::MemberInfo member;
    while (walker.NextMember(member)) {
        // Members whose names contain USERDIR land below the destination; every other member is
        // counted against the boot drive.
        const std::size_t word = member.name.find(kUserDirWord);
        if (word == std::string::npos) {
            needed.bootBytes += member.unpackedSize;
        } else {
            needed.destinationBytes += member.unpackedSize;
            // The part after the word is what gets appended to the destination: for
            // USERDIR\BIN\A.EXE this is 17 - 0 - 7 = 10.
            needed.longestName =
                std::max(needed.longestName, member.name.size() - word - kUserDirWord.size());
        }
    }
}

// The first character OS/2 refuses in a name, or 0. Backslashes separate; a colon belongs only
// to the drive; the installer builds its directories from backslashes, so '/' is refused too.
char RefusedCharacter(const std::string& path) {
    for (std::size_t i = 0; i < path.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (c < 0x20 || std::strchr("<>|\"?*/", c) != nullptr) return static_cast<char>(c);
        // A colon is allowed only at index 1, as in C:; for C:\A:B the result is ':'.
        if (c == ':' && i != 1) return ':';
    }
    return 0;
}

bool IsDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Empty, ".", ".." components make a path that does not name the directory it seems to.
bool HasOddComponent(const std::string& path) {
    std::size_t start = 3;
    while (start < path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return true;
        start = end + 1;
    }
    return false;
}

// Checks only the text's form, in this order: blank, network share, drive letter and colon,
// refused characters, odd components, length. The notices quote entry as it was typed, while the
// checks use path, which is entry without one trailing backslash.
std::optional<std::string> FormProblem(const std::string& entry, const std::string& path,
                                       const SpaceNeeded& needed) {
    const std::string product = ProductName();
    if (path.find_first_not_of(" ") == std::string::npos)
        return Format("Please enter the directory to install %s into, for example C:\\ORV.",
                      product.c_str());
    if (path.rfind("\\\\", 0) == 0)
        return Format("%s must be installed on a drive of this computer, not on a network share. "
                      "Please enter a directory with its drive letter, for example C:\\ORV.",
                      product.c_str());
    // A full path is a letter and a colon, alone or followed by a backslash: E: and E:\ORV pass,
    // E:ORV and ORV do not.
    const bool full = path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':' &&
                      (path.size() == 2 || path[2] == '\\');
    if (!full)
        return Format("\"%s\" is not a full path. Please enter the directory with its drive "
                      "letter, for example C:\\ORV.",
                      entry.c_str());
    if (char c = RefusedCharacter(path)) {
        if (static_cast<unsigned char>(c) < 0x20)
            return std::string("A directory name cannot contain control characters. Please "
                               "enter another directory.");
        return Format("A directory name cannot contain the character %c. Please enter another "
                      "directory.",
                      c);
    }
    if (HasOddComponent(path.size() > 3 ? path + "\\" : path))
        return Format("\"%s\" is not a valid directory name. Please enter another directory.",
                      entry.c_str());
    // The longest file below the destination must still fit in a path OS/2 accepts.
    const std::size_t room = CCHMAXPATH - 2;
    // The destination may be at most room minus the longest name; if the longest name leaves no
    // room at all, only 3 characters, a drive root, are allowed.
    const std::size_t longest = needed.longestName < room ? room - needed.longestName : 3;
    if (path.size() > longest)
        return Format("The directory name is too long: %s needs one of at most %lu characters. "
                      "Please enter a shorter one.",
                      product.c_str(), static_cast<unsigned long>(longest));
    return std::nullopt;
}

// Free bytes of a drive; false when there is no such drive (or nothing in it).
bool DriveFreeBytes(char letter, std::uint64_t& free) {
    FSALLOCATE allocation{};
    // Masking with ~0x20 upper-cases the letter, and counting from A as 1 gives the drive number
    // DosQueryFSInfo expects: 'd' and 'D' both give 4.
    const ULONG number = static_cast<ULONG>((letter & ~0x20) - 'A' + 1);
    // Hard errors are turned off for the query, so an empty or missing drive returns an error code
    // instead of raising a system prompt; they are turned back on afterwards.
    DosError(FERR_DISABLEHARDERR);
    const APIRET rc = DosQueryFSInfo(number, FSIL_ALLOC, &allocation, sizeof allocation);
    DosError(FERR_ENABLEHARDERR);
    if (rc != NO_ERROR) return false;
    // The product is taken in 64 bits, since units times sectors per unit times bytes per sector
    // can exceed a ULONG.
    free = std::uint64_t(allocation.cUnitAvail) * allocation.cSectorUnit * allocation.cbSector;
    return true;
}

// The first part of the path that exists but is not a directory.
std::optional<std::string> FileInTheWay(const std::string& path) {
    // Tests each prefix that ends before a backslash or at the end of the path, starting past the
    // root: for C:\ORV\SUB it tests C:\ORV, then C:\ORV\SUB.
    for (std::size_t end = 4; end <= path.size(); ++end) {
        if (end < path.size() && path[end] != '\\') continue;
        const std::string prefix = path.substr(0, end);
        FILESTATUS3 status{};
        if (DosQueryPathInfo(prefix.c_str(), FIL_STANDARD, &status, sizeof status) != NO_ERROR)
            return std::nullopt; // from here on everything is created
        if (!(status.attrFile & FILE_DIRECTORY)) return prefix;
    }
    return std::nullopt;
}

// The destination drive must hold the destination bytes, plus the boot bytes when it is also the
// boot drive; a separate boot drive must hold the boot bytes on its own. Drive letters compare
// without regard to case.
std::optional<std::string> SpaceProblem(char destination, const SpaceNeeded& needed) {
    const std::string product = ProductName();
    const char boot = BootDriveLetter;
    const bool sameDrive = (destination & ~0x20) == (boot & ~0x20);
    std::uint64_t free = 0;
    // The result is not checked here: in this file it is reached only after DestinationProblem has
    // read the same drive successfully.
    DriveFreeBytes(destination, free);
    const std::uint64_t onDestination =
        needed.destinationBytes + (sameDrive ? needed.bootBytes : 0);
    if (onDestination > free)
        return Format("%s needs %lu megabytes on drive %c:, which has %lu megabytes free. Please "
                      "choose another drive, or make room on this one.",
                      product.c_str(), WholeMegabytes(onDestination), destination & ~0x20,
                      static_cast<unsigned long>(free / kMegabyte));
    std::uint64_t bootFree = 0;
    // The boot drive is checked only when it differs from the destination, boot bytes are needed
    // and its free space can be read; an unreadable boot drive raises no notice.
    if (!sameDrive && needed.bootBytes > 0 && DriveFreeBytes(boot, bootFree) &&
        needed.bootBytes > bootFree)
        return Format("%s also needs %lu megabytes on the boot drive %c:, which has %lu megabytes "
                      "free. Please make room on drive %c: first.",
                      product.c_str(), WholeMegabytes(needed.bootBytes), boot,
                      static_cast<unsigned long>(bootFree / kMegabyte), boot);
    return std::nullopt;
}

} // namespace

// Counts only packages whose selection value is exactly 1, among the first PackageCount capped at
// kMaxPackages; with no SelfFile, every total stays zero.
SpaceNeeded SelectedPackagesSpace() {
    SpaceNeeded needed;
    if (!SelfFile) return needed;
    const int count = std::min(installerHeader.PackageCount, kMaxPackages);
    for (int i = 0; i < count; ++i)
        if (InstallChoices.PackageSelected[i].load() == 1) AddPackage(i, needed);
    return needed;
}

std::optional<std::string> DestinationProblem(const std::string& entryText,
                                              const SpaceNeeded& needed) {
    // Next keeps the text without one trailing backslash: "E:\" is the drive's root.
    std::string path = entryText;
    if (path.size() > 3 && path.back() == '\\') path.pop_back();
    if (auto problem = FormProblem(entryText, path, needed)) return problem;
    std::uint64_t free = 0;
    // FormProblem has already made sure path starts with a drive letter; the letter is upper-cased
    // for the notices.
    const char drive = static_cast<char>(path[0] & ~0x20);
    if (!DriveFreeBytes(drive, free))
        return Format("Drive %c: is not available. Please choose a drive from the list.", drive);
    if (auto file = FileInTheWay(path))
        return Format("%s is a file, not a directory. Please enter another directory.",
                      file->c_str());
    return SpaceProblem(drive, needed);
}

std::optional<std::string> DestinationProblem(const std::string& entryText) {
    return DestinationProblem(entryText, SelectedPackagesSpace());
}

// The order matters: filling the drive list selects a row, which lists that drive and writes it to
// the entry field; the last step then replaces the entry with the earlier installation's
// directory.
void InitialiseDestinationPage(HWND page) {
    WinSendDlgItemMsg(page, ID_DESTINATION_ENTRY, EM_SETTEXTLIMIT,
                      MPFROMSHORT(DestinationEntryLimit), MPVOID);
    FillDriveList(page);
    SetUpColumns(page);
    ListDirectories(page);
    WinSetDlgItemText(page, ID_DESTINATION_ENTRY, FindPreviousInstallDir());
}

// Only drive-list selections and Enter on a container row are handled; any other notification is
// ignored.
void DestinationControl(HWND page, USHORT id, USHORT notification, MPARAM mp2) {
    if (id == ID_DRIVE_LIST && notification == CBN_LBSELECT)
        DriveChanged(page);
    else if (id == ID_DIRECTORY_LIST && notification == CN_ENTER)
        RowEntered(page, static_cast<const NOTIFYRECORDENTER*>(PVOIDFROMMP(mp2)));
}
