#include "destination_page.h"

#include "boot_drive.h"
#include "browse_path.h"
#include "free_space.h"
#include "installer_ids.h"
#include "message_boxes.h"
#include "os2_cp.h"
#include "previous_install.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Drives with less room than this are not offered.
constexpr ULONG kMinimumFreeMegabytes = 15;
constexpr ULONG kFirstDrive = 3; // C:
constexpr ULONG kLastDrive = 26; // Z:
constexpr LONG kSmallIconSize = 15;
// Directories only, whatever else is set on them.
constexpr ULONG kDirectoriesOnly = MUST_HAVE_DIRECTORY | FILE_DIRECTORY | FILE_ARCHIVED |
                                   FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM;

// The drive number of each row of the drive list, in row order.
std::array<ULONG, kLastDrive - kFirstDrive + 1> DriveRows{};

char DriveLetter(ULONG number) {
    return static_cast<char>(number + 64);
}

// A directory row: the record the container shows, followed by the name it points at.
struct DirectoryRecord {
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
    while (rc == NO_ERROR && names.size() < limit) {
        if (std::strcmp(found.achName, ".") != 0) names.emplace_back(found.achName);
        count = 1;
        rc = DosFindNext(dir, &found, sizeof found, &count);
    }
    DosFindClose(dir);
    return names;
}

void RemoveAllRows(HWND list) {
    WinSendMsg(list, CM_REMOVERECORD, MPVOID, MPFROM2SHORT(0, CMA_FREE | CMA_INVALIDATE));
}

// Fills the directory list from BrowsePath in two passes: count, then fill the rows allocated.
void ListDirectories(HWND page) {
    HWND list = WinWindowFromID(page, ID_DIRECTORY_LIST);
    std::string mask = SearchMask(BrowsePath);
    RemoveAllRows(list);
    std::size_t count = FindDirectories(mask, SIZE_MAX).size();
    auto* first =
        count == 0
            ? nullptr
            : static_cast<PRECORDCORE>(PVOIDFROMMR(WinSendMsg(
                  list, CM_ALLOCRECORD, MPFROMLONG(sizeof(DirectoryRecord) - sizeof(RECORDCORE)),
                  MPFROMSHORT(static_cast<USHORT>(count)))));
    if (!first) {
        NoticeBox("Error populating directory");
        return;
    }
    static const HPOINTER folder = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, PTR_FOLDER);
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
    if (filled == 0) return;
    RECORDINSERT insert{};
    insert.cb = sizeof insert;
    insert.pRecordOrder = reinterpret_cast<PRECORDCORE>(CMA_END);
    insert.pRecordParent = nullptr;
    insert.fInvalidateRecord = TRUE;
    insert.zOrder = CMA_TOP;
    insert.cRecordsInsert = filled;
    WinSendMsg(list, CM_INSERTRECORD, MPFROMP(first), MPFROMP(&insert));
}

void ShowBrowsePath(HWND page) {
    WinSetDlgItemText(page, ID_DESTINATION_ENTRY, BrowsePath.c_str());
}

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
        if (DriveLetter(drive) == BootDriveLetter) bootRow = rows;
        ++rows;
    }
    if (rows == 0) return;
    // Selecting the row reports a drive change, which lists the drive and fills the entry field.
    WinSendMsg(drives, LM_SELECTITEM, MPFROMSHORT(bootRow == LIT_NONE ? 0 : bootRow),
               MPFROMSHORT(TRUE));
}

void SetUpColumns(HWND page) {
    HWND list = WinWindowFromID(page, ID_DIRECTORY_LIST);
    auto* icon = static_cast<PFIELDINFO>(
        PVOIDFROMMR(WinSendMsg(list, CM_ALLOCDETAILFIELDINFO, MPFROMSHORT(2), MPVOID)));
    if (!icon) {
        NoticeBox("Error creating Directory container!");
        return;
    }
    PFIELDINFO name = icon->pNextFieldInfo;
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
    WinSendMsg(list, CM_SETCNRINFO, MPFROMP(&info),
               MPFROMLONG(CMA_FLWINDOWATTR | CMA_SLBITMAPORICON));
}

void DriveChanged(HWND page) {
    HWND drives = WinWindowFromID(page, ID_DRIVE_LIST);
    LONG row = WinQueryLboxSelectedItem(drives);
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
    BrowsePath = chosen == ".." ? PathUp(BrowsePath) : PathInto(BrowsePath, chosen);
    ListDirectories(page);
    ShowBrowsePath(page);
}

} // namespace

void InitialiseDestinationPage(HWND page) {
    WinSendDlgItemMsg(page, ID_DESTINATION_ENTRY, EM_SETTEXTLIMIT,
                      MPFROMSHORT(DestinationEntryLimit), MPVOID);
    FillDriveList(page);
    SetUpColumns(page);
    ListDirectories(page);
    WinSetDlgItemText(page, ID_DESTINATION_ENTRY, FindPreviousInstallDir());
}

void DestinationControl(HWND page, USHORT id, USHORT notification, MPARAM mp2) {
    if (id == ID_DRIVE_LIST && notification == CBN_LBSELECT)
        DriveChanged(page);
    else if (id == ID_DIRECTORY_LIST && notification == CN_ENTER)
        RowEntered(page, static_cast<const NOTIFYRECORDENTER*>(PVOIDFROMMP(mp2)));
}
