/*
 * Adapts the shared SelfFile stream to seek, read and tell. A missing stream or a stream error
 * reads as failure or -1, a short read without error returns the bytes read, and a failed tell
 * gives 0.
 */
#include "self_file_source.h"

#include "os2.h"
#include "startup_state.h"

#include <cstdio>

namespace ace {

bool SelfFileSource::Seek(std::uint64_t absolute) {
    return SelfFile != nullptr &&
           Os2Fseek(SelfFile, static_cast<std::int64_t>(absolute), SEEK_SET) == 0;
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
