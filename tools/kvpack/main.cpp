/*
 * Dispatches the kvpack command line. argv[1] picks ace, build or show, and that command receives
 * only the arguments after its own name. --help or -h prints usage and help on stdout and exits 0.
 * An exception escaping any command becomes one "kvpack:" line on stderr and exit 1, and a missing
 * or unknown command prints usage on stderr with exit 2.
 */
#include "commands.h"

#include <cstdio>
#include <cstring>
#include <exception>

namespace {

constexpr const char* kUsage =
    "usage: kvpack ace create [--solid] [--store] [--level N] ARCHIVE DIR\n"
    "       kvpack ace list|test ARCHIVE\n"
    "       kvpack ace extract ARCHIVE DIR\n"
    "       kvpack build --runtime RUNTIME --product PRODUCT.toml -o INSTALLER\n"
    "       kvpack show INSTALLER\n";

constexpr const char* kHelp =
    "\n"
    "ACE archives and self-extracting installers.\n"
    "  ace create   pack DIR's tree into ARCHIVE (--solid: one dictionary for all members,\n"
    "               --store: no compression, --level N: 1 fastest to 9 smallest)\n"
    "  ace list     one line per member: name, size, compression\n"
    "  ace test     check every member's CRC; non-zero exit on the first error\n"
    "  ace extract  unpack ARCHIVE into DIR\n"
    "  build        RUNTIME (the built kvinst) + the product description -> the installer\n"
    "  show         the installer's header fields and each package with its members\n"
    "Exit codes: 0 done, 1 an error (one line on stderr), 2 a usage error.\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

} // namespace

// Both checks run before the try, so a bare "kvpack" or "--help" never reaches a command.
int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        std::fputs(kUsage, stdout);
        std::fputs(kHelp, stdout);
        return 0;
    }
    try {
        if (!std::strcmp(argv[1], "ace")) return RunAceCommand(argc - 2, argv + 2);
        if (!std::strcmp(argv[1], "build")) return RunBuildCommand(argc - 2, argv + 2);
        if (!std::strcmp(argv[1], "show")) return RunShowCommand(argc - 2, argv + 2);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kvpack: %s\n", e.what());
        return 1;
    }
    // Reached only when argv[1] names no command.
    return Usage();
}
