/*
 * Exercises WinCreateObject and the other Workplace object calls against the test machine's object
 * store: a folder becomes a directory under DESKTOP, each change is saved to a store file that
 * WpsObjectStore::Load reads back, and objects are found by OBJECTID, path or handle. A damaged
 * store file is left as it is.
 */
#include "os2.h"

#include "machine_config.h"
#include "test_machine.h"
#include "wps_object_store.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(WinCreateObjectTest, FoldersBecomeDirectoriesAndTheStorePersists) {
    // The desktop lives on drive D here, as the directory checks and the store load with 'D' both
    // assume.
    TestMachine m("", "", 'D');
    const HOBJECT folder =
        WinCreateObject("WPFolder", "Tools", "OBJECTID=<TOOLS>", "<WP_DESKTOP>", CO_UPDATEIFEXISTS);
    ASSERT_NE(folder, 0u);
    EXPECT_TRUE(std::filesystem::is_directory(m.Drive('D') / "DESKTOP" / "Tools"));
    EXPECT_TRUE(
        std::filesystem::is_directory(m.Drive('D') / "DESKTOP" / "OS!2 System" / "System Setup"));
    // The location may be a path; it matches the Tools directory although its case differs.
    EXPECT_NE(WinCreateObject("WPProgram", "Ed", "EXENAME=E.EXE", "D:\\Desktop\\tools", 0), 0u);
    EXPECT_EQ(
        WinCreateObject("WPFolder", "Again", "OBJECTID=<TOOLS>", "<WP_DESKTOP>", CO_FAILIFEXISTS),
        0u);
    // Updating an existing id returns the same handle and takes the new title, checked in the
    // store below.
    EXPECT_EQ(WinCreateObject("WPFolder", "Tools 2", "OBJECTID=<TOOLS>", "<WP_DESKTOP>",
                              CO_UPDATEIFEXISTS),
              folder);
    // A class is refused until WinRegisterObjectClass has registered it.
    EXPECT_EQ(WinCreateObject("Custom", "C", "", "<WP_DESKTOP>", CO_UPDATEIFEXISTS), 0u);
    EXPECT_TRUE(WinRegisterObjectClass("Custom", "CUSTOM"));
    EXPECT_NE(WinCreateObject("Custom", "C", "", "<WP_DESKTOP>", CO_UPDATEIFEXISTS), 0u);
    EXPECT_EQ(WinCreateObject("WPProgram", "X", "", "<WP_DESKTOP>", 7), 0u); // no such flag

    const auto store = machine::WpsObjectStore::Load(machine::WpsStoreFile(m.Folder()), 'D');
    EXPECT_EQ(store.Find(folder)->title, "Tools 2");
    // Three objects were created here, the folder, the program and the Custom object; failed
    // creations and the update add none, and the other three are already in the store.
    EXPECT_EQ(store.Objects().size(), 3u + 3u);
}

TEST(WinCreateObjectTest, AFolderIsDestroyedWithItsContentsAfterTheUsersObjectsMovedOut) {
    TestMachine m;
    const HOBJECT folder =
        WinCreateObject("WPFolder", "Tools", "OBJECTID=<TOOLS>", "<WP_DESKTOP>", CO_UPDATEIFEXISTS);
    const HOBJECT ours =
        WinCreateObject("WPProgram", "Ed", "EXENAME=E.EXE;OBJECTID=<ED>", "<TOOLS>", 0);
    const HOBJECT users = WinCreateObject("WPProgram", "Mine", "EXENAME=M.EXE", "<TOOLS>", 0);
    ASSERT_NE(folder, 0u);
    EXPECT_EQ(WinQueryObject("<TOOLS>"), folder);
    EXPECT_EQ(WinQueryObject("C:\\DESKTOP\\Tools"), folder);
    EXPECT_EQ(WinQueryObject("<NONE>"), 0u);

    HOBJECT contents[4] = {};
    // Contents come back in creation order; the count returned is 2 although room for 4 was given.
    ASSERT_EQ(WinQueryFolderContents(folder, contents, 4), 2u);
    EXPECT_EQ(contents[0], ours);
    EXPECT_EQ(contents[1], users);
    const HOBJECT desktop = WinQueryObject("<WP_DESKTOP>");
    EXPECT_EQ(WinMoveObject(users, desktop, 0), users);
    EXPECT_EQ(WinMoveObject(folder, folder, 0), 0u); // not into itself

    // Destroying the folder takes the objects still in it, here the one with id <ED>, and its
    // directory; the object moved to the desktop first survives.
    EXPECT_TRUE(WinDestroyObject(folder));
    EXPECT_EQ(WinQueryObject("<TOOLS>"), 0u);
    EXPECT_EQ(WinQueryObject("<ED>"), 0u); // went with its folder
    EXPECT_FALSE(std::filesystem::exists(m.Drive('C') / "DESKTOP" / "Tools"));
    const auto store = machine::WpsObjectStore::Load(machine::WpsStoreFile(m.Folder()), 'C');
    ASSERT_NE(store.Find(users), nullptr);
    EXPECT_EQ(store.Find(users)->parent, desktop);
    EXPECT_FALSE(WinDestroyObject(desktop)); // the desktop stays
    EXPECT_FALSE(WinDestroyObject(folder));
}

TEST(WinCreateObjectTest, DamagedStoreCreatesNothingAndIsKept) {
    TestMachine m;
    const auto file = machine::WpsStoreFile(m.Folder());
    std::ofstream(file) << "garbage\n";
    EXPECT_EQ(WinCreateObject("WPFolder", "F", "", "<WP_DESKTOP>", CO_UPDATEIFEXISTS), 0u);
    EXPECT_EQ(TestMachine::Read(file), "garbage\n");
}

} // namespace
