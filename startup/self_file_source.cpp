#include "self_file_source.h"

#include "os2.h"
#include "startup_state.h"

#include <array>
#include <cstdio>

namespace ace {

bool SelfFileSource::Seek(std::uint64_t absolute) {
    if (SelfFile == nullptr) return false;
    // A short step forward is read past: a seek empties the stream's buffer, and a walk over a
    // package's headers steps past thousands of small members.
    constexpr std::int64_t kReadPast = 4096;
    const std::int64_t at = Os2Ftell(SelfFile);
    const std::int64_t step = static_cast<std::int64_t>(absolute) - at;
    if (at >= 0 && step >= 0 && step <= kReadPast) {
        std::array<unsigned char, kReadPast> skipped;
        const auto wanted = static_cast<std::size_t>(step);
        if (Os2Fread(skipped.data(), 1, wanted, SelfFile) == wanted) return true;
    }
    return Os2Fseek(SelfFile, static_cast<std::int64_t>(absolute), SEEK_SET) == 0;
}

std::int64_t SelfFileSource::Read(void* buffer, std::size_t count) {
    if (SelfFile == nullptr) return -1;
    const std::size_t got = Os2Fread(buffer, 1, count, SelfFile);
    if (got < count && Os2Ferror(SelfFile)) return -1;
    return static_cast<std::int64_t>(got);
}

std::uint64_t SelfFileSource::Tell() {
    const std::int64_t at = SelfFile ? Os2Ftell(SelfFile) : -1;
    return at < 0 ? 0 : static_cast<std::uint64_t>(at);
}

} // namespace ace
