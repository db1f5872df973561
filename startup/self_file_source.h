// The archive reader's view of the program's own executable: every package is read through
// SelfFile and its one stream position.
#pragma once

#include "ace/byte_source.h"

namespace ace {

class SelfFileSource final : public ByteSource {
public:
    bool Seek(std::uint64_t absolute) override;
    std::int64_t Read(void* buffer, std::size_t count) override;
    std::uint64_t Tell() override;
};

} // namespace ace
