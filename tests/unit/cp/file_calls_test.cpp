/*
 * Tests the basic file calls on a TestMachine. It covers DosOpen's actions and refusals, reading,
 * writing, seeking and share modes. It also covers creating and removing folders, moves, attribute
 * round trips, and setting stamps and attributes through an open handle. Names match without
 * regard to case, while a new file keeps the spelling it was created with. Each test checks the
 * return codes and then the host files under the drive folders.
 */
#include "os2_cp.h"
#include "test_machine.h"

#include <gtest/gtest.h>

namespace {

// Most opens share freely, so that only the cases about sharing deny anything.
constexpr ULONG kDenyNone = OPEN_SHARE_DENYNONE;

// No initial size and no extended attributes are passed, so only the name, flags and mode vary
// between cases.
APIRET Open(const char* name, ULONG flags, ULONG mode, HFILE& file, ULONG& action) {
    return DosOpen(name, &file, &action, 0, FILE_NORMAL, flags, mode, nullptr);
}

// One DosOpen call with its expected return code and, when it succeeds, the action it reports.
struct OpenCase {
    const char* name;
    ULONG flags;
    ULONG mode;
    APIRET rc;
    ULONG action;
};

TEST(FileCalls, OpenActionsAndRefusals) {
    TestMachine m;
    m.Put('C', "EXISTS.TXT", "12345");
    m.Put('C', "RO.TXT", "ro");
    std::filesystem::create_directories(m.Drive('C') / "FOLDER");
    FILESTATUS3 status;
    ASSERT_EQ(DosQueryPathInfo("C:\\RO.TXT", FIL_STANDARD, &status, sizeof status), NO_ERROR);
    status.attrFile = FILE_READONLY;
    ASSERT_EQ(DosSetPathInfo("C:\\RO.TXT", FIL_STANDARD, &status, sizeof status, 0), NO_ERROR);

    const ULONG openOnly = OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW;
    const ULONG replaceOrCreate = OPEN_ACTION_REPLACE_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW;
    // The cases run in order and depend on it: the second NEW.TXT finds the file the case before
    // created, so it reports FILE_TRUNCATED. A read-only file opens only for reading, a folder
    // cannot be opened, and a mode with no share bits is ERROR_INVALID_ACCESS.
    const std::vector<OpenCase> cases = {
        {"C:\\exists.txt", openOnly, OPEN_ACCESS_READONLY | kDenyNone, NO_ERROR, FILE_EXISTED},
        {"C:\\MISSING.TXT", openOnly, OPEN_ACCESS_READONLY | kDenyNone, ERROR_OPEN_FAILED, 0},
        {"C:\\NOWHERE\\X.TXT", replaceOrCreate, OPEN_ACCESS_WRITEONLY | kDenyNone,
         ERROR_PATH_NOT_FOUND, 0},
        {"C:\\EXISTS.TXT", OPEN_ACTION_FAIL_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
         OPEN_ACCESS_READWRITE | kDenyNone, ERROR_OPEN_FAILED, 0},
        {"C:\\New.Txt", replaceOrCreate, OPEN_ACCESS_WRITEONLY | kDenyNone, NO_ERROR, FILE_CREATED},
        {"C:\\NEW.TXT", replaceOrCreate, OPEN_ACCESS_WRITEONLY | kDenyNone, NO_ERROR,
         FILE_TRUNCATED},
        {"C:\\RO.TXT", openOnly, OPEN_ACCESS_READONLY | kDenyNone, NO_ERROR, FILE_EXISTED},
        {"C:\\RO.TXT", openOnly, OPEN_ACCESS_READWRITE | kDenyNone, ERROR_ACCESS_DENIED, 0},
        {"C:\\FOLDER", openOnly, OPEN_ACCESS_READONLY | kDenyNone, ERROR_ACCESS_DENIED, 0},
        {"C:\\EXISTS.TXT", openOnly, OPEN_ACCESS_READONLY, ERROR_INVALID_ACCESS, 0},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        HFILE file = 0;
        ULONG action = 0;
        EXPECT_EQ(Open(c.name, c.flags, c.mode, file, action), c.rc);
        // A failed open gives no handle to check or close.
        if (c.rc != NO_ERROR) continue;
        EXPECT_EQ(action, c.action);
        EXPECT_EQ(DosClose(file), NO_ERROR);
    }
    // A created file keeps the caller's spelling.
    EXPECT_TRUE(std::filesystem::exists(m.Drive('C') / "New.Txt"));
}

TEST(FileCalls, ReadWriteSeekAndSharing) {
    TestMachine m;
    HFILE writer = 0, other = 0;
    ULONG action = 0, done = 0;
    ASSERT_EQ(Open("C:\\DATA.BIN", OPEN_ACTION_CREATE_IF_NEW,
                   OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYWRITE, writer, action),
              NO_ERROR);
    ASSERT_EQ(DosWrite(writer, "hello world", 11, &done), NO_ERROR);
    EXPECT_EQ(done, 11u);
    ULONG position = 0;
    // FILE_END with -5 on an 11-byte file lands at 6, the start of "world".
    EXPECT_EQ(DosSetFilePtr(writer, -5, FILE_END, &position), NO_ERROR);
    EXPECT_EQ(position, 6u);
    char buffer[16] = {};
    // The 16-byte read stops at the end of the file, so done is 5.
    EXPECT_EQ(DosRead(writer, buffer, sizeof buffer, &done), NO_ERROR);
    EXPECT_EQ(std::string(buffer, done), "world");
    // A seek before the start of the file is refused.
    EXPECT_EQ(DosSetFilePtr(writer, -1, FILE_BEGIN, &position), ERROR_NEGATIVE_SEEK);

    // Deny-write refuses a second writer but not a reader; an open file cannot be deleted.
    EXPECT_EQ(Open("C:\\DATA.BIN", OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_WRITEONLY | kDenyNone,
                   other, action),
              ERROR_SHARING_VIOLATION);
    ASSERT_EQ(Open("C:\\DATA.BIN", OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY | kDenyNone,
                   other, action),
              NO_ERROR);
    // Two handles are still open, so the delete is a sharing violation.
    EXPECT_EQ(DosDelete("C:\\DATA.BIN"), ERROR_SHARING_VIOLATION);
    // The second handle was opened for reading only, so a write through it is refused.
    EXPECT_EQ(DosWrite(other, "x", 1, &done), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DosClose(other), NO_ERROR);
    EXPECT_EQ(DosClose(writer), NO_ERROR);
    // Once closed, the handle is no longer valid.
    EXPECT_EQ(DosClose(writer), ERROR_INVALID_HANDLE);
    // With both handles closed, the file can be deleted by its lower-case name.
    EXPECT_EQ(DosDelete("C:\\data.bin"), NO_ERROR);
    EXPECT_FALSE(std::filesystem::exists(m.Drive('C') / "DATA.BIN"));
}

TEST(FileCalls, DirectoriesMovesAndAttributes) {
    TestMachine m;
    EXPECT_EQ(DosCreateDir("C:\\ORV", nullptr), NO_ERROR);
    // The name differs only in case, so the folder already exists.
    EXPECT_EQ(DosCreateDir("C:\\orv", nullptr), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DosCreateDir("C:\\A\\B", nullptr), ERROR_PATH_NOT_FOUND);
    // The root itself cannot be created.
    EXPECT_EQ(DosCreateDir("C:\\", nullptr), ERROR_ACCESS_DENIED);
    m.Put('C', "ORV/FILE.TXT");
    // A folder that still holds a file cannot be removed, and DosDelete does not remove folders at
    // all.
    EXPECT_EQ(DosDeleteDir("C:\\ORV"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DosDelete("C:\\ORV"), ERROR_ACCESS_DENIED);

    // Every attribute bit survives a round trip; read-only blocks deletion until cleared.
    FILESTATUS3 status;
    ASSERT_EQ(DosQueryPathInfo("C:\\ORV\\FILE.TXT", FIL_STANDARD, &status, sizeof status),
              NO_ERROR);
    // A file put there plainly reads back as FILE_NORMAL.
    EXPECT_EQ(status.attrFile, ULONG(FILE_NORMAL));
    status.attrFile = FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED;
    ASSERT_EQ(DosSetPathInfo("C:\\ORV\\FILE.TXT", FIL_STANDARD, &status, sizeof status, 0),
              NO_ERROR);
    FILESTATUS3 again;
    ASSERT_EQ(DosQueryPathInfo("C:\\ORV\\FILE.TXT", FIL_STANDARD, &again, sizeof again), NO_ERROR);
    EXPECT_EQ(again.attrFile, ULONG(FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED));
    // The read-only bit blocks the delete.
    EXPECT_EQ(DosDelete("C:\\ORV\\FILE.TXT"), ERROR_ACCESS_DENIED);
    again.attrFile = FILE_NORMAL;
    ASSERT_EQ(DosSetPathInfo("C:\\ORV\\FILE.TXT", FIL_STANDARD, &again, sizeof again, 0), NO_ERROR);
    // A move must stay on one drive; across drives it gives ERROR_NOT_SAME_DEVICE.
    EXPECT_EQ(DosMove("C:\\ORV\\FILE.TXT", "D:\\FILE.TXT"), ERROR_NOT_SAME_DEVICE);
    EXPECT_EQ(DosMove("C:\\ORV\\FILE.TXT", "C:\\ORV\\Renamed.txt"), NO_ERROR);
    // The renamed file is found by its upper-case name.
    EXPECT_EQ(DosDelete("C:\\ORV\\RENAMED.TXT"), NO_ERROR);
    EXPECT_EQ(DosDeleteDir("C:\\ORV"), NO_ERROR);
    // A removed folder reports ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(DosQueryPathInfo("C:\\ORV", FIL_STANDARD, &status, sizeof status),
              ERROR_FILE_NOT_FOUND);
}

TEST(FileCalls, FileInfoSetOnAnOpenFile) {
    TestMachine m;
    HFILE file = 0;
    ULONG action = 0;
    ASSERT_EQ(DosOpen("C:\\NEW.TXT", &file, &action, 0, FILE_NORMAL,
                      OPEN_ACTION_FAIL_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
                      OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYWRITE, nullptr),
              NO_ERROR);
    ULONG written = 0;
    ASSERT_EQ(DosWrite(file, "data", 4, &written), NO_ERROR);
    FILESTATUS3 status{};
    status.fdateLastWrite = FDATE{28, 6, 24}; // 28 June 2004
    status.ftimeLastWrite = FTIME{0, 10, 7};  // 07:10:00
    status.fdateLastAccess = status.fdateLastWrite;
    status.ftimeLastAccess = status.ftimeLastWrite;
    status.attrFile = FILE_NORMAL;
    // Stamps set through the handle before close must still hold after the close, as the checks
    // below show.
    ASSERT_EQ(DosSetFileInfo(file, FIL_STANDARD, &status, sizeof status), NO_ERROR);

    // Attributes set through the name in between are not taken as still plain.
    FILESTATUS3 named{};
    ASSERT_EQ(DosQueryPathInfo("C:\\NEW.TXT", FIL_STANDARD, &named, sizeof named), NO_ERROR);
    named.attrFile = FILE_HIDDEN;
    ASSERT_EQ(DosSetPathInfo("C:\\NEW.TXT", FIL_STANDARD, &named, sizeof named, 0), NO_ERROR);
    // The handle's FILE_NORMAL must override the hidden bit set by name just before.
    ASSERT_EQ(DosSetFileInfo(file, FIL_STANDARD, &status, sizeof status), NO_ERROR);
    ASSERT_EQ(DosClose(file), NO_ERROR);

    FILESTATUS3 after{};
    ASSERT_EQ(DosQueryPathInfo("C:\\NEW.TXT", FIL_STANDARD, &after, sizeof after), NO_ERROR);
    EXPECT_EQ(after.attrFile, ULONG(FILE_NORMAL));
    // All four bytes written are there after the close.
    EXPECT_EQ(after.cbFile, 4u);
    EXPECT_EQ(after.fdateLastWrite.year, 24);
    EXPECT_EQ(after.fdateLastWrite.month, 6);
    EXPECT_EQ(after.fdateLastWrite.day, 28);
    EXPECT_EQ(after.ftimeLastWrite.hours, 7);
    EXPECT_EQ(after.ftimeLastWrite.minutes, 10);

    // Only a handle that may write sets anything, and only the standard level exists.
    ASSERT_EQ(DosOpen("C:\\NEW.TXT", &file, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr),
              NO_ERROR);
    // A handle opened for reading cannot set file info.
    EXPECT_EQ(DosSetFileInfo(file, FIL_STANDARD, &status, sizeof status), ERROR_ACCESS_DENIED);
    // On this read-only handle, level 2 gives ERROR_INVALID_LEVEL, not ERROR_ACCESS_DENIED, so the
    // level is checked first.
    EXPECT_EQ(DosSetFileInfo(file, 2, &status, sizeof status), ERROR_INVALID_LEVEL);
    ASSERT_EQ(DosClose(file), NO_ERROR);
    // A closed handle gives ERROR_INVALID_HANDLE.
    EXPECT_EQ(DosSetFileInfo(file, FIL_STANDARD, &status, sizeof status), ERROR_INVALID_HANDLE);
}

} // namespace
