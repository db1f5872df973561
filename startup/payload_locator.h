// Finds a marker in the executable by reading it from its first byte through a sliding window.
#pragma once

#include "payload_reader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The window moves by half its size, so a marker of up to kSearchStep bytes is found even when
// it straddles two reads.
inline constexpr std::size_t kSearchWindow = 512;
inline constexpr std::size_t kSearchStep = 256;

// Index of the first occurrence of text in the window, or -1 (also when text is longer).
std::int64_t FindBytes(std::string_view text, const std::uint8_t* window, std::size_t length);

// File offset of the first byte of the marker's first occurrence, or -1. Moves the stream.
std::int64_t FindInExecutable(PayloadReader& self, std::string_view marker);
