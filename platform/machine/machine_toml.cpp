// machine.toml → MachineConfig. Every key is checked: an unknown key or a bad value is one error
// line naming the file and the key, so a typo never silently changes the machine.
#include "machine_config.h"

#include <toml++/toml.h>

#include <cctype>
#include <map>
#include <set>
#include <sstream>

namespace machine {
namespace {

namespace fs = std::filesystem;

// Wraps typed lookups on toml++ nodes so that a wrong type or an out-of-range value throws
// MachineError carrying the file path and the dotted key, as in "<path>/machine.toml:
// drive.C.root: missing".
class TomlReader {
public:
    explicit TomlReader(fs::path file) : file_(std::move(file)) {}

    [[noreturn]] void Fail(const std::string& key, const std::string& problem) const {
        throw MachineError(file_.string() + ": " + key + ": " + problem);
    }

    // Fails on the first key of table that is not in allowed. prefix makes the reported name
    // dotted, e.g. "pci.function[0]." followed by the bad key.
    void OnlyKeys(const toml::table& table, const std::string& prefix,
                  const std::set<std::string>& allowed) const {
        for (auto&& [key, value] : table) {
            (void)value;
            if (!allowed.count(std::string(key.str())))
                Fail(prefix + std::string(key.str()), "unknown key");
        }
    }

    const toml::table& Table(const toml::node& node, const std::string& key) const {
        if (!node.is_table()) Fail(key, "expected a table");
        return *node.as_table();
    }

    std::string String(const toml::node& node, const std::string& key) const {
        if (!node.is_string()) Fail(key, "expected a string");
        return node.as_string()->get();
    }

    // Both bounds are inclusive. The value is checked as a 64-bit integer before any narrowing by
    // the caller.
    std::int64_t Integer(const toml::node& node, const std::string& key, std::int64_t low,
                         std::int64_t high) const {
        if (!node.is_integer()) Fail(key, "expected an integer");
        const std::int64_t value = node.as_integer()->get();
        if (value < low || value > high)
            Fail(key, "value " + std::to_string(value) + " is outside " + std::to_string(low) +
                          ".." + std::to_string(high));
        return value;
    }

    bool Boolean(const toml::node& node, const std::string& key) const {
        if (!node.is_boolean()) Fail(key, "expected true or false");
        return node.as_boolean()->get();
    }

    // Each element is checked with String and reported under the array's key, so a number inside
    // installed fails as "modules.installed: expected a string".
    std::vector<std::string> Strings(const toml::node& node, const std::string& key) const {
        if (!node.is_array()) Fail(key, "expected an array of strings");
        std::vector<std::string> result;
        for (auto&& item : *node.as_array())
            result.push_back(String(item, key));
        return result;
    }

