// The decoders behind DecodeImage, one per format.
#pragma once

#include "image.h"

namespace display {

std::optional<Image> DecodeBmp(std::span<const std::uint8_t> data);
std::optional<Image> DecodePng(std::span<const std::uint8_t> data);

} // namespace display
