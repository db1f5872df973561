// kvpack's help and the one-line errors of `show` for what is not an installer file.
#include "installer_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(KvpackTool, HelpAndShowErrors) {
    char pattern[] = "/tmp/kv-kvpack-help-XXXXXX";
    const fs::path dir = ::mkdtemp(pattern);
    for (const char* help : {"--help", "-h"}) {
        const CommandResult r = RunKvpack(help, dir);
        EXPECT_EQ(r.exitCode, 0) << help;
        // rfind with position 0 only matches at the start, so this checks that the usage text
        // opens the output.
        EXPECT_EQ(r.out.rfind("usage: kvpack ace create", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("kvpack show INSTALLER"), std::string::npos);
    }

    fs::create_directory(dir / "folder");
    ::mkfifo((dir / "fifo").c_str(), 0644);
    std::ofstream(dir / "private") << "x";
    // With all permissions removed, opening the file fails unless the process runs as root.
    fs::permissions(dir / "private", fs::perms::none);
    // Root bypasses file permissions, so the "private" case is skipped for it.
    const bool rootReadsAnything = ::geteuid() == 0;
    struct Case {
        const char* name;
        const char* says;
    };
    for (const Case& c :
         {Case{"folder", "is a folder, not a file"}, Case{"fifo", "not a regular file"},
          Case{"missing", "No such file or directory"}, Case{"private", "Permission denied"}}) {
        if (rootReadsAnything && std::string(c.name) == "private") continue;
        SCOPED_TRACE(c.name);
        const CommandResult r = RunKvpack("show '" + (dir / c.name).string() + "'", dir);
        EXPECT_EQ(r.exitCode, 1);
        // Each error is exactly one line: the tool name, the path and the reason.
        EXPECT_EQ(r.err, "kvpack: " + (dir / c.name).string() + ": " + c.says + "\n");
    }
    fs::remove_all(dir);
}

} // namespace