    // Accepts one letter in either case and returns it upper-cased, so "c" and "C" both give 'C'.
    char DriveLetter(const std::string& text, const std::string& key) const {
        if (text.size() != 1 || !std::isalpha(static_cast<unsigned char>(text[0])))
            Fail(key, "expected a drive letter A to Z");
        return static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    }

private:
    fs::path file_;
};

// Each [drive.X] subtable becomes a DriveConfig keyed by the upper-cased letter. "c" and "C" are
// distinct TOML keys but the same drive, and the duplicate check catches them.
void ReadDrives(const TomlReader& reader, const toml::table& drives, const fs::path& folder,
                MachineConfig& config) {
    for (auto&& [name, node] : drives) {
        const std::string key = "drive." + std::string(name.str());
        DriveConfig drive;
        drive.letter = reader.DriveLetter(std::string(name.str()), key);
        if (config.drives.count(drive.letter)) reader.Fail(key, "drive defined twice");
        const toml::table& table = reader.Table(node, key);
        reader.OnlyKeys(table, key + ".", {"root", "free_mb"});
        const toml::node* root = table.get("root");
        if (!root) reader.Fail(key + ".root", "missing");
        fs::path rootPath = reader.String(*root, key + ".root");
        if (rootPath.empty()) reader.Fail(key + ".root", "empty");
        // Relative roots are taken from the machine folder, matching CreateMachine's "drives/C".
        // canonical then resolves symlinks and ".." before the root is stored.
        if (rootPath.is_relative()) rootPath = folder / rootPath;
        std::error_code error;
        if (!fs::is_directory(rootPath, error))
            reader.Fail(key + ".root", "folder " + rootPath.string() + " does not exist");
        drive.root = fs::canonical(rootPath, error);
        if (error) reader.Fail(key + ".root", error.message());
        // free_mb may be at most 2^40; when it is absent, freeMb stays empty.
        if (const toml::node* free = table.get("free_mb"))
            drive.freeMb = static_cast<std::uint64_t>(
                reader.Integer(*free, key + ".free_mb", 0, std::int64_t(1) << 40));
        config.drives[drive.letter] = drive;
    }
}

PciFunction ReadPciFunction(const TomlReader& reader, const toml::table& table,
                            const std::string& key) {
    reader.OnlyKeys(table, key + ".",
                    {"bus", "slot", "function", "vendor", "device", "class", "subclass", "prog_if",
                     "revision", "command", "mirror"});
    PciFunction f;
    // Reads an optional integer key into a field of any integer type. The range check against high
    // runs before the cast, so the narrowing never wraps. Absent keys keep PciFunction's defaults,
    // e.g. vendor 0xFFFF.
    auto integer = [&](const char* name, std::int64_t high, auto& field) {
        if (const toml::node* node = table.get(name))
            field = static_cast<std::remove_reference_t<decltype(field)>>(
                reader.Integer(*node, key + "." + name, 0, high));
    };
    integer("bus", 255, f.bus);
    integer("slot", 31, f.slot);
    integer("function", 7, f.function);
    integer("vendor", 0xFFFF, f.vendor);
    integer("device", 0xFFFF, f.device);
    integer("class", 0xFF, f.classCode);
    integer("subclass", 0xFF, f.subclass);
    integer("prog_if", 0xFF, f.progIf);
    integer("revision", 0xFF, f.revision);
    integer("command", 0xFFFF, f.command);
    if (const toml::node* node = table.get("mirror"))
        f.mirror = reader.Boolean(*node, key + ".mirror");
    return f;
}

void ReadPci(const TomlReader& reader, const toml::table& pci, MachineConfig& config) {
    reader.OnlyKeys(pci, "pci.", {"host", "bios", "function"});
    if (const toml::node* bios = pci.get("bios"))
        config.pciBios = reader.Boolean(*bios, "pci.bios");
    if (const toml::node* host = pci.get("host"))
        config.pciHost = reader.Boolean(*host, "pci.host");
    const toml::node* functions = pci.get("function");
    if (!functions) return;
    // A [[pci.function]] section parses as an array of tables. A plain "function = 3" fails here,
    // and each element is then required to be a table by Table.
    if (!functions->is_array()) reader.Fail("pci.function", "expected [[pci.function]] tables");
    // Which entry answers at each bus, slot and function: two answering at one address would
    // make the bus ambiguous. A mirror answers at all eight functions of its slot.
    std::map<int, std::size_t> owners;
    for (auto&& item : *functions->as_array()) {
        // Matches the entry's position in the array, since every earlier entry was either pushed
        // or has already thrown.
        const std::size_t index = config.pciFunctions.size();
        const std::string key = "pci.function[" + std::to_string(index) + "]";
        const PciFunction f = ReadPciFunction(reader, reader.Table(item, key), key);
        for (int function = 0; function < 8; ++function) {
            if (!f.mirror && function != f.function) continue;
            // Packs bus, slot and function in the PCI configuration-address layout. Bus 0, slot 3,
            // function 1 gives (0<<8)|(3<<3)|1 = 25. Slot stays below 32 and function below 8, so
            // distinct triples never share an address.
            const int address = (f.bus << 8) | (f.slot << 3) | function;
            // try_emplace keeps the first owner. Because a mirror claims all eight addresses, a
            // later entry at any function of its slot fails, and so does a mirror placed after an
            // entry in its slot.
            const auto [it, added] = owners.try_emplace(address, index);
            if (added) continue;
            const PciFunction& other = config.pciFunctions[it->second];
            reader.Fail(
                key, "bus " + std::to_string(f.bus) + " slot " + std::to_string(f.slot) +
                         " function " + std::to_string(function) +
                         " is already taken by pci.function[" + std::to_string(it->second) + "]" +
                         (other.mirror || f.mirror ? " (a mirror takes all eight functions)" : ""));
        }
        config.pciFunctions.push_back(f);
    }
}

} // namespace

// Checks the folder and the file before parsing, so each kind of failure gets its own message. It
// then reads the document section by section, and any absent key keeps its MachineConfig default.
MachineConfig LoadMachine(const fs::path& folderIn) {
    std::error_code error;
    const fs::path folder = fs::absolute(folderIn, error);
    const fs::path file = folder / "machine.toml";
    TomlReader reader(file);
    if (fs::exists(folder, error) && !fs::is_directory(folder, error))
        throw MachineError(folder.string() + " is a file, not a machine folder");
    const bool present = fs::exists(file, error);
    if (error) throw MachineError(file.string() + ": " + error.message());
    if (!present)
        throw MachineError(file.string() + ": missing (make one with: os2machine create " +
                           folder.string() + ")");
    // A FIFO in the file's place would hold the parser for good.
    if (!fs::is_regular_file(file, error)) throw MachineError(file.string() + ": not a file");
    toml::table document;
    try {
        document = toml::parse_file(file.string());
    } catch (const toml::parse_error& e) {
        std::ostringstream where;
        where << file.string() << ":" << e.source().begin.line << ": " << e.description();
        throw MachineError(where.str());
    }

    MachineConfig config;
    config.folder = folder;
    // Only drive is required, and it is checked next. Every other section is optional.
    reader.OnlyKeys(document, "",
                    {"boot_drive", "drive", "modules", "pci", "devices", "network", "display"});

    if (const toml::node* drives = document.get("drive"))
        ReadDrives(reader, reader.Table(*drives, "drive"), folder, config);
    if (config.drives.empty()) reader.Fail("drive", "no drive defined");

    // When boot_drive is absent, the default 'C' must still be one of the defined drives.
    if (const toml::node* boot = document.get("boot_drive"))
        config.bootDrive = reader.DriveLetter(reader.String(*boot, "boot_drive"), "boot_drive");
    if (!config.drives.count(config.bootDrive))
        reader.Fail("boot_drive", std::string("drive ") + config.bootDrive + " is not defined");

    if (const toml::node* modules = document.get("modules")) {
        const toml::table& table = reader.Table(*modules, "modules");
        reader.OnlyKeys(table, "modules.", {"installed", "loaded"});
        // A present installed array replaces the default FTPAPI list entirely, and an empty array
        // leaves no installed modules.
        if (const toml::node* n = table.get("installed"))
            config.modulesInstalled = reader.Strings(*n, "modules.installed");
        if (const toml::node* n = table.get("loaded"))
            config.modulesLoaded = reader.Strings(*n, "modules.loaded");
    }

    if (const toml::node* pci = document.get("pci"))
        ReadPci(reader, reader.Table(*pci, "pci"), config);

    if (const toml::node* devices = document.get("devices")) {
        const toml::table& table = reader.Table(*devices, "devices");
        reader.OnlyKeys(table, "devices.", {"oemhlp", "dos"});
        if (const toml::node* n = table.get("oemhlp"))
            config.oemhlpDevice = reader.Boolean(*n, "devices.oemhlp");
        if (const toml::node* n = table.get("dos"))
            config.dosDevice = reader.Boolean(*n, "devices.dos");
    }

    if (const toml::node* network = document.get("network")) {
        const toml::table& table = reader.Table(*network, "network");
        reader.OnlyKeys(table, "network.", {"hosts"});
        if (const toml::node* hosts = table.get("hosts")) {
            // Each host name maps to its string value, kept as written.
            for (auto&& [name, value] : reader.Table(*hosts, "network.hosts"))
                config.networkHosts[std::string(name.str())] =
                    reader.String(value, "network.hosts." + std::string(name.str()));
        }
    }

    if (const toml::node* display = document.get("display")) {
        const toml::table& table = reader.Table(*display, "display");
        reader.OnlyKeys(table, "display.", {"width", "height"});
        if (const toml::node* n = table.get("width"))
            config.displayWidth = static_cast<int>(reader.Integer(*n, "display.width", 320, 8192));
        if (const toml::node* n = table.get("height"))
            config.displayHeight =
                static_cast<int>(reader.Integer(*n, "display.height", 200, 8192));
    }
    return config;
}

} // namespace machine
