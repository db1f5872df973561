// A fresh machine with an open install log and an empty installer header, for the CONFIG.SYS
// editor and the desktop objects.
#pragma once

#include "boot_drive.h"
#include "install_log.h"
#include "installer_variables.h"
#include "startup_state.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

class InstallFixture : public ::testing::Test {
protected:
    void SetUp() override {
        machine_.Put('C', "OS2/INSTALL/SYSLEVEL.OS2", "");
        installerHeader = InstallerHeader{};
        defaultPaths = DefaultPaths{};
        Variables().ResetToInitialValues();
        ASSERT_TRUE(OpenLog());
    }
    void TearDown() override {
        if (!logEnded_) EndSection(false);
    }

    // Ends the section and gives what the log holds before its "<End>".
    std::string LogRecords() {
        EndSection(false);
        logEnded_ = true;
        std::string log = TestMachine::Read(machine_.Drive('C') / "OS2/INSTALL/KVINST.LOG");
        const std::string end = "<End>\r\n";
        EXPECT_EQ(log.substr(log.size() - end.size()), end);
        return log.substr(0, log.size() - end.size());
    }

    std::filesystem::path ConfigSysFile() const { return machine_.Drive('C') / "CONFIG.SYS"; }
    void PutConfigSys(const std::string& content) {
        TestMachine::WriteFile(ConfigSysFile(), content);
    }
    std::string ConfigSys() const { return TestMachine::Read(ConfigSysFile()); }
    // The names in drive C's root, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(machine_.Drive('C')))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TestMachine machine_;
    bool logEnded_ = false;
};
