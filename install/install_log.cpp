#include "install_log.h"

#include "boot_drive.h"
#include "os2.h"
#include "startup_state.h"
#include "wizard_messages.h"
#include "wizard_state.h"

#include <array>
#include <cstdarg>
#include <cstring>

std::atomic<bool> SectionEnded{false};

namespace {

// The one log stream. Written by the installation thread, then by the wizard's thread once the
// installation thread waits in its final send; the atomic only makes the hand-over visible.
std::atomic<OS2FILE*> logStream{nullptr};

// A log line is read in pieces of at most this many bytes; both passes of the undo read the
// same pieces, so their line counts agree.
constexpr std::size_t kLogLineLimit = 8195;
using LineBuffer = std::array<char, kLogLineLimit + 1>;

bool ReadLine(LineBuffer& line, OS2FILE* file) {
    return Os2Fgets(line.data(), static_cast<int>(line.size()), file) != nullptr;
}

// The number of lines up to and including the version line of the last section of this product
// and version; 0 when there is none.
long FindLastSection(OS2FILE* file, const char* productName, const char* version) {
    LineBuffer line;
    long count = 0;
    long found = 0;
    while (ReadLine(line, file)) {
        ++count;
        if (line[0] != '[' || std::strstr(line.data(), productName) == nullptr) continue;
        if (Os2Feof(file) || !ReadLine(line, file)) continue;
        ++count;
        if (std::strstr(line.data(), "<Version>") != nullptr &&
            std::strstr(line.data(), version) != nullptr)
            found = count;
    }
    return found;
}

void StripLineEnd(char* text) {
    for (int i = 0; i < 2; ++i) {
        std::size_t length = std::strlen(text);
        if (length == 0 || (text[length - 1] != '\r' && text[length - 1] != '\n')) return;
        text[length - 1] = '\0';
    }
}

void UndoFileRecord(char* line) {
    char* comma = std::strchr(line, ',');
    if (comma == nullptr) return; // a record without a comma names no file
    char* path = comma + 1;
    StripLineEnd(path);
    DosDelete(path);
    selectedPackage.MembersDone.fetch_sub(1);
    WinSendMsg(WizardWindow.load(), UM_PROGRESS, nullptr, nullptr);
}

} // namespace

bool OpenLog() {
    OS2FILE* file = Os2Fopen(defaultPaths.InstallLog.c_str(), "ab");
    logStream = file;
    return file != nullptr;
}

void WriteSectionHeader(const char* productName, const char* version) {
    WriteRecord("[%s]\r\n<Version>,%s\r\n<Start>\r\n", productName, version);
}

void WriteRecord(const char* format, ...) {
    OS2FILE* file = logStream.load();
    if (file == nullptr) return;
    std::va_list args;
    va_start(args, format);
    Os2Vfprintf(file, format, args);
    va_end(args);
    // A record must survive the program being killed right after it: the undo relies on it.
    Os2Fflush(file);
}

void EndSection(bool removing) {
    OS2FILE* file = logStream.exchange(nullptr);
    if (file == nullptr) return;
    Os2Fputs(removing ? "<Removed>\r\n<End>\r\n" : "<End>\r\n", file);
    Os2Fclose(file);
}

void UndoSection(const char* productName, const char* version) {
    SectionEnded = true;
    OS2FILE* file = Os2Fopen(defaultPaths.InstallLog.c_str(), "rb");
    if (file == nullptr) return;
    const long sectionStart = FindLastSection(file, productName, version);
    if (sectionStart == 0) {
        Os2Fclose(file);
        return;
    }
    Os2Rewind(file);
    LineBuffer line;
    for (long i = 0; i < sectionStart && ReadLine(line, file); ++i) {
    }
    while (!Os2Feof(file) && ReadLine(line, file)) {
        if (std::strstr(line.data(), "<FileInst>") != nullptr) UndoFileRecord(line.data());
        if (std::strstr(line.data(), "<End>") != nullptr) break;
    }
    Os2Fclose(file);
}
