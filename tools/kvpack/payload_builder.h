// Lays out a self-extracting installer: the runtime image, the header marker and fields, then
// per package its marker and its archive.
#pragma once

#include "payload_product.h"

#include <cstdint>
#include <string>
#include <vector>

struct BuiltPackage {
    std::int64_t markerOffset = 0;
    std::string marker;
    std::int64_t archiveOffset = 0;
    std::size_t members = 0;
    std::size_t archiveSize = 0;
};

struct BuiltInstaller {
    std::vector<std::uint8_t> bytes;
    std::size_t headerLength = 0; // from behind the header marker to its '~'
    std::vector<BuiltPackage> packages;
};

// The header fields from the byte behind the marker up to and including the '~'.
std::string FormatHeaderFields(const ProductDescription& product);

// The text in front of a package archive.
std::string FormatPackageMarker(int index, std::size_t members, std::size_t archiveSize);

// Archives every package and assembles the installer; throws std::runtime_error when the result
// could not be read back by the installer (markers in the runtime, header too long, too many
// packages, a marker that an earlier byte would shadow).
BuiltInstaller BuildInstaller(const std::vector<std::uint8_t>& runtime,
                              const ProductDescription& product);
