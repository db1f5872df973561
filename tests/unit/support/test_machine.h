// A throw-away machine for one test: drives C and D under a fresh temporary folder, selected
// through OS2_MACHINE and loaded afresh.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class TestMachine {
public:
    // machine.toml: the boot drive, [drive.C] followed by driveCExtra (e.g. "free_mb = 14\n"),
    // [drive.D], then extraToml ([modules], [network], [pci], ...).
    explicit TestMachine(const std::string& extraToml = "", const std::string& driveCExtra = "",
                         char bootDrive = 'C');
    ~TestMachine();
    TestMachine(const TestMachine&) = delete;
    TestMachine& operator=(const TestMachine&) = delete;

    const std::filesystem::path& Folder() const { return folder_; }
    std::filesystem::path Drive(char letter) const;

    // Writes a host file below a drive, making its folders.
    void Put(char drive, const std::string& relative, const std::string& content = "x") const;
    void Put(char drive, const std::string& relative, const std::vector<std::uint8_t>& bytes) const;

    // Host file helpers for checking what the OS/2 calls did.
    static void WriteFile(const std::filesystem::path& hostPath, const std::string& bytes);
    static std::string Read(const std::filesystem::path& hostPath);

private:
    std::filesystem::path folder_;
};
