// A throw-away machine for the start-up probes: a temporary folder with drives C and D whose
// machine.toml the test writes, selected through OS2_MACHINE and loaded afresh.
#pragma once

#include "machine_config.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class EntryMachine {
public:
    // bootDrive: 'C' or 'D'; freeMbC: what drive C reports (-1: the host's real free space).
    explicit EntryMachine(char bootDrive = 'C', long long freeMbC = -1,
                          const std::string& modules = "") {
        char pattern[] = "/tmp/kv-entry-test-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        std::filesystem::create_directories(folder_ / "drives/C");
        std::filesystem::create_directories(folder_ / "drives/D");
        std::ofstream toml(folder_ / "machine.toml");
        toml << "boot_drive = \"" << bootDrive << "\"\n[drive.C]\nroot = \"drives/C\"\n";
        if (freeMbC >= 0) toml << "free_mb = " << freeMbC << "\n";
        toml << "[drive.D]\nroot = \"drives/D\"\n" << modules;
        toml.close();
        ::setenv("OS2_MACHINE", folder_.c_str(), 1);
        machine::ReloadCurrentMachine();
        machine::CurrentMachine();
    }
    ~EntryMachine() {
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }
    EntryMachine(const EntryMachine&) = delete;
    EntryMachine& operator=(const EntryMachine&) = delete;

    const std::filesystem::path& Folder() const { return folder_; }

    // Writes a host file below a drive, making its folders.
    void Put(char drive, const std::string& relative, const std::string& content) const {
        auto file = folder_ / "drives" / std::string(1, drive) / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }
    void Put(char drive, const std::string& relative,
             const std::vector<std::uint8_t>& bytes) const {
        Put(drive, relative, std::string(bytes.begin(), bytes.end()));
    }

private:
    std::filesystem::path folder_;
};
