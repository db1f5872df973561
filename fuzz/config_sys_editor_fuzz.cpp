// EditConfigSys on arbitrary CONFIG.SYS bytes and header fields, on a machine made once in a
// temporary folder. The input is CONFIG.SYS, then ConfigLines, ConfigSetEntries and
// ConfigListEntries, each ended by a 0xFF byte; the first byte's bit 0 blocks the temporary
// file so the rewrite fails. Afterwards CONFIG.SYS must hold the old content or the complete new
// content, nothing between.
#include "boot_drive.h"
#include "config_line_table.h"
#include "config_sys_editor.h"
#include "install_log.h"
#include "machine_config.h"
#include "startup_state.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
fs::path driveC;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string TakeField(const std::uint8_t*& at, const std::uint8_t* end) {
    const std::uint8_t* stop = at;
    while (stop != end && *stop != 0xFF)
        ++stop;
    std::string field(reinterpret_cast<const char*>(at), stop - at);
    at = stop == end ? end : stop + 1;
    return field;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (fs::temp_directory_path() / "kv-fuzz-config-XXXXXX").string();
    const fs::path folder = mkdtemp(pattern.data());
    driveC = folder / "drives" / "C";
    fs::create_directories(driveC / "OS2" / "INSTALL");
    std::ofstream(folder / "machine.toml")
        << "boot_drive = \"C\"\n[drive.C]\nroot = \"drives/C\"\n";
    setenv("OS2_MACHINE", folder.c_str(), 1);
    machine::ReloadCurrentMachine();
    machine::CurrentMachine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool blockTemporary = data[0] & 1;
    const std::uint8_t* at = data + 1;
    const std::uint8_t* end = data + size;
    const std::string old = TakeField(at, end);
    installerHeader = InstallerHeader{};
    installerHeader.ConfigLines = TakeField(at, end);
    installerHeader.ConfigSetEntries = TakeField(at, end);
    installerHeader.ConfigListEntries = TakeField(at, end);

    std::ofstream(driveC / "CONFIG.SYS", std::ios::binary) << old;
    std::error_code ec;
    fs::remove_all(driveC / "CONFIG.KV$", ec);
    if (blockTemporary) fs::create_directory(driveC / "CONFIG.KV$");

    // The complete new content, from the same edits in memory (no log is open yet).
    ConfigLineTable expected;
    if (LoadConfigFile(expected, "C:\\CONFIG.SYS") != 0) abort();
    ApplyConfigEntries(expected, installerHeader.ConfigLines, installerHeader.ConfigSetEntries,
                       installerHeader.ConfigListEntries);
    std::string newContent;
    for (const auto& line : expected.lines)
        newContent += line + "\r\n";

    OpenLog();
    const int result = EditConfigSys().written ? 0 : 1;
    EndSection(false);
    fs::remove(driveC / "OS2" / "INSTALL" / "KVINST.LOG", ec);

    const std::string now = ReadFile(driveC / "CONFIG.SYS");
    if (result == 0 ? now != newContent : now != old) abort();
    if (blockTemporary && result == 0) abort();
    if (!blockTemporary && result != 0) abort();
    return 0;
}
