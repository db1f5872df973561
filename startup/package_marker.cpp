#include "package_marker.h"

#include "letter_pairs.h"
#include "payload_fields.h"
#include "payload_locator.h"

#include <array>
#include <string>
#include <string_view>

SelectResult SelectPackage(PayloadReader& self, int index, SelectedPackage& package) {
    // Index and member count run together, so prefix and index alone identify the marker; the
    // first occurrence wins, which is why packages are stored in index order.
    const std::string search = DecodeLetterPairs(kPackageMarkerLetters) + std::to_string(index);
    const std::int64_t found = FindInExecutable(self, search);
    if (found < 0) return SelectMarkerMissing;

    const std::int64_t fieldsAt = found + static_cast<std::int64_t>(search.size());
    std::array<char, kMarkerFieldLimit> fields{};
    if (!self.Seek(fieldsAt)) return SelectMarkerDamaged;
    std::string_view bytes(fields.data(), self.Read(fields.data(), fields.size()));

    std::int64_t membersTotal = 0;
    std::int64_t archiveSize = 0;
    int k = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c != kFieldSeparator && c != kFieldEnd) continue;
        std::string_view field = bytes.substr(start, i - start);
        if (k == 0) membersTotal = ParseFieldNumber(field);
        if (k == 1) archiveSize = ParseFieldNumber(field);
        if (c == kFieldEnd) {
            const std::int64_t archiveOffset = fieldsAt + static_cast<std::int64_t>(i) + 1;
            if (!self.Seek(archiveOffset)) return SelectMarkerDamaged;
            package.MembersTotal = static_cast<std::int32_t>(membersTotal);
            package.Index = index;
            package.MembersDone = 0;
            package.ArchiveSize = archiveSize;
            package.ArchiveOffset = archiveOffset;
            package.MarkerOffset = found;
            return SelectFound;
        }
        start = i + 1;
        ++k;
    }
    // Without its '~' the archive's start is unknown: reading from a guessed place would
    // hand the archive reader garbage.
    return SelectMarkerDamaged;
}
