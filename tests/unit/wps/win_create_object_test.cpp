#include "os2.h"

#include "machine_config.h"
#include "test_machine.h"
#include "wps_object_store.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(WinCreateObjectTest, FoldersBecomeDirectoriesAndTheStorePersists) {
    TestMachine m("", "", 'D');
    const HOBJECT folder =
        WinCreateObject("WPFolder", "Tools", "OBJECTID=<TOOLS>", "<WP_DESKTOP>", CO_UPDATEIFEXISTS);
    ASSERT_NE(folder, 0u);
    EXPECT_TRUE(std::filesystem::is_directory(m.Drive('D') / "DESKTOP" / "Tools"));
    EXPECT_TRUE(
        std::filesystem::is_directory(m.Drive('D') / "DESKTOP" / "OS!2 System" / "System Setup"));
    EXPECT_NE(WinCreateObject("WPProgram", "Ed", "EXENAME=E.EXE", "D:\\Desktop\\tools", 0), 0u);
    EXPECT_EQ(
        WinCreateObject("WPFolder", "Again", "OBJECTID=<TOOLS>", "<WP_DESKTOP>", CO_FAILIFEXISTS),
        0u);
    EXPECT_EQ(WinCreateObject("WPFolder", "Tools 2", "OBJECTID=<TOOLS>", "<WP_DESKTOP>",
                              CO_UPDATEIFEXISTS),
              folder);
    EXPECT_EQ(WinCreateObject("Custom", "C", "", "<WP_DESKTOP>", CO_UPDATEIFEXISTS), 0u);
    EXPECT_TRUE(WinRegisterObjectClass("Custom", "CUSTOM"));
    EXPECT_NE(WinCreateObject("Custom", "C", "", "<WP_DESKTOP>", CO_UPDATEIFEXISTS), 0u);
    EXPECT_EQ(WinCreateObject("WPProgram", "X", "", "<WP_DESKTOP>", 7), 0u); // no such flag

    const auto store = machine::WpsObjectStore::Load(machine::WpsStoreFile(m.Folder()), 'D');
    EXPECT_EQ(store.Find(folder)->title, "Tools 2");
    EXPECT_EQ(store.Objects().size(), 3u + 3u);
}

TEST(WinCreateObjectTest, DamagedStoreCreatesNothingAndIsKept) {
    TestMachine m;
    const auto file = machine::WpsStoreFile(m.Folder());
    std::ofstream(file) << "garbage\n";
    EXPECT_EQ(WinCreateObject("WPFolder", "F", "", "<WP_DESKTOP>", CO_UPDATEIFEXISTS), 0u);
    EXPECT_EQ(TestMachine::Read(file), "garbage\n");
}

} // namespace
