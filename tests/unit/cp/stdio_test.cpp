/*
 * Exercises the OS/2-style stream calls on drive C of a fresh TestMachine and compares what they
 * return with the host file behind them. The tests cover binary writes beside text-mode reads,
 * appending, the bound on Os2Fgets, the position Os2Ftell reports after reads, writes and seeks, a
 * stream given a buffer larger than usual, and opens and removes that must fail. Each test makes
 * its own machine, so no file carries over from one test to the next.
 */
#include "os2.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Streams, BinaryWriteTextReadAndAppend) {
    TestMachine m;
    OS2FILE* out = Os2Fopen("C:\\UPDATE.TXT", "wb");
    ASSERT_NE(out, nullptr);
    // Os2Fputs is expected to return 0 here, and Os2Fprintf the count it wrote: "n=42\r\n" is 6
    // bytes.
    EXPECT_EQ(Os2Fputs("one\r\ntwo\nlone\rcr\r\n", out), 0);
    EXPECT_EQ(Os2Fprintf(out, "%s=%d\r\n", "n", 42), 6);
    EXPECT_EQ(Os2Fclose(out), 0);
    // The lower-case name reaches the same host file, and "ab" adds after what the first stream
    // wrote.
    OS2FILE* more = Os2Fopen("C:\\update.txt", "ab");
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(Os2Fwrite("tail", 1, 4, more), 4u);
    EXPECT_EQ(Os2Fclose(more), 0);
    // Binary mode stores every byte as given: the lone LF and the lone CR are kept, and nothing is
    // turned into CR LF.
    EXPECT_EQ(TestMachine::Read(m.Drive('C') / "UPDATE.TXT"),
              "one\r\ntwo\nlone\rcr\r\nn=42\r\ntail");

    // Text mode reads CR LF as LF and leaves a lone CR alone.
    OS2FILE* in = Os2Fopen("C:\\UPDATE.TXT", "r");
    ASSERT_NE(in, nullptr);
    char line[64];
    std::vector<std::string> lines;
    while (Os2Fgets(line, sizeof line, in))
        lines.push_back(line);
    // The last piece has no newline because the file ends without one, after which end-of-file is
    // set.
    EXPECT_EQ(lines, (std::vector<std::string>{"one\n", "two\n", "lone\rcr\n", "n=42\n", "tail"}));
    EXPECT_TRUE(Os2Feof(in));
    EXPECT_EQ(Os2Fclose(in), 0);
}

TEST(Streams, FgetsIsBoundedAndBinaryKeepsBytes) {
    TestMachine m;
    m.Put('C', "LONG.TXT", "abcdefg\r\nh");
    OS2FILE* in = Os2Fopen("C:\\LONG.TXT", "rb");
    ASSERT_NE(in, nullptr);
    char buffer[4];
    std::vector<std::string> pieces;
    // With 4 bytes, each call takes at most 3 characters plus the terminator: "abc", "def", then
    // "g\r\n" ending at the LF with the CR kept in binary mode, then "h".
    while (Os2Fgets(buffer, sizeof buffer, in))
        pieces.push_back(buffer);
    EXPECT_EQ(pieces, (std::vector<std::string>{"abc", "def", "g\r\n", "h"}));
    // SEEK_END with -1 on the 10-byte file lands on offset 9.
    EXPECT_EQ(Os2Fseek(in, -1, SEEK_END), 0);
    EXPECT_EQ(Os2Ftell(in), 9);
    Os2Rewind(in);
    char all[16] = {};
    // After the rewind, asking for 16 bytes gives only the 10 the file holds.
    EXPECT_EQ(Os2Fread(all, 1, sizeof all, in), 10u);
    EXPECT_EQ(Os2Fclose(in), 0);
}

