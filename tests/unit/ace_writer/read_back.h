// Reads an archive made by the writer back through the archive walker.
#pragma once

#include "ace/archive_walker.h"
#include "ace/byte_source.h"

#include <cstdint>
#include <vector>

struct ReadBackMember {
    ace::MemberInfo info;
    std::vector<std::uint8_t> data;
    ace::DecodeOutcome outcome;
};

struct ReadBack {
    bool opened = false;
    ace::ArchiveSummary summary;
    std::vector<ReadBackMember> members;
};

inline ReadBack ReadArchive(const std::vector<std::uint8_t>& archive) {
    ReadBack result;
    ace::MemorySource source(archive);
    ace::ArchiveWalker walker(source, 0, archive.size());
    result.opened = walker.Open();
    if (!result.opened) return result;
    result.summary = walker.Summary();
    ReadBackMember m;
    while (walker.NextMember(m.info)) {
        m.data.clear();
        m.outcome = walker.DecodeMember(
            [&](const std::uint8_t* p, std::size_t n) { m.data.insert(m.data.end(), p, p + n); });
        result.members.push_back(m);
    }
    return result;
}
