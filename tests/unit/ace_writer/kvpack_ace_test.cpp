// The built kvpack tool on real archives and on archives of our own.
#include "ace/crc32.h"
#include "ace/writer/archive_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct ToolRun {
    int status;
    std::string output; // stdout and stderr together
};

// `timeoutSeconds` > 0 ends a run that takes that long (status 124).
ToolRun Kvpack(const std::string& args, int timeoutSeconds = 0) {
    // A positive timeout wraps the command in timeout, whose exit status 124 then reaches
    // run.status unchanged.
    const std::string prefix =
        timeoutSeconds > 0 ? "timeout " + std::to_string(timeoutSeconds) + " " : std::string();
    // Redirecting stderr into stdout lets the pipe capture both streams in one string.
    const std::string command = prefix + KV_BINARY_DIR "/kvpack " + args + " 2>&1";
    // Status stays -1 when popen fails.
    ToolRun run{-1, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, n);
    const int raw = ::pclose(pipe);
    // A run ended by a signal gives -1 rather than an exit code.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

// Runs kvpack directly, its address space limited to `limitBytes`; returns its exit status, or
// -1 when it did not exit (killed, or not started).
int KvpackWithMemoryLimit(const std::vector<std::string>& args, rlim_t limitBytes) {
    std::vector<std::string> all = {KV_BINARY_DIR "/kvpack"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // Execv wants mutable char pointers. The strings in all stay alive until execv has replaced
    // the child.
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // The limit is set only in the child, so the test process itself keeps its address space.
        const struct rlimit limit = {limitBytes, limitBytes};
        // Status 126 means the limit could not be set, and 127 means execv returned, so the tool
        // did not start.
        if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/kvpack_ace_test.XXXXXX";
        // Mkdtemp fills in the six X characters with a unique suffix and creates the folder.
        path_ = ::mkdtemp(pattern);
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& operator*() const { return path_; }
    // This returns a string rather than a path so results can be joined straight into command
    // lines.
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

void WriteFile(const fs::path& path, const std::string& text) {
    // Parent folders are created first, so nested paths can be written directly.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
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
    // Every archive must list with status 0, but test must succeed only for those marked passes.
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
        // A listing shows each member name followed by a space.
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

    // The empty string runs create with its default options.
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
        // Extracted files use host separators, while the listing above shows stored names with
        // backslashes.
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
    // The link inside out leads to elsewhere, so a name through link would land outside out.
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
    // Extraction as a whole must fail and report the first refused name. Meanwhile ok.txt is still
    // written, and nothing lands in elsewhere or beside out.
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
    // I*7919 mod 10007 scatters the numbers, so the text is not one long repeat and its compressed
    // data reaches the middle of the file.
    for (int i = 0; i < 5000; ++i)
        numbers += std::to_string(i * 7919 % 10007) + " ";
    WriteFile(*dir / "in/text.txt", numbers);
    const std::string archive = dir / "a.ace";
    ASSERT_EQ(Kvpack("ace create " + archive + " " + (dir / "in")).status, 0);
    std::string damaged = ReadFile(archive);
    // XOR with 0x55 flips four of the eight bits of the byte halfway through the archive.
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
        // Rfind at position 0 returns 0 only when the output starts with the expected text.
        EXPECT_EQ(run.output.rfind(c.expected, 0), 0u) << c.args << "\n" << run.output;
    }
    EXPECT_FALSE(fs::exists(*dir / "out/text.txt")); // a damaged member leaves no file
}

// Sets every member's unpacked size to `claim` and renews the header checks.
std::string ClaimSize(std::string archive, std::uint32_t claim) {
    // Each header starts with a 2-byte check and a 2-byte size, followed by the type at +4 and
    // flags at +5. When flag bit 0 is set, a 4-byte packed data size follows at +7, little-endian.
    auto* b = reinterpret_cast<std::uint8_t*>(archive.data());
    std::size_t at = 0;
    while (at + 4 <= archive.size()) {
        const std::size_t size = b[at + 2] | (b[at + 3] << 8);
        const bool hasData = (b[at + 5] & 1) != 0;
        const std::size_t data = hasData ? (b[at + 7] | (b[at + 8] << 8) | (b[at + 9] << 16) |
                                            (std::size_t{b[at + 10]} << 24))
                                         : 0;
        // Only type 1 headers get the new size, written little-endian at +11. Their check is then
        // recomputed over the size bytes that start at +4, and its low two bytes are stored at the
        // header's start.
        if (b[at + 4] == 1) {
            for (int i = 0; i < 4; ++i)
                b[at + 11 + i] = static_cast<std::uint8_t>(claim >> (8 * i));
            const std::uint32_t reg = ace::Crc32Update(ace::kCrcStart, b + at + 4, size);
            b[at] = static_cast<std::uint8_t>(reg);
            b[at + 1] = static_cast<std::uint8_t>(reg >> 8);
        }
        // The next header follows this header's 4 leading bytes, its body and its packed data. The
        // walk stops once fewer than 4 bytes remain.
        at += 4 + size + data;
    }
    return archive;
}

TEST(KvpackAce, MembersClaimingHugeSizesAreListedAndFailQuickly) {
    // Eight small members of a solid archive, each claiming almost 2 GiB. A listing reads the
    // headers only; testing and extracting end each member once its packed data is used up.
    // The timeout only turns a run that decodes the claims into a failure instead of a hang.
    TempDir dir;
    for (int i = 0; i < 8; ++i) {
        std::string text;
        for (int line = 0; line < 40; ++line)
            text += "member " + std::to_string(i) + " line " + std::to_string(line) + "\n";
        WriteFile(*dir / ("in/f" + std::to_string(i) + ".txt"), text);
    }
    const std::string archive = dir / "a.ace";
    ASSERT_EQ(Kvpack("ace create --solid " + archive + " " + (dir / "in")).status, 0);
    // 0x7FFFFFFF is 2147483647, the number the listing must print.
    WriteFile(*dir / "claims.ace", ClaimSize(ReadFile(archive), 0x7FFFFFFF));
    const std::string claims = dir / "claims.ace";

    const ToolRun list = Kvpack("ace list " + claims, 20);
    EXPECT_EQ(list.status, 0) << list.output;
    EXPECT_NE(list.output.find("f7.txt"), std::string::npos) << list.output;
    EXPECT_NE(list.output.find("2147483647"), std::string::npos) << list.output;
    EXPECT_EQ(list.output.find("stored"), std::string::npos) << list.output; // all packed

    for (const std::string& args :
         {"ace test " + claims, "ace extract " + claims + " " + (dir / "out")}) {
        const ToolRun run = Kvpack(args, 20);
        // Status 1 with a CRC error for the first and the last member shows that every member
        // fails on its own check.
        EXPECT_EQ(run.status, 1) << args << "\n" << run.output;
        EXPECT_NE(run.output.find("kvpack: f0.txt: CRC check error"), std::string::npos)
            << args << "\n"
            << run.output;
        EXPECT_NE(run.output.find("kvpack: f7.txt: CRC check error"), std::string::npos)
            << args << "\n"
            << run.output;
    }
    EXPECT_FALSE(fs::exists(*dir / "out/f0.txt")); // the damaged members leave no file
}

// The tree is streamed through the encoder: a tree four times larger than the address space the
// tool may take must not be held whole. A sparse file costs no disk; level 1 keeps the run short.
TEST(KvpackAce, CreateStreamsTheTreeInBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizers reserve more address space than the limit allows";
#endif
    TempDir dir;
    // The tree is 256 MiB against a 64 MiB address-space limit.
    constexpr std::uintmax_t kTreeBytes = std::uintmax_t{256} << 20;
    constexpr rlim_t kLimitBytes = rlim_t{64} << 20;
    fs::create_directories(*dir / "in/deep");
    WriteFile(*dir / "in/a.txt", "a small file before the large one\n");
    { std::ofstream(*dir / "in/deep/zeros.bin", std::ios::binary); }
    fs::resize_file(*dir / "in/deep/zeros.bin", kTreeBytes);
    const std::string archive = dir / "big.ace";
    for (const char* mode : {"--solid", "--store"}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(KvpackWithMemoryLimit(
                      {"ace", "create", mode, "--level", "1", archive, dir / "in"}, kLimitBytes),
                  0);
        const ToolRun test = Kvpack("ace test " + archive);
        EXPECT_EQ(test.status, 0) << test.output;
        // A.txt, the folder deep and zeros.bin make the three members.
        EXPECT_NE(test.output.find("3 members OK"), std::string::npos) << test.output;
    }
}

} // namespace
