#include "os2_cp.h"
#include "test_machine.h"
#include "unnamed_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::size_t EntriesIn(const fs::path& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++count;
    return count;
}

APIRET Write(HFILE file, const char* text) {
    ULONG written = 0;
    return DosWrite(file, text, static_cast<ULONG>(std::strlen(text)), &written);
}

TEST(UnnamedFiles, ShowOnlyOnceNamedAndVanishWhenClosedUnnamed) {
    TestMachine m;
    fs::create_directories(m.Drive('C') / "DIR");
    HFILE kept = 0, dropped = 0;
    ASSERT_EQ(DosOpenUnnamed("C:\\DIR\\KEPT.TXT", &kept, OPEN_ACTION_OPEN_IF_EXISTS), NO_ERROR);
    ASSERT_EQ(DosOpenUnnamed("C:\\DIR\\DROPPED.TXT", &dropped, OPEN_ACTION_OPEN_IF_EXISTS),
              NO_ERROR);
    ASSERT_EQ(Write(kept, "whole"), NO_ERROR);
    ASSERT_EQ(Write(dropped, "half"), NO_ERROR);
    EXPECT_EQ(EntriesIn(m.Drive('C') / "DIR"), 0u); // nothing under any name while written

    ASSERT_EQ(DosNameFile(kept, "C:\\DIR\\KEPT.TXT"), NO_ERROR);
    EXPECT_EQ(TestMachine::Read(m.Drive('C') / "DIR/KEPT.TXT"), "whole");
    FILESTATUS3 status{};
    EXPECT_EQ(DosQueryPathInfo("C:\\dir\\kept.txt", FIL_STANDARD, &status, sizeof status),
              NO_ERROR); // the folder's names know it at once
    EXPECT_EQ(DosNameFile(kept, "C:\\DIR\\AGAIN.TXT"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DosClose(kept), NO_ERROR);
    EXPECT_EQ(DosClose(dropped), NO_ERROR);
    EXPECT_EQ(EntriesIn(m.Drive('C') / "DIR"), 1u);
    EXPECT_EQ(TestMachine::Read(m.Drive('C') / "DIR/KEPT.TXT"), "whole");
}

TEST(UnnamedFiles, NamingNeverReplacesAnEntry) {
    TestMachine m;
    m.Put('C', "DIR/TAKEN.TXT", "theirs");
    fs::create_directories(m.Drive('C') / "DIR/FOLDER");
    m.Put('D', "ELSEWHERE.TXT", "d");
    // The name taken in any case, a folder in its place, or a name on another drive.
    const struct {
        const char* name;
        APIRET rc;
    } cases[] = {
        {"C:\\DIR\\TAKEN.TXT", ERROR_ACCESS_DENIED}, {"C:\\dir\\taken.txt", ERROR_ACCESS_DENIED},
        {"C:\\DIR\\FOLDER", ERROR_ACCESS_DENIED},    {"C:\\", ERROR_ACCESS_DENIED},
        {"D:\\NEW.TXT", ERROR_NOT_SAME_DEVICE},      {"C:\\MISSING\\NEW.TXT", ERROR_PATH_NOT_FOUND},
        {"C:\\DIR\\NUL", ERROR_INVALID_NAME},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HFILE file = 0;
        ASSERT_EQ(DosOpenUnnamed("C:\\DIR\\NEW.TXT", &file, OPEN_ACTION_OPEN_IF_EXISTS), NO_ERROR);
        ASSERT_EQ(Write(file, "ours"), NO_ERROR);
        EXPECT_EQ(DosNameFile(file, c.name), c.rc);
        EXPECT_EQ(DosClose(file), NO_ERROR);
    }
    EXPECT_EQ(TestMachine::Read(m.Drive('C') / "DIR/TAKEN.TXT"), "theirs");
    EXPECT_EQ(EntriesIn(m.Drive('C') / "DIR"), 2u);
    EXPECT_EQ(EntriesIn(m.Drive('D')), 1u);

    // A file opened by its name is not one to name.
    HFILE named = 0;
    ULONG action = 0;
    ASSERT_EQ(DosOpen("C:\\DIR\\OPEN.TXT", &named, &action, 0, FILE_NORMAL,
                      OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_FAIL_IF_EXISTS,
                      OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr),
              NO_ERROR);
    EXPECT_EQ(DosNameFile(named, "C:\\DIR\\OTHER.TXT"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DosClose(named), NO_ERROR);
    EXPECT_EQ(DosNameFile(named, "C:\\DIR\\OTHER.TXT"), ERROR_INVALID_HANDLE);
}

// Naming trusts the look at the folder that the open took while it is recent, and our own
// changes since; whatever else changed in between is still refused or noticed.
TEST(UnnamedFiles, NamingSeesWhatChangedSinceTheOpen) {
    using namespace std::chrono_literals;
    const struct Case {
        const char* what;
        void (*between)(const fs::path& folder); // after the open, before the naming
        APIRET rc;
        const char* left; // the file under the name, "" when none
        bool settled;     // the folder's change time old before the open: its index trusted
    } cases[] = {
        {"nothing", [](const fs::path&) {}, NO_ERROR, "ours", false},
        {"the name made from outside",
         [](const fs::path& folder) { TestMachine::WriteFile(folder / "NEW.TXT", "theirs"); },
         ERROR_ACCESS_DENIED, "theirs", false},
        {"the folder removed from outside", [](const fs::path& folder) { fs::remove_all(folder); },
         ERROR_PATH_NOT_FOUND, "", false},
        {"a case variant made by us",
         [](const fs::path&) {
             HFILE own = 0;
             ULONG action = 0;
             ASSERT_EQ(DosOpen("C:\\DIR\\new.txt", &own, &action, 0, FILE_NORMAL,
                               OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_FAIL_IF_EXISTS,
                               OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr),
                       NO_ERROR);
             DosClose(own);
         },
         ERROR_ACCESS_DENIED, "", false},
        {"a case variant made from outside after the look has aged",
         [](const fs::path& folder) {
             std::this_thread::sleep_for(80ms);
             TestMachine::WriteFile(folder / "New.Txt", "theirs");
         },
         ERROR_ACCESS_DENIED, "", true},
    };
    // Each as the folder's first file and as a later one (its folder then held open, and the
    // name resolved by the open taken again).
    for (const Case& c : cases)
        for (const int earlier : {0, 2}) {
            SCOPED_TRACE(c.what + std::string(earlier ? ", a later file" : ", the first file"));
            TestMachine m;
            const fs::path folder = m.Drive('C') / "DIR";
            fs::create_directories(folder);
            for (int i = 0; i < earlier; ++i) {
                const std::string name = "C:\\DIR\\EARLIER" + std::to_string(i);
                HFILE file = 0;
                ASSERT_EQ(DosOpenUnnamed(name.c_str(), &file, OPEN_ACTION_FAIL_IF_EXISTS),
                          NO_ERROR);
                ASSERT_EQ(DosNameFile(file, name.c_str()), NO_ERROR);
                ASSERT_EQ(DosClose(file), NO_ERROR);
            }
            if (c.settled) std::this_thread::sleep_for(80ms);
            HFILE file = 0;
            ASSERT_EQ(DosOpenUnnamed("C:\\DIR\\NEW.TXT", &file, OPEN_ACTION_FAIL_IF_EXISTS),
                      NO_ERROR);
            ASSERT_EQ(Write(file, "ours"), NO_ERROR);
            c.between(folder);
            EXPECT_EQ(DosNameFile(file, "C:\\DIR\\NEW.TXT"), c.rc);
            EXPECT_EQ(DosClose(file), NO_ERROR);
            if (*c.left)
                EXPECT_EQ(TestMachine::Read(folder / "NEW.TXT"), c.left);
            else
                EXPECT_FALSE(fs::exists(folder / "NEW.TXT"));
        }
}

// A name made from outside between two of our files in one folder is seen by the next open.
TEST(UnnamedFiles, ANameMadeFromOutsideBetweenTwoFilesIsSeen) {
    TestMachine m;
    const fs::path folder = m.Drive('C') / "DIR";
    fs::create_directories(folder);
    HFILE file = 0;
    ASSERT_EQ(DosOpenUnnamed("C:\\DIR\\FIRST.TXT", &file, OPEN_ACTION_FAIL_IF_EXISTS), NO_ERROR);
    ASSERT_EQ(DosNameFile(file, "C:\\DIR\\FIRST.TXT"), NO_ERROR);
    EXPECT_EQ(DosClose(file), NO_ERROR);
    TestMachine::WriteFile(folder / "second.txt", "theirs");
    EXPECT_EQ(DosOpenUnnamed("C:\\DIR\\SECOND.TXT", &file, OPEN_ACTION_FAIL_IF_EXISTS),
              ERROR_OPEN_FAILED);
    ASSERT_EQ(DosOpenUnnamed("C:\\DIR\\THIRD.TXT", &file, OPEN_ACTION_FAIL_IF_EXISTS), NO_ERROR);
    EXPECT_EQ(DosNameFile(file, "C:\\DIR\\second.TXT"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DosNameFile(file, "C:\\DIR\\THIRD.TXT"), NO_ERROR);
    EXPECT_EQ(DosClose(file), NO_ERROR);
    EXPECT_EQ(EntriesIn(folder), 3u);
    EXPECT_EQ(TestMachine::Read(folder / "second.txt"), "theirs");
}

// Files of one folder are made and named through a descriptor held on the folder while its path
// was seen to lead there just before. A folder put in its place from outside takes the next files
// once that moment has passed, and at once when the folder held was removed.
TEST(UnnamedFiles, AFolderReplacedFromOutsideTakesTheNextFiles) {
    using namespace std::chrono_literals;
    const struct Case {
        const char* what;
        void (*replace)(const fs::path& folder);
        std::chrono::milliseconds wait;
    } cases[] = {
        {"moved away, another made in its place",
         [](const fs::path& folder) {
             fs::rename(folder, folder.parent_path() / "OLD");
             fs::create_directory(folder);
         },
         80ms},
        {"removed and made again",
         [](const fs::path& folder) {
             fs::remove_all(folder);
             fs::create_directory(folder);
         },
         0ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestMachine m;
        const fs::path folder = m.Drive('C') / "DIR/SUB";
        fs::create_directories(folder);
        auto install = [](const std::string& name) {
            HFILE file = 0;
            ASSERT_EQ(DosOpenUnnamed(name.c_str(), &file, OPEN_ACTION_FAIL_IF_EXISTS), NO_ERROR);
            ASSERT_EQ(Write(file, "ours"), NO_ERROR);
            EXPECT_EQ(DosNameFile(file, name.c_str()), NO_ERROR);
            EXPECT_EQ(DosClose(file), NO_ERROR);
        };
        for (int i = 0; i < 3; ++i)
            install("C:\\DIR\\SUB\\F" + std::to_string(i) + ".TXT");
        c.replace(folder);
        std::this_thread::sleep_for(c.wait);
        install("C:\\DIR\\SUB\\NEXT.TXT");
        EXPECT_EQ(TestMachine::Read(folder / "NEXT.TXT"), "ours");
        EXPECT_EQ(EntriesIn(folder), 1u);
    }
}

// Files made without a name in one folder, one after the other, as an extraction makes them:
// each, once named, is the open file it is for every call by name (the first one made in a
// folder is asked which host file it is, the next ones learn it only then), and each takes a
// normal file's attributes whatever permissions the host gave it.
TEST(UnnamedFiles, EachFileOfAFolderIsItselfAndNormal) {
    for (const mode_t mask : {mode_t{022}, mode_t{0222}}) {
        SCOPED_TRACE(mask);
        TestMachine m;
        fs::create_directories(m.Drive('C') / "DIR");
        const mode_t before = ::umask(mask);
        HFILE files[3] = {};
        for (int i = 0; i < 3; ++i) {
            const std::string name = "C:\\DIR\\F" + std::to_string(i) + ".TXT";
            ASSERT_EQ(DosOpenUnnamed(name.c_str(), &files[i], OPEN_ACTION_FAIL_IF_EXISTS),
                      NO_ERROR);
            ASSERT_EQ(Write(files[i], "data"), NO_ERROR);
            FILESTATUS3 status{};
            status.attrFile = FILE_NORMAL;
            ASSERT_EQ(DosSetFileInfo(files[i], FIL_STANDARD, &status, sizeof status), NO_ERROR);
            ASSERT_EQ(DosNameFile(files[i], name.c_str()), NO_ERROR);
        }
        ::umask(before);
        for (int i = 0; i < 3; ++i) {
            const std::string name = "C:\\DIR\\F" + std::to_string(i) + ".TXT";
            SCOPED_TRACE(name);
            FILESTATUS3 status{};
            ASSERT_EQ(DosQueryPathInfo(name.c_str(), FIL_STANDARD, &status, sizeof status),
                      NO_ERROR);
            EXPECT_EQ(status.attrFile, ULONG(FILE_NORMAL));
            // Opened denying writes to others: refused while open, free once closed.
            HFILE other = 0;
            ULONG action = 0;
            EXPECT_EQ(DosOpen(name.c_str(), &other, &action, 0, FILE_NORMAL,
                              OPEN_ACTION_OPEN_IF_EXISTS,
                              OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr),
                      ERROR_SHARING_VIOLATION);
            EXPECT_EQ(DosDelete(name.c_str()), ERROR_SHARING_VIOLATION);
            EXPECT_EQ(DosClose(files[i]), NO_ERROR);
            EXPECT_EQ(DosDelete(name.c_str()), NO_ERROR);
        }
    }
}

TEST(UnnamedFiles, OpeningNeedsTheFolderAndCanBeRefused) {
    TestMachine m;
    HFILE file = 0;
    EXPECT_EQ(DosOpenUnnamed("C:\\MISSING\\A.TXT", &file, OPEN_ACTION_OPEN_IF_EXISTS),
              ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(DosOpenUnnamed("C:\\", &file, OPEN_ACTION_OPEN_IF_EXISTS), ERROR_ACCESS_DENIED);
    // An existing name, in any case, refuses the open only when asked to.
    m.Put('C', "THERE.TXT", "there");
    EXPECT_EQ(DosOpenUnnamed("C:\\there.txt", &file, OPEN_ACTION_FAIL_IF_EXISTS),
              ERROR_OPEN_FAILED);
    EXPECT_EQ(DosOpenUnnamed("C:\\THERE.TXT", &file, OPEN_ACTION_CREATE_IF_NEW),
              ERROR_INVALID_PARAMETER);
    ASSERT_EQ(DosOpenUnnamed("C:\\there.txt", &file, OPEN_ACTION_OPEN_IF_EXISTS), NO_ERROR);
    EXPECT_EQ(DosClose(file), NO_ERROR);
    ASSERT_EQ(DosOpenUnnamed("C:\\NEW.TXT", &file, OPEN_ACTION_FAIL_IF_EXISTS), NO_ERROR);
    EXPECT_EQ(DosClose(file), NO_ERROR);
    EXPECT_EQ(TestMachine::Read(m.Drive('C') / "THERE.TXT"), "there");
    cp::RefuseUnnamedFiles(true);
    EXPECT_EQ(DosOpenUnnamed("C:\\A.TXT", &file, OPEN_ACTION_OPEN_IF_EXISTS), ERROR_NOT_SUPPORTED);
    cp::RefuseUnnamedFiles(false);
    ASSERT_EQ(DosOpenUnnamed("C:\\A.TXT", &file, OPEN_ACTION_OPEN_IF_EXISTS), NO_ERROR);
    EXPECT_EQ(DosClose(file), NO_ERROR);
}

// The name is given through /proc, which needs no privilege: a user without the right to search
// every folder names files as well as root does.
TEST(UnnamedFiles, NamedByAnUnprivilegedUser) {
    TestMachine m;
    fs::create_directories(m.Drive('C') / "OPEN");
    if (::geteuid() == 0) {
        // The way to the folder open to everyone, the folder writable by everyone.
        for (fs::path at = m.Drive('C'); at != m.Folder().parent_path(); at = at.parent_path())
            fs::permissions(at, fs::perms::others_exec, fs::perm_options::add);
        fs::permissions(m.Drive('C') / "OPEN", fs::perms::all);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
            HFILE file = 0;
            if (DosOpenUnnamed("C:\\OPEN\\MINE.TXT", &file, OPEN_ACTION_OPEN_IF_EXISTS) != NO_ERROR)
                ::_exit(4);
            if (Write(file, "user") != NO_ERROR) ::_exit(5);
            if (DosNameFile(file, "C:\\OPEN\\MINE.TXT") != NO_ERROR) ::_exit(6);
            ::_exit(DosClose(file) == NO_ERROR ? 0 : 7);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 3) << "could not become an unprivileged user";
        EXPECT_EQ(WEXITSTATUS(status), 0);
    } else {
        HFILE file = 0;
        ASSERT_EQ(DosOpenUnnamed("C:\\OPEN\\MINE.TXT", &file, OPEN_ACTION_OPEN_IF_EXISTS),
                  NO_ERROR);
        ASSERT_EQ(Write(file, "user"), NO_ERROR);
        EXPECT_EQ(DosNameFile(file, "C:\\OPEN\\MINE.TXT"), NO_ERROR);
        EXPECT_EQ(DosClose(file), NO_ERROR);
    }
    EXPECT_EQ(TestMachine::Read(m.Drive('C') / "OPEN/MINE.TXT"), "user");
}

} // namespace
