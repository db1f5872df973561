// Taking an installation's CONFIG.SYS edits back, from its records and the file it started from.
#include "config_restore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Both helpers build a record whose second field is C:\CONFIG.SYS, a comma, then the line: Add for
// a line the installation put in, Rem for one it took out.
LogRecord Add(const std::string& line) {
    return {"<CFAddLine>", "C:\\CONFIG.SYS," + line, true};
}
LogRecord Rem(const std::string& line) {
    return {"<CFRemLine>", "C:\\CONFIG.SYS," + line, true};
}

// One single-installation scenario: before and records form its ConfigEdits, now is the input to
// ReverseConfigEdits, and expected is what it must return on both runs.
struct Case {
    const char* what;
    Lines before; // the file the installation started from
    std::vector<LogRecord> records;
    Lines now;      // the file as it is at the removal
    Lines expected; // after the edits are taken back
};

const Lines kBefore = {"IFS=HPFS.IFS", "DEVICE=C:\\OS2\\OLD.SYS", "LIBPATH=.;C:\\OS2\\DLL;",
                       "SET A=1", "REM end"};

// A Rem followed by an Add of the same text records a line moved to the end. A Rem and an Add of
// different texts record a rewrite, which goes back to the old line's place.
const Case kCases[] = {
    {"an appended line goes",
     kBefore,
     {Add("DEVICE=C:\\OS2\\VODEZIV.IVA")},
     {"IFS=HPFS.IFS", "DEVICE=C:\\OS2\\OLD.SYS", "LIBPATH=.;C:\\OS2\\DLL;", "SET A=1", "REM end",
      "DEVICE=C:\\OS2\\VODEZIV.IVA"},
     kBefore},
    {"a line moved to the end goes back between its neighbours",
     kBefore,
     {Rem("DEVICE=C:\\OS2\\OLD.SYS"), Add("DEVICE=C:\\OS2\\OLD.SYS")},
     {"IFS=HPFS.IFS", "LIBPATH=.;C:\\OS2\\DLL;", "SET A=1", "REM end", "DEVICE=C:\\OS2\\OLD.SYS"},
     kBefore},
    {"a SET and a list statement get their old texts in place",
     kBefore,
     {Rem("SET A=1"), Add("SET A=2"), Rem("LIBPATH=.;C:\\OS2\\DLL;"),
      Add("LIBPATH=.;C:\\OS2\\DLL;C:\\ORV;")},
     {"IFS=HPFS.IFS", "DEVICE=C:\\OS2\\OLD.SYS", "LIBPATH=.;C:\\OS2\\DLL;C:\\ORV;", "SET A=2",
      "REM end"},
     kBefore},
    {"lines the user added since stay",
     kBefore,
     {Add("DEVICE=C:\\OS2\\VODEZIV.IVA")},
     {"IFS=HPFS.IFS", "DEVICE=C:\\OS2\\OLD.SYS", "LIBPATH=.;C:\\OS2\\DLL;", "SET A=1", "REM end",
      "DEVICE=C:\\OS2\\VODEZIV.IVA", "SET MINE=1"},
     {"IFS=HPFS.IFS", "DEVICE=C:\\OS2\\OLD.SYS", "LIBPATH=.;C:\\OS2\\DLL;", "SET A=1", "REM end",
      "SET MINE=1"}},
    {"a removed line whose neighbours are gone comes back at the end",
     {"A", "B", "C"},
     {Rem("B")},
     {"X"},
     {"X", "B"}},
    {"the first line comes back first", {"A", "B"}, {Rem("A")}, {"B"}, {"A", "B"}},
    {"a line the user took out himself is not put back twice",
     kBefore,
     {Rem("DEVICE=C:\\OS2\\OLD.SYS"), Add("DEVICE=C:\\OS2\\OLD.SYS")},
     kBefore,
     kBefore},
    {"lines compare without regard to case", {"A"}, {Add("device=x")}, {"A", "DEVICE=X"}, {"A"}},
};

// Running the reversal again on its own result must change nothing, so taking the edits back twice
// does no harm.
TEST(ConfigRestore, EditsAreTakenBackAndTakingThemBackAgainChangesNothing) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::vector<ConfigEdits> edits = {{c.records, c.before}};
        const Lines once = ReverseConfigEdits(c.now, edits);
        EXPECT_EQ(once, c.expected);
        EXPECT_EQ(ReverseConfigEdits(once, edits), c.expected);
    }
}

TEST(ConfigRestore, TwoInstallationsAreTakenBackNewestFirst) {
    // The first put its line in; the second moved it to the end and added one of its own.
    const Lines start = {"A", "B"};
    const ConfigEdits first = {{Add("DEVICE=X")}, start};
    const ConfigEdits second = {{Rem("DEVICE=X"), Add("DEVICE=X"), Add("DEVICE=Y")},
                                {"A", "B", "DEVICE=X"}};
    // The edit sets are passed newest first. Undoing second gives {A, B, DEVICE=X}, its own
    // starting file, and undoing first then removes DEVICE=X, which leaves start.
    EXPECT_EQ(ReverseConfigEdits({"A", "B", "DEVICE=X", "DEVICE=Y"}, {second, first}), start);
}

} // namespace
