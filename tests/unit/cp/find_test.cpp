/*
 * Checks the directory search calls against a drive built by TestMachine. FindAll runs
 * DosFindFirst and then DosFindNext, one entry per call, and closes the handle. A table of masks
 * and attribute filters compares the names it collects and the code that ended the search. The
 * fixture makes a plain file, a hidden system file and a folder holding a file and a subfolder.
 * Other tests check listing order for names that share a prefix or differ only in case, and one
 * call filling a buffer with several chained entries under a relative mask.
 */
#include "os2_cp.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// One entry per call, as the directory browser asks; the error that ended the search or 0.
std::vector<std::string> FindAll(const std::string& mask, ULONG filter, APIRET& firstRc) {
    std::vector<std::string> names;
    FILEFINDBUF3 buffer;
    HDIR dir = HDIR_CREATE;
    ULONG count = 1;
    firstRc =
        DosFindFirst(mask.c_str(), &dir, filter, &buffer, sizeof buffer, &count, FIL_STANDARD);
    // On a failed first call the function returns at once with no DosFindClose, an empty list and
    // the code left in firstRc, such as ERROR_NO_MORE_FILES when nothing matches.
    if (firstRc != NO_ERROR) return names;
    do {
        EXPECT_EQ(count, 1u);
        // cchName must equal the length of the terminated name, so a count that includes the
        // terminator or stops short fails here.
        EXPECT_EQ(buffer.cchName, std::strlen(buffer.achName));
        names.push_back(buffer.achName);
        // count is both in and out: it is reset to 1 before each DosFindNext so every call asks
        // for exactly one entry, and the loop stops on the first code other than NO_ERROR.
        count = 1;
    } while (DosFindNext(dir, &buffer, sizeof buffer, &count) == NO_ERROR);
    EXPECT_EQ(DosFindClose(dir), NO_ERROR);
    return names;
}

// rc is the code of the first call, and names lists the expected entries in listing order.
struct FindCase {
    std::string mask;
    ULONG filter;
    APIRET rc;
    std::vector<std::string> names;
};

class Find : public ::testing::Test {
protected:
    void SetUp() override {
        m_.Put('C', "a.txt");
        m_.Put('C', "H.SYS");
        // x.dat holds five bytes, which the buffer test checks through cbFile.
        m_.Put('C', "Dir1/x.dat", "12345");
        // Sub makes Dir1 list ".", "..", "Sub" and "x.dat".
        std::filesystem::create_directories(m_.Drive('C') / "Dir1/Sub");
        FILESTATUS3 status;
        ASSERT_EQ(DosQueryPathInfo("C:\\H.SYS", FIL_STANDARD, &status, sizeof status), NO_ERROR);
        // Both bits are set, so H.SYS only shows when the filter allows both: FILE_HIDDEN alone
        // leaves it out.
        status.attrFile = FILE_HIDDEN | FILE_SYSTEM;
        ASSERT_EQ(DosSetPathInfo("C:\\H.SYS", FIL_STANDARD, &status, sizeof status, 0), NO_ERROR);
    }
    TestMachine m_;
};

