// Archive writer and decoder against the common compressors, in one run:
//   codec_bench [FOLDER] [--level N] [--only NAME] [--decode-runs N] [--whole-runs N] [--levels]
// Without a folder it runs two corpora. "headers+elf" (about 6 MB): C headers from /usr/include
// and ELF programs from /usr/bin. "mixed" (about 5 MB): text, several ELF binaries, runs of
// repeated bytes, 200 KB of random bytes, in nested folders. Files are taken in sorted order and
// the random bytes from a fixed seed, so every run on one machine sees the same bytes (programs
// installed into /usr/bin later change which ELF files are taken). tar | gzip -9 and tar | xz -9
// pack the tree as tar writes it; the plain compressors see the files as one concatenated file.
#include "ace/archive_walker.h"
#include "ace/byte_source.h"
#include "ace/writer/archive_writer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A file that cannot be opened gives an empty vector, since the stream buffer then yields no
// characters.
std::vector<std::uint8_t> ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Tests the four magic bytes; a file of exactly four bytes is not taken as ELF.
bool IsElf(const std::vector<std::uint8_t>& d) {
    return d.size() > 4 && d[0] == 0x7F && d[1] == 'E' && d[2] == 'L' && d[3] == 'F';
}

// Archive names use backslashes, so every '/' is replaced. Every file entry gets attributes 0x20
// here; Mixed sets 0x10 on its folder entries.
ace::WriterEntry FileEntry(std::string name, std::vector<std::uint8_t> data) {
    std::replace(name.begin(), name.end(), '/', '\\');
    ace::WriterEntry e;
    e.name = std::move(name);
    e.attributes = 0x20;
    e.data = std::move(data);
    return e;
}

// Files of one kind from `root` in sorted order until `budget` bytes are taken, at most `count`.
void TakeFiles(const fs::path& root, bool recursive, bool elf, std::size_t budget,
               std::vector<ace::WriterEntry>& out, std::size_t count = SIZE_MAX,
               const std::string& prefix = {}) {
    std::vector<fs::path> paths;
    std::error_code ec;
    // An iterator error ends the listing quietly, so a missing folder just gives no files.
    if (recursive) {
        for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file() && !it->is_symlink()) paths.push_back(it->path());
    } else {
        for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file() && !it->is_symlink()) paths.push_back(it->path());
    }
    // Sorting fixes which files are taken, whatever order the file system lists them in.
    std::sort(paths.begin(), paths.end());
    std::size_t taken = 0;
    for (const auto& p : paths) {
        // The budget is checked before each file, so the last file taken may carry the total past
        // the budget by up to a quarter of it.
        if (taken >= budget || count == 0) break;
        // In header mode the extension is checked before reading, so non-header files are never
        // read.
        if (!elf && p.extension() != ".h") continue;
        auto data = ReadFile(p);
        // The contents must match the wanted kind. No single file may exceed a quarter of the
        // budget, so one large file cannot fill it alone.
        if (elf != IsElf(data) || data.size() > budget / 4) continue;
        taken += data.size();
        --count;
        out.push_back(FileEntry(prefix + fs::relative(p, "/").string(), std::move(data)));
    }
}

// Each TakeFiles call has its own 3 MiB budget, headers first and then programs, which gives the
// roughly 6 MB corpus.
std::vector<ace::WriterEntry> HeadersAndElf() {
    std::vector<ace::WriterEntry> entries;
    TakeFiles("/usr/include", true, false, 3u << 20, entries);
    TakeFiles("/usr/bin", false, true, 3u << 20, entries);
    return entries;
}

