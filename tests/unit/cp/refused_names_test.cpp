// Names OS/2 keeps for itself never become host files, and a file with other links (which may
// lie outside the machine) is never written in place.
#include "os2_cp.h"
#include "os2_stdio.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

APIRET Create(const std::string& name) {
    HFILE file = 0;
    ULONG action = 0;
    const APIRET rc = DosOpen(name.c_str(), &file, &action, 0, FILE_NORMAL,
                              OPEN_ACTION_REPLACE_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
                              OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr);
    if (rc == NO_ERROR) DosClose(file);
    return rc;
}

std::size_t Entries(const fs::path& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator{}));
}

TEST(RefusedNames, ReservedNamesAreNeverCreated) {
    TestMachine m;
    m.Put('C', "DIR/PLAIN.TXT", "p");
    m.Put('D', "SOURCE.TXT", "s");
    const char* reserved[] = {"CON",      "con",    "Nul",      "AUX.TXT", "prn.log", "CLOCK$",
                              "clock$.x", "COM1",   "com9.dat", "LPT1",    "lpt9",    "KBD$",
                              "SCREEN$",  "TRAIL.", "TRAIL ",   "..."};
    for (const char* name : reserved) {
        SCOPED_TRACE(name);
        const std::string path = std::string("C:\\DIR\\") + name;
        EXPECT_EQ(Create(path), ERROR_INVALID_NAME);
        EXPECT_EQ(Os2Fopen(path.c_str(), "wb"), nullptr);
        EXPECT_EQ(DosCreateDir(path.c_str(), nullptr), ERROR_INVALID_NAME);
        EXPECT_EQ(DosMove("C:\\DIR\\PLAIN.TXT", path.c_str()), ERROR_INVALID_NAME);
        EXPECT_EQ(DosCopy("D:\\SOURCE.TXT", path.c_str(), 0), ERROR_INVALID_NAME);
    }
    EXPECT_EQ(Entries(m.Drive('C') / "DIR"), 1u);
    // Names that merely look alike are plain names.
    for (const char* name : {"CONFIG.SYS", "COM0", "COM10", "LPT", "NULL.TXT", "A.B.C", "CON_X"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Create(std::string("C:\\DIR\\") + name), NO_ERROR);
    }
    // A host file that already has such a name can still be read.
    m.Put('C', "OLD/NUL.TXT", "old");
    OS2FILE* f = Os2Fopen("C:\\OLD\\NUL.TXT", "rb");
    ASSERT_NE(f, nullptr);
    Os2Fclose(f);
}

TEST(RefusedNames, FilesWithOtherLinksAreNotWrittenInPlace) {
    TestMachine m;
    const fs::path outside = m.Folder() / "outside.txt";
    TestMachine::WriteFile(outside, "outside");
    ASSERT_EQ(::link(outside.c_str(), (m.Drive('C') / "LINKED.TXT").c_str()), 0);

    HFILE file = 0;
    ULONG action = 0;
    for (ULONG access : {OPEN_ACCESS_WRITEONLY, OPEN_ACCESS_READWRITE}) {
        EXPECT_EQ(DosOpen("C:\\LINKED.TXT", &file, &action, 0, FILE_NORMAL,
                          OPEN_ACTION_OPEN_IF_EXISTS, access | OPEN_SHARE_DENYNONE, nullptr),
                  ERROR_ACCESS_DENIED);
    }
    EXPECT_EQ(Create("C:\\LINKED.TXT"), ERROR_ACCESS_DENIED);
    for (const char* mode : {"wb", "ab", "r+b", "w", "a+"})
        EXPECT_EQ(Os2Fopen("C:\\LINKED.TXT", mode), nullptr) << mode;
    EXPECT_EQ(TestMachine::Read(outside), "outside");

    // Reading is harmless, and so are deleting and copying over it (a new file takes the name).
    OS2FILE* f = Os2Fopen("C:\\LINKED.TXT", "rb");
    ASSERT_NE(f, nullptr);
    Os2Fclose(f);
    m.Put('C', "NEW.TXT", "new");
    EXPECT_EQ(DosCopy("C:\\NEW.TXT", "C:\\LINKED.TXT", DCPY_EXISTING), NO_ERROR);
    EXPECT_EQ(TestMachine::Read(outside), "outside");
    EXPECT_EQ(TestMachine::Read(m.Drive('C') / "LINKED.TXT"), "new");
}

} // namespace
