// The built kvpack tool on real archives and on archives of our own.
#include "ace/writer/archive_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct ToolRun {
    int status;
    std::string output; // stdout and stderr together
};

ToolRun Kvpack(const std::string& args) {
    const std::string command = std::string(KV_BINARY_DIR "/kvpack ") + args + " 2>&1";
    ToolRun run{-1, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, n);
    const int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/kvpack_ace_test.XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& operator*() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(KvpackAce, RealArchives) {
    if (!std::ifstream(KV_SHARED_DIR "/testdata/ace/winace_plain.ace"))
        GTEST_SKIP() << KV_SHARED_DIR "/testdata/ace is absent: no real archives to read";
    struct Case {
        const char* file;
        bool passes;
        const char* failingMember; // named by a failing test
    };
    const Case cases[] = {
        {"winace_plain.ace", true, nullptr},
        {"winace_nested.ace", true, nullptr},
        {"winace_nested2.ace", true, nullptr},
        {"winace_dir_and_file.ace", true, nullptr},
        {"winace_empty_member.ace", true, nullptr},
        {"winace_type2_pair.ace", false, nullptr},
        {"winace_encrypted.ace", false, "Seifenblase.bmp"},
    };
    for (const Case& c : cases) {
        const std::string path = std::string(KV_SHARED_DIR "/testdata/ace/") + c.file;
        const ToolRun list = Kvpack("ace list " + path);
        EXPECT_EQ(list.status, 0) << c.file << "\n" << list.output;
        EXPECT_FALSE(list.output.empty()) << c.file;

        const ToolRun test = Kvpack("ace test " + path);
        EXPECT_EQ(test.status == 0, c.passes) << c.file << "\n" << test.output;
        if (c.passes) continue;
        // The failing line names a member that list showed.
        const auto colon = test.output.find(": ", 8);
        ASSERT_NE(colon, std::string::npos) << test.output;
        const std::string named = test.output.substr(8, colon - 8);
        EXPECT_NE(list.output.find(named + " "), std::string::npos) << c.file << ": " << named;
        if (c.failingMember) {
            EXPECT_EQ(named, c.failingMember);
        }
    }
}

TEST(KvpackAce, CreateListTestExtractRoundTrip) {
    TempDir dir;
    WriteFile(*dir / "in/readme.txt", std::string(5000, 'r') + "end\n");
    WriteFile(*dir / "in/docs/deep/numbers.txt", [] {
        std::string s;
        for (int i = 0; i < 20000; ++i)
            s += std::to_string(i) + "\n";
        return s;
    }());
    WriteFile(*dir / "in/docs/empty.txt", "");
    fs::create_directories(*dir / "in/empty-folder");

    for (const char* options : {"--solid", "", "--store", "--level 9"}) {
        fs::remove_all(*dir / "out");
        const std::string archive = dir / "a.ace";
        ASSERT_EQ(Kvpack(std::string("ace create ") + options + " " + archive + " " + (dir / "in"))
                      .status,
                  0);
        const ToolRun list = Kvpack("ace list " + archive);
        EXPECT_EQ(list.status, 0);
        for (const char* name :
             {"docs\\deep\\numbers.txt", "docs\\empty.txt", "empty-folder", "readme.txt"})
            EXPECT_NE(list.output.find(name), std::string::npos) << options << ": " << name;
        EXPECT_EQ(Kvpack("ace test " + archive).status, 0) << options;
        ASSERT_EQ(Kvpack("ace extract " + archive + " " + (dir / "out")).status, 0) << options;
        for (const char* file : {"readme.txt", "docs/deep/numbers.txt", "docs/empty.txt"})
            EXPECT_EQ(ReadFile(*dir / "out" / file), ReadFile(*dir / "in" / file))
                << options << ": " << file;
        EXPECT_TRUE(fs::is_directory(*dir / "out/empty-folder")) << options;
    }
}

TEST(KvpackAce, ExtractRefusesNamesThatLeaveTheFolder) {
    TempDir dir;
    fs::create_directories(*dir / "out");
    fs::create_directories(*dir / "elsewhere");
    fs::create_directory_symlink(*dir / "elsewhere", *dir / "out/link");
    std::vector<ace::WriterEntry> entries;
    for (const char* name : {"..\\escaped.txt", "a\\..\\..\\escaped.txt", "\\absolute.txt",
                             "C:\\drive.txt", "link\\through.txt", "link", "ok.txt"}) {
        ace::WriterEntry e;
        e.name = name;
        e.data = {'x'};
        entries.push_back(e);
    }
    const auto bytes = ace::WriteArchive(entries, {});
    std::ofstream(dir / "evil.ace", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

    const ToolRun run = Kvpack("ace extract " + (dir / "evil.ace") + " " + (dir / "out"));
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("kvpack: ..\\escaped.txt: "), std::string::npos) << run.output;
    EXPECT_EQ(ReadFile(*dir / "out/ok.txt"), "x");
    EXPECT_TRUE(fs::is_empty(*dir / "elsewhere"));
    EXPECT_FALSE(fs::exists(*dir / "escaped.txt"));
    // The member "link" replaces the link itself, never the file it points to.
    EXPECT_FALSE(fs::is_symlink(*dir / "out/link"));
    EXPECT_EQ(ReadFile(*dir / "out/link"), "x");
}

TEST(KvpackAce, ClearErrors) {
    TempDir dir;
    std::string numbers;
    for (int i = 0; i < 5000; ++i)
        numbers += std::to_string(i * 7919 % 10007) + " ";
    WriteFile(*dir / "in/text.txt", numbers);
    const std::string archive = dir / "a.ace";
    ASSERT_EQ(Kvpack("ace create " + archive + " " + (dir / "in")).status, 0);
    std::string damaged = ReadFile(archive);
    damaged[damaged.size() / 2] ^= 0x55; // inside the compressed data
    WriteFile(*dir / "damaged.ace", damaged);
    WriteFile(*dir / "junk.ace", std::string(500, 'j'));

    struct Case {
        std::string args;
        std::string expected;
    };
    const Case cases[] = {
        {"ace test " + (dir / "damaged.ace"), "kvpack: text.txt: "},
        {"ace extract " + (dir / "damaged.ace") + " " + (dir / "out"), "kvpack: text.txt: "},
        {"ace list " + (dir / "missing.ace"), "kvpack: cannot open "},
        {"ace test " + (dir / "junk.ace"), "kvpack: " + (dir / "junk.ace") + ": not a valid"},
        {"ace create --level 12 " + archive + " " + (dir / "in"), "kvpack: --level"},
    };
    for (const Case& c : cases) {
        const ToolRun run = Kvpack(c.args);
        EXPECT_NE(run.status, 0) << c.args;
        EXPECT_EQ(run.output.rfind(c.expected, 0), 0u) << c.args << "\n" << run.output;
    }
    EXPECT_FALSE(fs::exists(*dir / "out/text.txt")); // a damaged member leaves no file
}

} // namespace
