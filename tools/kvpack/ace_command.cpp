// kvpack ace create|list|test|extract.
#include "commands.h"
#include "extract_target.h"
#include "host_file_source.h"
#include "host_window_memory.h"

#include "ace/archive_walker.h"
#include "ace/extract_messages.h"
#include "ace/writer/archive_output.h"
#include "ace/writer/archive_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

// These match main's help text: 1 means an error reported in one line, 2 a usage error.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Prints the reason and then the ace usage to stderr, and returns 2 so callers can return it
// directly as the exit code.
int UsageError(const char* what) {
    std::fprintf(stderr, "kvpack: %s\n", what);
    std::fputs("usage: kvpack ace create [--solid] [--store] [--level N] ARCHIVE DIR\n"
               "       kvpack ace list|test ARCHIVE\n"
               "       kvpack ace extract ARCHIVE DIR\n",
               stderr);
    return kExitUsage;
}

// The decoder's messages come framed in newlines for its message box; one line is wanted here.
std::string OneLine(std::string text) {
    // Each CR or LF becomes a space, then the ends are trimmed: "\nCRC error\n" gives "CRC error",
    // and text that is only spaces gives "".
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// Only types 0 and 1 have names; List prints any other value as "type N".
const char* TypeName(std::uint8_t type) {
    switch (type) {
    case 0:
        return "stored";
    case 1:
        return "lz77";
    default:
        return nullptr;
    }
}

// Unpacks a DOS stamp: year since 1980 in bits 25-31, month in 21-24, day in 16-20, hour in 11-15,
// minute in 5-10, and seconds halved in 0-4, so a seconds field of 7 prints as 14.
std::string DateText(std::uint32_t dos) {
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", 1980 + ((dos >> 25) & 0x7F),
                  (dos >> 21) & 0x0F, (dos >> 16) & 0x1F, (dos >> 11) & 0x1F, (dos >> 5) & 0x3F,
                  (dos & 0x1F) * 2);
    return text;
}

// OS/2 attribute letters: read-only, hidden, system, directory, archive.
std::string AttributeText(std::uint32_t a) {
    std::string t = "-----";
    if (a & 0x01) t[0] = 'R';
    if (a & 0x02) t[1] = 'H';
    if (a & 0x04) t[2] = 'S';
    if (a & 0x10) t[3] = 'D';
    if (a & 0x20) t[4] = 'A';
    return t;
}

// An opened archive on a host file; Open failures become one clear error.
struct OpenArchive {
    // The walker covers the whole file, from offset 0 to its size. The window memory is chosen
    // from that size before Open, so that windows allocated during the walk follow the choice.
    explicit OpenArchive(const std::string& path, ace::WalkMode mode = ace::WalkMode::Decode)
        : path(path), source(path), walker(source, 0, source.Size(), mode) {
        UseHostWindowMemory(source.Size());
        if (!walker.Open()) throw std::runtime_error(path + ": not a valid ACE archive");
    }
    // The walk ended: at the archive's end, or at a header that is damaged.
    void CheckEnd() const {
        if (!walker.Message().empty())
            throw std::runtime_error(path + ": " + OneLine(walker.Message()));
    }
    // Members are initialised in declaration order. walker is built over source, so source must
    // stay declared before it.
    std::string path;
    HostFileSource source;
    ace::ArchiveWalker walker;
};

// Options and operands may come in any order, and --level consumes the next argument. Exactly two
// operands must remain: the archive path, then the directory.
int Create(int argc, char** argv) {
    ace::WriterOptions options;
    std::vector<std::string> operands;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--solid") {
            options.solid = true;
        } else if (arg == "--store") {
            options.store = true;
        } else if (arg == "--level") {
            if (i + 1 >= argc) return UsageError("--level needs a number from 1 to 9");
            char* end = nullptr;
            // The end check rejects "5x". An empty argument leaves end at the start and gives 0,
            // which the range check rejects.
            const long level = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || level < 1 || level > 9)
                return UsageError("--level needs a number from 1 to 9");
            options.level = static_cast<int>(level);
        } else if (arg.starts_with("--")) {
            return UsageError(("unknown option " + arg).c_str());
        } else {
            operands.push_back(arg);
        }
    }
    if (operands.size() != 2) return UsageError("create needs ARCHIVE and DIR");
    const auto entries = ace::CollectTree(operands[1]);
    // Written beside the target and renamed, so a failure never leaves half an archive.
    const std::string temp = operands[0] + ".tmp";
    // On any exception the temporary file is removed and the exception is rethrown for main to
    // print as one line.
    try {
        ace::FileOutput out(temp);
        ace::WriteArchive(entries, options, out);
        out.Close();
    } catch (...) {
        std::remove(temp.c_str());
        throw;
    }
    // rename replaces an existing archive of that name. If it fails, the temporary file is removed
    // and errno is reported.
    if (std::rename(temp.c_str(), operands[0].c_str()) != 0) {
        std::remove(temp.c_str());
        throw std::runtime_error("cannot write " + operands[0] + ": " + std::strerror(errno));
    }
    return 0;
}

