// os2machine: make and inspect emulated OS/2 machines.
//   os2machine create [--boot X] [--warp 3|4] [--fixpak N] [--fpk N] [DIR]
//   os2machine show [DIR] | events [DIR] | desktop [DIR]
// DIR defaults to the folder OS2_MACHINE names, else the default machine folder.
#include "desktop_command.h"
#include "machine_config.h"
#include "machine_create.h"
#include "pci_listing.h"
#include "show_system.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Usage mistakes are thrown as this type so that main can show them with the usage text and exit
// code 2, while other errors get exit code 1.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// std::stoi stops at the first character it cannot use, so used must reach the end of the text:
// "4x" stops after 1 of 2 characters and is refused. Text that stoi rejects or that overflows int
// sets used to 0 and is refused the same way.
int Number(const std::string& option, const std::string& text) {
    std::size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || text.empty()) throw UsageError(option + ": not a number: " + text);
    return value;
}

// At most one argument may follow index from. For show, from is 1: {"show"} uses
// SelectedMachineFolder, {"show", "m"} uses absolute("m"), and {"show", "a", "b"} is a usage
// error.
fs::path FolderArgument(const std::vector<std::string>& args, std::size_t from) {
    if (args.size() > from + 1) throw UsageError("too many arguments");
    return args.size() == from + 1 ? fs::absolute(args[from]) : machine::SelectedMachineFolder();
}

int Create(const std::vector<std::string>& args) {
    machine::CreateOptions options;
    std::vector<std::string> rest;
    // Index 0 is the command word "create" and is skipped.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // value advances i past the option's value, so the loop's ++i then moves to the next
        // option.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
            return args[++i];
        };
        if (a == "--boot") {
            const std::string& v = value();
            // Accepts one character or one character followed by ':', e.g. "e:" gives bootDrive
            // 'E'.
            if (v.size() != 1 && !(v.size() == 2 && v[1] == ':'))
                throw UsageError("--boot: expected a drive letter");
            options.bootDrive = static_cast<char>(std::toupper(static_cast<unsigned char>(v[0])));
        } else if (a == "--warp") {
            options.warp = Number(a, value());
        } else if (a == "--fixpak") {
            options.fixpak = Number(a, value());
        } else if (a == "--fpk") {
            options.fpkFixpak = Number(a, value());
        } else if (a.rfind("--", 0) == 0) {
            throw UsageError("unknown option " + a);
        } else {
            rest.push_back(a);
        }
    }
    if (rest.size() > 1) throw UsageError("too many arguments");
    // A bad option value is a usage mistake, told before anything is made.
    if (const std::string problem = machine::CreateOptionsProblem(options); !problem.empty())
        throw UsageError(problem);
    // A given folder is made absolute before creation, so the path printed below is absolute as
    // well.
    const fs::path folder = rest.empty() ? machine::SelectedMachineFolder() : fs::absolute(rest[0]);
    machine::CreateMachine(folder, options);
    std::cout << "created " << folder.string() << "\n";
    return 0;
}

int Show(const fs::path& folder) {
    const machine::MachineConfig m = machine::LoadMachine(folder);
    std::printf("machine     %s\n", m.folder.c_str());
    std::printf("boot drive  %c:\n", m.bootDrive);
    ShowSystem(m, stdout);
    // Joins names with ", " and shows "(none)" for an empty list.
    auto list = [](const std::vector<std::string>& names) {
        std::string text;
        for (const auto& n : names)
            text += (text.empty() ? "" : ", ") + n;
        return text.empty() ? std::string("(none)") : text;
    };
    std::printf("modules     installed: %s; loaded: %s\n", list(m.modulesInstalled).c_str(),
                list(m.modulesLoaded).c_str());
    std::printf("devices     OEMHLP$ %s, DOS$ %s\n", m.oemhlpDevice ? "present" : "absent",
                m.dosDevice ? "present" : "absent");
    PrintPciListing(folder);
    for (const auto& [name, address] : m.networkHosts)
        std::printf("host        %s -> %s\n", name.c_str(), address.c_str());
    std::printf("display     %dx%d\n", m.displayWidth, m.displayHeight);
    return 0;
}

int Events(const fs::path& folder) {
    machine::LoadMachine(folder);
    // The log is copied to stdout byte for byte; a log that is missing or cannot be opened is
    // reported as "no events" with exit code 0.
    std::ifstream in(folder / "events.log", std::ios::binary);
    if (!in) {
        std::cout << "no events\n";
        return 0;
    }
    std::cout << in.rdbuf();
    return 0;
}

int Desktop(const fs::path& folder) {
    return PrintDesktop(folder);
}

constexpr const char* kUsage =
    "usage: os2machine create [--boot X] [--warp 3|4] [--fixpak N] [--fpk N] [DIR]\n"
    "       os2machine show|events|desktop [DIR]\n";

constexpr const char* kHelp =
    "\n"
    "Makes and inspects emulated OS/2 machines. DIR defaults to the folder OS2_MACHINE names,\n"
    "else ${XDG_DATA_HOME:-~/.local/share}/kvinst/machine.\n"
    "  create   a fresh machine: machine.toml, drive C (and the boot drive), CONFIG.SYS,\n"
    "           SYSLEVEL.OS2 and the usual system folders\n"
    "           --boot X     boot drive letter, C to Z (default C)\n"
    "           --warp 3|4   OS/2 Warp 3 or 4 (default 4)\n"
    "           --fixpak N   FixPak level in SYSLEVEL.OS2 (default 15)\n"
    "           --fpk N      Warp 4 below FixPak 5 only: also SYSLEVEL.FPK with level N\n"
    "  show     the OS/2 level, the drives with their free space, modules, devices, PCI\n"
    "  events   what the machine saw: restart requests, sessions and their results\n"
    "  desktop  the Workplace Shell objects\n"
    "Exit codes: 0 done, 1 an error (one line on stderr), 2 a usage error.\n";

// --help and -h are recognised only as the first argument. Create gets the whole list, command
// word included, while the other commands take their optional DIR from index 1.
int Run(const std::vector<std::string>& args) {
    if (args.empty()) throw UsageError("missing command");
    const std::string& command = args[0];
    if (command == "--help" || command == "-h") {
        std::fputs(kUsage, stdout);
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (command == "create") return Create(args);
    if (command == "show") return Show(FolderArgument(args, 1));
    if (command == "events") return Events(FolderArgument(args, 1));
    if (command == "desktop") return Desktop(FolderArgument(args, 1));
    throw UsageError("unknown command " + command);
}

} // namespace

// argv[0], the program name, is left out of the argument list.
int main(int argc, char* argv[]) {
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& e) {
        // The usage text follows the one-line message.
        std::fprintf(stderr, "os2machine: %s\n%s", e.what(), kUsage);
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "os2machine: %s\n", e.what());
        return 1;
    }
}
