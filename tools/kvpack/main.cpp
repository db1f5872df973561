#include "commands.h"

#include <cstdio>
#include <cstring>
#include <exception>

namespace {

int Usage() {
    std::fputs("usage: kvpack ace create [--solid] [--store] [--level N] ARCHIVE DIR\n"
               "       kvpack ace list|test ARCHIVE\n"
               "       kvpack ace extract ARCHIVE DIR\n"
               "       kvpack build --runtime RUNTIME --product PRODUCT.toml -o INSTALLER\n"
               "       kvpack show INSTALLER\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    try {
        if (!std::strcmp(argv[1], "ace")) return RunAceCommand(argc - 2, argv + 2);
        if (!std::strcmp(argv[1], "build")) return RunBuildCommand(argc - 2, argv + 2);
        if (!std::strcmp(argv[1], "show")) return RunShowCommand(argc - 2, argv + 2);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kvpack: %s\n", e.what());
        return 1;
    }
    return Usage();
}
