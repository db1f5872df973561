// Undoes the newest "Kelvane Oravel" 7.1 section of an arbitrary install log on a throw-away
// machine. Files whose names the log never mentions must survive, and so must the log itself.
#include "boot_drive.h"
#include "install_log.h"
#include "os2.h"
#include "test_machine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

namespace {

// Names recorded files in the seeds use, and bystanders the undo must never touch.
struct Sentinel {
    char drive;
    const char* relative;
    const char* name; // the text a record would need to name it
};
constexpr Sentinel kSentinels[] = {
    {'C', "ORV/a.txt", "a.txt"},
    {'C', "ORV/b,c.txt", "b,c.txt"},
    {'C', "keep.txt", "keep.txt"},
    {'D', "APP/d.txt", "d.txt"},
    {'C', "OS2/INSTALL/KVINST.LOG", "KVINST.LOG"},
};

TestMachine& Machine() {
    static TestMachine machine;
    return machine;
}

bool Mentions(std::string_view log, std::string_view name) {
    // The platform ignores case in names, so any spelling counts as a mention.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i + name.size() <= log.size(); ++i) {
        std::size_t k = 0;
        while (k < name.size() && lower(log[i + k]) == lower(name[k]))
            ++k;
        if (k == name.size()) return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TestMachine& machine = Machine();
    const std::string log(reinterpret_cast<const char*>(data), size);
    for (const Sentinel& s : kSentinels)
        machine.Put(s.drive, s.relative, s.name);
    machine.Put('C', "OS2/INSTALL/KVINST.LOG", log);
    defaultPaths = DefaultPaths{};
    DosSetDefaultDisk(3);
    DosSetCurrentDir("C:\\");

    UndoSection("Kelvane Oravel", "7.1");

    for (const Sentinel& s : kSentinels)
        if (!fs::exists(machine.Drive(s.drive) / s.relative) && !Mentions(log, s.name))
            std::abort();
    return 0;
}
