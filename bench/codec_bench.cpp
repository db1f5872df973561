// Archive writer and decoder against gzip on one corpus, in one run:
//   codec_bench [FOLDER] [--level N]
// Without a folder the corpus is about 6 MB: C headers from /usr/include and ELF programs from
// /usr/bin, taken in sorted order so every run sees the same bytes.
#include "ace/archive_walker.h"
#include "ace/byte_source.h"
#include "ace/writer/archive_writer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::vector<std::uint8_t> ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool IsElf(const std::vector<std::uint8_t>& d) {
    return d.size() > 4 && d[0] == 0x7F && d[1] == 'E' && d[2] == 'L' && d[3] == 'F';
}

// Files of one kind from `root` in sorted order until `budget` bytes are taken.
void TakeFiles(const fs::path& root, bool recursive, bool elf, std::size_t budget,
               std::vector<ace::WriterEntry>& out) {
    std::vector<fs::path> paths;
    std::error_code ec;
    if (recursive) {
        for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file() && !it->is_symlink()) paths.push_back(it->path());
    } else {
        for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file() && !it->is_symlink()) paths.push_back(it->path());
    }
    std::sort(paths.begin(), paths.end());
    std::size_t taken = 0;
    for (const auto& p : paths) {
        if (taken >= budget) break;
        if (!elf && p.extension() != ".h") continue;
        auto data = ReadFile(p);
        if (elf != IsElf(data) || data.size() > budget / 4) continue;
        taken += data.size();
        ace::WriterEntry e;
        e.name = fs::relative(p, "/").string();
        std::replace(e.name.begin(), e.name.end(), '/', '\\');
        e.attributes = 0x20;
        e.data = std::move(data);
        out.push_back(std::move(e));
    }
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Wall time of a shell command, best of `runs`.
double TimeCommand(const std::string& command, int runs) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "codec_bench: failed: %s\n", command.c_str());
            std::exit(1);
        }
        best = std::min(best, Seconds(Clock::now() - start));
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    int level = 5;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--level") && i + 1 < argc)
            level = std::atoi(argv[++i]);
        else
            folder = argv[i];
    }
    std::vector<ace::WriterEntry> entries;
    if (!folder.empty()) {
        entries = ace::CollectTree(folder);
    } else {
        TakeFiles("/usr/include", true, false, 3u << 20, entries);
        TakeFiles("/usr/bin", false, true, 3u << 20, entries);
    }
    std::size_t total = 0;
    for (const auto& e : entries)
        total += e.data.size();
    const double mb = total / 1e6;

    char dir[] = "/tmp/codec_bench.XXXXXX";
    if (!::mkdtemp(dir)) return 1;
    const std::string raw = std::string(dir) + "/corpus", gz = raw + ".gz";
    {
        std::ofstream out(raw, std::ios::binary);
        for (const auto& e : entries)
            out.write(reinterpret_cast<const char*>(e.data.data()), e.data.size());
    }

    std::vector<std::uint8_t> archive;
    // CPU time beside wall time: the machine may be shared with other work.
    double writeSeconds = 1e9, writeCpuSeconds = 1e9;
    for (int i = 0; i < 2; ++i) {
        const auto start = Clock::now();
        const std::clock_t cpuStart = std::clock();
        archive = ace::WriteArchive(entries, {true, false, level});
        writeCpuSeconds = std::min(writeCpuSeconds,
                                   static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC);
        writeSeconds = std::min(writeSeconds, Seconds(Clock::now() - start));
    }

    double decodeSeconds = 1e9;
    std::size_t decoded = 0;
    bool allOk = true;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        ace::MemorySource source(archive);
        ace::ArchiveWalker walker(source, 0, archive.size());
        if (!walker.Open()) return 1;
        ace::MemberInfo info;
        decoded = 0;
        while (walker.NextMember(info)) {
            const auto outcome =
                walker.DecodeMember([&](const std::uint8_t*, std::size_t n) { decoded += n; });
            allOk = allOk && outcome.crcOk && outcome.error == 0;
        }
        decodeSeconds = std::min(decodeSeconds, Seconds(Clock::now() - start));
    }

    const double gzipSeconds = TimeCommand("gzip -9 -c " + raw + " > " + gz, 1);
    const double gunzipSeconds = TimeCommand("gzip -dc " + gz + " > /dev/null", 3);
    const auto gzSize = fs::file_size(gz);
    fs::remove_all(dir);

    std::printf("corpus: %zu files, %zu bytes (%s)\n", entries.size(), total,
                folder.empty() ? "/usr/include headers + /usr/bin ELF" : folder.c_str());
    std::printf("size:   ours %zu (level %d, solid)  gzip -9 %ju  ratio %.3f\n", archive.size(),
                level, static_cast<std::uintmax_t>(gzSize),
                static_cast<double>(archive.size()) / gzSize);
    std::printf("write:  ours %.1f MB/s (%.1f MB/s of CPU time)  gzip -9 %.1f MB/s\n",
                mb / writeSeconds, mb / writeCpuSeconds, mb / gzipSeconds);
    std::printf("decode: ours %.1f MB/s (CRC on, %s)  gzip -dc %.1f MB/s\n",
                decoded / 1e6 / decodeSeconds,
                allOk && decoded == total ? "all members OK" : "MISMATCH", mb / gunzipSeconds);
    return allOk && decoded == total ? 0 : 1;
}
