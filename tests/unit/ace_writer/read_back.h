// Reads an archive made by the writer back through the archive walker.
#pragma once

#include "ace/archive_walker.h"
#include "ace/byte_source.h"

#include <cstdint>
#include <random>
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

// n bytes from a seeded generator: incompressible, and the same on every run.
inline std::vector<std::uint8_t> RandomBytes(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> b(n);
    for (auto& x : b)
        x = static_cast<std::uint8_t>(rng());
    return b;
}
