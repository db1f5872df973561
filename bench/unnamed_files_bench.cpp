// The calls an extraction makes for each small file, alone: a file opened without a name,
// written, stamped, a log record appended, named and closed, for many files in one folder and
// for folders of a hundred files each. Processor and wall time of the calls, on a throw-away
// machine in TMPDIR:
//   unnamed_files_bench [FILES] [ROUNDS]     (default 50000 files, 3 rounds)
#include "os2_cp.h"
#include "test_machine.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>

namespace {

// User plus system time of the process so far; main uses differences between two readings.
double ProcessorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Returns false without closing if the open fails; after that, each step runs only while the ones
// before it succeeded, and the close always runs.
bool Install(const std::string& name, const std::string& data, HFILE log) {
    HFILE file = 0;
    if (DosOpenUnnamed(name.c_str(), &file, OPEN_ACTION_FAIL_IF_EXISTS) != NO_ERROR) return false;
    ULONG written = 0;
    bool ok = DosWrite(file, data.data(), static_cast<ULONG>(data.size()), &written) == NO_ERROR;
    // The member's date and time for all three pairs, as the extraction sets them.
    FILESTATUS3 status{};
    status.attrFile = FILE_NORMAL;
    // Packed as FAT dates and times: years since 1980 in bits 9 to 15, month in 5 to 8, day in 0
    // to 4; hours in bits 11 to 15, minutes in 5 to 10, two-second units in 0 to 4.
    const std::uint16_t date = (40 << 9) | (1 << 5) | 1, time = (12 << 11) | (30 << 5);
    // FDATE and FTIME are 16-bit bit-field structures, so copying the packed value sets all of
    // their fields at once.
    for (FDATE* d : {&status.fdateCreation, &status.fdateLastAccess, &status.fdateLastWrite})
        std::memcpy(d, &date, sizeof date);
    for (FTIME* t : {&status.ftimeCreation, &status.ftimeLastAccess, &status.ftimeLastWrite})
        std::memcpy(t, &time, sizeof time);
    ok = ok && DosSetFileInfo(file, FIL_STANDARD, &status, sizeof status) == NO_ERROR;
    // The record goes through the one shared log handle, so its write is timed along with the
    // file's own calls.
    const std::string record = "FileInst " + name + "\r\n";
    ok =
        ok && DosWrite(log, record.data(), static_cast<ULONG>(record.size()), &written) == NO_ERROR;
    ok = ok && DosNameFile(file, name.c_str()) == NO_ERROR;
    // A failing close also makes the result false, even when every earlier step succeeded.
    return DosClose(file) == NO_ERROR && ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::printf("usage: unnamed_files_bench [FILES] [ROUNDS]\n"
                    "Times the calls an extraction makes for each small file (opened without a\n"
                    "name, written, stamped, logged, named, closed), FILES of 2 KB in one folder\n"
                    "and in folders of a hundred, on a throw-away machine in TMPDIR; ROUNDS times\n"
                    "(default 50000 files, 3 rounds).\n");
        return 0;
    }
    // atoi gives 0 for text that is not a number, which the check below refuses.
    const int files = argc > 1 ? std::atoi(argv[1]) : 50000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    if (files <= 0 || rounds <= 0) {
        std::fprintf(stderr,
                     "unnamed_files_bench: FILES and ROUNDS are positive numbers (try --help)\n");
        return 2;
    }
    const std::string data(2048, 'x');
    for (int round = 0; round < rounds; ++round) {
        // A new machine each round, so no file from an earlier round exists when the log and files
        // are created without being allowed to exist already.
        TestMachine machine;
        std::filesystem::create_directories(machine.Drive('C') / "ORV/USERDIR/BENCH");
        HFILE log = 0;
        ULONG action = 0;
        if (DosOpen("C:\\ORV\\KVINST.LOG", &log, &action, 0, FILE_NORMAL,
                    OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_FAIL_IF_EXISTS,
                    OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYWRITE, nullptr) != NO_ERROR) {
            std::fprintf(stderr, "unnamed_files_bench: cannot open the log\n");
            return 1;
        }
        // One folder first, then folders of a hundred, both in the same round and writing to the
        // same log.
        for (const bool flat : {true, false}) {
            const std::string base =
                flat ? "C:\\ORV\\USERDIR\\BENCH\\FLAT" : "C:\\ORV\\USERDIR\\BENCH\\TREE";
            // The result of making the folder is not checked; a missing folder shows up as the
            // first Install failing.
            DosCreateDir(base.c_str(), nullptr);
            const double cpu = ProcessorSeconds();
            const auto start = std::chrono::steady_clock::now();
            std::string folder = base;
            for (int i = 0; i < files; ++i) {
                // Every hundredth index starts a new folder: files 0 to 99 go in D0000 and 100 to
                // 199 in D0001.
                if (!flat && i % 100 == 0) {
                    char sub[16];
                    std::snprintf(sub, sizeof sub, "\\D%04d", i / 100);
                    folder = base + sub;
                    DosCreateDir(folder.c_str(), nullptr);
                }
                char leaf[24];
                // Six digits keep names distinct up to 999999 files; 50000 files end at
                // F049999.TXT.
                std::snprintf(leaf, sizeof leaf, "\\F%06d.TXT", i);
                if (!Install(folder + leaf, data, log)) {
                    std::fprintf(stderr, "unnamed_files_bench: file %d failed\n", i);
                    return 1;
                }
            }
            const double wall =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // ProcessorSeconds is read twice, so the per-file figure uses a slightly later
            // reading; 1.0 s of processor time over 50000 files prints 20.00 us.
            std::printf("%s: %d files, %.3f s wall, %.3f s cpu, %.2f us cpu per file\n",
                        flat ? "one folder " : "100 a folder", files, wall,
                        ProcessorSeconds() - cpu, (ProcessorSeconds() - cpu) * 1e6 / files);
        }
        // The log is closed at the end of each round, after both layouts have written to it.
        DosClose(log);
    }
    return 0;
}