std::vector<ace::WriterEntry> Mixed() {
    std::vector<ace::WriterEntry> entries;
    // Folder entries carry no data and are pushed before the files under them, in the same list
    // the writer gets.
    auto folder = [&](const std::string& name) {
        ace::WriterEntry e = FileEntry(name, {});
        e.attributes = 0x10;
        entries.push_back(std::move(e));
    };
    folder("mixed");
    folder("mixed/text");
    // Text: headers under /usr/include/linux up to a 2 MiB budget, with no cap on the file count.
    TakeFiles("/usr/include/linux", true, false, 2u << 20, entries, SIZE_MAX, "mixed/text/");
    folder("mixed/bin");
    folder("mixed/bin/tools");
    // Programs: at most 12 ELF files from /usr/bin, within 2 MiB.
    TakeFiles("/usr/bin", false, true, 2u << 20, entries, 12, "mixed/bin/tools/");
    folder("mixed/data");
    folder("mixed/data/deep");
    folder("mixed/data/deep/deeper");
    // Runs: long runs of one byte, a table of repeated records, and a sparse image.
    std::vector<std::uint8_t> runs;
    // 64 runs, run i being 1000 + 37·i copies of byte 3·i (189 for the last). That is 64·1000 +
    // 37·2016 = 138,592 bytes.
    for (int i = 0; i < 64; ++i)
        runs.insert(runs.end(), 1000 + 37 * i, static_cast<std::uint8_t>(i * 3));
    entries.push_back(FileEntry("mixed/data/runs.bin", runs));
    std::vector<std::uint8_t> records;
    // 16-byte records hold a counter's low two bytes and the counter mod 7 among constant bytes.
    // The loop stops at 18,750 records, exactly 300,000 bytes, so the counter never wraps its two
    // bytes.
    for (std::uint32_t i = 0; records.size() < 300000; ++i) {
        const std::uint8_t r[16] = {0x52,
                                    0x45,
                                    0x43,
                                    0x00,
                                    std::uint8_t(i),
                                    std::uint8_t(i >> 8),
                                    0,
                                    0,
                                    std::uint8_t(i % 7),
                                    0,
                                    0,
                                    0,
                                    0xFF,
                                    0xFF,
                                    0,
                                    0};
        records.insert(records.end(), r, r + 16);
    }
    entries.push_back(FileEntry("mixed/data/deep/records.dat", records));
    // 400,000 zero bytes, with every 4099th byte set to the low byte of its offset. That marks 98
    // positions, and the one at offset 0 stays zero.
    std::vector<std::uint8_t> sparse(400000, 0);
    for (std::size_t i = 0; i < sparse.size(); i += 4099)
        sparse[i] = static_cast<std::uint8_t>(i);
    entries.push_back(FileEntry("mixed/data/deep/deeper/sparse.img", sparse));
    // The fixed seed gives the same 204,800 bytes on every run, each the low byte of one generator
    // output.
    std::mt19937 rng(12345);
    std::vector<std::uint8_t> random(200 * 1024);
    for (auto& b : random)
        b = static_cast<std::uint8_t>(rng());
    entries.push_back(FileEntry("mixed/data/deep/deeper/random.bin", random));
    return entries;
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Fields start at 1e9 seconds so that the first real run replaces them through min.
struct Timing {
    double wall = 1e9, cpu = 1e9; // best of the runs; cpu = user + system time
};

// CPU time of waited-for child processes, in seconds; TimeCommand takes the difference around
// std::system to get one command's share.
double ChildCpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_CHILDREN, &u);
    // Seconds and microseconds of user and system time are summed separately, then the
    // microseconds are scaled.
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Times of a shell command (the shell's own share included), best of `runs`.
Timing TimeCommand(const std::string& command, int runs) {
    Timing best;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        const double cpuStart = ChildCpuSeconds();
        // Any nonzero status, from the shell or from any command in a pipe it reports, ends the
        // whole benchmark with status 1.
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "codec_bench: failed: %s\n", command.c_str());
            std::exit(1);
        }
        // Wall and CPU minima are kept separately, so with several runs they may come from
        // different runs.
        best.cpu = std::min(best.cpu, ChildCpuSeconds() - cpuStart);
        best.wall = std::min(best.wall, Seconds(Clock::now() - start));
    }
    return best;
}

