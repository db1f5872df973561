// The writer reads its input through a buffer that slides along the stream, and host files only
// while it writes them.
#include "read_back.h"

#include "ace/writer/archive_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

ace::WriterEntry File(std::string name, Bytes data) {
    ace::WriterEntry e;
    e.name = std::move(name);
    e.data = std::move(data);
    e.attributes = 0x20;
    return e;
}

// Several windows' worth of data whose only redundancy is a random block repeated at distances
// just under the window's reach, cut into members at odd places: the copies are found only if
// the match chains survive every slide of the buffer, and decode right only if they point at
// the right bytes.
TEST(StreamedInput, LongSolidStreamsKeepTheirFarCopies) {
    const Bytes block = RandomBytes(1000000, 3);
    Bytes stream;
    for (int i = 0; i < 6; ++i) {
        stream.insert(stream.end(), block.begin(), block.end());
        const Bytes gap = RandomBytes(40000 + 1000 * i, 10 + i);
        stream.insert(stream.end(), gap.begin(), gap.end());
    }
    std::vector<ace::WriterEntry> entries;
    const std::size_t cuts[] = {0, 1, 2500000, 2500001, 3999999, 5100000, stream.size()};
    for (std::size_t i = 0; i + 1 < std::size(cuts); ++i)
        entries.push_back(File("part" + std::to_string(i),
                               Bytes(stream.begin() + cuts[i], stream.begin() + cuts[i + 1])));
    for (int level : {1, 5}) {
        const auto archive = ace::WriteArchive(entries, {true, false, level});
        const ReadBack back = ReadArchive(archive);
        ASSERT_EQ(back.members.size(), entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_TRUE(back.members[i].outcome.crcOk) << "level " << level << ", member " << i;
            EXPECT_TRUE(back.members[i].data == entries[i].data)
                << "level " << level << ", member " << i;
        }
        // One block and the gaps stay; five repeats shrink to almost nothing.
        EXPECT_LT(archive.size(), 1400000u) << "level " << level;
    }
}

class HostTree : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/streamed_input_test.XXXXXX";
        root_ = ::mkdtemp(pattern);
        fs::create_directories(root_ / "sub");
        Write("sub/noise.bin", RandomBytes(70000, 1));
        Bytes text;
        for (int i = 0; i < 20000; ++i) {
            const std::string line = "line " + std::to_string(i % 300) + " of the text\n";
            text.insert(text.end(), line.begin(), line.end());
        }
        Write("text.txt", text);
        Write("empty", {});
    }
    void TearDown() override { fs::remove_all(root_); }

    void Write(const std::string& name, const Bytes& data) {
        std::ofstream(root_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()),
                   static_cast<std::streamsize>(data.size()));
    }
    // The collected entries with their bytes read beforehand.
    std::vector<ace::WriterEntry> Loaded(std::vector<ace::WriterEntry> entries) {
        for (auto& e : entries) {
            if (e.source.empty()) continue;
            std::ifstream in(e.source, std::ios::binary);
            e.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            e.source.clear();
        }
        return entries;
    }

    fs::path root_;
};

TEST_F(HostTree, FilesReadWhileWritingGiveTheSameArchive) {
    const auto collected = ace::CollectTree(root_);
    const auto loaded = Loaded(collected);
    for (const ace::WriterOptions options :
         {ace::WriterOptions{true, false, 5}, ace::WriterOptions{false, false, 2},
          ace::WriterOptions{true, true, 5}}) {
        const auto archive = ace::WriteArchive(collected, options);
        EXPECT_EQ(archive, ace::WriteArchive(loaded, options))
            << "solid " << options.solid << ", store " << options.store;
        for (const auto& m : ReadArchive(archive).members)
            EXPECT_TRUE(m.outcome.crcOk) << m.info.name;
    }
}

// A file that shrinks or grows between collecting and writing would no longer match the size in
// its header: the archive is refused rather than written wrong.
TEST_F(HostTree, FileThatChangedSizeIsRefused) {
    for (const std::int64_t change : {-1, 1}) {
        auto entries = ace::CollectTree(root_);
        for (auto& e : entries)
            if (e.name == "text.txt") e.sourceSize += change;
        for (const ace::WriterOptions options :
             {ace::WriterOptions{true, false, 5}, ace::WriterOptions{false, false, 5},
              ace::WriterOptions{true, true, 5}}) {
            EXPECT_THROW(ace::WriteArchive(entries, options), std::runtime_error)
                << "size change " << change << ", solid " << options.solid << ", store "
                << options.store;
        }
    }
}

} // namespace
