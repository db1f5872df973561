// The installer builder arrives with the payload format; until then kvpack says so plainly.
#include "commands.h"

#include <cstdio>

int RunBuildCommand(int, char**) {
    std::fputs("kvpack: build is not available in this version\n", stderr);
    return 1;
}

int RunShowCommand(int, char**) {
    std::fputs("kvpack: show is not available in this version\n", stderr);
    return 1;
}
