/*
 * Builds a temporary folder holding drives/C, drives/D and a machine.toml that names them. It
 * points OS2_MACHINE at that folder and reloads the machine. Put and WriteFile write host files
 * below it, making folders on the way, Read returns a host file's bytes, and the destructor
 * removes the folder.
 */
#include "test_machine.h"

#include "machine_config.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

TestMachine::TestMachine(const std::string& extraToml, const std::string& driveCExtra,
                         char bootDrive) {
    std::string pattern = (fs::temp_directory_path() / "kv-test-machine-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    fs::create_directories(Drive('C'));
    fs::create_directories(Drive('D'));
    std::ofstream toml(folder_ / "machine.toml");
    // extraToml comes last, so its sections follow both drive sections.
    toml << "boot_drive = \"" << bootDrive << "\"\n[drive.C]\nroot = \"drives/C\"\n"
         << driveCExtra << "\n[drive.D]\nroot = \"drives/D\"\n\n"
         << extraToml;
    // Closed before the reload, so the file is complete when it is read.
    toml.close();
    setenv("OS2_MACHINE", folder_.c_str(), 1);
    machine::ReloadCurrentMachine();
    machine::CurrentMachine();
}

TestMachine::~TestMachine() {
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

fs::path TestMachine::Drive(char letter) const {
    return folder_ / "drives" / std::string(1, letter);
}

void TestMachine::Put(char drive, const std::string& relative, const std::string& content) const {
    WriteFile(Drive(drive) / relative, content);
}

void TestMachine::Put(char drive, const std::string& relative,
                      const std::vector<std::uint8_t>& bytes) const {
    // The bytes become a string unchanged, zero bytes included.
    Put(drive, relative, std::string(bytes.begin(), bytes.end()));
}

// Binary mode writes the bytes exactly as given.
void TestMachine::WriteFile(const fs::path& hostPath, const std::string& bytes) {
    fs::create_directories(hostPath.parent_path());
    std::ofstream out(hostPath, std::ios::binary);
    out << bytes;
}

std::string TestMachine::Read(const fs::path& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
