#include "machine_config.h"

#include "exit_codes.h"
#include "machine_create.h"

#include <atomic>
#include <cerrno> // program_invocation_short_name: one-line errors name the program
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>

namespace machine {
namespace {

namespace fs = std::filesystem;

struct LoadedMachine {
    std::mutex mutex;
    std::unique_ptr<MachineConfig> current;
    // Machines replaced by ReloadCurrentMachine stay alive: callers may still hold references.
    std::vector<std::unique_ptr<MachineConfig>> retired;
    // `current` once loaded, for the calls that ask without the lock (every file call asks).
    std::atomic<const MachineConfig*> ready{nullptr};
    std::mutex eventsMutex;
};

LoadedMachine& Loaded() {
    static LoadedMachine loaded;
    return loaded;
}

// A folder that does not exist yet (or is empty) becomes a fresh machine, as on first use of
// the default folder, and says so on stderr; a folder with other content but no machine.toml is
// a mistake, and so is a file in the folder's place.
MachineConfig LoadOrCreate(const fs::path& folder) {
    std::error_code error;
    if (fs::exists(folder, error) && !fs::is_directory(folder, error)) {
        const char* named = std::getenv("OS2_MACHINE");
        throw MachineError((named && *named ? "OS2_MACHINE: " : "") + folder.string() +
                           " is a file, not a machine folder");
    }
    const bool present = fs::exists(folder / "machine.toml", error);
    // A folder we may not look into is not a missing machine: say what the host said.
    if (error) throw MachineError((folder / "machine.toml").string() + ": " + error.message());
    if (!present) {
        const bool fresh = !fs::exists(folder, error) || fs::is_empty(folder, error);
        if (!fresh)
            throw MachineError((folder / "machine.toml").string() +
                               ": missing (the folder is not empty, so no machine is made there)");
        CreateMachine(folder, CreateOptions{});
        std::fprintf(stderr, "%s: made a new machine in %s\n", program_invocation_short_name,
                     folder.c_str());
    }
    return LoadMachine(folder);
}

} // namespace

fs::path DefaultMachineFolder() {
    fs::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".local" / "share";
    else
        base = fs::temp_directory_path();
    return base / "kvinst" / "machine";
}

fs::path SelectedMachineFolder() {
    if (const char* named = std::getenv("OS2_MACHINE"); named && *named) return fs::absolute(named);
    return DefaultMachineFolder();
}

const MachineConfig& CurrentMachine() {
    LoadedMachine& loaded = Loaded();
    if (const MachineConfig* ready = loaded.ready.load(std::memory_order_acquire)) return *ready;
    std::lock_guard lock(loaded.mutex);
    if (!loaded.current) {
        try {
            loaded.current = std::make_unique<MachineConfig>(LoadOrCreate(SelectedMachineFolder()));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, e.what());
            std::exit(ExitPlatformConfig);
        }
    }
    loaded.ready.store(loaded.current.get(), std::memory_order_release);
    return *loaded.current;
}

void ReloadCurrentMachine() {
    LoadedMachine& loaded = Loaded();
    std::lock_guard lock(loaded.mutex);
    loaded.ready.store(nullptr, std::memory_order_release);
    if (loaded.current) loaded.retired.push_back(std::move(loaded.current));
}

void AppendEvent(const std::string& line) {
    const fs::path file = CurrentMachine().folder / "events.log";
    LoadedMachine& loaded = Loaded();
    std::lock_guard lock(loaded.eventsMutex);
    std::ofstream out(file, std::ios::app | std::ios::binary);
    out << line << '\n';
}

} // namespace machine
