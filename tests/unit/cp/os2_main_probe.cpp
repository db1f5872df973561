// A program on the platform's entry: prints the name it was given and how many bytes it reads
// through that name, then its other arguments.
#include "os2.h"

#include <cstdio>

int OS2Main(int argc, char* argv[]) {
    OS2FILE* self = Os2Fopen(argv[0], "rb");
    long size = -1;
    if (self) {
        Os2Fseek(self, 0, SEEK_END);
        size = static_cast<long>(Os2Ftell(self));
        Os2Fclose(self);
    }
    std::printf("%s\n%ld\n", argv[0], size);
    for (int i = 1; i < argc; ++i)
        std::printf("%s\n", argv[i]);
    return 7;
}
