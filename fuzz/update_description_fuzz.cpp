// Reading a whole update description ("zader2.ini") of any bytes into the web variables, on a
// machine made once in a temporary folder: line pieces, comments, quotes and separators as they
// come. Every value read must be a piece of one line of the file, without its line end or quotes.
#include "installer_variables.h"
#include "machine_config.h"
#include "os2_cp.h"
#include "update_description.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
fs::path driveC;

constexpr const char* kVariables[] = {"%WEB_LOCATION1%", "%WEB_LOCATION2%", "%WEB_LOCATION3%",
                                      "%WEB_LOCATION4%", "%WEB_VER%",       "%WEB_DATE%"};

void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "violated: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (fs::temp_directory_path() / "kv-fuzz-update-XXXXXX").string();
    const fs::path folder = mkdtemp(pattern.data());
    driveC = folder / "drives" / "C";
    fs::create_directories(driveC);
    std::ofstream(folder / "machine.toml")
        << "boot_drive = \"C\"\n[drive.C]\nroot = \"drives/C\"\n";
    setenv("OS2_MACHINE", folder.c_str(), 1);
    machine::ReloadCurrentMachine();
    machine::CurrentMachine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::ofstream(driveC / "zader2.ini", std::ios::binary | std::ios::trunc) << text;
    for (const char* name : kVariables)
        Variables().Set(name, "");
    Require(ReadUpdateDescription("C:\\zader2.ini"), "the description opens");
    for (const char* name : kVariables) {
        const std::string value = Variables().Value(name);
        Require(value.size() <= 254, "a value fits one line piece");
        Require(value.find_first_of("\r\n\"") == std::string::npos,
                "no line end or quote in a value");
        // Nothing is made up: the value is part of the file, quotes aside.
        if (value.find('=') == std::string::npos && text.find('"') == std::string::npos)
            Require(text.find(value) != std::string::npos, "the value is in the file");
    }
    return 0;
}
