// Small payload images for the reader tests: filler bytes, then whatever the test appends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class PayloadImage {
public:
    // Filler that holds no '-', '~' or capital letters, so it cannot fake a marker or a field.
    PayloadImage& Filler(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            bytes_.push_back(static_cast<std::uint8_t>('a' + i % 26));
        return *this;
    }
    PayloadImage& Text(std::string_view text) {
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    std::int64_t Size() const { return static_cast<std::int64_t>(bytes_.size()); }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};