// `command -v` succeeds only when the shell can resolve the name to something it would run; its
// output is discarded.
bool HaveCommand(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs one corpus; false when our archive does not decode to the corpus.
bool RunCorpus(const std::string& label, const std::vector<ace::WriterEntry>& entries, int level,
               int decodeRuns, int wholeRuns) {
    // total counts the data bytes of every entry; files counts the entries that are not folders.
    std::size_t total = 0, files = 0;
    for (const auto& e : entries) {
        total += e.Size();
        files += e.IsDirectory() ? 0 : 1;
    }
    // Decimal megabytes, the unit of every MB/s figure below.
    const double mb = total / 1e6;

    // mkdtemp fills in the XXXXXX in place, so dir becomes the new folder's path; failure ends the
    // corpus as not decoded.
    char dir[] = "/tmp/codec_bench.XXXXXX";
    if (!::mkdtemp(dir)) return false;
    const std::string raw = std::string(dir) + "/corpus";
    {
        // The corpus concatenated in entry order, which the plain compressors get as one file.
        std::ofstream out(raw, std::ios::binary);
        for (const auto& e : entries)
            out.write(reinterpret_cast<const char*>(e.data.data()), e.data.size());
    }

    std::vector<std::uint8_t> archive;
    // CPU time beside wall time: the machine may be shared with other work.
    double writeSeconds = 1e9, writeCpuSeconds = 1e9;
    // Two writes, keeping the best times so that a cold first run does not count. The archive from
    // the last write is the one measured and decoded.
    for (int i = 0; i < 2; ++i) {
        const auto start = Clock::now();
        const std::clock_t cpuStart = std::clock();
        archive = ace::WriteArchive(entries, {true, false, level});
        writeCpuSeconds = std::min(writeCpuSeconds,
                                   static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC);
        writeSeconds = std::min(writeSeconds, Seconds(Clock::now() - start));
    }

    double decodeSeconds = 1e9, decodeCpuSeconds = 1e9;
    std::size_t decoded = 0;
    bool allOk = true;
    // Every run opens the archive anew and must pass every member's CRC and error check. Only the
    // last run's decoded byte count is kept.
    for (int i = 0; i < decodeRuns; ++i) {
        const auto start = Clock::now();
        const std::clock_t cpuStart = std::clock();
        ace::MemorySource source(archive);
        // The walker covers the whole in-memory archive, from offset 0 to its size.
        ace::ArchiveWalker walker(source, 0, archive.size());
        // A failed open ends the corpus at once as not decoded, before any size line is printed.
        if (!walker.Open()) return false;
        ace::MemberInfo info;
        decoded = 0;
        while (walker.NextMember(info)) {
            const auto outcome =
                walker.DecodeMember([&](const std::uint8_t*, std::size_t n) { decoded += n; });
            allOk = allOk && outcome.crcOk && outcome.error == 0;
        }
        decodeCpuSeconds = std::min(decodeCpuSeconds,
                                    static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC);
        decodeSeconds = std::min(decodeSeconds, Seconds(Clock::now() - start));
    }
    // Contents are checked only through each member's CRC; the byte count must also equal the
    // corpus size.
    const bool ok = allOk && decoded == total;

    struct Other {
        const char* name;
        std::string pack;
        std::string file;
    };
    // Each plain compressor as a shell command prefix, with its output file beside the raw corpus.
    const Other others[] = {{"gzip -9", "gzip -9 -c", raw + ".gz"},
                            {"bzip2 -9", "bzip2 -9 -c", raw + ".bz2"},
                            {"xz -9", "xz -9 -c", raw + ".xz"}};
    const fs::path tree = fs::path(dir) / "tree";
    // The corpus is rebuilt as a folder tree for tar, with names turned back to slashes. Folders
    // are created even when empty, and parents of files are created as needed.
    for (const auto& e : entries) {
        std::string name = e.name;
        std::replace(name.begin(), name.end(), '\\', '/');
        if (e.IsDirectory()) {
            fs::create_directories(tree / name);
            continue;
        }
        fs::create_directories((tree / name).parent_path());
        std::ofstream(tree / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(e.data.data()),
                   static_cast<std::streamsize>(e.data.size()));
    }
    std::printf("corpus %s: %zu files, %zu bytes\n", label.c_str(), files, total);
    std::printf("  size:   ours %zu (level %d, solid)", archive.size(), level);
    // The tree as tar writes it, packed: what a user would otherwise download. gzip -9 is the
    // bar the payload must stay under, xz -9 the best there is.
    std::uintmax_t tarXzSize = 0;
    // tar | gzip and tar | xz, one run each; if tar or the packer is missing, "missing" is printed
    // and that pair is skipped.
    for (const char* packer : {"gzip", "xz"}) {
        if (!HaveCommand("tar") || !HaveCommand(packer)) {
            std::printf("  tar|%s -9: missing", packer);
            continue;
        }
        const std::string packed = std::string(dir) + "/tree.tar." + packer;
        TimeCommand("tar -C " + tree.string() + " -cf - . | " + packer + " -9 -c > " + packed, 1);
        const auto size = fs::file_size(packed);
        // Only xz's size is kept. It stays 0 when tar or xz is missing, which suppresses the "from
        // tar|xz" line.
        if (std::string(packer) == "xz") tarXzSize = size;
        // "ours x" is our size over theirs, so below 1 means ours is smaller: 900,000 against
        // 1,000,000 bytes prints x0.900.
        std::printf("  tar|%s -9 %ju (ours x%.3f)", packer, static_cast<std::uintmax_t>(size),
                    static_cast<double>(archive.size()) / size);
    }
    std::printf("\n  as one stream of the files:");
    Timing gzipWrite;
    for (const Other& o : others) {
        // The tool name is the text before the first space, e.g. bzip2 from "bzip2 -9".
        const std::string tool = std::string(o.name).substr(0, std::string(o.name).find(' '));
        if (!HaveCommand(tool)) {
            std::printf("  %s: missing", o.name);
            continue;
        }
        const Timing t = TimeCommand(o.pack + " " + raw + " > " + o.file, 1);
        // gzip's timing feeds the write line. If gzip is missing it keeps 1e9 s, and its printed
        // speed is near zero.
        if (tool == "gzip") gzipWrite = t;
        const auto size = fs::file_size(o.file);
        std::printf("  %s %ju (ours x%.3f)", o.name, static_cast<std::uintmax_t>(size),
                    static_cast<double>(archive.size()) / size);
    }
    // How far the payload is from the best of the others, as it would be downloaded.
    if (tarXzSize > 0) {
        // E.g. 1,050,000 against 1,000,000 bytes gives ratio 1.05, printed as "5.0% larger (+50000
        // bytes)".
        const double ratio = static_cast<double>(archive.size()) / static_cast<double>(tarXzSize);
        std::printf("\n  from tar|xz -9: ours is %.1f%% %s (%+jd bytes)", std::abs(ratio - 1) * 100,
                    ratio > 1 ? "larger" : "smaller",
                    static_cast<std::intmax_t>(archive.size()) -
                        static_cast<std::intmax_t>(tarXzSize));
    }
    // MB/s of wall time, then of CPU time in brackets: the machine may be shared.
    std::printf("\n  write:  ours %.1f (%.1f) MB/s  gzip -9 %.1f (%.1f) MB/s\n", mb / writeSeconds,
                mb / writeCpuSeconds, mb / gzipWrite.wall, mb / gzipWrite.cpu);
    // The decode speed covers opening the archive, decoding each member and its CRC check, best of
    // decodeRuns.
    std::printf("  decode: ours %.1f (%.1f) MB/s, CRC on, %s", mb / decodeSeconds,
                mb / decodeCpuSeconds, ok ? "all members OK" : "MISMATCH");
    const std::string gz = raw + ".gz";
    // Decode speeds of the .gz file made above, best of 5 runs each; skipped when gzip did not
    // make it.
    for (const char* tool : {"gzip -dc", "libdeflate-gunzip -c"}) {
        const std::string name = std::string(tool).substr(0, std::string(tool).find(' '));
        if (!HaveCommand(name) || !fs::exists(gz)) {
            std::printf("  %s: missing", tool);
            continue;
        }
        const Timing t = TimeCommand(std::string(tool) + " " + gz + " > /dev/null", 5);
        std::printf("  %s %.1f (%.1f) MB/s", tool, mb / t.wall, mb / t.cpu);
    }
    std::printf("\n");
    // Both as whole processes, start-up, reading and CRC included, in turns so that a drift of
    // the machine's speed hits both: our `kvpack ace test` against libdeflate-gunzip.
    const fs::path kvpack = fs::path(KV_BINARY_DIR) / "kvpack";
    // Runs only when the built binary, libdeflate-gunzip and the .gz file all exist. Our archive
    // is first written to disk, so both processes read a file.
    if (fs::exists(kvpack) && HaveCommand("libdeflate-gunzip") && fs::exists(gz)) {
        const std::string ace = std::string(dir) + "/corpus.ace";
        std::ofstream(ace, std::ios::binary)
            .write(reinterpret_cast<const char*>(archive.data()),
                   static_cast<std::streamsize>(archive.size()));
        const std::string ours = kvpack.string() + " ace test " + ace + " > /dev/null";
        const std::string theirs = "libdeflate-gunzip -c " + gz + " > /dev/null";
        std::vector<double> cpuRatios, wallRatios;
        Timing oursBest, theirsBest;
        // Each pair runs ours then theirs and yields one ratio, so a drift in machine speed shifts
        // both halves of the pair alike.
        for (int i = 0; i < wholeRuns; ++i) {
            const Timing a = TimeCommand(ours, 1), b = TimeCommand(theirs, 1);
            // The floor of a microsecond keeps a measured time of zero from dividing by zero.
            cpuRatios.push_back(a.cpu / std::max(b.cpu, 1e-6));
            wallRatios.push_back(a.wall / std::max(b.wall, 1e-6));
            oursBest = {std::min(oursBest.wall, a.wall), std::min(oursBest.cpu, a.cpu)};
            theirsBest = {std::min(theirsBest.wall, b.wall), std::min(theirsBest.cpu, b.cpu)};
        }
        // Sorts a copy and takes index size/2: the 6th of 11 runs by default, the upper middle
        // value for an even count. wholeRuns is at least 1, so the vector is never empty.
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        std::printf("  whole process, %d runs in turns: kvpack ace test %.0f (%.0f) ms, "
                    "libdeflate-gunzip -c %.0f (%.0f) ms; ours x%.2f (cpu x%.2f), median of "
                    "the paired ratios\n",
                    wholeRuns, oursBest.wall * 1e3, oursBest.cpu * 1e3, theirsBest.wall * 1e3,
                    theirsBest.cpu * 1e3, median(wallRatios), median(cpuRatios));
    }
    // The temporary folder stays when CODEC_BENCH_KEEP is set at all, whatever its value.
    if (!std::getenv("CODEC_BENCH_KEEP")) fs::remove_all(dir);
    return ok;
}

// Writes the corpus at every level and prints the sizes; a level larger than a lower one by
// more than a hair (one percent) is marked. False when one is.
bool RunLevels(const std::string& label, const std::vector<ace::WriterEntry>& entries) {
    std::printf("corpus %s, solid archive by level:", label.c_str());
    std::size_t smallest = SIZE_MAX;
    bool monotone = true;
    // One write per level, timed by wall clock only.
    for (int level = 1; level <= 9; ++level) {
        const auto start = Clock::now();
        const std::size_t size = ace::WriteArchive(entries, {true, false, level}).size();
        const double seconds = Seconds(Clock::now() - start);
        // The test is done in integers. With 1,000,000 as the smallest size so far, 1,010,001 is
        // marked and 1,010,000 is not.
        const bool larger = size * 100 > smallest * 101;
        monotone = monotone && !larger;
        std::printf("  %d: %zu (%.1f s)%s", level, size, seconds, larger ? " LARGER" : "");
        // Flushed per level so that progress shows while the slower levels run.
        std::fflush(stdout);
        smallest = std::min(smallest, size);
    }
    std::printf("\n");
    return monotone;
}

} // namespace

