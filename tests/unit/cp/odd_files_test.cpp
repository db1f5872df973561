// What the host can hold where an OS/2 program expects a file: folders, FIFOs, sockets, device
// nodes, and links whose target lies outside the drive. None may crash, block or leak outside.
#include "drive_paths.h"
#include "ftp_client.h"
#include "os2_cp.h"
#include "os2_process.h"
#include "os2_stdio.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Makes the odd entry; false when the host does not let us (a device node needs privileges).
using Maker = bool (*)(const fs::path&);

bool MakeFolder(const fs::path& p) {
    return fs::create_directory(p);
}
bool MakeFifo(const fs::path& p) {
    return ::mkfifo(p.c_str(), 0644) == 0;
}
bool MakeSocket(const fs::path& p) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path holds a terminated string, so a path as long as the field cannot be bound and the
    // kind is skipped.
    if (p.native().size() >= sizeof address.sun_path) return false;
    std::strcpy(address.sun_path, p.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound =
        fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    // Closing the descriptor leaves the socket file on disk, which is all the test needs.
    if (fd >= 0) ::close(fd); // the socket file stays
    return bound;
}
bool MakeDeviceNode(const fs::path& p) {
    return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; // what /dev/null is
}

// Opens and at once closes on success, so only the return code matters to the callers.
APIRET Open(const char* name, ULONG flags, ULONG mode) {
    HFILE file = 0;
    ULONG action = 0;
    const APIRET rc = DosOpen(name, &file, &action, 0, FILE_NORMAL, flags, mode, nullptr);
    if (rc == NO_ERROR) DosClose(file);
    return rc;
}

TEST(OddFiles, OpenAndReadCallsRefuseWhatIsNotAFile) {
    struct Kind {
        const char* name;
        Maker make;
    };
    const Kind kinds[] = {{"folder", MakeFolder},
                          {"fifo", MakeFifo},
                          {"socket", MakeSocket},
                          {"device node", MakeDeviceNode}};
    const ULONG openIfExists = OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW;
    const ULONG replace = OPEN_ACTION_REPLACE_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW;
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // A fresh TestMachine for each kind, so every kind starts from an empty drive.
        TestMachine m;
        fs::create_directories(m.Drive('C') / "OS2/INSTALL");
        // Every kind takes the place of SYSLEVEL.OS2, the file DosQuerySysInfo reads later.
        const fs::path host = m.Drive('C') / "OS2/INSTALL/SYSLEVEL.OS2";
        if (!kind.make(host)) {
            std::printf("[  SKIPPED ] %s: the host refuses to make one here\n", kind.name);
            continue;
        }
        // A call that blocks ends the whole test run here instead of hanging it.
        ::alarm(20);
        const char* name = "C:\\OS2\\INSTALL\\SYSLEVEL.OS2";
        EXPECT_EQ(Open(name, openIfExists, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE),
                  ERROR_ACCESS_DENIED);
        EXPECT_EQ(Open(name, openIfExists, OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE),
                  ERROR_ACCESS_DENIED);
        // Even replace-or-create over an entry that is not a file gets ERROR_ACCESS_DENIED instead
        // of replacing it.
        EXPECT_EQ(Open(name, replace, OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE),
                  ERROR_ACCESS_DENIED);
        // Read, append and write modes must all fail. Any stream that does open is closed so the
        // next kind starts clean.
        for (const char* mode : {"rb", "r", "ab", "wb"}) {
            OS2FILE* f = Os2Fopen(name, mode);
            EXPECT_EQ(f, nullptr) << mode;
            if (f) Os2Fclose(f);
        }
        // The copy must fail and leave no COPY.OS2 behind.
        EXPECT_NE(DosCopy(name, "C:\\COPY.OS2", DCPY_EXISTING), NO_ERROR);
        EXPECT_FALSE(fs::exists(m.Drive('C') / "COPY.OS2"));
        // The system information reads the file behind the boot drive's Warp level.
        ULONG minor = 0;
        EXPECT_EQ(DosQuerySysInfo(QSV_VERSION_MINOR, QSV_VERSION_MINOR, &minor, sizeof minor),
                  NO_ERROR);
        EXPECT_EQ(minor, 40u); // as for a missing file
        // The FTP fetch given this name returns -1 and reports the LocalFile error.
        EXPECT_EQ(cp::FtpGetEntry("127.0.0.1", "u", "p", nullptr, name, "x", "a", T_BINARY), -1);
        EXPECT_EQ(cp::LastFtpError(), cp::FtpError::LocalFile);
        ::alarm(0);
    }
}

