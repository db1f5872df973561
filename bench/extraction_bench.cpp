// The shipped product's packages extracted headless on a fresh machine, start to end, next to
// `tar -xzf` of the same files, in one run:
//   extraction_bench [INSTALLER]
// INSTALLER defaults to the stand-in build of the product (target orv71_standin_installer). Each
// side runs as its own process under /usr/bin/time, which also gives the peak memory.
#include "boot_drive.h"
#include "extraction_driver.h"
#include "install_choices.h"
#include "installer_variables.h"
#include "machine_config.h"
#include "machine_create.h"
#include "os2.h"
#include "self_file_reader.h"
#include "startup_state.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Child: extracts every package of the installer on the machine OS2_MACHINE names, as the
// installation thread does for an express installation.
int ExtractAll() {
    // The child reads the installer copied onto drive C as its own file, and the header must be
    // read completely before any package can be selected.
    SelfFile = Os2Fopen("C:\\KVINST.EXE", "rb");
    if (SelfFile == nullptr || ReadInstallerHeader() != HeaderComplete) {
        std::fprintf(stderr, "the installer's header cannot be read\n");
        return 1;
    }
    PatchBootDrive();
    DosSetDefaultDisk(3);
    DosSetCurrentDir("C:\\");
    // Packages go in header order; a package that cannot be selected ends the child with status 1,
    // which RunTimed turns into a failed run.
    for (int i = 0; i < installerHeader.PackageCount; ++i) {
        if (SelectPackage(i) != SelectFound) return 1;
        // The state is reset before each package.
        ResetExtractionState();
        ExtractPackage(nullptr, ModeExtract);
    }
    Os2Fclose(SelfFile);
    return 0;
}

// One timed run; seconds is measured by the parent around the whole command.
struct Timed {
    double seconds = 0; // wall clock, process start to end
    double cpu = 0;     // user and system time
    long peakKb = 0;
};

// Runs command under /usr/bin/time; the peak resident size comes back through a file.
Timed RunTimed(const std::string& command, const fs::path& scratch) {
    // time's -f '%M %U %S' writes peak resident kilobytes, then user and system seconds, into the
    // file -o names; they are read back in that order below.
    const fs::path peak = scratch / "peak.txt";
    const std::string line = "/usr/bin/time -f '%M %U %S' -o '" + peak.string() + "' " + command;
    // The wall time includes starting the shell and time itself, which is the same for both sides.
    const auto start = Clock::now();
    // Any nonzero status, from the shell, time or the command, ends the whole benchmark with
    // status 1.
    if (std::system(line.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", line.c_str());
        std::exit(1);
    }
    Timed t;
    t.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    double user = 0, system = 0;
    std::ifstream(peak) >> t.peakKb >> user >> system;
    t.cpu = user + system;
    return t;
}

} // namespace