// Reads headers only, without decoding, and prints one line per member. A damaged header is
// reported after the lines already printed.
int List(const std::string& path) {
    OpenArchive archive(path, ace::WalkMode::HeadersOnly);
    ace::MemberInfo m;
    while (archive.walker.NextMember(m)) {
        const char* type = TypeName(m.compressionType);
        const std::string typeText = type ? type : "type " + std::to_string(m.compressionType);
        std::printf("%-40s %10u %10u  %-7s  %s  %s\n", m.name.c_str(), m.unpackedSize, m.packedSize,
                    typeText.c_str(), DateText(m.dosDateTime).c_str(),
                    AttributeText(m.attributes).c_str());
    }
    archive.CheckEnd();
    return 0;
}

// The reason a decoded member failed, or empty when it passed.
std::string Failure(const ace::DecodeOutcome& outcome) {
    // A member passes only when there was no decode error and its CRC matched.
    if (outcome.error == 0 && outcome.crcOk) return {};
    std::string message = outcome.message;
    // A member that could not be decoded also fails its CRC; the first reason is the one to say.
    const auto crcNote = message.find(ace::kMsgCrcError);
    // Cuts the CRC note and everything after it, but only after a decode error and only when the
    // note does not open the message. A message that is just the CRC note is kept.
    if (outcome.error != 0 && crcNote != std::string::npos && crcNote > 0) message.erase(crcNote);
    const std::string why = OneLine(message);
    // Covers a CRC mismatch that came with no message text.
    return why.empty() ? "CRC check error" : why;
}

int Test(const std::string& path) {
    OpenArchive archive(path);
    ace::MemberInfo m;
    int failed = 0, count = 0;
    while (archive.walker.NextMember(m)) {
        ++count;
        // A null sink decodes the member only to check it. A failure is reported and counted, and
        // the walk goes on to the next member.
        const std::string why = Failure(archive.walker.DecodeMember(nullptr));
        if (why.empty()) continue;
        std::fprintf(stderr, "kvpack: %s: %s\n", m.name.c_str(), why.c_str());
        ++failed;
    }
    archive.CheckEnd();
    // Every failed member has already been named on stderr; this adds the total, for example "2 of
    // 5 members failed".
    if (failed) {
        std::fprintf(stderr, "kvpack: %s: %d of %d members failed\n", path.c_str(), failed, count);
        return kExitFailure;
    }
    std::printf("%s: %d members OK\n", path.c_str(), count);
    return 0;
}

// Each member is handled on its own: a refused name, a write error or a decode failure is reported
// and counted, and extraction goes on. The exit code is 1 if any member failed.
int Extract(const std::string& path, const std::string& folder) {
    OpenArchive archive(path);
    ExtractTarget target(folder);
    ace::MemberInfo m;
    int failed = 0;
    auto fail = [&](const std::string& why) {
        std::fprintf(stderr, "kvpack: %s: %s\n", m.name.c_str(), why.c_str());
        ++failed;
    };
    while (archive.walker.NextMember(m)) {
        const auto components = SafeNameComponents(m.name);
        if (!components) {
            fail("refusing a name that leaves the target folder");
            // A refused member is still skipped, so the walker moves past its data to the next
            // header.
            archive.walker.SkipMember();
            continue;
        }
        try {
            if (m.IsDirectory()) {
                target.MakeDirectory(*components);
                // A directory member carries no data to decode, so it is skipped once the folder
                // exists.
                archive.walker.SkipMember();
                continue;
            }
            const int fd = target.CreateFile(*components);
            bool writeFailed = false;
            const auto outcome =
                archive.walker.DecodeMember([&](const std::uint8_t* p, std::size_t n) {
                    // Loops because write may accept fewer bytes than asked. After one failed
                    // write, later chunks are ignored, but decoding continues so the outcome still
                    // describes the member.
                    while (n > 0 && !writeFailed) {
                        const ssize_t put = ::write(fd, p, n);
                        if (put <= 0) {
                            writeFailed = true;
                            break;
                        }
                        p += put;
                        n -= static_cast<std::size_t>(put);
                    }
                });
            // The modification time is set only when every byte was written.
            if (!writeFailed) SetDosModificationTime(fd, m.dosDateTime);
            // The descriptor is always closed, and an error from close also counts as a write
            // failure.
            writeFailed = ::close(fd) != 0 || writeFailed;
            // A write error takes precedence over any decode or CRC reason.
            std::string why = writeFailed ? "write error" : Failure(outcome);
            if (!why.empty()) {
                target.RemoveFile(*components); // never leave damaged bytes behind
                fail(why);
            }
        } catch (const std::runtime_error& e) {
            // Failures from the target, such as a file that cannot be created, are counted against
            // this member, and the loop continues.
            fail(e.what());
        }
    }
    archive.CheckEnd();
    return failed ? kExitFailure : 0;
}

} // namespace

// argv[0] is the sub-command. create parses the rest itself, while list, test and extract need an
// exact argument count; anything else is a usage error naming the command.
int RunAceCommand(int argc, char** argv) {
    if (argc < 1) return UsageError("ace needs a command");
    const std::string command = argv[0];
    if (command == "create") return Create(argc - 1, argv + 1);
    if (command == "list" && argc == 2) return List(argv[1]);
    if (command == "test" && argc == 2) return Test(argv[1]);
    if (command == "extract" && argc == 3) return Extract(argv[1], argv[2]);
    return UsageError(("bad ace command: " + command).c_str());
}
