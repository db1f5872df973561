// Helpers for the installer tests: run kvpack, read files, decode a package's members the way
// the installer finds them.
#pragma once

#include "ace/archive_walker.h"
#include "installer_header.h"
#include "package_marker.h"
#include "payload_reader.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/wait.h>
#include <vector>

// A file that cannot be opened reads as an empty vector, since the stream yields no characters.
inline std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
}

inline std::string ReadFileText(const std::filesystem::path& path) {
    auto bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

struct CommandResult {
    int exitCode = -1;
    std::string out, err;
};

// Runs kvpack with the given arguments (already quoted as needed) in dir.
inline CommandResult RunKvpack(const std::string& arguments, const std::filesystem::path& dir) {
    // kvpack's stdout and stderr go to files in dir, overwritten by each run and read back once
    // the command ends.
    const auto out = dir / "kvpack.out";
    const auto err = dir / "kvpack.err";
    // KV_BINARY_DIR comes from the build; arguments are appended as given, so callers quote paths
    // themselves.
    const std::string command = std::string("'") + KV_BINARY_DIR + "/kvpack' " + arguments + " >'" +
                                out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    CommandResult result;
    // A command ended by a signal has no exit status and is reported as -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadFileText(out);
    result.err = ReadFileText(err);
    return result;
}

struct DecodedMember {
    ace::MemberInfo info;
    std::vector<std::uint8_t> data;
    bool crcOk = false;
};

struct DecodedPackage {
    // Stays SelectMarkerMissing until DecodePackage sets it; on any other failure only this field
    // is filled.
    SelectResult result = SelectMarkerMissing;
    std::int32_t membersTotal = 0;
    std::int64_t markerOffset = 0, archiveOffset = 0, archiveSize = 0;
    bool solid = false;
    std::vector<DecodedMember> members;

    // Returns the first member with exactly that name, or nullptr when there is none.
    const DecodedMember* Find(const std::string& name) const {
        for (const auto& m : members)
            if (m.info.name == name) return &m;
        return nullptr;
    }
};

// Selects package index as the installer does and decodes every member of its archive.
inline DecodedPackage DecodePackage(const std::vector<std::uint8_t>& installer, int index) {
    DecodedPackage decoded;
    MemoryPayloadReader reader(installer);
    SelectedPackage package;
    decoded.result = SelectPackage(reader, index, package);
    // A package that cannot be selected leaves every offset, the count and the members at their
    // defaults.
    if (decoded.result != SelectFound) return decoded;
    decoded.membersTotal = package.MembersTotal;
    decoded.markerOffset = package.MarkerOffset;
    decoded.archiveOffset = package.ArchiveOffset;
    decoded.archiveSize = package.ArchiveSize;

    ace::MemorySource source(installer);
    ace::ArchiveWalker walker(source, static_cast<std::uint64_t>(decoded.archiveOffset),
                              static_cast<std::uint64_t>(decoded.archiveSize));
    // An archive that does not open leaves members empty and solid false, while the offsets found
    // by selection stay set.
    if (!walker.Open()) return decoded;
    decoded.solid = walker.Summary().solid;
    // One member is reused: NextMember overwrites its info, the data is cleared each round, and a
    // copy is pushed.
    DecodedMember member;
    while (walker.NextMember(member.info)) {
        member.data.clear();
        // DecodeMember passes the decoded bytes in chunks, appended here in order, and reports
        // whether their CRC matched.
        member.crcOk = walker
                           .DecodeMember([&](const std::uint8_t* bytes, std::size_t count) {
                               member.data.insert(member.data.end(), bytes, bytes + count);
                           })
                           .crcOk;
        decoded.members.push_back(member);
    }
    return decoded;
}
