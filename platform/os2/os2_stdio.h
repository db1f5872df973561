// Buffered streams on OS/2 paths, as the C runtime gives them to an OS/2 program: modes "rb",
// "wb", "ab" and text "r" (CR LF read as LF). Paths are OS/2 paths ("C:\OS2\INSTALL\X.LOG",
// relative ones against the process's current drive and directory).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct OS2FILE; // opaque

OS2FILE* Os2Fopen(const char* path, const char* mode); // nullptr on failure
int Os2Fclose(OS2FILE* f);                             // 0 on success
std::size_t Os2Fread(void* buffer, std::size_t size, std::size_t count, OS2FILE* f);
std::size_t Os2Fwrite(const void* buffer, std::size_t size, std::size_t count, OS2FILE* f);
int Os2Fseek(OS2FILE* f, std::int64_t offset, int whence); // SEEK_SET/SEEK_CUR/SEEK_END; 0 ok
std::int64_t Os2Ftell(OS2FILE* f);
void Os2Rewind(OS2FILE* f);
// Reads at most size-1 bytes up to and including a line end; nullptr at end of file or error.
char* Os2Fgets(char* buffer, int size, OS2FILE* f);
int Os2Fputs(const char* text, OS2FILE* f);
int Os2Fprintf(OS2FILE* f, const char* format, ...) __attribute__((format(printf, 2, 3)));
int Os2Vfprintf(OS2FILE* f, const char* format, std::va_list args);
// As setvbuf: before the first read or write, the stream's buffering (_IOFBF, _IOLBF, _IONBF)
// and the size of a buffer it allocates itself (`buffer` nullptr) or is given; 0 on success.
int Os2Setvbuf(OS2FILE* f, char* buffer, int mode, std::size_t size);
int Os2Fflush(OS2FILE* f);
int Os2Feof(OS2FILE* f);
int Os2Ferror(OS2FILE* f);
int Os2Remove(const char* path); // 0 on success (a file)

// Closes a stream when its owner goes: std::unique_ptr<OS2FILE, FileCloser>. It closes host
// streams (std::FILE) the same way, so the one helper serves both kinds.
struct FileCloser {
    void operator()(OS2FILE* f) const { Os2Fclose(f); }
    void operator()(std::FILE* f) const { std::fclose(f); }
};
