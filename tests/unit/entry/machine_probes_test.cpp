// The probes the wizard calls later: an earlier installation's directory from the install log,
// whether the product's driver is loaded, and the FTP client library.
#include "boot_drive.h"
#include "driver_probe.h"
#include "entry_machine.h"
#include "ftp_probe.h"
#include "previous_install.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A log section as the installer writes it, around the given record lines.
std::string Section(const std::string& records, const char* ending = "<End>\r\n") {
    // The default ending closes the section with <End>. Passing "" leaves it unfinished, as the
    // "last line without its line end" case needs.
    return "[Kelvane Oravel]\r\n<Version>,7.1\r\n<Start>\r\n" + records + ending;
}

// The later section has no <NewDir> record, yet its qzoption.exe record makes it the answer over
// C:\ORV.
const std::string kTwoInstallations = Section("<NewDir>,C:\\ORV\r\n"
                                              "<FileInst>,C:\\ORV\\qzoption.exe\r\n"
                                              "<FileInst>,C:\\ORV\\readme.txt\r\n") +
                                      Section("<FileInst>,E:\\APPS\\ORV 71\\qzoption.exe\r\n"
                                              "<FileInst>,E:\\APPS\\ORV 71\\disk\\setup.cmd\r\n");

// The default is ORV on the boot drive. A record counts only inside a section, only at the start
// of its line, with a comma, a backslash before the exact-case name, and a line end. A section
// marked <Removed> is ignored, and the last such record wins.
TEST(MachineProbes, PreviousInstallDirIsTheLastCompleteQzoptionRecord) {
    struct Case {
        const char* what;
        char bootDrive;
        std::string log; // empty: no log at all
        const char* expected;
    } cases[] = {
        {"two installations", 'C', kTwoInstallations, "E:\\APPS\\ORV 71"},
        {"no log", 'C', "", "C:\\ORV"},
        {"no log, boot drive D", 'D', "", "D:\\ORV"},
        {"log on boot drive D", 'D', Section("<FileInst>,D:\\ORV\\qzoption.exe\r\n"), "D:\\ORV"},
        {"last line without its line end", 'C',
         Section("<FileInst>,D:\\A\\qzoption.exe\r\n<FileInst>,D:\\B\\qzoption.exe", ""), "D:\\A"},
        // The desktop object's record names the program among other values: it is no file record.
        {"a completed installation with its desktop objects", 'C',
         Section("<FileInst>,D:\\ORV\\qzoption.exe\r\n"
                 "<WPSProgramAdd>,Oravel^Options,D:\\ORV\\qzoption.exe,D:\\ORV\\icons\\options.ico,"
                 "<ORV_FOLDER>,<ORV_OPTIONS>,STARTUPDIR=D:\\ORV\r\n"),
         "D:\\ORV"},
        {"a run whose files were removed again", 'C',
         Section("<FileInst>,D:\\ORV\\qzoption.exe\r\n") +
             Section("<FileInst>,E:\\X\\qzoption.exe\r\n", "<Removed>\r\n<End>\r\n"),
         "D:\\ORV"},
        {"record outside a section", 'C', "<FileInst>,D:\\A\\qzoption.exe\r\n", "C:\\ORV"},
        {"record not starting with <", 'C', Section(" <FileInst>,D:\\A\\qzoption.exe\r\n"),
         "C:\\ORV"},
        {"name in another case", 'C', Section("<FileInst>,D:\\A\\QZOPTION.EXE\r\n"), "C:\\ORV"},
        {"record without a comma", 'C', Section("<FileInst> D:\\A\\qzoption.exe\r\n"), "C:\\ORV"},
        {"record without a backslash", 'C', Section("<FileInst>,qzoption.exe\r\n"), "C:\\ORV"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EntryMachine m(c.bootDrive);
        // The log is placed on the case's boot drive, and PatchBootDrive runs for each fresh
        // machine before the probe.
        if (!c.log.empty()) m.Put(c.bootDrive, "OS2/INSTALL/KVINST.LOG", c.log);
        PatchBootDrive();
        EXPECT_STREQ(FindPreviousInstallDir(), c.expected);
    }
}

TEST(MachineProbes, OverlongDirectoryKeepsTheDefault) {
    EntryMachine m('C');
    // The drive prefix plus kInstallDirSize characters cannot fit in the result, so the default
    // C:\ORV is kept.
    std::string dir = "D:\\" + std::string(kInstallDirSize, 'a');
    m.Put('C', "OS2/INSTALL/KVINST.LOG", Section("<FileInst>," + dir + "\\qzoption.exe\r\n"));
    PatchBootDrive();
    EXPECT_STREQ(FindPreviousInstallDir(), "C:\\ORV");
}

TEST(MachineProbes, DriverIsLoadedOnlyWhileItsModuleIs) {
    struct Case {
        const char* modules;
        int loaded;
    } cases[] = {
        {"[modules]\nloaded = [\"ZIZORO.DLL\"]\n", 1},
        {"[modules]\nloaded = [\"PMMERGE.DLL\"]\n", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modules);
        // The module list comes from the machine's configuration. Only ZIZORO.DLL in the loaded
        // list makes the driver count as loaded, and an empty configuration counts as not loaded.
        EntryMachine m('C', -1, c.modules);
        EXPECT_EQ(IsDriverLoaded(), c.loaded);
    }
}

TEST(MachineProbes, FtpClientIsAvailableOnlyWhenItsLibraryLoads) {
    {
        EntryMachine m('C', -1, "[modules]\ninstalled = []\n");
        ProbeFtpClient();
        EXPECT_EQ(FtpClientAvailable.load(), 0);
        EXPECT_EQ(FtpGetFunction.load(), nullptr);
    }
    // With FTPAPI installed, the same probe must set both the flag and the function pointer, after
    // the first machine was destroyed at the end of the block.
    EntryMachine m('C', -1, "[modules]\ninstalled = [\"FTPAPI\"]\n");
    ProbeFtpClient();
    EXPECT_EQ(FtpClientAvailable.load(), 1);
    EXPECT_NE(FtpGetFunction.load(), nullptr);
}

} // namespace
