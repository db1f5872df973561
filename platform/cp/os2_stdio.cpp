// Buffered streams on OS/2 paths. A stream opens through DosOpen (so names, sharing, links and
// read-only files behave as for every other open) and buffers through the host's stdio on a
// duplicate of the handle's descriptor, whose writes count against the drive's free space as
// DosWrite's do. Text mode reads CR LF as LF and writes LF as CR LF.
#include "os2_stdio.h"

#include "drive_space.h"
#include "file_handles.h"
#include "os2_cp.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <unistd.h>

struct OS2FILE {
    HFILE handle = 0;
    std::FILE* stream = nullptr;
    bool text = false;
    // A buffer Os2Setvbuf was asked to allocate (the host's C library would take only the mode
    // then, and keep its own size). Freed after the stream is closed.
    std::unique_ptr<char[]> buffer;
};

namespace {

struct ModeInfo {
    char kind = 0; // r, w or a
    bool binary = false;
    bool update = false;
};

bool ParseMode(const char* mode, ModeInfo& info) {
    if (!mode || !std::strchr("rwa", mode[0]) || !mode[0]) return false;
    info.kind = mode[0];
    for (const char* p = mode + 1; *p; ++p) {
        if (*p == 'b' && !info.binary)
            info.binary = true;
        else if (*p == 't')
            continue;
        else if (*p == '+' && !info.update)
            info.update = true;
        else
            return false;
    }
    return true;
}

// A byte at a time under one hold of the stream: the callers below take it once for a whole
// line or block, not once for every byte (a log of many thousand lines is read this way).
class StreamHold {
public:
    explicit StreamHold(std::FILE* stream) : stream_(stream) { ::flockfile(stream_); }
    ~StreamHold() { ::funlockfile(stream_); }
    StreamHold(const StreamHold&) = delete;
    StreamHold& operator=(const StreamHold&) = delete;

private:
    std::FILE* stream_;
};

// With the stream held.
int ReadChar(OS2FILE* f) {
    int c = ::getc_unlocked(f->stream);
    if (f->text && c == '\r') {
        const int next = ::getc_unlocked(f->stream);
        if (next == '\n') return '\n';
        if (next != EOF) std::ungetc(next, f->stream);
    }
    return c;
}

std::size_t WriteBytes(OS2FILE* f, const char* data, std::size_t size) {
    if (!f->text) return std::fwrite(data, 1, size, f->stream);
    const StreamHold hold(f->stream);
    std::size_t done = 0;
    for (; done < size; ++done) {
        if (data[done] == '\n' && ::putc_unlocked('\r', f->stream) == EOF) break;
        if (::putc_unlocked(static_cast<unsigned char>(data[done]), f->stream) == EOF) break;
    }
    return done;
}

// The descriptor under a stream: the host's stdio buffers, these calls move the bytes.
struct StreamCookie {
    int fd = -1;
    char drive = 0;
    bool append = false;
    // Where the descriptor stands, as these calls moved it; -1 when not known (appending). The
    // C library asks for it at every ftell: answered from here, that costs no seek on the host.
    off64_t position = 0;
};

ssize_t CookieRead(void* cookie, char* buffer, size_t size) {
    auto* c = static_cast<StreamCookie*>(cookie);
    for (;;) {
        const ssize_t got = ::read(c->fd, buffer, size);
        if (got >= 0 && c->position >= 0) c->position += got;
        if (got >= 0 || errno != EINTR) return got;
    }
}

ssize_t CookieWrite(void* cookie, const char* data, size_t size) {
    auto* c = static_cast<StreamCookie*>(cookie);
    APIRET rc = NO_ERROR;
    const std::size_t done = cp::WriteCounted(c->fd, c->drive, c->append, data, size, rc);
    if (c->append)
        c->position = -1; // the host put the bytes at the end, wherever that was
    else if (c->position >= 0)
        c->position += static_cast<off64_t>(done);
    if (rc == ERROR_DISK_FULL) errno = ENOSPC;
    return done == 0 && rc ? -1 : static_cast<ssize_t>(done);
}

int CookieSeek(void* cookie, off64_t* offset, int whence) {
    auto* c = static_cast<StreamCookie*>(cookie);
    if (whence == SEEK_CUR && *offset == 0 && c->position >= 0) {
        *offset = c->position;
        return 0;
    }
    const off_t at = ::lseek(c->fd, static_cast<off_t>(*offset), whence);
    if (at < 0) {
        c->position = -1;
        return -1;
    }
    c->position = at;
    *offset = at;
    return 0;
}

// Every open stream's cookie. The C library keeps a cookie only in a form the leak checker cannot
// follow, so a stream still open when the process ends (the program's own executable, always)
// would count as lost; the set is never destroyed, so what it holds stays reachable to the end.
std::mutex cookiesMutex;
auto* openCookies = new std::set<StreamCookie*>;

StreamCookie* NewCookie(int fd, char drive, bool append) {
    // A new descriptor of a file just opened stands at its start; one that appends, who knows.
    auto* c = new StreamCookie{fd, drive, append, append ? -1 : 0};
    std::lock_guard lock(cookiesMutex);
    openCookies->insert(c);
    return c;
}

int CookieClose(void* cookie) {
    auto* c = static_cast<StreamCookie*>(cookie);
    const int rc = ::close(c->fd);
    {
        std::lock_guard lock(cookiesMutex);
        openCookies->erase(c);
    }
    delete c;
    return rc;
}

} // namespace

