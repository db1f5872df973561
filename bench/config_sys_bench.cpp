// EditConfigSys on CONFIG.SYS files of about 5 MB in the shapes that cost most: many lines equal
// to the header's line, blank lines against an empty ConfigLines item, SET and list statements
// walked to the end, one very long line. Each shape is edited once on a throw-away machine, with
// its log records written, and its time and the process's peak memory printed:
//   config_sys_bench [--no-log] [MEGABYTES]
#include "boot_drive.h"
#include "config_sys_editor.h"
#include "install_log.h"
#include "machine_config.h"
#include "startup_state.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// One file shape to edit: line fills the file by repetition except in the two shapes main builds
// by name, and the last three strings go into the header's ConfigLines, ConfigSetEntries and
// ConfigListEntries before the edit.
struct Shape {
    const char* name;
    std::string line; // repeated to fill the file
    std::string configLines, setEntries, listEntries;
};

// Appends line and CRLF until the text reaches at least bytes, so it can pass bytes by up to one
// line, which the reserve leaves room for; an empty line gives only "\r\n", so 5 MB (5242880
// bytes) becomes 2621440 blank lines.
std::string Fill(const std::string& line, std::size_t bytes) {
    std::string text;
    text.reserve(bytes + line.size() + 2);
    while (text.size() < bytes)
        text += line + "\r\n";
    return text;
}

// ru_maxrss is the peak resident size of the whole process so far, in kilobytes on Linux; it never
// falls, so each shape's figure also covers every shape run before it.
long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    // --no-log: the edit alone, without the records (no log is open).
    const bool withLog = !(argc > 1 && std::string(argv[1]) == "--no-log");
    // Dropping the option shifts the arguments, so MEGABYTES is argv[1] either way.
    if (!withLog) {
        --argc;
        ++argv;
    }
    // MEGABYTES may be a fraction: 0.5 gives 524288 bytes; text atof cannot read gives 0 bytes.
    const std::size_t bytes = std::size_t((argc > 1 ? std::atof(argv[1]) : 5.0) * 1048576);
    std::string pattern = (fs::temp_directory_path() / "kv-config-bench-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable string.
    const fs::path folder = mkdtemp(pattern.data());
    const fs::path driveC = folder / "drives" / "C";
    fs::create_directories(driveC / "OS2" / "INSTALL");
    // A machine whose boot drive C is the folder drives/C under the throw-away folder.
    std::ofstream(folder / "machine.toml")
        << "boot_drive = \"C\"\n[drive.C]\nroot = \"drives/C\"\n";
    // The variable is set before the reload so that the reload reads this folder's machine.
    setenv("OS2_MACHINE", folder.c_str(), 1);
    machine::ReloadCurrentMachine();

    const std::string device = "DEVICE=C:\\OS2\\VODEZIV.IVA";
    const Shape shapes[] = {
        {"equal lines removed", device, device, "", ""},
        {"blank lines, empty item", "", "REM A,,REM B", "", ""},
        {"REM SET lines, SET walked", "REM SET ORVPATH=C:\\ORV", "", "ORVPATH,C:\\ORV,0", ""},
        {"SET statements, SET absent", "SET VAR=C:\\SOME\\PLACE", "", "ORVPATH,C:\\ORV,1",
         "LIBPATH,C:\\ORV\\DLL"},
        {"list statement of many elements", "", "", "", "LIBPATH,C:\\ORV\\DLL"},
        {"one long line", "", "", "ORVPATH,C:\\ORV,1", "LIBPATH,C:\\ORV\\DLL"},
    };
    std::printf("%-34s %9s %10s %10s %12s\n", "shape", "lines", "ms", "log KB", "peak RSS KB");
    for (const Shape& shape : shapes) {
        std::string content;
        // Two shapes are built by name rather than by Fill: one LIBPATH line whose elements carry
        // the text's length so far, so no two are equal, and one REM line of bytes x characters.
        if (std::string(shape.name) == "list statement of many elements") {
            content = "LIBPATH=.";
            while (content.size() < bytes)
                content += ";C:\\DIR" + std::to_string(content.size());
            content += "\r\n";
        } else if (std::string(shape.name) == "one long line") {
            content = "REM " + std::string(bytes, 'x') + "\r\n";
        } else {
            content = Fill(shape.line, bytes);
        }
        // Lines are counted as line feeds while the text is still in memory.
        std::size_t lines = 0;
        for (char c : content)
            lines += c == '\n';
        std::ofstream(driveC / "CONFIG.SYS", std::ios::binary) << content;
        // The text is replaced with an empty string so that it is not held during the edit.
        content = std::string();
        // The log is removed so that the printed size holds only this shape's records.
        fs::remove(driveC / "OS2" / "INSTALL" / "KVINST.LOG");

        // Both globals are reset so that no item set for an earlier shape carries over.
        installerHeader = InstallerHeader{};
        defaultPaths = DefaultPaths{};
        installerHeader.ConfigLines = shape.configLines;
        installerHeader.ConfigSetEntries = shape.setEntries;
        installerHeader.ConfigListEntries = shape.listEntries;
        // With --no-log, OpenLog is never called.
        if (withLog && !OpenLog()) {
            std::fprintf(stderr, "the install log cannot be opened\n");
            return 1;
        }
        const auto start = Clock::now();
        const ConfigSysEditResult result = EditConfigSys();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        // EndSection runs after the clock has stopped, so its cost is not in the printed ms.
        EndSection(false);
        if (!result.written) {
            std::fprintf(stderr, "%s: CONFIG.SYS was not written\n", shape.name);
            return 1;
        }
        const fs::path log = driveC / "OS2" / "INSTALL" / "KVINST.LOG";
        // The log size is in whole kilobytes, so under 1 KB prints 0, as does a missing log under
        // --no-log.
        std::printf("%-34s %9zu %10.1f %10ju %12ld\n", shape.name, lines, ms,
                    std::uintmax_t(fs::exists(log) ? fs::file_size(log) / 1024 : 0),
                    PeakKilobytes());
    }
    fs::remove_all(folder);
    return 0;
}
