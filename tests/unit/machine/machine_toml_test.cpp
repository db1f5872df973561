/*
 * Tests the machine description loader. Each test writes machine.toml into a temporary machine
 * folder that already has drives C and D. LoadMachine must then either fill a MachineConfig or
 * throw a MachineError whose single line starts with the file path and names the offending key.
 * The current-machine functions end the process with code 78 on a broken configuration, so they
 * are tested in child processes through EXPECT_EXIT. Each test calls ReloadCurrentMachine after
 * changing OS2_MACHINE or XDG_DATA_HOME and before CurrentMachine.
 */
#include "machine_config.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// The drives/C and drives/D folders exist before any TOML is written, so the roots it names
// resolve.
class MachineFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kv-machine-test-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        fs::create_directories(folder_ / "drives/C");
        fs::create_directories(folder_ / "drives/D");
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Replaces machine.toml's content on each call.
    void Write(const std::string& text) { std::ofstream(folder_ / "machine.toml") << text; }

    fs::path folder_;
};

// The minimal drive table that most error cases build on.
const char* const kDrives = "[drive.C]\nroot = \"drives/C\"\n";
// The second entry leaves out bus and still clashes with bus 0 slot 2 function 1, so a missing bus
// counts as 0.
const char* const kTwoFunctionsAtOneAddress = "[[pci.function]]\nbus = 0\nslot = 2\nfunction = 1\n"
                                              "[[pci.function]]\nslot = 2\nfunction = 1\n";
// A mirror in slot 3 claims all eight functions there, so an entry at function 5 of that slot
// collides.
const char* const kMirrorAndAFunctionInItsSlot =
    "[[pci.function]]\nslot = 3\nmirror = true\n[[pci.function]]\nslot = 3\nfunction = 5\n";

// Drive keys are taken in either case ('d' loads as D), and roots are stored canonical. A missing
// free_mb stays empty, and hex values fill the PCI fields.
TEST_F(MachineFolder, FullExampleLoads) {
    Write(R"(boot_drive = "D"
[drive.C]
root = "drives/C"
free_mb = 500
[drive.d]
root = "drives/D"
[modules]
installed = ["FTPAPI"]
loaded = ["ZIZORO.DLL"]
[pci]
host = false
[[pci.function]]
bus = 0
slot = 2
function = 0
vendor = 0x1002
device = 0x4754
class = 0x03
subclass = 0x00
command = 0x0007
mirror = true
[network]
hosts = { "ftp.kelvane.example" = "127.0.0.1:2121" }
[display]
width = 800
height = 600
)");
    const machine::MachineConfig m = machine::LoadMachine(folder_);
    EXPECT_EQ(m.bootDrive, 'D');
    ASSERT_EQ(m.drives.size(), 2u);
    EXPECT_EQ(m.drives.at('C').root, fs::canonical(folder_ / "drives/C"));
    EXPECT_EQ(m.drives.at('C').freeMb, 500u);
    EXPECT_FALSE(m.drives.at('D').freeMb);
    EXPECT_EQ(m.modulesLoaded, std::vector<std::string>{"ZIZORO.DLL"});
    ASSERT_EQ(m.pciFunctions.size(), 1u);
    EXPECT_EQ(m.pciFunctions[0].vendor, 0x1002);
    EXPECT_EQ(m.pciFunctions[0].device, 0x4754);
    EXPECT_EQ(m.pciFunctions[0].classCode, 3);
    EXPECT_EQ(m.pciFunctions[0].command, 7);
    EXPECT_TRUE(m.pciFunctions[0].mirror);
    EXPECT_EQ(m.networkHosts.at("ftp.kelvane.example"), "127.0.0.1:2121");
    EXPECT_EQ(m.displayWidth, 800);
}

// Each broken file must make LoadMachine throw. The message starts with the file's path, contains
// the dotted key path (array entries indexed, as pci.function[1]) and is a single line. A syntax
// error is named by line instead, as machine.toml:3 for the empty free_mb value.
TEST_F(MachineFolder, ErrorsNameTheFileAndTheKey) {
    struct ErrorCase {
        std::string toml;
        std::string key;
    };
    const std::string c = kDrives;
    const std::vector<ErrorCase> cases = {
        {"bogus = 1\n" + c, ": bogus: unknown key"},
        {c + "free_mb = -1\n", ": drive.C.free_mb:"},
        {c + "free_mb = \"500\"\n", ": drive.C.free_mb:"},
        {c + "colour = 1\n", ": drive.C.colour: unknown key"},
        {"boot_drive = \"E\"\n" + c, ": boot_drive:"},
        {"boot_drive = \"CC\"\n" + c, ": boot_drive:"},
        {"[drive.C]\nroot = \"drives/none\"\n", ": drive.C.root:"},
        {"[drive.C]\nfree_mb = 1\n", ": drive.C.root: missing"},
        {"[drive.CD]\nroot = \"drives/C\"\n", ": drive.CD:"},
        {"", ": drive: no drive"},
        {c + "[[pci.function]]\nvendor = 0x10000\n", ": pci.function[0].vendor:"},
        {c + "[[pci.function]]\nslot = 2\n[[pci.function]]\ncolour = 1\n",
         ": pci.function[1].colour:"},
        {c + "[pci]\nhost = 1\n", ": pci.host:"},
        {c + "[display]\nwidth = \"wide\"\n", ": display.width:"},
        {c + "[modules]\ninstalled = [1]\n", ": modules.installed:"},
        {c + "[network]\nhosts = { a = 1 }\n", ": network.hosts.a:"},
        {c + "[devices]\nfloppy = true\n", ": devices.floppy: unknown key"},
        {c + "free_mb = \n", "machine.toml:3:"},
    };
    const std::string file = (folder_ / "machine.toml").string();
    for (const ErrorCase& e : cases) {
        SCOPED_TRACE(e.toml);
        Write(e.toml);
        try {
            machine::LoadMachine(folder_);
            ADD_FAILURE() << "loaded";
        } catch (const machine::MachineError& error) {
            const std::string text = error.what();
            // rfind from position 0 succeeds only when the text starts with the path.
            EXPECT_EQ(text.rfind(file, 0), 0u) << text;
            EXPECT_NE(text.find(e.key), std::string::npos) << text;
            EXPECT_EQ(text.find('\n'), std::string::npos) << text;
        }
    }
}