int main(int argc, char** argv) {
    // --extract is the child side, which the parent starts by running its own executable again.
    if (argc == 2 && std::string(argv[1]) == "--extract") return ExtractAll();
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::printf(
            "usage: extraction_bench [INSTALLER]\n"
            "Extracts every package of an installer headless on a fresh machine, as an express\n"
            "installation does, and beside it tar -xzf of the same files; 7 rounds, the best\n"
            "of each reported with its CPU time and peak memory.\n"
            "\n"
            "  INSTALLER   the installer to measure (default: orv71-standin-install in the\n"
            "              build folder; build the target orv71_standin_installer first).\n"
            "  --extract   the measured side itself, run by the benchmark in a child process\n"
            "              on the machine OS2_MACHINE names, with the installer as\n"
            "              C:\\KVINST.EXE; not for use by hand.\n"
            "  -h, --help  this text.\n"
            "\n"
            "Each side runs as its own process under /usr/bin/time. The exit status is 1 when\n"
            "the installer is missing or a side fails.\n");
        return 0;
    }
    // Any other argument starting with a dash is refused with status 2 rather than taken as an
    // installer path.
    if (argc > 1 && argv[1][0] == '-') {
        std::fprintf(stderr, "extraction_bench: unknown option %s (try --help)\n", argv[1]);
        return 2;
    }

    const fs::path installer =
        argc > 1 ? fs::path(argv[1]) : fs::path(KV_BINARY_DIR) / "orv71-standin-install";
    if (!fs::exists(installer)) {
        std::fprintf(stderr, "%s is missing: build the target orv71_standin_installer\n",
                     installer.c_str());
        return 1;
    }
    std::string pattern = (fs::temp_directory_path() / "kv-extraction-bench-XXXXXX").string();
    const fs::path scratch = mkdtemp(pattern.data());
    // The path of this very program, which the child runs with --extract.
    const fs::path self = fs::canonical("/proc/self/exe");
    const int rounds = 7;
    // The times start high so the first round replaces them, and each keeps its best round; the
    // peaks keep the largest round instead.
    double extractBest = 1e9, tarBest = 1e9, extractCpu = 1e9, tarCpu = 1e9;
    long extractPeak = 0, tarPeak = 0;
    std::size_t files = 0;
    std::uintmax_t bytes = 0;
    for (int round = 0; round < rounds; ++round) {
        // A fresh machine each round, with the installer on its boot drive.
        const fs::path machineDir = scratch / ("machine" + std::to_string(round));
        machine::CreateMachine(machineDir, machine::CreateOptions{});
        const fs::path driveC = machineDir / "drives" / "C";
        const fs::path before = scratch / "before";
        // A copy of drive C before the installer is added and extracted, so round 0 can tell which
        // files the extraction added.
        fs::copy(driveC, before, fs::copy_options::recursive);
        fs::copy_file(installer, driveC / "KVINST.EXE");
        const std::string env =
            "env OS2_MACHINE='" + machineDir.string() + "' OS2_DISPLAY=headless ";
        const Timed extract = RunTimed(env + "'" + self.string() + "' --extract", scratch);

        // The same files, as tar would unpack them: everything the extraction added to C:.
        const fs::path tarball = scratch / "same-files.tar.gz";
        // The file list and the archive are made only in round 0, so files and bytes count one
        // round; every later round unpacks the same archive.
        if (round == 0) {
            // The installer is removed first, since it is absent from the copy and would otherwise
            // be counted as extracted.
            fs::remove(driveC / "KVINST.EXE");
            std::ofstream list(scratch / "files.txt");
            for (const auto& e : fs::recursive_directory_iterator(driveC)) {
                const fs::path relative = fs::relative(e.path(), driveC);
                // Only regular files missing from the copy are listed; tar makes their folders
                // from the paths, and files that were already there and were overwritten are left
                // out.
                if (e.is_regular_file() && !fs::exists(before / relative)) {
                    list << relative.string() << '\n';
                    bytes += e.file_size();
                    ++files;
                }
            }
            list.close();
            // tar runs inside drive C so that the listed relative paths resolve, with -T reading
            // the names from the list; the status of this call is not checked.
            std::system(("cd '" + driveC.string() + "' && tar -czf '" + tarball.string() +
                         "' -T '" + (scratch / "files.txt").string() + "'")
                            .c_str());
        }
        // Each round unpacks into a new empty folder, just as the extraction runs on a new
        // machine.
        const fs::path target = scratch / ("tar" + std::to_string(round));
        fs::create_directories(target);
        const Timed tar =
            RunTimed("tar -xzf '" + tarball.string() + "' -C '" + target.string() + "'", scratch);
        extractBest = std::min(extractBest, extract.seconds);
        tarBest = std::min(tarBest, tar.seconds);
        extractCpu = std::min(extractCpu, extract.cpu);
        tarCpu = std::min(tarCpu, tar.cpu);
        extractPeak = std::max(extractPeak, extract.peakKb);
        tarPeak = std::max(tarPeak, tar.peakKb);
        // Everything a round made is removed, including the copy, so the next round's copy starts
        // from nothing.
        fs::remove_all(machineDir);
        fs::remove_all(target);
        fs::remove_all(before);
    }
    std::printf("files: %zu, %.1f MB\n", files, static_cast<double>(bytes) / 1e6);
    std::printf("best of %d runs              wall      cpu    peak\n", rounds);
    std::printf("extraction (headless)   %7.3f s %6.2f s %6ld KB\n", extractBest, extractCpu,
                extractPeak);
    std::printf("tar -xzf, same files    %7.3f s %6.2f s %6ld KB\n", tarBest, tarCpu, tarPeak);
    // The ratio uses the best wall times; the targets are only printed, and the exit status is 0
    // whatever the ratio is.
    std::printf("ratio (wall): %.2f x; target at most 2 x, peak under 64 MB\n",
                extractBest / tarBest);
    fs::remove_all(scratch);
    return 0;
}
