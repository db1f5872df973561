/*
 * Builds a self-extracting installer by appending to the runtime's bytes: the header marker, the
 * header field text, then for each package a marker followed by an ACE archive packed in memory
 * from its source tree. The installer finds each marker by its first occurrence in its own file.
 * So the runtime is first checked to contain neither marker text, and after assembly each
 * package's marker must first occur at its own offset. The result carries the bytes along with
 * each package's offsets and sizes.
 */
#include "payload_builder.h"

#include "ace/writer/archive_writer.h"
#include "installer_header.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace {

// The installer holds these only as letter pairs; here, on the building side, they are plain.
constexpr std::string_view kHeaderMarker = "KAVRIN-HEADER";
constexpr std::string_view kPackageMarkerPrefix = "KAVRIN-ACE";

// Compares byte by byte and returns the offset of the first match, or -1 when there is none.
std::int64_t FirstOccurrence(const std::vector<std::uint8_t>& bytes, std::string_view text) {
    auto it = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
    return it == bytes.end() ? -1 : static_cast<std::int64_t>(it - bytes.begin());
}

void Append(std::vector<std::uint8_t>& bytes, std::string_view text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// Only directories can be omitted. A name must match an omitDirectories entry in full, with ASCII
// letters compared regardless of case, so "DOCS" omits "docs" but not "docs2".
bool IsOmitted(const ace::WriterEntry& entry, const ProductPackage& package) {
    if (!entry.IsDirectory()) return false;
    for (const std::string& omitted : package.omitDirectories) {
        if (entry.name.size() != omitted.size()) continue;
        if (std::equal(entry.name.begin(), entry.name.end(), omitted.begin(), [](char a, char b) {
                auto lower = [](char c) {
                    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
                };
                return lower(a) == lower(b);
            }))
            return true;
    }
    return false;
}

std::vector<ace::WriterEntry> PackageEntries(const ProductPackage& package) {
    std::vector<ace::WriterEntry> entries = ace::CollectTree(package.source);
    std::erase_if(entries, [&](const ace::WriterEntry& e) { return IsOmitted(e, package); });
    // A package date, when set, overrides every entry's own stamp.
    if (package.dosDateTime)
        for (auto& entry : entries)
            entry.dosDateTime = *package.dosDateTime;
    // Omission can empty the list, so the check comes after filtering.
    if (entries.empty())
        throw std::runtime_error("package \"" + package.name + "\": " + package.source.string() +
                                 " holds nothing to install");
    return entries;
}

} // namespace

// Eleven text fields follow in a fixed order, each ending in '-'. Then come the picture width, the
// height and the package count, then each package name, then a closing '~'. Two packages "base"
// and "extra" end in "-2-base-extra~".
std::string FormatHeaderFields(const ProductDescription& product) {
    std::string fields;
    for (const std::string* text :
         {&product.productName, &product.version, &product.title, &product.installPath,
          &product.folderGroup, &product.programGroup, &product.shadowGroup, &product.objectGroup,
          &product.configSetEntries, &product.configListEntries, &product.configLines}) {
        fields += *text;
        fields += '-';
    }
    fields += std::to_string(product.pictureWidth) + '-' + std::to_string(product.pictureHeight) +
              '-' + std::to_string(product.packages.size());
    for (const ProductPackage& package : product.packages)
        fields += '-' + package.name;
    return fields + '~';
}

std::string FormatPackageMarker(int index, std::size_t members, std::size_t archiveSize) {
    // The index and member count are written with no separator between them: index 1, 23 members
    // and 4096 bytes give "KAVRIN-ACE123-4096~".
    return std::string(kPackageMarkerPrefix) + std::to_string(index) + std::to_string(members) +
           '-' + std::to_string(archiveSize) + '~';
}

BuiltInstaller BuildInstaller(const std::vector<std::uint8_t>& runtime,
                              const ProductDescription& product) {
    // kMaxPackages is the most packages the installer accepts.
    if (product.packages.size() > static_cast<std::size_t>(kMaxPackages))
        throw std::runtime_error("more than " + std::to_string(kMaxPackages) + " packages");
    // The installer takes the first occurrence of each marker in its own file.
    for (std::string_view marker : {kHeaderMarker, kPackageMarkerPrefix})
        if (FirstOccurrence(runtime, marker) >= 0)
            throw std::runtime_error("the runtime already contains the text " +
                                     std::string(marker));

    BuiltInstaller built;
    built.bytes = runtime;
    const std::string fields = FormatHeaderFields(product);
    // The installer reads at most kHeaderLimit bytes of fields, so a longer header is refused here
    // instead.
    if (fields.size() > kHeaderLimit)
        throw std::runtime_error("the header needs " + std::to_string(fields.size()) +
                                 " bytes; the installer reads at most " +
                                 std::to_string(kHeaderLimit));
    // headerLength counts the field text only, not the marker before it.
    built.headerLength = fields.size();
    Append(built.bytes, kHeaderMarker);
    Append(built.bytes, fields);

    for (std::size_t i = 0; i < product.packages.size(); ++i) {
        const ProductPackage& package = product.packages[i];
        const std::vector<ace::WriterEntry> entries = PackageEntries(package);
        ace::WriterOptions options;
        options.solid = package.solid;
        options.level = package.level;
        const std::vector<std::uint8_t> archive = ace::WriteArchive(entries, options);

        BuiltPackage placed;
        placed.marker = FormatPackageMarker(static_cast<int>(i), entries.size(), archive.size());
        // Offsets are positions in built.bytes, and the archive starts right after its marker.
        placed.markerOffset = static_cast<std::int64_t>(built.bytes.size());
        placed.archiveOffset =
            placed.markerOffset + static_cast<std::int64_t>(placed.marker.size());
        placed.members = entries.size();
        placed.archiveSize = archive.size();
        Append(built.bytes, placed.marker);
        built.bytes.insert(built.bytes.end(), archive.begin(), archive.end());
        built.packages.push_back(placed);
    }

    // Archive bytes could by chance spell a later package's marker; the installer would then
    // stop there. Refuse such a build rather than ship it.
    for (std::size_t i = 0; i < built.packages.size(); ++i) {
        // Searches for the prefix plus the index. A hit before markerOffset, in the header or an
        // earlier archive, would make the installer start reading that package at the wrong place.
        const std::string search = std::string(kPackageMarkerPrefix) + std::to_string(i);
        if (FirstOccurrence(built.bytes, search) != built.packages[i].markerOffset)
            throw std::runtime_error("package " + std::to_string(i) +
                                     ": its marker text occurs earlier in the installer");
    }
    return built;
}
