/*
 * Tests that the default drive and each drive's current directory are shared by the whole process.
 * A worker thread sets them, and the main thread then sees them in queries and in how its relative
 * names resolve. It also covers the errors for a bad drive number, a missing or non-folder path,
 * and a buffer too small for the directory text.
 */
#include "os2_cp.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

std::string CurrentDir(ULONG drive) {
    BYTE buffer[CCHMAXPATH];
    ULONG size = sizeof buffer;
    EXPECT_EQ(DosQueryCurrentDir(drive, buffer, &size), NO_ERROR);
    // The buffer is read as NUL-terminated text. The directory comes back without a drive letter
    // or a leading backslash.
    return reinterpret_cast<char*>(buffer);
}

TEST(CurrentDirectory, SharedByAllThreadsAndKeptPerDrive) {
    TestMachine m;
    m.Put('C', "Orv/Bin/X.EXE", "exe");
    m.Put('D', "Apps/README", "d");

    std::thread worker([] {
        EXPECT_EQ(DosSetCurrentDir("C:\\ORV\\BIN"), NO_ERROR);
        EXPECT_EQ(DosSetCurrentDir("D:\\apps"), NO_ERROR);
        EXPECT_EQ(DosSetDefaultDisk(4), NO_ERROR);
    });
    worker.join();

    ULONG disk = 0, map = 0;
    ASSERT_EQ(DosQueryCurrentDisk(&disk, &map), NO_ERROR);
    // Drives count from 1, so 4 is D:. The map has bits 2 and 3 set because only C: and D: exist.
    EXPECT_EQ(disk, 4u);
    EXPECT_EQ(map, (1u << 2) | (1u << 3));
    // The directory is given in the host folders' own case, not as the worker typed it. Drive 0
    // means the default disk, D:.
    EXPECT_EQ(CurrentDir(3), "Orv\\Bin");
    EXPECT_EQ(CurrentDir(0), "Apps");

    // Relative names of this thread resolve against what the other thread chose.
    FILESTATUS3 status;
    // A name without a drive resolves on D:, the default disk, inside its current directory Apps.
    EXPECT_EQ(DosQueryPathInfo("README", FIL_STANDARD, &status, sizeof status), NO_ERROR);
    // C:X.EXE is relative to C:'s current directory Orv\Bin, not to its root.
    EXPECT_EQ(DosQueryPathInfo("C:X.EXE", FIL_STANDARD, &status, sizeof status), NO_ERROR);
    EXPECT_EQ(status.cbFile, 3u);
    EXPECT_EQ(DosQueryPathInfo("..\\APPS\\README", FIL_STANDARD, &status, sizeof status), NO_ERROR);
    // C:\ORV holds C:'s current directory, so it cannot be removed.
    EXPECT_EQ(DosDeleteDir("C:\\ORV"), ERROR_CURRENT_DIRECTORY);
}

TEST(CurrentDirectory, Failures) {
    TestMachine m;
    m.Put('C', "FILE.TXT");
    EXPECT_EQ(DosSetDefaultDisk(26), ERROR_INVALID_DRIVE);
    EXPECT_EQ(DosSetCurrentDir("C:\\MISSING"), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(DosSetCurrentDir("C:\\FILE.TXT"), ERROR_PATH_NOT_FOUND);
    BYTE small[1];
    ULONG size = sizeof small;
    ASSERT_EQ(DosSetCurrentDir("C:\\"), NO_ERROR);
    // The root's empty text fits in a one-byte buffer, which holds only the terminating NUL.
    EXPECT_EQ(DosQueryCurrentDir(3, small, &size), NO_ERROR); // the root is an empty text
    m.Put('C', "Deeper/Still/F");
    ASSERT_EQ(DosSetCurrentDir("C:\\Deeper\\Still"), NO_ERROR);
    size = sizeof small;
    // On overflow the size is set to the length needed, including the NUL.
    EXPECT_EQ(DosQueryCurrentDir(3, small, &size), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(size, sizeof("Deeper\\Still"));
}

} // namespace
