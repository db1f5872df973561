/*
 * Tests DosCopy on a TestMachine whose drives are host folders. It covers refusing an existing
 * target without DCPY_EXISTING, replacing a target while keeping the source's modification time,
 * and copying to another drive. It also covers failed copies: a missing source, a host that stops
 * a file at 64 KiB, and a read-only target. In each of those the old target must keep its
 * contents. Listing checks the folder afterwards so that only the expected names remain.
 */
#include "os2_cp.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Only the names a person put there: a failed copy leaves no temporary file behind.
std::vector<std::string> Listing(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The names are sorted so the comparison with a fixed list does not depend on the order the
    // directory is walked.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Copy, ReplacesAnExistingTargetOnlyWhenAsked) {
    TestMachine m;
    m.Put('C', "CONFIG.SYS", "new contents\r\n");
    m.Put('C', "CONFIG.ORV", "old");
    // Without DCPY_EXISTING an existing target is refused with ERROR_ACCESS_DENIED and keeps its
    // contents.
    EXPECT_EQ(DosCopy("C:\\CONFIG.SYS", "C:\\CONFIG.ORV", 0), ERROR_ACCESS_DENIED);
    EXPECT_EQ(TestMachine::Read(m.Drive('C') / "CONFIG.ORV"), "old");

    // The source gets a fixed modification time so the test can see that the copy carries it to
    // the target instead of taking the time of the write.
    const std::time_t stamp = 1600000000;
    const timespec times[2] = {{stamp, 0}, {stamp, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (m.Drive('C') / "CONFIG.SYS").c_str(), times, 0), 0);
    // Lower-case names find the upper-case host files, and DCPY_EXISTING allows the replace.
    EXPECT_EQ(DosCopy("c:\\config.sys", "C:\\config.orv", DCPY_EXISTING), NO_ERROR);
    EXPECT_EQ(TestMachine::Read(m.Drive('C') / "CONFIG.ORV"), "new contents\r\n");
    struct stat st;
    ASSERT_EQ(::stat((m.Drive('C') / "CONFIG.ORV").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, stamp);
    // Only the two named files remain after a successful replace.
    EXPECT_EQ(Listing(m.Drive('C')), (std::vector<std::string>{"CONFIG.ORV", "CONFIG.SYS"}));

    // A new target is created; a copy onto another drive works the same way.
    EXPECT_EQ(DosCopy("C:\\CONFIG.SYS", "D:\\CONFIG.BAK", 0), NO_ERROR);
    EXPECT_EQ(TestMachine::Read(m.Drive('D') / "CONFIG.BAK"), "new contents\r\n");
}

TEST(Copy, AFailedCopyLeavesTheOldTargetIntact) {
    TestMachine m;
    // 256 KiB is four times the 64 KiB limit set below, so this copy cannot finish.
    m.Put('C', "BIG.DAT", std::string(256 * 1024, 'z'));
    m.Put('C', "TARGET.DAT", "old");
    EXPECT_EQ(DosCopy("C:\\MISSING.DAT", "C:\\TARGET.DAT", DCPY_EXISTING), ERROR_FILE_NOT_FOUND);

    // A full target disk: the host refuses writes past 64 KiB into any file.
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ is ignored so a write past RLIMIT_FSIZE fails with an error instead of ending the
    // test process. The limit and the handler are put back right after the one copy, so later
    // steps can write freely.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const APIRET rc = DosCopy("C:\\BIG.DAT", "C:\\TARGET.DAT", DCPY_EXISTING);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    // The host's refusal reaches the caller as ERROR_DISK_FULL, and the listing shows no partly
    // written file beside the target.
    EXPECT_EQ(rc, ERROR_DISK_FULL);
    EXPECT_EQ(TestMachine::Read(m.Drive('C') / "TARGET.DAT"), "old");
    EXPECT_EQ(Listing(m.Drive('C')), (std::vector<std::string>{"BIG.DAT", "TARGET.DAT"}));
}

TEST(Copy, ReadOnlyTargetIsRefused) {
    TestMachine m;
    m.Put('C', "A", "a");
    m.Put('C', "B", "b");
    FILESTATUS3 status;
    ASSERT_EQ(DosQueryPathInfo("C:\\B", FIL_STANDARD, &status, sizeof status), NO_ERROR);
    // The read-only bit is set through the API, not on the host file directly.
    status.attrFile = FILE_READONLY;
    ASSERT_EQ(DosSetPathInfo("C:\\B", FIL_STANDARD, &status, sizeof status, 0), NO_ERROR);
    // Even with DCPY_EXISTING, a read-only target is refused and keeps its contents.
    EXPECT_EQ(DosCopy("C:\\A", "C:\\B", DCPY_EXISTING), ERROR_ACCESS_DENIED);
    EXPECT_EQ(TestMachine::Read(m.Drive('C') / "B"), "b");
}

} // namespace
