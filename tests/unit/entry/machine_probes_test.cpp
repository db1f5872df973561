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

const std::string kTwoInstallations = "[2025-03-01] Kelvane Oravel 7.0\r\n"
                                      "<NewDir>,C:\\ORV\r\n"
                                      "<FileInst>,C:\\ORV\\qzoption.exe\r\n"
                                      "<FileInst>,C:\\ORV\\readme.txt\r\n"
                                      "<End>\r\n"
                                      "[2026-12-01] Kelvane Oravel 7.1\r\n"
                                      "<FileInst>,E:\\APPS\\ORV 71\\qzoption.exe\r\n"
                                      "<FileInst>,E:\\APPS\\ORV 71\\disk\\setup.cmd\r\n"
                                      "<End>\r\n";

TEST(MachineProbes, PreviousInstallDirIsTheLastCompleteQzoptionRecord) {
    struct Case {
        const char* what;
        char bootDrive;
        const char* log; // nullptr: no log at all
        const char* expected;
    } cases[] = {
        {"two installations", 'C', kTwoInstallations.c_str(), "E:\\APPS\\ORV 71"},
        {"no log", 'C', nullptr, "C:\\ORV"},
        {"no log, boot drive D", 'D', nullptr, "D:\\ORV"},
        {"log on boot drive D", 'D', "<FileInst>,D:\\ORV\\qzoption.exe\r\n", "D:\\ORV"},
        {"last line without its line end", 'C',
         "<FileInst>,D:\\A\\qzoption.exe\r\n<FileInst>,D:\\B\\qzoption.exe", "D:\\A"},
        {"record not starting with <", 'C', " <FileInst>,D:\\A\\qzoption.exe\r\n", "C:\\ORV"},
        {"name in another case", 'C', "<FileInst>,D:\\A\\QZOPTION.EXE\r\n", "C:\\ORV"},
        {"record without a comma", 'C', "<FileInst> D:\\A\\qzoption.exe\r\n", "C:\\ORV"},
        {"record without a backslash", 'C', "<FileInst>,qzoption.exe\r\n", "C:\\ORV"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EntryMachine m(c.bootDrive);
        if (c.log) m.Put(c.bootDrive, "OS2/INSTALL/KVINST.LOG", std::string(c.log));
        PatchBootDrive();
        EXPECT_STREQ(FindPreviousInstallDir(), c.expected);
    }
}

TEST(MachineProbes, OverlongDirectoryKeepsTheDefault) {
    EntryMachine m('C');
    std::string dir = "D:\\" + std::string(kInstallDirSize, 'a');
    m.Put('C', "OS2/INSTALL/KVINST.LOG", "<FileInst>," + dir + "\\qzoption.exe\r\n");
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
    EntryMachine m('C', -1, "[modules]\ninstalled = [\"FTPAPI\"]\n");
    ProbeFtpClient();
    EXPECT_EQ(FtpClientAvailable.load(), 1);
    EXPECT_NE(FtpGetFunction.load(), nullptr);
}

} // namespace
