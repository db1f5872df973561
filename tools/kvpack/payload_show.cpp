/*
 * Prints an installer image the way the installer itself reads it: ReadInstallerHeader parses the
 * header through a MemoryPayloadReader, ShowHeader prints its fields, then SelectPackage finds
 * each package's marker and ShowPackage walks that package's archive with ace::ArchiveWalker over
 * the same bytes. A problem with one package is printed to out, remembered, and the loop goes on
 * to the next package. Only an unreadable header stops early, with one line on stderr.
 * ShowInstaller returns 0 when every package was found and read, else 1.
 */
#include "payload_show.h"

#include "ace/archive_walker.h"
#include "installer_header.h"
#include "package_marker.h"
#include "payload_reader.h"

#include <string>

namespace {

// Any compression type other than 0 and 1 is printed as "unknown" instead of ending the listing.
const char* CompressionName(std::uint8_t type) {
    switch (type) {
    case 0:
        return "stored";
    case 1:
        return "lz77";
    default:
        return "unknown";
    }
}

void ShowHeader(const InstallerHeader& h, std::FILE* out) {
    // Label and field pairs in header order, printed with the labels left-aligned in 18 columns.
    const std::pair<const char*, const std::string*> texts[] = {
        {"ProductName", &h.ProductName},
        {"Version", &h.Version},
        {"Title", &h.Title},
        {"InstallPath", &h.InstallPath},
        {"FolderGroup", &h.FolderGroup},
        {"ProgramGroup", &h.ProgramGroup},
        {"ShadowGroup", &h.ShadowGroup},
        {"ObjectGroup", &h.ObjectGroup},
        {"ConfigSetEntries", &h.ConfigSetEntries},
        {"ConfigListEntries", &h.ConfigListEntries},
        {"ConfigLines", &h.ConfigLines},
    };
    for (const auto& [name, text] : texts)
        std::fprintf(out, "%-18s %s\n", name, text->c_str());
    std::fprintf(out, "%-18s %d\n", "PictureWidth", h.PictureWidth);
    std::fprintf(out, "%-18s %d\n", "PictureHeight", h.PictureHeight);
    std::fprintf(out, "%-18s %d\n", "PackageCount", h.PackageCount);
    // Names are printed from the vector's own size; ShowInstaller separately guards for a name
    // list shorter than PackageCount.
    for (std::size_t i = 0; i < h.PackageNames.size(); ++i)
        std::fprintf(out, "PackageNames[%zu]    %s\n", i, h.PackageNames[i].c_str());
}

// Lists one package's members; false when the archive cannot be read or its member count
// differs from the marker's.
bool ShowPackage(const std::vector<std::uint8_t>& installer, const SelectedPackage& package,
                 std::FILE* out) {
    ace::MemorySource source(installer);
    // The walker is given the archive's offset and size within the whole installer image.
    ace::ArchiveWalker walker(source, static_cast<std::uint64_t>(package.ArchiveOffset.load()),
                              static_cast<std::uint64_t>(package.ArchiveSize.load()));
    if (!walker.Open()) {
        std::fprintf(out, "  archive unreadable: %s\n", walker.Message().c_str());
        return false;
    }
    std::fprintf(out, "  %s archive\n", walker.Summary().solid ? "solid" : "non-solid");
    ace::MemberInfo member;
    std::int32_t count = 0;
    while (walker.NextMember(member)) {
        ++count;
        std::fprintf(out, "  %-44s %10u  %s%s\n", member.name.c_str(), member.unpackedSize,
                     CompressionName(member.compressionType),
                     member.IsDirectory() ? "  <dir>" : "");
    }
    bool ok = true;
    // A message left after NextMember returns false means the walk stopped on damage rather than
    // at the archive's end.
    if (!walker.Message().empty()) {
        std::fprintf(out, "  archive damaged: %s\n", walker.Message().c_str());
        ok = false;
    }
    // This catches a marker whose member total disagrees with the archive even when every member
    // read cleanly.
    if (count != package.MembersTotal) {
        std::fprintf(out, "  the marker counts %d members, the archive holds %d\n",
                     package.MembersTotal.load(), count);
        ok = false;
    }
    return ok;
}

} // namespace

int ShowInstaller(const std::vector<std::uint8_t>& installer, std::FILE* out) {
    MemoryPayloadReader reader(installer);
    InstallerHeader header;
    switch (ReadInstallerHeader(reader, header)) {
    case HeaderMarkerMissing:
        std::fputs("kvpack: no installer header in this file\n", stderr);
        return 1;
    case HeaderNoEndMark:
        std::fputs("kvpack: the installer header has no end mark within its limit\n", stderr);
        return 1;
    case HeaderTooManyPackages:
        std::fputs("kvpack: the installer header names more than 20 packages\n", stderr);
        return 1;
    case HeaderComplete:
        break;
    }
    ShowHeader(header, out);

    bool ok = true;
    for (int i = 0; i < header.PackageCount; ++i) {
        SelectedPackage package;
        const SelectResult result = SelectPackage(reader, i, package);
        // Any result other than SelectFound counts as a failure; every result except
        // SelectMarkerMissing is shown as "damaged marker".
        if (result != SelectFound) {
            std::fprintf(out, "Package %d: %s\n", i,
                         result == SelectMarkerMissing ? "no marker" : "damaged marker");
            ok = false;
            continue;
        }
        const std::int64_t markerAt = package.MarkerOffset;
        const std::int64_t archiveAt = package.ArchiveOffset;
        // The marker text is taken as the bytes from the marker offset up to the archive offset.
        const std::string marker(installer.begin() + markerAt, installer.begin() + archiveAt);
        const char* name =
            i < static_cast<int>(header.PackageNames.size()) ? header.PackageNames[i].c_str() : "";
        std::fprintf(out,
                     "Package %d \"%s\": marker %s at %lld, archive at %lld, %lld bytes, "
                     "%d members\n",
                     i, name, marker.c_str(), static_cast<long long>(markerAt),
                     static_cast<long long>(archiveAt),
                     static_cast<long long>(package.ArchiveSize.load()),
                     package.MembersTotal.load());
        // ShowPackage is called before ok is tested, so every package's members are listed even
        // after an earlier failure.
        ok = ShowPackage(installer, package, out) && ok;
    }
    return ok ? 0 : 1;
}