OS2FILE* Os2Fopen(const char* path, const char* mode) {
    ModeInfo info;
    if (!path || !ParseMode(mode, info)) return nullptr;
    ULONG access = info.update ? OPEN_ACCESS_READWRITE
                               : (info.kind == 'r' ? OPEN_ACCESS_READONLY : OPEN_ACCESS_WRITEONLY);
    ULONG flags = 0;
    switch (info.kind) {
    case 'r':
        flags = OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW;
        break;
    case 'w':
        flags = OPEN_ACTION_REPLACE_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW;
        break;
    default:
        flags = OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW;
        break;
    }
    HFILE handle = 0;
    ULONG action = 0;
    if (DosOpen(path, &handle, &action, 0, FILE_NORMAL, flags, access | OPEN_SHARE_DENYNONE,
                nullptr) != NO_ERROR)
        return nullptr;
    const auto file = cp::FindFile(handle);
    const int fd = file ? ::fcntl(file->fd, F_DUPFD_CLOEXEC, 0) : -1;
    if (fd >= 0 && info.kind == 'a') ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_APPEND);
    std::string hostMode(1, info.kind);
    if (info.update) hostMode += '+';
    auto* cookie = fd >= 0 ? NewCookie(fd, file->drive, info.kind == 'a') : nullptr;
    std::FILE* stream = cookie ? ::fopencookie(cookie, hostMode.c_str(),
                                               {CookieRead, CookieWrite, CookieSeek, CookieClose})
                               : nullptr;
    if (!stream) {
        if (fd >= 0) ::close(fd);
        delete cookie;
        DosClose(handle);
        return nullptr;
    }
    return new OS2FILE{handle, stream, !info.binary, nullptr};
}

int Os2Fclose(OS2FILE* f) {
    if (!f) return EOF;
    const int rc = std::fclose(f->stream);
    DosClose(f->handle);
    delete f;
    return rc == 0 ? 0 : EOF;
}

std::size_t Os2Fread(void* buffer, std::size_t size, std::size_t count, OS2FILE* f) {
    if (!f || size == 0 || count == 0) return 0;
    if (!f->text) return std::fread(buffer, size, count, f->stream);
    auto* out = static_cast<unsigned char*>(buffer);
    const std::size_t total = size * count;
    const StreamHold hold(f->stream);
    std::size_t done = 0;
    for (; done < total; ++done) {
        const int c = ReadChar(f);
        if (c == EOF) break;
        out[done] = static_cast<unsigned char>(c);
    }
    return done / size;
}

std::size_t Os2Fwrite(const void* buffer, std::size_t size, std::size_t count, OS2FILE* f) {
    if (!f || size == 0 || count == 0) return 0;
    return WriteBytes(f, static_cast<const char*>(buffer), size * count) / size;
}

int Os2Fseek(OS2FILE* f, std::int64_t offset, int whence) {
    if (!f) return -1;
    return ::fseeko(f->stream, static_cast<off_t>(offset), whence) == 0 ? 0 : -1;
}

std::int64_t Os2Ftell(OS2FILE* f) {
    return f ? ::ftello(f->stream) : -1;
}

void Os2Rewind(OS2FILE* f) {
    if (f) std::rewind(f->stream);
}

char* Os2Fgets(char* buffer, int size, OS2FILE* f) {
    if (!f || !buffer || size <= 0) return nullptr;
    const StreamHold hold(f->stream);
    int used = 0;
    while (used < size - 1) {
        const int c = ReadChar(f);
        if (c == EOF) break;
        buffer[used++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buffer[used] = '\0';
    if (used == 0 && size > 1) return nullptr;
    return buffer;
}

int Os2Fputs(const char* text, OS2FILE* f) {
    if (!f || !text) return EOF;
    const std::size_t length = std::strlen(text);
    return WriteBytes(f, text, length) == length ? 0 : EOF;
}

int Os2Vfprintf(OS2FILE* f, const char* format, std::va_list args) {
    if (!f || !format) return -1;
    std::va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length < 0) return -1;
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(length));
    return WriteBytes(f, text.data(), text.size()) == text.size() ? length : -1;
}

int Os2Fprintf(OS2FILE* f, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const int rc = Os2Vfprintf(f, format, args);
    va_end(args);
    return rc;
}

int Os2Setvbuf(OS2FILE* f, char* buffer, int mode, std::size_t size) {
    if (!f) return -1;
    std::unique_ptr<char[]> own;
    if (!buffer && mode != _IONBF && size > 0) {
        own.reset(new (std::nothrow) char[size]);
        if (!own) return -1;
        buffer = own.get();
    }
    if (std::setvbuf(f->stream, buffer, mode, size) != 0) return -1;
    if (own) f->buffer = std::move(own);
    return 0;
}

int Os2Fflush(OS2FILE* f) {
    return f && std::fflush(f->stream) == 0 ? 0 : EOF;
}
int Os2Feof(OS2FILE* f) {
    return f ? std::feof(f->stream) : 0;
}
int Os2Ferror(OS2FILE* f) {
    return f ? std::ferror(f->stream) : 0;
}
int Os2Remove(const char* path) {
    return DosDelete(path) == NO_ERROR ? 0 : -1;
}
