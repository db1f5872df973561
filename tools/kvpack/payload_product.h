// The product description that kvpack build turns into an installer header and packages.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct ProductPackage {
    std::string name;             // display name in the header
    std::filesystem::path source; // folder whose tree becomes the archive
    bool solid = false;
    int level = 5;
    std::optional<std::uint32_t> dosDateTime; // one date for every member, when given
    std::vector<std::string> omitDirectories; // folders every target has: no members for them
};

struct ProductDescription {
    // Header fields in header order; the list fields are already joined with ','.
    std::string productName, version, title, installPath;
    std::string folderGroup, programGroup, shadowGroup, objectGroup;
    std::string configSetEntries, configListEntries, configLines;
    int pictureWidth = 0, pictureHeight = 0;
    std::vector<ProductPackage> packages;
};

// Reads and checks a product description; throws std::runtime_error naming the file and the
// key for anything that cannot go into a header.
ProductDescription LoadProduct(const std::filesystem::path& file);