TEST(OddFiles, LinksOutsideTheDriveAreRefusedWhetherOrNotTheirTargetExists) {
    TestMachine m;
    const fs::path c = m.Drive('C');
    const fs::path outside = m.Folder() / "outside";
    fs::create_directories(outside);
    TestMachine::WriteFile(outside / "there.txt", "secret bytes");
    fs::create_symlink(outside / "missing.txt", c / "Gone");         // absolute, dangling
    fs::create_symlink("../../outside/missing.txt", c / "GoneRel");  // relative, dangling
    fs::create_symlink(outside / "nodir" / "x.txt", c / "GoneDeep"); // even its folder is missing
    fs::create_symlink("Gone", c / "Hop");                           // inside, onto one that leaves
    fs::create_symlink("Loop", c / "Loop");
    fs::create_symlink(outside / "there.txt", c / "There");
    fs::create_symlink("NEW.TXT", c / "Later"); // dangling but inside: fine
    fs::create_directories(c / "Sub");
    fs::create_symlink("../Gone", c / "Sub" / "Back");

    struct Case {
        const char* name;
        APIRET rc;
    };
    // Every link that leads off the drive is refused: directly, relatively, through another link
    // or by looping onto itself. Only Later, which stays inside, resolves.
    for (const Case& k :
         {Case{"C:\\Gone", ERROR_ACCESS_DENIED}, Case{"C:\\GoneRel", ERROR_ACCESS_DENIED},
          Case{"C:\\GoneDeep", ERROR_ACCESS_DENIED}, Case{"C:\\Hop", ERROR_ACCESS_DENIED},
          Case{"C:\\Loop", ERROR_ACCESS_DENIED}, Case{"C:\\There", ERROR_ACCESS_DENIED},
          Case{"C:\\Sub\\Back", ERROR_ACCESS_DENIED}, Case{"C:\\Later", NO_ERROR}}) {
        SCOPED_TRACE(k.name);
        cp::ResolvedPath path;
        // ResolvePath and a create through DosOpen must give the same code for each link.
        EXPECT_EQ(cp::ResolvePath(k.name, path), k.rc);
        const APIRET created =
            Open(k.name, OPEN_ACTION_REPLACE_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
                 OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE);
        EXPECT_EQ(created, k.rc);
    }
    // The create through Later makes NEW.TXT on the drive, while nothing appears outside and
    // there.txt keeps its bytes.
    EXPECT_TRUE(fs::exists(c / "NEW.TXT")); // made through the link that stays inside
    EXPECT_FALSE(fs::exists(outside / "missing.txt"));
    EXPECT_FALSE(fs::exists(outside / "nodir"));
    EXPECT_EQ(TestMachine::Read(outside / "there.txt"), "secret bytes");
}

TEST(OddFiles, ListingsShowNothingOfATargetOutsideTheDrive) {
    TestMachine m;
    const fs::path outside = m.Folder() / "outside";
    fs::create_directories(outside / "folder");
    TestMachine::WriteFile(outside / "big.txt", std::string(12345, 'x'));
    fs::create_symlink(outside / "big.txt", m.Drive('C') / "Big");
    fs::create_symlink(outside / "folder", m.Drive('C') / "Folder");
    fs::create_symlink(outside / "gone", m.Drive('C') / "Gone");
    m.Put('C', "Real.txt", "abc");
    fs::create_symlink("Real.txt", m.Drive('C') / "Alias");

    std::vector<std::pair<std::string, ULONG>> found;
    FILEFINDBUF3 buffer;
    HDIR dir = HDIR_CREATE;
    ULONG count = 1;
    APIRET rc =
        DosFindFirst("C:\\*", &dir, FILE_DIRECTORY, &buffer, sizeof buffer, &count, FIL_STANDARD);
    // The loop collects entries until the first error code, which is not checked.
    while (rc == NO_ERROR) {
        found.emplace_back(buffer.achName, buffer.cbFile);
        count = 1;
        rc = DosFindNext(dir, &buffer, sizeof buffer, &count);
    }
    DosFindClose(dir);
    // Big, Folder and Gone point off the drive and do not appear at all. Alias points inside and
    // reports Real.txt's 3-byte size.
    const std::vector<std::pair<std::string, ULONG>> expected = {{"Alias", 3}, {"Real.txt", 3}};
    EXPECT_EQ(found, expected);
}

} // namespace
