// A throw-away machine for one test: drives C and D under a fresh temporary folder, selected
// through OS2_MACHINE and loaded afresh.
#pragma once

#include <filesystem>
#include <string>

class TestMachine {
public:
    // extraToml is appended to machine.toml ([modules], [network], ...).
    explicit TestMachine(const std::string& extraToml = "");
    ~TestMachine();
    TestMachine(const TestMachine&) = delete;
    TestMachine& operator=(const TestMachine&) = delete;

    const std::filesystem::path& Folder() const { return folder_; }
    std::filesystem::path Drive(char letter) const;

    // Host file helpers for checking what the OS/2 calls did.
    void WriteFile(const std::filesystem::path& hostPath, const std::string& bytes) const;
    static std::string ReadFile(const std::filesystem::path& hostPath);

private:
    std::filesystem::path folder_;
};
