// The install log's writing half, standing in for the engine's own until both are linked into
// one program: the same file, the same "ab" stream, the same record bytes.
#include "install_log.h"

#include "boot_drive.h"
#include "os2.h"

#include <cstdarg>

namespace {
OS2FILE* logStream = nullptr;
}

bool OpenLog() {
    logStream = Os2Fopen(defaultPaths.InstallLog.c_str(), "ab");
    return logStream != nullptr;
}

void WriteSectionHeader(const char* productName, const char* version) {
    WriteRecord("[%s]\r\n<Version>,%s\r\n<Start>\r\n", productName, version);
}

void WriteRecord(const char* format, ...) {
    if (!logStream) return;
    va_list args;
    va_start(args, format);
    Os2Vfprintf(logStream, format, args);
    va_end(args);
}

void EndSection(bool removing) {
    if (!logStream) return;
    Os2Fputs(removing ? "<Removed>\r\n<End>\r\n" : "<End>\r\n", logStream);
    Os2Fclose(logStream);
    logStream = nullptr;
}
