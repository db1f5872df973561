// The host's main(): loads the machine, gives the program its own path as OS/2 would (a full
// path of the executable), then runs the program's OS2Main.
//
// The executable lives on the host. When it lies inside a drive's root it is named by its drive
// path ("D:\INSTALL\ORV71.EXE"). Otherwise it gets the reserved name "\\HOST\<host path>", which
// only the file calls know and which they open read-only; nothing else under it is reachable.
#include "drive_paths.h"
#include "machine_config.h"
#include "pm/desktop.h"
#include "threads.h"

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

int OS2Main(int argc, char* argv[]);

int main(int argc, char* argv[]) {
    // A bad machine ends the process here, with one clear line.
    const machine::MachineConfig& config = machine::CurrentMachine();
    pm::SetDesktopSize(config.displayWidth, config.displayHeight);
    cp::SetBeforeProcessExit(pm::StopDisplay);
    cp::SetProcessExitHandOff(pm::TakeOverProcessExit);
    // A write past the file-size limit is a write error the program reports, as on OS/2, not a
    // signal that ends it.
    std::signal(SIGXFSZ, SIG_IGN);
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error && argc > 0) self = std::filesystem::absolute(argv[0], error);
    std::string programName = cp::RegisterSelfExecutable(self);

    std::vector<char*> args(argv, argv + argc);
    if (args.empty()) args.push_back(nullptr);
    args[0] = programName.data();
    args.push_back(nullptr);
    int result = OS2Main(argc > 0 ? argc : 1, args.data());
    pm::StopDisplay();
    return result;
}
