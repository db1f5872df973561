// Case-insensitive names looked up through the per-folder index: our own creates, renames and
// deletes keep it current, and changes made on the host behind our back are still seen.
#include "drive_paths.h"
#include "os2_cp.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

APIRET Create(const std::string& name) {
    HFILE file = 0;
    ULONG action = 0;
    const APIRET rc = DosOpen(name.c_str(), &file, &action, 0, FILE_NORMAL,
                              OPEN_ACTION_FAIL_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
                              OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr);
    if (rc == NO_ERROR) DosClose(file);
    return rc;
}

// The spelling of the existing entry an OS/2 name finds in C:\folder, or "" when none.
std::string Spelling(const std::string& folder, const std::string& name) {
    cp::ResolvedPath path;
    const std::string text = "C:\\" + folder + "\\" + name;
    if (cp::ResolvePath(text.c_str(), path) != NO_ERROR || !path.exists) return "";
    return path.components.back();
}

TEST(FolderNames, OwnChangesAndHostChangesAreBothSeen) {
    TestMachine m;
    fs::create_directories(m.Drive('C') / "DIR");
    // Fill the index with our own creates.
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(Create("C:\\DIR\\File" + std::to_string(i) + ".Txt"), NO_ERROR);
    // A case variant of one of them is the same file.
    EXPECT_EQ(Create("C:\\DIR\\FILE7.TXT"), ERROR_OPEN_FAILED);
    EXPECT_EQ(Spelling("DIR", "file7.txt"), "File7.Txt");

    // Renamed by us: the old name is gone, the new one found in any case.
    ASSERT_EQ(DosMove("C:\\DIR\\file8.txt", "C:\\DIR\\Moved.Txt"), NO_ERROR);
    EXPECT_EQ(Spelling("DIR", "FILE8.TXT"), "");
    EXPECT_EQ(Spelling("DIR", "MOVED.TXT"), "Moved.Txt");
    EXPECT_EQ(Create("C:\\DIR\\FILE8.TXT"), NO_ERROR);

    // Deleted by us: the name can be created again in another spelling.
    ASSERT_EQ(DosDelete("C:\\DIR\\FILE9.TXT"), NO_ERROR);
    EXPECT_EQ(Create("C:\\DIR\\FILE9.TXT"), NO_ERROR);
    EXPECT_EQ(Spelling("DIR", "file9.txt"), "FILE9.TXT");

    // Behind our back: a new file, a removed one and a renamed one on the host.
    TestMachine::WriteFile(m.Drive('C') / "DIR" / "Host.Txt", "h");
    fs::remove(m.Drive('C') / "DIR" / "File10.Txt");
    fs::rename(m.Drive('C') / "DIR" / "File11.Txt", m.Drive('C') / "DIR" / "Renamed.Txt");
    EXPECT_EQ(Spelling("DIR", "HOST.TXT"), "Host.Txt");
    EXPECT_EQ(Create("C:\\DIR\\HOST.TXT"), ERROR_OPEN_FAILED);
    EXPECT_EQ(Spelling("DIR", "FILE10.TXT"), "");
    EXPECT_EQ(Spelling("DIR", "FILE11.TXT"), "");
    EXPECT_EQ(Spelling("DIR", "renamed.txt"), "Renamed.Txt");

    // A folder replaced by another of the same name is read anew.
    fs::rename(m.Drive('C') / "DIR", m.Drive('C') / "OLD");
    fs::create_directories(m.Drive('C') / "DIR");
    TestMachine::WriteFile(m.Drive('C') / "DIR" / "Only.Txt", "o");
    EXPECT_EQ(Spelling("DIR", "FILE1.TXT"), "");
    EXPECT_EQ(Spelling("DIR", "ONLY.TXT"), "Only.Txt");
}

TEST(FolderNames, ExactSpellingWinsThenTheFirstVariant) {
    TestMachine m;
    fs::create_directories(m.Drive('C') / "DIR");
    ASSERT_EQ(Create("C:\\DIR\\b.txt"), NO_ERROR);
    TestMachine::WriteFile(m.Drive('C') / "DIR" / "B.TXT", "upper");
    TestMachine::WriteFile(m.Drive('C') / "DIR" / "B.txt", "mixed");
    EXPECT_EQ(Spelling("DIR", "b.txt"), "b.txt");
    EXPECT_EQ(Spelling("DIR", "B.TXT"), "B.TXT");
    EXPECT_EQ(Spelling("DIR", "b.TXT"), "B.TXT"); // "B.TXT" < "B.txt" < "b.txt"
    ASSERT_EQ(DosDelete("C:\\DIR\\B.TXT"), NO_ERROR);
    EXPECT_EQ(Spelling("DIR", "b.TXT"), "B.txt");
    ASSERT_EQ(DosDelete("C:\\DIR\\B.txt"), NO_ERROR);
    EXPECT_EQ(Spelling("DIR", "b.TXT"), "b.txt");
}

TEST(FolderNames, ThreadsCreatingInOneFolderEachMakeTheirOwnNames) {
    TestMachine m;
    fs::create_directories(m.Drive('C') / "DIR");
    constexpr int kThreads = 4, kFiles = 500;
    std::vector<std::thread> threads;
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < kFiles; ++i) {
                const std::string name = "C:\\DIR\\T" + std::to_string(t) + "-" + std::to_string(i);
                // Created once, then refused in another case.
                if (Create(name) != NO_ERROR) ++failures[t];
                std::string lower = name;
                for (char& c : lower)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                if (Create(lower) != ERROR_OPEN_FAILED) ++failures[t];
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(failures[t], 0) << "thread " << t;
    EXPECT_EQ(std::distance(fs::directory_iterator(m.Drive('C') / "DIR"), fs::directory_iterator{}),
              kThreads * kFiles);
}

} // namespace