TEST_F(Find, NamesByMaskAndAttributeFilter) {
    // MUST_HAVE_DIRECTORY requires the bit and FILE_DIRECTORY allows it, so only folders pass:
    // "C:\*" gives just "Dir1".
    const ULONG dirsOnly = MUST_HAVE_DIRECTORY | FILE_DIRECTORY;
    const std::vector<FindCase> cases = {
        // A drive's root lists no "." and "..".
        {"C:\\*", FILE_DIRECTORY, NO_ERROR, {"a.txt", "Dir1"}},
        {"C:\\*", dirsOnly, NO_ERROR, {"Dir1"}},
        {"C:\\*.*", FILE_HIDDEN | FILE_SYSTEM, NO_ERROR, {"a.txt", "H.SYS"}},
        {"C:\\*", FILE_HIDDEN, NO_ERROR, {"a.txt"}}, // system too is needed for H.SYS
        {"C:\\*", MUST_HAVE_HIDDEN | FILE_HIDDEN | FILE_SYSTEM, NO_ERROR, {"H.SYS"}},
        {"C:\\DIR1\\*", dirsOnly, NO_ERROR, {".", "..", "Sub"}},
        {"C:\\dir1\\*", FILE_NORMAL, NO_ERROR, {"x.dat"}},
        {"C:\\Dir1\\?.DAT", FILE_NORMAL, NO_ERROR, {"x.dat"}},
        {"C:\\Dir1\\*.*", FILE_DIRECTORY, NO_ERROR, {".", "..", "Sub", "x.dat"}},
        {"C:\\Dir1\\Sub\\*.*", dirsOnly, NO_ERROR, {".", ".."}},
        {"C:\\Dir1\\Sub\\*.*", FILE_NORMAL, ERROR_NO_MORE_FILES, {}},
        {"C:\\*.XYZ", FILE_DIRECTORY, ERROR_NO_MORE_FILES, {}},
        {"C:\\Missing\\*", FILE_DIRECTORY, ERROR_PATH_NOT_FOUND, {}},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.mask + " filter " + std::to_string(c.filter));
        APIRET rc;
        EXPECT_EQ(FindAll(c.mask, c.filter, rc), c.names);
        EXPECT_EQ(rc, c.rc);
    }
}

TEST_F(Find, NamesComeInHpfsOrderEvenWhereTheirFirstBytesAgree) {
    // Case ignored first, then byte order; names that agree in their first eight bytes, or
    // differ in case alone, are told apart by the rest.
    for (const char* name :
         {"LongName.B", "longname.a", "~x", "LONGNAME.A", "Longname", "B", "longnam", "a"})
        m_.Put('C', std::string("Order/") + name);
    APIRET rc;
    EXPECT_EQ(FindAll("C:\\Order\\*", FILE_NORMAL, rc),
              (std::vector<std::string>{"a", "B", "longnam", "Longname", "LONGNAME.A", "longname.a",
                                        "LongName.B", "~x"}));
}

TEST_F(Find, SeveralEntriesInOneBufferAndRelativeMasks) {
    ASSERT_EQ(DosSetCurrentDir("C:\\DIR1"), NO_ERROR);
    // The buffer is aligned because entries in it are read through FILEFINDBUF3 pointers.
    alignas(4) unsigned char buffer[4096];
    HDIR dir = HDIR_SYSTEM;
    // count asks for at most 10 entries; Dir1 has four, so the call returns 4.
    ULONG count = 10;
    ASSERT_EQ(DosFindFirst("*", &dir, FILE_DIRECTORY, buffer, sizeof buffer, &count, FIL_STANDARD),
              NO_ERROR);
    // HDIR_SYSTEM is used as the handle itself and comes back unchanged.
    EXPECT_EQ(dir, HDIR(HDIR_SYSTEM));
    ASSERT_EQ(count, 4u);
    std::vector<std::string> names;
    const auto* entry = reinterpret_cast<const FILEFINDBUF3*>(buffer);
    for (ULONG i = 0; i < count; ++i) {
        names.push_back(entry->achName);
        if (std::string(entry->achName) == "x.dat") {
            EXPECT_EQ(entry->cbFile, 5u);
            EXPECT_EQ(entry->attrFile & FILE_DIRECTORY, 0u);
        }
        // The offset is only followed before the last entry, so after the loop entry points at the
        // last one, whose offset must be zero.
        if (i + 1 < count) {
            ASSERT_NE(entry->oNextEntryOffset, 0u);
            entry = reinterpret_cast<const FILEFINDBUF3*>(
                reinterpret_cast<const unsigned char*>(entry) + entry->oNextEntryOffset);
        }
    }
    EXPECT_EQ(entry->oNextEntryOffset, 0u);
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "Sub", "x.dat"}));
    count = 1;
    // The first call already delivered all four entries, so the next one reports
    // ERROR_NO_MORE_FILES.
    EXPECT_EQ(DosFindNext(dir, buffer, sizeof buffer, &count), ERROR_NO_MORE_FILES);
    EXPECT_EQ(DosFindClose(dir), NO_ERROR);
    // A second close of the same handle fails with ERROR_INVALID_HANDLE.
    EXPECT_EQ(DosFindClose(dir), ERROR_INVALID_HANDLE);
}

} // namespace
