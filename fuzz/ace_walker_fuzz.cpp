// Opens an archive, lists it (headers only), then opens it again and decodes every member. The
// first byte chooses whether the rest is a whole archive (bit 0; bit 3: with its header checks made
// to pass) or the packed data of members wrapped in valid headers.
#include "ace/archive_walker.h"

#include "ace_wrap.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    std::vector<std::uint8_t> bytes;
    if (data[0] & 1) {
        bytes.assign(data + 1, data + size);
        if (data[0] & 8) acefuzz::RepairChecks(bytes);
    } else
        bytes = acefuzz::WrapAsMember(data, data + 3, size - 3);

    ace::MemorySource source(bytes);
    {
        // A listing reads the headers only and must never decode.
        ace::ArchiveWalker listing(source, 0, bytes.size(), ace::WalkMode::HeadersOnly);
        if (listing.Open()) {
            ace::MemberInfo member;
            while (listing.NextMember(member))
                if (listing.DecodeMember(nullptr).decoded) __builtin_trap();
        }
    }
    ace::ArchiveWalker walker(source, 0, bytes.size());
    if (!walker.Open()) return 0;
    ace::MemberInfo member;
    std::size_t total = 0;
    while (walker.NextMember(member)) {
        walker.DecodeMember([&](const std::uint8_t*, std::size_t n) { total += n; });
        if (total > (std::size_t{64} << 20)) break; // keep each run short
    }
    return 0;
}
