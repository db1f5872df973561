// Writes arbitrary bytes as an archive and reads it back: every member must decode to its own
// bytes with a passing CRC, at every level, solid or not. The first byte chooses the level
// (1 to 9) and solidity; bytes 0xFF in the rest cut it into members, and a member may be
// repeated (a cut followed by 0xFE repeats the member before) so that solid copies come up.
#include "ace/archive_walker.h"
#include "ace/byte_source.h"
#include "ace/writer/archive_writer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > (std::size_t{1} << 20)) return 0;
    const int level = 1 + data[0] % 9;
    const bool solid = data[0] & 0x10;
    std::vector<ace::WriterEntry> entries;
    auto add = [&](std::vector<std::uint8_t> bytes) {
        ace::WriterEntry e;
        e.name = "m" + std::to_string(entries.size());
        e.attributes = 0x20;
        e.data = std::move(bytes);
        entries.push_back(std::move(e));
    };
    std::vector<std::uint8_t> current;
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] != 0xFF) {
            current.push_back(data[i]);
            continue;
        }
        add(std::move(current));
        current.clear();
        if (i + 1 < size && data[i + 1] == 0xFE && entries.size() < 64) {
            add(entries.back().data);
            ++i;
        }
    }
    add(std::move(current));

    const std::vector<std::uint8_t> archive = ace::WriteArchive(entries, {solid, false, level});
    ace::MemorySource source(archive);
    ace::ArchiveWalker walker(source, 0, archive.size());
    if (!walker.Open()) __builtin_trap();
    ace::MemberInfo member;
    std::size_t index = 0;
    while (walker.NextMember(member)) {
        if (index >= entries.size()) __builtin_trap();
        std::vector<std::uint8_t> back;
        const auto outcome = walker.DecodeMember(
            [&](const std::uint8_t* p, std::size_t n) { back.insert(back.end(), p, p + n); });
        if (!outcome.crcOk || outcome.error != 0 || back != entries[index].data) __builtin_trap();
        ++index;
    }
    if (index != entries.size()) __builtin_trap();
    return 0;
}
