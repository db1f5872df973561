#include "os2.h"
#include "test_machine.h"

#include <gtest/gtest.h>

namespace {

TEST(Streams, BinaryWriteTextReadAndAppend) {
    TestMachine m;
    OS2FILE* out = Os2Fopen("C:\\UPDATE.TXT", "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(Os2Fputs("one\r\ntwo\nlone\rcr\r\n", out), 0);
    EXPECT_EQ(Os2Fprintf(out, "%s=%d\r\n", "n", 42), 6);
    EXPECT_EQ(Os2Fclose(out), 0);
    OS2FILE* more = Os2Fopen("C:\\update.txt", "ab");
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(Os2Fwrite("tail", 1, 4, more), 4u);
    EXPECT_EQ(Os2Fclose(more), 0);
    EXPECT_EQ(TestMachine::Read(m.Drive('C') / "UPDATE.TXT"),
              "one\r\ntwo\nlone\rcr\r\nn=42\r\ntail");

    // Text mode reads CR LF as LF and leaves a lone CR alone.
    OS2FILE* in = Os2Fopen("C:\\UPDATE.TXT", "r");
    ASSERT_NE(in, nullptr);
    char line[64];
    std::vector<std::string> lines;
    while (Os2Fgets(line, sizeof line, in))
        lines.push_back(line);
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
    while (Os2Fgets(buffer, sizeof buffer, in))
        pieces.push_back(buffer);
    EXPECT_EQ(pieces, (std::vector<std::string>{"abc", "def", "g\r\n", "h"}));
    EXPECT_EQ(Os2Fseek(in, -1, SEEK_END), 0);
    EXPECT_EQ(Os2Ftell(in), 9);
    Os2Rewind(in);
    char all[16] = {};
    EXPECT_EQ(Os2Fread(all, 1, sizeof all, in), 10u);
    EXPECT_EQ(Os2Fclose(in), 0);
}

TEST(Streams, FailuresAndRemove) {
    TestMachine m;
    m.Put('C', "GONE.TXT");
    EXPECT_EQ(Os2Fopen("C:\\MISSING.TXT", "rb"), nullptr);
    EXPECT_EQ(Os2Fopen("C:\\NO\\DIR\\X.TXT", "wb"), nullptr);
    EXPECT_EQ(Os2Fopen("C:\\GONE.TXT", "x"), nullptr);
    EXPECT_EQ(Os2Remove("C:\\gone.txt"), 0);
    EXPECT_EQ(Os2Remove("C:\\gone.txt"), -1);
}

} // namespace
