// A throw-away machine for one test: a temporary folder with drives C and D, selected through
// OS2_MACHINE and loaded afresh.
#pragma once

#include "machine_config.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// Only one machine at a time is meaningful, since OS2_MACHINE and the loaded machine belong to the
// whole process.
class TestMachine {
public:
    // driveCExtra lands inside the [drive.C] table and extraToml after [drive.D]; the machine is
    // reloaded and then fetched at once so that every call in the test sees this one.
    explicit TestMachine(const std::string& extraToml = "", const std::string& driveCExtra = "") {
        char pattern[] = "/tmp/kv-cp-test-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        std::filesystem::create_directories(folder_ / "drives/C");
        std::filesystem::create_directories(folder_ / "drives/D");
        std::ofstream(folder_ / "machine.toml")
            << "boot_drive = \"C\"\n[drive.C]\nroot = \"drives/C\"\n"
            << driveCExtra << "\n[drive.D]\nroot = \"drives/D\"\n"
            << extraToml;
        ::setenv("OS2_MACHINE", folder_.c_str(), 1);
        machine::ReloadCurrentMachine();
        machine::CurrentMachine();
    }
    ~TestMachine() {
        std::error_code error;
        // The error_code form keeps the destructor from throwing when removal fails.
        std::filesystem::remove_all(folder_, error);
    }
    TestMachine(const TestMachine&) = delete;
    TestMachine& operator=(const TestMachine&) = delete;

    const std::filesystem::path& Folder() const { return folder_; }
    // Only C and D are created; other letters give a path that does not exist.
    std::filesystem::path Drive(char letter) const {
        return folder_ / "drives" / std::string(1, letter);
    }

    // Writes a host file below a drive, making its folders.
    void Put(char drive, const std::string& relative, const std::string& content = "x") const {
        const auto file = Drive(drive) / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }

    static std::string Read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        // A file that cannot be opened reads as an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path folder_;
};
