// Placeholder until the reader lands: every archive looks empty.
#include "ace/archive_walker.h"

namespace ace {

struct ExtractorState {};

ArchiveWalker::ArchiveWalker(ByteSource&, std::uint64_t, std::uint64_t)
    : state_(std::make_unique<ExtractorState>()) {}
ArchiveWalker::~ArchiveWalker() = default;
bool ArchiveWalker::Open() {
    message_ = "\nInvalid archive file: installer\n";
    return false;
}
const ArchiveSummary& ArchiveWalker::Summary() const {
    return summary_;
}
bool ArchiveWalker::NextMember(MemberInfo&) {
    return false;
}
DecodeOutcome
ArchiveWalker::DecodeMember(const std::function<void(const std::uint8_t*, std::size_t)>&) {
    return {};
}
DecodeOutcome ArchiveWalker::SkipMember() {
    return {};
}
const std::string& ArchiveWalker::Message() const {
    return message_;
}

} // namespace ace
