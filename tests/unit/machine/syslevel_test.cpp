// The platform's one SYSLEVEL reader: what it builds it reads back, and a file of the wrong
// shape or kind is "no level", never an exception or a hang.
#include "syslevel.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

TEST(Syslevel, FilesReadBackAndOddOnesGiveNothing) {
    char pattern[] = "/tmp/kv-syslevel-test-XXXXXX";
    const fs::path dir = ::mkdtemp(pattern);
    const auto write = [&](const char* name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return dir / name;
    };
    const auto warp3 = machine::BuildSyslevel(machine::kSyslevelWarp3, 32, "OS/2 Warp 3");
    const auto level = machine::ReadSyslevelFile(write("warp3", warp3));
    ASSERT_TRUE(level);
    EXPECT_EQ(level->version, machine::kSyslevelWarp3);
    EXPECT_EQ(level->fixpak, 32);
    EXPECT_EQ(machine::ParseSyslevel(warp3)->fixpak, 32);

    auto shortRecord = warp3;
    shortRecord.resize(machine::kSyslevelHeaderSize + 10);
    auto farOffset = warp3;
    farOffset[36] = 0x7F; // the record would lie two gigabytes in
    fs::create_directory(dir / "folder");
    ::mkfifo((dir / "fifo").c_str(), 0644);
    for (const fs::path& odd : {write("short", shortRecord), write("far", farOffset),
                                write("empty", {}), dir / "folder", dir / "fifo", dir / "none"}) {
        EXPECT_FALSE(machine::ReadSyslevelFile(odd)) << odd;
    }
    EXPECT_FALSE(machine::ParseSyslevel(shortRecord));
    EXPECT_FALSE(machine::ParseSyslevel(farOffset));
    fs::remove_all(dir);
}

} // namespace
