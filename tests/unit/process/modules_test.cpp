/*
 * Checks the module layer: how module names become keys, the table of installed and in-memory
 * modules with its load counts, and the Dos module calls on a TestMachine set up through its
 * [modules] settings. A ModuleTable is built from an installed list and an in-memory list.
 * QueryHandle finds only modules in memory until Load adds one, and each Free undoes one Load. The
 * Dos calls go through the machine whose settings text fills both lists.
 */
#include "modules.h"
#include "os2_cp.h"
#include "os2_process.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The key drops any path, whichever slash it uses, and a trailing .DLL, then uppercases the rest;
// other extensions such as .DRV stay.
TEST(ModuleKey, DropsPathAndDllExtensionAndIgnoresCase) {
    const struct {
        const char* name;
        const char* key;
    } cases[] = {
        {"FTPAPI", "FTPAPI"},
        {"ftpapi.dll", "FTPAPI"},
        {"C:\\OS2\\DLL\\Zizoro.Dll", "ZIZORO"},
        {"D:/drivers/zizoro.dll", "ZIZORO"},
        {"DISPLAY.DRV", "DISPLAY.DRV"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cp::ModuleKey(c.name), c.key) << c.name;
}

TEST(ModuleTable, QueryHandleFindsOnlyModulesInMemory) {
    const struct {
        std::vector<std::string> loaded;
        const char* query;
        APIRET rc;
    } cases[] = {
        {{"ZIZORO.DLL"}, "ZIZORO.DLL", NO_ERROR},
        {{"ZIZORO.DLL"}, "zizoro", NO_ERROR},
        {{"zizoro"}, "ZIZORO.DLL", NO_ERROR},
        {{}, "ZIZORO.DLL", ERROR_MOD_NOT_FOUND},
        {{"OTHER.DLL"}, "ZIZORO.DLL", ERROR_MOD_NOT_FOUND},
        // Installed but never loaded is not in memory.
        {{}, "FTPAPI", ERROR_MOD_NOT_FOUND},
    };
    for (const auto& c : cases) {
        // FTPAPI is installed in every case but never in memory, so only the second list can
        // satisfy a query.
        cp::ModuleTable table({"FTPAPI"}, c.loaded);
        HMODULE handle = 0;
        EXPECT_EQ(table.QueryHandle(c.query, &handle), c.rc) << c.query;
        if (c.rc == NO_ERROR) {
            EXPECT_NE(handle, 0u);
        }
    }
}

TEST(ModuleTable, LoadedModuleIsFoundUntilItsLastFree) {
    cp::ModuleTable table({"FTPAPI"}, {});
    HMODULE first = 0, second = 0, queried = 0;
    // Two loads under different spellings give one handle counted twice. The first Free leaves it
    // findable, the second removes it, and a third Free meets an unknown handle.
    ASSERT_EQ(table.Load("FTPAPI", &first, nullptr), NO_ERROR);
    ASSERT_EQ(table.Load("ftpapi.dll", &second, nullptr), NO_ERROR);
    EXPECT_EQ(first, second);
    EXPECT_EQ(table.Free(first), NO_ERROR);
    EXPECT_EQ(table.QueryHandle("FTPAPI", &queried), NO_ERROR);
    EXPECT_EQ(table.Free(first), NO_ERROR);
    EXPECT_EQ(table.QueryHandle("FTPAPI", &queried), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(table.Free(first), ERROR_INVALID_HANDLE);
}

TEST(ModuleCalls, FtpApiOffersFtpgetAndNothingElse) {
    TestMachine machine("[modules]\ninstalled = [\"FTPAPI\"]\nloaded = [\"ZIZORO.DLL\"]\n");
    HMODULE module = 0;
    ASSERT_EQ(DosLoadModule(nullptr, 0, "FTPAPI", &module), NO_ERROR);
    PFN entry = nullptr;
    EXPECT_EQ(DosQueryProcAddr(module, 0, "ftpget", &entry), NO_ERROR);
    EXPECT_NE(entry, nullptr);
    // Names match with case, so FTPGET fails; ftpput and the empty name are not offered at all.
    for (const char* name : {"ftpput", "FTPGET", ""})
        EXPECT_EQ(DosQueryProcAddr(module, 0, name, &entry), ERROR_PROC_NOT_FOUND) << name;
    // A handle that was never returned gives ERROR_INVALID_HANDLE rather than
    // ERROR_PROC_NOT_FOUND.
    EXPECT_EQ(DosQueryProcAddr(module + 999, 0, "ftpget", &entry), ERROR_INVALID_HANDLE);

    HMODULE driver = 0;
    // ZIZORO.DLL is listed as loaded in the settings, so it has a handle without any DosLoadModule
    // call.
    EXPECT_EQ(DosQueryModuleHandle("ZIZORO.DLL", &driver), NO_ERROR);
    EXPECT_EQ(DosFreeModule(module), NO_ERROR);
}

TEST(ModuleCalls, MissingModuleNamesItselfInTheFailureBuffer) {
    TestMachine machine("[modules]\ninstalled = []\n");
    char failed[16];
    std::memset(failed, 'x', sizeof failed);
    HMODULE module = 0;
    EXPECT_EQ(DosLoadModule(failed, sizeof failed, "FTPAPI", &module), ERROR_MOD_NOT_FOUND);
    EXPECT_STREQ(failed, "FTPAPI");
    // A buffer too small for the name gets what fits, still terminated.
    char tiny[4];
    // With 4 bytes, the first 3 characters of the name fit and the last byte ends the string.
    EXPECT_EQ(DosLoadModule(tiny, sizeof tiny, "NOSUCHMOD", &module), ERROR_MOD_NOT_FOUND);
    EXPECT_STREQ(tiny, "NOS");
    HMODULE driver = 0;
    // These settings list nothing as loaded, so ZIZORO.DLL is not in memory here.
    EXPECT_EQ(DosQueryModuleHandle("ZIZORO.DLL", &driver), ERROR_MOD_NOT_FOUND);
}

TEST(ModuleCalls, ReplaceModuleReleasesWithoutTouchingTheFile) {
    TestMachine machine;
    machine.WriteFile(machine.Drive('C') / "ORV" / "ZIZORO.DLL", "module");
    // DosReplaceModule succeeds whether the file exists or not and leaves its content as it was.
    // The file can still be deleted afterwards, while a path above the drive is refused.
    EXPECT_EQ(DosReplaceModule("C:\\ORV\\ZIZORO.DLL", nullptr, nullptr), NO_ERROR);
    EXPECT_EQ(DosReplaceModule("C:\\ORV\\NOTHERE.DLL", nullptr, nullptr), NO_ERROR);
    EXPECT_EQ(TestMachine::Read(machine.Drive('C') / "ORV" / "ZIZORO.DLL"), "module");
    EXPECT_EQ(DosDelete("C:\\ORV\\ZIZORO.DLL"), NO_ERROR);
    EXPECT_NE(DosReplaceModule("C:\\..\\..\\escape.dll", nullptr, nullptr), NO_ERROR);
}

} // namespace