// A broken machine is the platform's failure, not the program's: exit code 78 (not the
// installer's 1) and one line naming the file or the variable.
TEST_F(MachineFolder, CurrentMachineEndsTheProcessWithTheConfigurationCode) {
    std::ofstream(folder_ / "plain-file") << "x";
    struct Case {
        std::string toml;  // machine.toml, when the folder is folder_
        fs::path machine;  // what OS2_MACHINE names
        std::string named; // in the one line
    };
    const Case cases[] = {
        {std::string(kDrives) + "[drive.C.extra]\n", folder_,
         "machine.toml: drive.C.extra: unknown key"},
        {"boot_drive = \"C\"\n[drive.C]\nroot = \n", folder_, "machine.toml:3"},
        {"", folder_ / "plain-file",
         "OS2_MACHINE: " + (folder_ / "plain-file").string() + " is a file, not a machine folder"},
        {std::string(kDrives) + kTwoFunctionsAtOneAddress, folder_,
         "bus 0 slot 2 function 1 is already taken by pci.function.0.\n"},
        {std::string(kDrives) + kMirrorAndAFunctionInItsSlot, folder_,
         "bus 0 slot 3 function 5 is already taken by pci.function.0. .a mirror takes all eight "
         "functions.\n"},
        // What keeps the file from being read is named, not taken for a missing file.
        {"", folder_ / "loop", "machine.toml: Too many levels of symbolic links\n"},
    };
    // A symlink named machine.toml that points at itself makes opening it fail with a loop error
    // rather than looking like a missing file.
    fs::create_directories(folder_ / "loop");
    fs::create_symlink("machine.toml", folder_ / "loop" / "machine.toml");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        // Cases without TOML keep the file the previous case wrote; their OS2_MACHINE points at
        // another path anyway.
        if (!c.toml.empty()) Write(c.toml);
        EXPECT_EXIT(
            {
                ::setenv("OS2_MACHINE", c.machine.c_str(), 1);
                machine::ReloadCurrentMachine();
                machine::CurrentMachine();
            },
            ::testing::ExitedWithCode(78),
            "^" + std::string(program_invocation_short_name) + ": .*" + c.named);
    }
}

// A named folder that does not exist, even with missing parents, becomes a new machine. Exactly
// one stderr line says so, and the child then exits normally.
TEST_F(MachineFolder, AMissingNamedFolderBecomesAMachineAndSaysSo) {
    const fs::path fresh = folder_ / "new" / "machine";
    EXPECT_EXIT(
        {
            ::setenv("OS2_MACHINE", fresh.c_str(), 1);
            machine::ReloadCurrentMachine();
            machine::CurrentMachine();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "^" + std::string(program_invocation_short_name) + ": made a new machine in " +
            fresh.string() + "\n$");
    EXPECT_TRUE(fs::is_regular_file(fresh / "machine.toml"));
}

// With OS2_MACHINE unset, the default machine is made under XDG_DATA_HOME at kvinst/machine, with
// boot drive C and a CONFIG.SYS. AppendEvent adds one line per call to events.log in that folder.
TEST_F(MachineFolder, FirstUseCreatesTheDefaultMachine) {
    const fs::path xdg = folder_ / "xdg";
    ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    ::unsetenv("OS2_MACHINE");
    machine::ReloadCurrentMachine();
    const machine::MachineConfig& m = machine::CurrentMachine();
    EXPECT_EQ(m.folder, xdg / "kvinst/machine");
    EXPECT_EQ(m.bootDrive, 'C');
    EXPECT_TRUE(fs::is_regular_file(m.drives.at('C').root / "CONFIG.SYS"));
    machine::AppendEvent("session started");
    machine::AppendEvent("restart requested");
    std::ifstream in(m.folder / "events.log");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
              "session started\nrestart requested\n");
    ::unsetenv("XDG_DATA_HOME");
    // Reloading after unsetting XDG_DATA_HOME keeps later tests in this process from seeing this
    // machine.
    machine::ReloadCurrentMachine();
}

} // namespace