// The position a stream tells after each step, as the host file would have it.
TEST(Streams, TellFollowsReadsWritesAndSeeks) {
    TestMachine m;
    m.Put('C', "OLD.TXT", "0123456789");
    // One operation on the stream; amount is a byte count for r and w and an offset for the seeks.
    struct Step {
        char what; // r read, w write, s seek from the start, c seek from here, e seek from the end
        long long amount;
        long long at; // Os2Ftell afterwards
    };
    const struct {
        const char* name;
        const char* mode;
        std::vector<Step> steps;
        const char* content;
    } cases[] = {
        {"C:\\NEW.TXT",
         "w+b",
         {{'w', 6, 6}, {'s', 2, 2}, {'r', 3, 5}, {'c', -4, 1}, {'e', -1, 5}, {'w', 2, 7}},
         "xxxxxxx"},
        {"C:\\OLD.TXT",
         "rb",
         {{'r', 4, 4}, {'r', 4, 8}, {'s', 9, 9}, {'r', 4, 10}, {'c', -10, 0}, {'r', 1, 1}},
         "0123456789"},
        {"C:\\OLD.TXT", "ab", {{'w', 3, 13}, {'w', 1, 14}}, "0123456789xxxx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.mode);
        OS2FILE* f = Os2Fopen(c.name, c.mode);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(Os2Ftell(f), 0);
        for (const Step& step : c.steps) {
            char buffer[16] = {};
            // Only writes need bytes; for every other step the string stays empty.
            const std::string bytes(step.what == 'w' ? static_cast<std::size_t>(step.amount) : 0,
                                    'x');
            switch (step.what) {
            case 'r':
                Os2Fread(buffer, 1, static_cast<std::size_t>(step.amount), f);
                break;
            case 'w':
                Os2Fwrite(bytes.data(), 1, bytes.size(), f);
                break;
            case 's':
                Os2Fseek(f, step.amount, SEEK_SET);
                break;
            case 'c':
                Os2Fseek(f, step.amount, SEEK_CUR);
                break;
            default:
                Os2Fseek(f, step.amount, SEEK_END);
                break;
            }
            EXPECT_EQ(Os2Ftell(f), step.at) << step.what << step.amount;
        }
        EXPECT_EQ(Os2Fclose(f), 0);
        // Adding 3 skips "C:\" so the host file is looked up by its plain name below the drive.
        EXPECT_EQ(TestMachine::Read(m.Drive('C') / (c.name + 3)), c.content);
    }
}

// A stream given a larger buffer than the host's reads, seeks and writes as any other.
TEST(Streams, ALargerBufferChangesNothingButTheReads) {
    TestMachine m;
    std::string content;
    // Decimal numbers separated by commas until the content reaches 200 KiB, so reads and writes
    // span several 64 KiB buffers.
    for (int i = 0; content.size() < 200 * 1024; ++i)
        content += std::to_string(i) + ",";
    m.Put('C', "BIG.DAT", content);
    OS2FILE* in = Os2Fopen("C:\\BIG.DAT", "rb");
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(Os2Setvbuf(in, nullptr, _IOFBF, 64 * 1024), 0);
    std::string read(content.size(), '\0');
    EXPECT_EQ(Os2Fread(read.data(), 1, 70000, in), 70000u);
    // A relative seek after a buffered read must count from where the caller stands (70000), not
    // from where the buffer was filled, giving 70100.
    EXPECT_EQ(Os2Fseek(in, 100, SEEK_CUR), 0);
    EXPECT_EQ(Os2Ftell(in), 70100);
    const std::size_t rest = Os2Fread(read.data() + 70000, 1, content.size(), in);
    // Asking for the full size returns only what lies past 70100.
    EXPECT_EQ(rest, content.size() - 70100);
    EXPECT_EQ(read.substr(0, 70000), content.substr(0, 70000));
    EXPECT_EQ(read.substr(70000, rest), content.substr(70100));
    EXPECT_EQ(Os2Fclose(in), 0);

    OS2FILE* out = Os2Fopen("C:\\COPY.DAT", "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(Os2Setvbuf(out, nullptr, _IOFBF, 64 * 1024), 0);
    EXPECT_EQ(Os2Fwrite(content.data(), 1, content.size(), out), content.size());
    EXPECT_EQ(Os2Fclose(out), 0);
    EXPECT_EQ(TestMachine::Read(m.Drive('C') / "COPY.DAT"), content);
}

TEST(Streams, FailuresAndRemove) {
    TestMachine m;
    m.Put('C', "GONE.TXT");
    EXPECT_EQ(Os2Fopen("C:\\MISSING.TXT", "rb"), nullptr);
    EXPECT_EQ(Os2Fopen("C:\\NO\\DIR\\X.TXT", "wb"), nullptr);
    EXPECT_EQ(Os2Fopen("C:\\GONE.TXT", "x"), nullptr);
    // The name is matched regardless of case; the second remove finds nothing and gives -1.
    EXPECT_EQ(Os2Remove("C:\\gone.txt"), 0);
    EXPECT_EQ(Os2Remove("C:\\gone.txt"), -1);
}

} // namespace
