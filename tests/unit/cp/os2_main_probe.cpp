// A program on the platform's entry: prints the name it was given and how many bytes it reads
// through that name, then its other arguments. With the single argument "no-memory" or
// "no-memory-on-thread" it runs out of memory on its main thread or on a thread of its own.
#include "os2.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

void APIENTRY RunOutOfMemory(ULONG) {
    throw std::bad_alloc();
}

} // namespace

int OS2Main(int argc, char* argv[]) {
    if (argc == 2 && std::strcmp(argv[1], "no-memory") == 0) RunOutOfMemory(0);
    if (argc == 2 && std::strcmp(argv[1], "no-memory-on-thread") == 0) {
        TID thread = 0;
        if (DosCreateThread(&thread, RunOutOfMemory, 0, CREATE_READY, 32768) != NO_ERROR) return 1;
        DosWaitThread(&thread, DCWW_WAIT);
        return 2;
    }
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
