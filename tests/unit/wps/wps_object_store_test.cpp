/*
 * Tests the WPS object store and its setup-string parser. They cover creating objects by class
 * into a location given as an object id (matched regardless of case) or as a folder path, and what
 * each CreateMode does when an OBJECTID is already taken. They also cover how folder directories
 * are named, and saving and loading the store file, including the error text for damaged files.
 * Every test builds its own store, and a store built without a drive letter uses drive C, as the
 * expected paths show.
 */
#include "wps_object_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using machine::CreateMode;
using machine::WpsObjectStore;
using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(SetupStringTest, SplitsPairsAndSkipsEmptyOnes) {
    // Leading, doubled and trailing ';' produce no pair. A value keeps every '=' after the first
    // one, and a key with no '=' gets an empty value.
    EXPECT_EQ(machine::ParseSetupString(";OBJECTID=<F>;;A=1=2;FLAG;"),
              (Pairs{{"OBJECTID", "<F>"}, {"A", "1=2"}, {"FLAG", ""}}));
    EXPECT_TRUE(machine::ParseSetupString("").empty());
}

TEST(WpsObjectStoreTest, ClassesAndLocations) {
    WpsObjectStore s('D');
    // A new store already holds the desktop, and its directory is the drive letter passed to the
    // constructor followed by "\DESKTOP".
    EXPECT_EQ(s.FindById("<WP_DESKTOP>")->directory, "D:\\DESKTOP");
    const auto folder = s.Create("WPFolder", "My^Stuff", "OBJECTID=<MINE>", "<WP_DESKTOP>",
                                 CreateMode::UpdateIfExists);
    ASSERT_NE(folder, 0u);
    // A folder's directory is its parent's directory plus its title, with '^' turned into a space:
    // "My^Stuff" becomes "My Stuff".
    EXPECT_EQ(s.Find(folder)->directory, "D:\\DESKTOP\\My Stuff");

    // Every case runs against the same store, so each success adds to it. `created` says both that
    // a nonzero handle comes back and that the object count grows by exactly one.
    struct Case {
        const char* className;
        const char* setup;
        const char* location;
        bool created;
    } cases[] = {
        {"WPProgram", "EXENAME=x.exe", "<MINE>", true},
        {"WPProgram", "EXENAME=x.exe", "<mine>", true},           // ids ignore case
        {"WPUrl", "URL=http://x/", "d:/desktop/MY STUFF/", true}, // a folder's path
        {"WPShadow", "SHADOWID=<MINE>", "<WP_DESKTOP>", true},
        {"WPShadow", "OBJECTID=<S>", "<WP_DESKTOP>", false}, // shadows nothing
        {"WPBogus", "", "<WP_DESKTOP>", false},              // unknown class
        {"", "", "<WP_DESKTOP>", false},
        {"WPProgram", "", "<NOWHERE>", false}, // unknown id
        {"WPProgram", "", "", false},
        {"WPProgram", "", "D:\\DESKTOP\\Elsewhere", false}, // no such folder
        {"WPDesktop", "", "<WP_DESKTOP>", false},           // not creatable
    };
    for (const auto& c : cases) {
        const auto before = s.Objects().size();
        const auto handle =
            s.Create(c.className, "T", c.setup, c.location, CreateMode::UpdateIfExists);
        EXPECT_EQ(handle != 0, c.created) << c.className << " in " << c.location;
        // A refused creation must leave the object list unchanged, not merely return 0.
        EXPECT_EQ(s.Objects().size(), before + (c.created ? 1 : 0));
    }
    // A program is no place to put things.
    ASSERT_NE(s.Create("WPProgram", "P", "OBJECTID=<P>", "<MINE>", CreateMode::UpdateIfExists), 0u);
    // "<P>" names a program, which cannot hold objects, so creating inside it returns 0.
    EXPECT_EQ(s.Create("WPProgram", "Q", "", "<P>", CreateMode::UpdateIfExists), 0u);

    // An unknown class is refused until RegisterClass adds it; after that, the identical call
    // succeeds.
    EXPECT_EQ(s.Create("MyClass", "M", "", "<WP_DESKTOP>", CreateMode::UpdateIfExists), 0u);
    s.RegisterClass("MyClass");
    EXPECT_NE(s.Create("MyClass", "M", "", "<WP_DESKTOP>", CreateMode::UpdateIfExists), 0u);
}

TEST(WpsObjectStoreTest, ObjectIdStaysUniqueUnderEachMode) {
    WpsObjectStore s;
    const auto first = s.Create("WPProgram", "Old", "EXENAME=a.exe;OBJECTID=<P>;STARTUPDIR=C:\\",
                                "<WP_DESKTOP>", CreateMode::UpdateIfExists);
    ASSERT_NE(first, 0u);
    const auto count = s.Objects().size();

    // FailIfExists returns 0 when the id is already held, and leaves the old object alone.
    EXPECT_EQ(
        s.Create("WPProgram", "New", "OBJECTID=<P>", "<WP_DESKTOP>", CreateMode::FailIfExists), 0u);
    // UpdateIfExists finds "<p>" despite the case and keeps the handle. It takes the new title and
    // merges the setup: EXENAME is overwritten, STARTUPDIR is kept, PARAMETERS is appended, and
    // OBJECTID is not stored among the pairs.
    EXPECT_EQ(s.Create("WPProgram", "New", "EXENAME=b.exe;OBJECTID=<p>;PARAMETERS=/x",
                       "<WP_DESKTOP>", CreateMode::UpdateIfExists),
              first);
    const machine::WpsObject* p = s.Find(first);
    EXPECT_EQ(p->title, "New");
    EXPECT_EQ(p->setup,
              (Pairs{{"EXENAME", "b.exe"}, {"STARTUPDIR", "C:\\"}, {"PARAMETERS", "/x"}}));

    // ReplaceIfExists keeps the handle but replaces class, setup and parent outright. Only URL
    // survives, and the object moves under <WP_CONFIG> while the object count stays the same.
    EXPECT_EQ(
        s.Create("WPUrl", "Url", "URL=x;OBJECTID=<P>", "<WP_CONFIG>", CreateMode::ReplaceIfExists),
        first);
    p = s.Find(first);
    EXPECT_EQ(p->className, "WPUrl");
    EXPECT_EQ(p->setup, (Pairs{{"URL", "x"}}));
    EXPECT_EQ(p->parent, s.FindById("<WP_CONFIG>")->handle);
    EXPECT_EQ(s.Objects().size(), count);

    // A folder cannot be replaced into its own contents.
    EXPECT_EQ(s.Create("WPFolder", "F", "OBJECTID=<WP_OS2SYS>", "<WP_CONFIG>",
                       CreateMode::ReplaceIfExists),
              0u);
}

