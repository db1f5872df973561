/*
 * Picks a decoder by content: input that opens with the fixed eight-byte PNG signature goes to
 * DecodePng, anything else to DecodeBmp.
 */
#include "image.h"

#include "image_decoders.h"

namespace display {

std::optional<Image> DecodeImage(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= 8 && std::equal(PngSignature, PngSignature + 8, bytes.begin()))
        return DecodePng(bytes);
    return DecodeBmp(bytes);
}

} // namespace display