int main(int argc, char** argv) {
    // Defaults; a flag given twice keeps its last value.
    int level = 5;
    int decodeRuns = 5; // more for a profile of the decoder
    int wholeRuns = 11; // paired whole-process runs against libdeflate-gunzip
    bool levels = false;
    std::string folder, only;
    for (int i = 1; i < argc; ++i) {
        // atoi gives 0 for a non-number. The level is passed on as given, while both run counts
        // are raised to at least 1.
        if (!std::strcmp(argv[i], "--level") && i + 1 < argc)
            level = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--only") && i + 1 < argc)
            only = argv[++i]; // headers+elf or mixed
        else if (!std::strcmp(argv[i], "--decode-runs") && i + 1 < argc)
            decodeRuns = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--whole-runs") && i + 1 < argc)
            wholeRuns = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--levels"))
            levels = true;
        else if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::printf(
                "usage: codec_bench [FOLDER] [--level N] [--only headers+elf|mixed]\n"
                "                   [--decode-runs N] [--whole-runs N] [--levels]\n"
                "Writes a corpus as a solid archive, decodes it back, and sets size and speed\n"
                "beside tar | gzip -9, tar | xz -9, gzip, bzip2, xz and libdeflate-gunzip in the\n"
                "same run. Sizes are given as ours x the other's; the line \"from tar|xz -9\"\n"
                "says how far each corpus's archive is from the best of them.\n"
                "\n"
                "  FOLDER            the corpus: a folder's tree, read into memory first.\n"
                "                    Without it two built-in corpora run: headers+elf (C\n"
                "                    headers and ELF programs, about 6 MB) and mixed (text,\n"
                "                    programs, runs, records, a sparse image and random bytes,\n"
                "                    about 4 MB).\n"
                "  --level N         the writer's level, 1 to 9 (default 5).\n"
                "  --only NAME       run only the built-in corpus headers+elf or mixed.\n"
                "  --decode-runs N   decode N times and report the best (default 5); more for a\n"
                "                    profile of the decoder.\n"
                "  --whole-runs N    time `kvpack ace test` (from the build folder) and\n"
                "                    libdeflate-gunzip as whole processes N times each, in turns,\n"
                "                    and print the median of the paired ratios (default 11).\n"
                "  --levels          instead: write each corpus at every level 1 to 9 and print\n"
                "                    the sizes and times; a level larger than a lower one by more\n"
                "                    than one percent is marked LARGER and the exit status is 1.\n"
                "  -h, --help        this text.\n"
                "\n"
                "Speeds are MB/s of wall time, then of CPU time in brackets (the machine may be\n"
                "shared). The exit status is 1 when an archive does not decode to its corpus.\n"
                "CODEC_BENCH_KEEP=1 keeps the temporary folder with the corpus and the others'\n"
                "files.\n");
            return 0;
        } else if (argv[i][0] == '-') {
            std::fprintf(stderr, "codec_bench: unknown option %s (try --help)\n", argv[i]);
            return 2;
        } else
            folder = argv[i];
    }
    bool ok = true;
    if (!folder.empty()) {
        std::error_code ec;
        // A path that is not a folder, or cannot be checked, exits with status 2 before any work.
        if (!fs::is_directory(folder, ec)) {
            std::fprintf(stderr, "codec_bench: not a folder: %s\n", folder.c_str());
            return 2;
        }
        // The corpus is held in memory, to time the codec rather than the disk.
        auto entries = ace::CollectTree(folder);
        for (auto& e : entries) {
            if (e.source.empty()) continue;
            e.data = ReadFile(e.source);
            e.source.clear();
        }
        ok = levels ? RunLevels(folder, entries)
                    : RunCorpus(folder, entries, level, decodeRuns, wholeRuns);
    } else {
        // Each built-in corpus is built afresh for its call. ok is combined after the call, so a
        // failure in the first corpus does not skip the second.
        if (only.empty() || only == "headers+elf")
            ok = (levels
                      ? RunLevels("headers+elf", HeadersAndElf())
                      : RunCorpus("headers+elf", HeadersAndElf(), level, decodeRuns, wholeRuns)) &&
                 ok;
        if (only.empty() || only == "mixed")
            ok = (levels ? RunLevels("mixed", Mixed())
                         : RunCorpus("mixed", Mixed(), level, decodeRuns, wholeRuns)) &&
                 ok;
    }
    // Status 1 when any archive failed to decode to its corpus or, with --levels, a level was
    // marked LARGER.
    return ok ? 0 : 1;
}
