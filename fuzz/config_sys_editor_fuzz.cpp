// EditConfigSys on arbitrary CONFIG.SYS bytes and header fields, on a machine made once in a
// temporary folder. The input is CONFIG.SYS, then ConfigLines, ConfigSetEntries and
// ConfigListEntries, each ended by a 0xFF byte; the first byte's bit 0 makes CONFIG.SYS read-only
// so the rewrite fails. Afterwards CONFIG.SYS must hold the old content or the complete new
// content, nothing between, and the log must hold records only when the new content is in.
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
    const bool readOnly = data[0] & 1;
    const std::uint8_t* at = data + 1;
    const std::uint8_t* end = data + size;
    const std::string old = TakeField(at, end);
    installerHeader = InstallerHeader{};
    installerHeader.ConfigLines = TakeField(at, end);
    installerHeader.ConfigSetEntries = TakeField(at, end);
    installerHeader.ConfigListEntries = TakeField(at, end);

    std::error_code ec;
    fs::permissions(driveC / "CONFIG.SYS", fs::perms::owner_write, fs::perm_options::add, ec);
    std::ofstream(driveC / "CONFIG.SYS", std::ios::binary) << old;
    if (readOnly)
        fs::permissions(driveC / "CONFIG.SYS", fs::perms::all, fs::perm_options::remove, ec);

    // The complete new content, from the same edits in memory (no log is open yet).
    ConfigLineTable expected;
    if (LoadConfigFile(expected, "C:\\CONFIG.SYS") != 0) abort();
    ApplyConfigEntries(expected, installerHeader.ConfigLines, installerHeader.ConfigSetEntries,
                       installerHeader.ConfigListEntries);
    std::string newContent;
    for (std::size_t i = 0; i < expected.Size(); ++i)
        newContent.append(expected.Line(i)).append("\r\n");
    const bool changes = expected.ChangeCount() > 0;

    OpenLog();
    const ConfigSysEditResult result = EditConfigSys();
    EndSection(false);
    const std::string log = ReadFile(driveC / "OS2" / "INSTALL" / "KVINST.LOG");
    fs::remove(driveC / "OS2" / "INSTALL" / "KVINST.LOG", ec);

    const std::string now = ReadFile(driveC / "CONFIG.SYS");
    if (result.written ? changes && now != newContent : now != old) abort();
    if (result.written != (!readOnly || !changes)) abort();
    if (!result.written && log.find("<CF") != std::string::npos) abort();
    if (result.written != result.linesToAdd.empty() && changes) abort();
    for (const fs::directory_entry& entry : fs::directory_iterator(driveC))
        if (entry.path().extension() == ".KV$") abort(); // no temporary left behind
    return 0;
}
