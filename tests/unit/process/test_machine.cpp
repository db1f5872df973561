/*
 * Builds a fresh machine folder under the system temp directory with host folders for drives C and
 * D, writes a machine.toml that maps both drives with C as the boot drive and appends any extra
 * text, then points OS2_MACHINE at the folder and reloads the machine configuration. The
 * destructor deletes the whole folder.
 */
#include "test_machine.h"

#include "machine_config.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

TestMachine::TestMachine(const std::string& extraToml) {
    std::string pattern = (fs::temp_directory_path() / "kv-process-XXXXXX").string();
    // mkdtemp replaces the XXXXXX inside pattern itself, and its result gives the created folder.
    folder_ = mkdtemp(pattern.data());
    fs::create_directories(Drive('C'));
    fs::create_directories(Drive('D'));
    std::ofstream toml(folder_ / "machine.toml");
    toml << "boot_drive = \"C\"\n\n[drive.C]\nroot = \"drives/C\"\n\n[drive.D]\nroot = "
            "\"drives/D\"\n\n"
         << extraToml;
    toml.close();
    setenv("OS2_MACHINE", folder_.c_str(), 1);
    machine::ReloadCurrentMachine();
}

TestMachine::~TestMachine() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(folder_, ec);
}

fs::path TestMachine::Drive(char letter) const {
    return folder_ / "drives" / std::string(1, letter);
}

void TestMachine::WriteFile(const fs::path& hostPath, const std::string& bytes) const {
    fs::create_directories(hostPath.parent_path());
    std::ofstream out(hostPath, std::ios::binary);
    out << bytes;
}

std::string TestMachine::ReadFile(const fs::path& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
