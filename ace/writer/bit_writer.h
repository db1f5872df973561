// Bits packed the way the decoder reads them: little-endian 32-bit words whose bits are consumed
// from the most significant end.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace ace {

class BitWriter {
public:
    // Appends the low `count` bits of `value`, most significant first; count is 0..32.
    void Put(std::uint32_t value, int count) {
        if (count == 0) return;
        pending_ = (pending_ << count) | (value & ((std::uint64_t{1} << count) - 1));
        pendingCount_ += count;
        if (pendingCount_ >= 32) {
            pendingCount_ -= 32;
            EmitWord(static_cast<std::uint32_t>(pending_ >> pendingCount_));
        }
    }

    std::uint64_t BitCount() const { return (taken_ + bytes_.size()) * 8 + pendingCount_; }

    // The whole words written so far and not yet taken, so a long member need not be held.
    std::span<const std::uint8_t> Ready() const { return bytes_; }
    void TakeReady() {
        taken_ += bytes_.size();
        bytes_.clear();
    }

    // Pads the last word with zeros. Nothing follows it: the decoder's look-ahead may reach past
    // the data into whatever its buffer holds, but a complete code decodes from its own bits
    // only, and the decoder consumes no bit we did not write.
    std::vector<std::uint8_t> Finish() {
        if (pendingCount_ > 0) Put(0, 32 - pendingCount_);
        return std::move(bytes_);
    }

private:
    void EmitWord(std::uint32_t word) {
        bytes_.push_back(static_cast<std::uint8_t>(word));
        bytes_.push_back(static_cast<std::uint8_t>(word >> 8));
        bytes_.push_back(static_cast<std::uint8_t>(word >> 16));
        bytes_.push_back(static_cast<std::uint8_t>(word >> 24));
    }

    std::vector<std::uint8_t> bytes_;
    std::uint64_t taken_ = 0;
    std::uint64_t pending_ = 0;
    int pendingCount_ = 0;
};

} // namespace ace
