// Paths below folders resolved before: our own renames and removals, and changes made on the
// host behind our back (a folder replaced, removed, turned into a link, or given an exact
// spelling beside the one matched in another case), all show at the next call.
#include "drive_paths.h"
#include "os2_cp.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

struct Resolved {
    APIRET rc;
    bool exists;
    std::string os2Path;
};

Resolved Resolve(const std::string& text) {
    cp::ResolvedPath path;
    const APIRET rc = cp::ResolvePath(text.c_str(), path);
    return {rc, rc == NO_ERROR && path.exists, rc == NO_ERROR ? path.Os2Path() : ""};
}

void ExpectFile(const std::string& text, const std::string& os2Path) {
    const Resolved r = Resolve(text);
    EXPECT_EQ(r.rc, NO_ERROR) << text;
    EXPECT_TRUE(r.exists) << text;
    EXPECT_EQ(r.os2Path, os2Path) << text;
}

// A folder whose change time is this young might share its clock tick with a later change;
// matches in another case made there are only remembered once it has settled.
void LetFoldersSettle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
}

TEST(ResolvedFolders, OurOwnRenamesAndRemovalsShowAtOnce) {
    TestMachine m;
    m.Put('C', "A/B/F1.TXT");
    ExpectFile("C:\\A\\B\\F1.TXT", "C:\\A\\B\\F1.TXT");
    ExpectFile("C:\\A\\B\\F1.TXT", "C:\\A\\B\\F1.TXT"); // from the remembered folder

    ASSERT_EQ(DosMove("C:\\A\\B", "C:\\A\\C"), NO_ERROR);
    EXPECT_EQ(Resolve("C:\\A\\B\\F1.TXT").rc, ERROR_PATH_NOT_FOUND);
    ExpectFile("C:\\A\\C\\F1.TXT", "C:\\A\\C\\F1.TXT");

    ASSERT_EQ(DosCreateDir("C:\\A\\B", nullptr), NO_ERROR);
    EXPECT_EQ(Resolve("C:\\A\\B\\F1.TXT").rc, NO_ERROR);
    EXPECT_FALSE(Resolve("C:\\A\\B\\F1.TXT").exists);

    // The folder above a remembered one goes: nothing below it is found any more.
    ASSERT_EQ(DosDelete("C:\\A\\C\\F1.TXT"), NO_ERROR);
    ASSERT_EQ(DosDeleteDir("C:\\A\\C"), NO_ERROR);
    ASSERT_EQ(DosDeleteDir("C:\\A\\B"), NO_ERROR);
    ASSERT_EQ(DosDeleteDir("C:\\A"), NO_ERROR);
    EXPECT_EQ(Resolve("C:\\A\\C\\F1.TXT").rc, ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(Resolve("C:\\A\\B\\X").rc, ERROR_PATH_NOT_FOUND);

    // A case-only rename of a folder on the way gives its names their new spelling.
    m.Put('C', "Up/Low/F.TXT");
    ExpectFile("C:\\UP\\LOW\\F.TXT", "C:\\Up\\Low\\F.TXT");
    ASSERT_EQ(DosMove("C:\\Up", "C:\\UP"), NO_ERROR);
    ExpectFile("C:\\UP\\LOW\\F.TXT", "C:\\UP\\Low\\F.TXT");
}

TEST(ResolvedFolders, ChangesBehindOurBackShowAtTheNextCall) {
    TestMachine m;
    const fs::path c = m.Drive('C');
    m.Put('C', "A/B/F1.TXT");
    ExpectFile("C:\\A\\B\\F1.TXT", "C:\\A\\B\\F1.TXT");

    // Replaced by another folder of the same name.
    fs::rename(c / "A" / "B", c / "A" / "OLD");
    m.Put('C', "A/B/F2.TXT");
    EXPECT_FALSE(Resolve("C:\\A\\B\\F1.TXT").exists);
    ExpectFile("C:\\A\\B\\F2.TXT", "C:\\A\\B\\F2.TXT");

    // Removed.
    fs::remove_all(c / "A" / "B");
    EXPECT_EQ(Resolve("C:\\A\\B\\F2.TXT").rc, ERROR_PATH_NOT_FOUND);

    // Turned into a link: one leading outside the drive is refused, one inside is followed.
    m.Put('C', "A/B/F3.TXT");
    ExpectFile("C:\\A\\B\\F3.TXT", "C:\\A\\B\\F3.TXT");
    fs::remove_all(c / "A" / "B");
    fs::create_directory_symlink(m.Folder(), c / "A" / "B");
    EXPECT_EQ(Resolve("C:\\A\\B\\machine.toml").rc, ERROR_ACCESS_DENIED);
    fs::remove(c / "A" / "B");
    fs::create_directory_symlink("OLD", c / "A" / "B");
    ExpectFile("C:\\A\\B\\F1.TXT", "C:\\A\\B\\F1.TXT");
    EXPECT_EQ(Resolve("C:\\A\\B\\F3.TXT").exists, false);
}

TEST(ResolvedFolders, AnExactSpellingAddedBesideAnotherCaseWins) {
    TestMachine m;
    const fs::path c = m.Drive('C');
    m.Put('C', "DIR/SUB/F.TXT");
    LetFoldersSettle();
    ExpectFile("C:\\dir\\sub\\F.TXT", "C:\\DIR\\SUB\\F.TXT");
    ExpectFile("C:\\dir\\sub\\F.TXT", "C:\\DIR\\SUB\\F.TXT");

    // The host gains "dir" beside "DIR": the given spelling now finds it.
    m.Put('C', "dir/sub/G.TXT");
    ExpectFile("C:\\dir\\sub\\G.TXT", "C:\\dir\\sub\\G.TXT");
    EXPECT_FALSE(Resolve("C:\\dir\\sub\\F.TXT").exists);
    ExpectFile("C:\\DIR\\SUB\\F.TXT", "C:\\DIR\\SUB\\F.TXT");

    // And when it goes again, the other case is found as before.
    fs::remove_all(c / "dir");
    ExpectFile("C:\\dir\\sub\\F.TXT", "C:\\DIR\\SUB\\F.TXT");
}

} // namespace
