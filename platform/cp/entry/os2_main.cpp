// The host's main(): loads the machine, gives the program its own path as OS/2 would (a full
// path of the executable), then runs the program's OS2Main.
//
// The executable lives on the host. When it lies inside a drive's root it is named by its drive
// path ("D:\INSTALL\ORV71.EXE"). Otherwise it gets the reserved name "\\HOST\<host path>", which
// only the file calls know and which they open read-only; nothing else under it is reachable.
#include "drive_paths.h"
#include "exit_codes.h"
#include "machine_config.h"
#include "pm/desktop.h"
#include "threads.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <vector>

int OS2Main(int argc, char* argv[]);

// Texts a program may provide for --help (also -h and /?) and --version. They are answered here,
// before the machine is loaded: asking how to use a program creates no machine folder and opens
// no window. `name` is the program's file name as it was started.
extern const char* OS2ProgramUsage(const char* name) __attribute__((weak));
extern const char* OS2ProgramVersion(const char* name) __attribute__((weak));

namespace {

// The line shown when memory runs out, made before it does.
char noMemoryLine[256] = "out of memory\n";

void PrepareNoMemoryLine(const char* argv0) {
    const char* name = argv0 ? std::strrchr(argv0, '/') : nullptr;
    name = name ? name + 1 : (argv0 ? argv0 : "program");
    std::snprintf(noMemoryLine, sizeof noMemoryLine,
                  "%s: out of memory: the program cannot go on and ends\n", name);
}

bool IsOutOfMemory(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return true;
    } catch (const std::system_error& e) {
        // A thread the standard library could not start, or a resource the kernel refused.
        return e.code() == std::errc::not_enough_memory ||
               e.code() == std::errc::resource_unavailable_try_again;
    } catch (...) {
        return false;
    }
}

// An exception no code caught, on any thread. Out of memory ends the process with its own exit
// code and one line, without touching the heap again; anything else is a fault and aborts.
[[noreturn]] void OnTerminate() {
    if (const std::exception_ptr error = std::current_exception(); error && IsOutOfMemory(error)) {
        const ssize_t ignored = write(STDERR_FILENO, noMemoryLine, std::strlen(noMemoryLine));
        (void)ignored;
        _exit(ExitNoMemory);
    }
    std::abort();
}

const char* BaseName(const char* argv0) {
    const char* slash = argv0 ? std::strrchr(argv0, '/') : nullptr;
    return slash ? slash + 1 : (argv0 ? argv0 : "program");
}

// -1 when no argument asks for usage or version (or the program has no text for it); otherwise
// the text is printed and the exit code is 0.
int AnswerInformationOption(int argc, char* argv[]) {
    const char* name = BaseName(argc > 0 ? argv[0] : nullptr);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* text = nullptr;
        if ((arg == "--help" || arg == "-h" || arg == "/?" || arg == "-?") && OS2ProgramUsage)
            text = OS2ProgramUsage(name);
        else if (arg == "--version" && OS2ProgramVersion)
            text = OS2ProgramVersion(name);
        if (!text) continue;
        std::fputs(text, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    return -1;
}

} // namespace

int main(int argc, char* argv[]) {
    PrepareNoMemoryLine(argc > 0 ? argv[0] : nullptr);
    if (const int code = AnswerInformationOption(argc, argv); code >= 0) return code;
    std::set_terminate(OnTerminate);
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
