// A drive whose machine.toml sets free_mb holds no more than that: writes past it end with
// ERROR_DISK_FULL through every way of writing, and deletes give the space back.
#include "os2_cp.h"
#include "os2_stdio.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr ULONG kMiB = 1024 * 1024;

HFILE OpenForWriting(const char* name) {
    HFILE file = 0;
    ULONG action = 0;
    EXPECT_EQ(DosOpen(name, &file, &action, 0, FILE_NORMAL,
                      OPEN_ACTION_REPLACE_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
                      OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr),
              NO_ERROR);
    return file;
}

ULONG FreeBytes(ULONG drive) {
    FSALLOCATE info{};
    EXPECT_EQ(DosQueryFSInfo(drive, FSIL_ALLOC, &info, sizeof info), NO_ERROR);
    return info.cUnitAvail * info.cSectorUnit * info.cbSector;
}

TEST(DiskFull, DosWriteStopsAtTheFreeSpaceAndDeletesGiveItBack) {
    TestMachine m("", "free_mb = 2\n");
    EXPECT_EQ(FreeBytes(3), 2 * kMiB);
    const std::vector<char> block(kMiB + kMiB / 2, 'x');
    HFILE file = OpenForWriting("C:\\BIG.DAT");
    ULONG done = 0;
    ASSERT_EQ(DosWrite(file, block.data(), ULONG(block.size()), &done), NO_ERROR);
    EXPECT_EQ(done, block.size());
    // What fits is written; the rest is refused.
    EXPECT_EQ(DosWrite(file, block.data(), ULONG(block.size()), &done), ERROR_DISK_FULL);
    EXPECT_EQ(done, kMiB / 2);
    EXPECT_EQ(DosWrite(file, "y", 1, &done), ERROR_DISK_FULL);
    EXPECT_EQ(done, 0u);
    // Overwriting inside the file takes no new space.
    ULONG position = 0;
    ASSERT_EQ(DosSetFilePtr(file, 0, FILE_BEGIN, &position), NO_ERROR);
    EXPECT_EQ(DosWrite(file, block.data(), ULONG(block.size()), &done), NO_ERROR);
    // Growing the size counts as well; shrinking gives back.
    EXPECT_EQ(DosSetFileSize(file, 3 * kMiB), ERROR_DISK_FULL);
    EXPECT_EQ(DosSetFileSize(file, kMiB), NO_ERROR);
    EXPECT_EQ(FreeBytes(3), kMiB);
    EXPECT_EQ(DosClose(file), NO_ERROR);
    EXPECT_EQ(fs::file_size(m.Drive('C') / "BIG.DAT"), kMiB);

    // Replacing a file gives its old size back; deleting gives back the rest.
    file = OpenForWriting("C:\\BIG.DAT");
    EXPECT_EQ(FreeBytes(3), 2 * kMiB);
    EXPECT_EQ(DosWrite(file, block.data(), ULONG(block.size()), &done), NO_ERROR);
    EXPECT_EQ(DosClose(file), NO_ERROR);
    EXPECT_EQ(DosDelete("C:\\BIG.DAT"), NO_ERROR);
    EXPECT_EQ(FreeBytes(3), 2 * kMiB);

    // A drive without free_mb is the host's disk and is not counted.
    HFILE other = OpenForWriting("D:\\BIG.DAT");
    EXPECT_EQ(DosWrite(other, block.data(), ULONG(block.size()), &done), NO_ERROR);
    EXPECT_EQ(DosWrite(other, block.data(), ULONG(block.size()), &done), NO_ERROR);
    EXPECT_EQ(DosClose(other), NO_ERROR);
}

TEST(DiskFull, StreamsAndCopiesStopThere) {
    TestMachine m("", "free_mb = 1\n");
    const std::string chunk(64 * 1024, 'z');
    // "a" and "w" streams: a write that no longer fits fails, at the latest when the stream's
    // buffer goes out.
    for (const char* mode : {"wb", "ab", "w+b"}) {
        SCOPED_TRACE(mode);
        OS2FILE* f = Os2Fopen("C:\\STREAM.DAT", mode);
        ASSERT_NE(f, nullptr);
        std::size_t written = 0;
        bool failed = false;
        for (int i = 0; i < 40 && !failed; ++i) {
            if (Os2Fwrite(chunk.data(), 1, chunk.size(), f) != chunk.size())
                failed = true;
            else
                written += chunk.size();
        }
        failed = Os2Fclose(f) != 0 || failed;
        EXPECT_TRUE(failed);
        EXPECT_LE(written, kMiB);
        // Each stream fills the drive exactly ("ab" finds it full already).
        EXPECT_EQ(fs::file_size(m.Drive('C') / "STREAM.DAT"), kMiB);
    }
    ASSERT_EQ(DosDelete("C:\\STREAM.DAT"), NO_ERROR);

    // A copy must fit as a whole; a failed one leaves nothing behind.
    m.Put('D', "SOURCE.DAT", std::string(kMiB / 2 + 1, 's'));
    EXPECT_EQ(DosCopy("D:\\SOURCE.DAT", "C:\\ONE.DAT", 0), NO_ERROR);
    EXPECT_EQ(DosCopy("D:\\SOURCE.DAT", "C:\\TWO.DAT", 0), ERROR_DISK_FULL);
    EXPECT_FALSE(fs::exists(m.Drive('C') / "TWO.DAT"));
    EXPECT_EQ(std::distance(fs::directory_iterator(m.Drive('C')), fs::directory_iterator{}), 1);
    // Replacing the same copy needs room for the new one beside the old.
    EXPECT_EQ(DosCopy("D:\\SOURCE.DAT", "C:\\ONE.DAT", DCPY_EXISTING), ERROR_DISK_FULL);
    EXPECT_EQ(DosDelete("C:\\ONE.DAT"), NO_ERROR);
    EXPECT_EQ(DosCopy("D:\\SOURCE.DAT", "C:\\TWO.DAT", 0), NO_ERROR);
}

// A file written without a name and closed unnamed leaves nothing on the disk: its space is free
// again. Named, it keeps it.
TEST(DiskFull, AnUnnamedFileClosedUnnamedGivesItsSpaceBack) {
    TestMachine m("", "free_mb = 2\n");
    const std::vector<char> data(kMiB, 'u');
    for (bool named : {false, true}) {
        SCOPED_TRACE(named ? "named" : "unnamed");
        HFILE file = 0;
        ASSERT_EQ(DosOpenUnnamed("C:\\U.BIN", &file, OPEN_ACTION_FAIL_IF_EXISTS), NO_ERROR);
        ULONG written = 0;
        ASSERT_EQ(DosWrite(file, data.data(), kMiB, &written), NO_ERROR);
        EXPECT_EQ(FreeBytes(3), kMiB);
        if (named) {
            ASSERT_EQ(DosNameFile(file, "C:\\U.BIN"), NO_ERROR);
        }
        EXPECT_EQ(DosClose(file), NO_ERROR);
        EXPECT_EQ(FreeBytes(3), named ? kMiB : 2 * kMiB);
    }
}

} // namespace
