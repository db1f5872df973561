// One installation run for a test, driven without the wizard: a test window stands in for the
// wizard's page and records every UM_PROGRESS and the final UM_INSTALL_ENDED; the boxes are
// answered by the OS2_INPUT script the case gives.
#pragma once

#include "os2.h"
#include "package_image.h"
#include "test_machine.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class InstallRun {
public:
    // A fresh machine with C:\OS2\INSTALL and C:\CONFIG.SYS, the installer state at its start
    // values (Kelvane Oravel 7.1, base C:\, destination C:\ORV, package 1 selected, driver
    // activated) and the two standard packages.
    InstallRun();
    ~InstallRun();

    TestMachine machine;
    std::vector<PackageSpec> packages;
    // Archives built from packages, open to changes before Start(); built on first use.
    std::vector<std::vector<std::uint8_t>>& Archives();

    // Writes the payload and opens it as the program's own file.
    void WritePayload();
    // Runs InstallThread to its end, serving the test window meanwhile.
    void Install();
    // Runs ExtractSupportFile on this thread.
    void ExtractSupport(const char* name);

    // Called on the window's thread for each UM_PROGRESS (with MembersDone) and at the end.
    std::function<void(int membersDone)> onProgress;
    std::function<void()> onEnded;

    std::vector<int> progress; // MembersDone at each UM_PROGRESS
    int endedCount = 0;
    int stateAtEnd = -1;

    std::filesystem::path Host(char drive, const std::string& relative) const;
    std::string Read(char drive, const std::string& relative) const;
    bool Exists(char drive, const std::string& relative) const;
    std::string Log() const;    // C:\OS2\INSTALL\KVINST.LOG
    std::string Events() const; // the machine's events.log

private:
    std::vector<std::vector<std::uint8_t>> archives_;
    HAB hab_ = 0;
    HMQ hmq_ = 0;
    HWND window_ = 0;
};

// The lines of a text with CR LF line ends.
std::vector<std::string> SplitLines(const std::string& text);
// The lines of a log without the records that keep a run undoable (temporaries, saved
// originals, the backup folder, the end of the extraction, the setup script).
std::vector<std::string> SectionLines(const std::string& log);