TEST(WpsObjectStoreTest, FolderDirectoriesGetDistinctNames) {
    WpsObjectStore s;
    // Characters that cannot appear in a directory name become '!', so "A:B*?" becomes "A!B!!".
    const auto a = s.Create("WPFolder", "A:B*?", "", "<WP_DESKTOP>", CreateMode::UpdateIfExists);
    const auto b = s.Create("WPFolder", "a!b!!", "", "<WP_DESKTOP>", CreateMode::UpdateIfExists);
    EXPECT_EQ(s.Find(a)->directory, "C:\\DESKTOP\\A!B!!");
    // "a!b!!" differs from the first folder's name only in case, so it gets " 2" appended to stay
    // distinct.
    EXPECT_EQ(s.Find(b)->directory, "C:\\DESKTOP\\a!b!! 2");
}

// Each test gets a fresh directory from mkdtemp, holds the store file's path inside it in file_,
// and removes the whole directory afterwards.
class StoreFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "kv-wps-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in place, which is why the pattern is a mutable string
        // rather than a literal.
        folder_ = mkdtemp(pattern.data());
        file_ = machine::WpsStoreFile(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    void Write(const std::string& text) { std::ofstream(file_, std::ios::binary) << text; }

    std::filesystem::path folder_, file_;
};

TEST_F(StoreFileTest, RoundTripKeepsEveryByte) {
    WpsObjectStore s;
    s.RegisterClass("MyClass");
    // The title mixes a non-ASCII byte, '%', CR/LF and '^', so the round trip has to carry bytes
    // the line-based file must escape.
    const std::string title = "Caf\x82 100%\r\nline^two";
    const auto f = s.Create("WPFolder", title, "OBJECTID=<F>;K=a=b", "<WP_DESKTOP>",
                            CreateMode::UpdateIfExists);
    s.Create("WPProgram", "P", "EXENAME=C:\\p.exe", "<F>", CreateMode::UpdateIfExists);
    // Replaced into a folder made after it: it must still come back below that folder.
    s.Create("WPFolder", "Late", "OBJECTID=<LATE>", "<WP_DESKTOP>", CreateMode::UpdateIfExists);
    s.Create("WPFolder", title, "OBJECTID=<F>", "<LATE>", CreateMode::ReplaceIfExists);
    s.Save(file_);

    // Loaded with drive 'C', the same drive the default store uses, so the directory paths compare
    // equal.
    const WpsObjectStore back = WpsObjectStore::Load(file_, 'C');
    EXPECT_EQ(back.Serialize(), s.Serialize());
    EXPECT_EQ(back.Find(f)->title, title);
    EXPECT_EQ(back.FormatTree(), s.FormatTree());
    EXPECT_TRUE(back.IsKnownClass("MyClass"));
    // New handles continue after the loaded ones.
    WpsObjectStore more = back;
    // Creating in a copy leaves `back` exactly as it was loaded, so it can serve as the list of
    // existing handles below.
    const auto next = more.Create("WPUrl", "U", "", "<F>", CreateMode::UpdateIfExists);
    for (const auto& o : back.Objects())
        EXPECT_NE(o.handle, next);
}

TEST_F(StoreFileTest, MissingFileIsAFreshDesktop) {
    // With no file at file_, Load yields the same store as a new one on that drive.
    EXPECT_EQ(WpsObjectStore::Load(file_, 'E').Serialize(), WpsObjectStore('E').Serialize());
}

TEST_F(StoreFileTest, DamagedFileNamesItsLine) {
    // The smallest valid file is a single desktop object section. Each case appends to it, so the
    // reported line number points into the added text.
    const std::string desktop = "[object]\nhandle=0x00000001\nclass=WPDesktop\nid=<WP_DESKTOP>\n";
    // Each pair is a text the error message must contain, and the file contents that should
    // provoke it.
    const std::pair<const char*, std::string> damaged[] = {
        {"line 1: expected key=value", "garbage\n"},
        {"line 5: bad %XX escape", desktop + "title=50%\n"},
        {"line 5: 'in' names no folder", desktop + "in=0x00000009\n"},
        {"line 7: object id used twice", desktop + "[object]\nhandle=0x2\nid=<wp_desktop>\n"},
        {"line 6: handle 0 or used twice", desktop + "[object]\nhandle=0x00000001\n"},
        {"no <WP_DESKTOP> object", "boot=C\n"},
        {"line 1: unknown key", "colour=red\n"},
    };
    for (const auto& [what, text] : damaged) {
        Write(text);
        try {
            WpsObjectStore::Load(file_, 'C');
            // Reaching this line means Load accepted the damaged file instead of throwing.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(what), std::string::npos) << e.what();
        }
    }
}

} // namespace
