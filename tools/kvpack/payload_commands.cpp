// kvpack build: runtime + product description -> self-extracting installer.
// kvpack show: what an installer carries, read the way the installer itself reads it.
#include "commands.h"
#include "payload_builder.h"
#include "payload_product.h"
#include "payload_show.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// One clear line for what is not a readable file: a folder, a FIFO, a missing or private file.
std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path) {
    // O_NONBLOCK makes opening a FIFO return at once instead of waiting for a writer; the fstat
    // check below then refuses it. O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error(path.string() + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // If fstat itself failed, st stays zero-initialised, S_ISDIR is false and the message says
        // "not a regular file".
        throw std::runtime_error(path.string() + (S_ISDIR(st.st_mode) ? ": is a folder, not a file"
                                                                      : ": not a regular file"));
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried; only other errors end the loop with an
        // exception.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            // errno is saved before close, which may change it.
            const int error = errno;
            ::close(fd);
            throw std::runtime_error(path.string() + ": " + std::strerror(error));
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    ::close(fd);
    return bytes;
}

// Written beside the target and renamed, so a failed build never leaves half an installer.
void WriteInstaller(const std::filesystem::path& out, const std::vector<std::uint8_t>& bytes,
                    const std::filesystem::path& runtime) {
    // The temporary name is the output path with ".part" added, e.g. setup.exe becomes
    // setup.exe.part, so it lies in the same folder as the target.
    std::filesystem::path temporary = out;
    temporary += ".part";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) throw std::runtime_error("cannot write " + temporary.string());
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        // The stream is flushed and closed at the end of this block before permissions and rename
        // touch the file; a failed write leaves the stream failed, so this check catches it too.
        if (!file.flush()) throw std::runtime_error("cannot write " + temporary.string());
    }
    // The installer takes the runtime's permission bits, so an executable runtime yields an
    // executable installer.
    std::filesystem::permissions(temporary, std::filesystem::status(runtime).permissions());
    // Only this step puts anything at the output path; an exception above leaves the target as it
    // was.
    std::filesystem::rename(temporary, out);
}

int BuildUsage() {
    std::fputs("usage: kvpack build --runtime RUNTIME --product PRODUCT.toml -o INSTALLER\n",
               stderr);
    return 2;
}

} // namespace

int RunBuildCommand(int argc, char** argv) {
    std::string runtime, product, out;
    // Options come in pairs in any order, and a repeated option keeps its last value; any other
    // word, or an option with no value after it, prints the usage and returns 2.
    for (int i = 0; i < argc; ++i) {
        std::string* target = nullptr;
        if (!std::strcmp(argv[i], "--runtime"))
            target = &runtime;
        else if (!std::strcmp(argv[i], "--product"))
            target = &product;
        else if (!std::strcmp(argv[i], "-o"))
            target = &out;
        if (!target || i + 1 >= argc) return BuildUsage();
        *target = argv[++i];
    }
    if (runtime.empty() || product.empty() || out.empty()) return BuildUsage();

    const ProductDescription description = LoadProduct(product);
    // The product description is loaded and checked before the runtime file is read; exceptions
    // from either step propagate to the caller.
    const BuiltInstaller built = BuildInstaller(ReadWholeFile(runtime), description);
    WriteInstaller(out, built.bytes, runtime);
    std::printf("%s: %zu bytes, header %zu bytes, %zu packages\n", out.c_str(), built.bytes.size(),
                built.headerLength, built.packages.size());
    // Each package is listed with its marker text, the marker's offset in the installer and its
    // member count, as BuildInstaller recorded them.
    for (std::size_t i = 0; i < built.packages.size(); ++i) {
        const BuiltPackage& p = built.packages[i];
        std::printf("  package %zu: %s at %lld, %zu members\n", i, p.marker.c_str(),
                    static_cast<long long>(p.markerOffset), p.members);
    }
    return 0;
}

int RunShowCommand(int argc, char** argv) {
    if (argc != 1) {
        std::fputs("usage: kvpack show INSTALLER\n", stderr);
        return 2;
    }
    // The single argument is the installer's path; its bytes are read whole and examined in
    // memory.
    return ShowInstaller(ReadWholeFile(argv[0]), stdout);
}
