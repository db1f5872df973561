/*
 * Reads the installer header from the executable's payload: finds the marker, reads up to
 * kHeaderLimit bytes after it and splits them at '-' and '~'. Each field goes by its position: the
 * first eleven into text members, the next three into the numbers, the rest appended as package
 * names. Reading stops at the first '~'; running out of read bytes without one counts as an
 * incomplete header.
 */
#include "installer_header.h"

#include "letter_pairs.h"
#include "payload_fields.h"
#include "payload_locator.h"

#include <string_view>

namespace {

constexpr int kTextFieldCount = 11; // ProductName .. ConfigLines
constexpr int kFirstNameField = 14; // behind PictureWidth, PictureHeight, PackageCount

std::string* TextField(InstallerHeader& header, int k) {
    std::string* texts[kTextFieldCount] = {
        &header.ProductName,       &header.Version,     &header.Title,
        &header.InstallPath,       &header.FolderGroup, &header.ProgramGroup,
        &header.ShadowGroup,       &header.ObjectGroup, &header.ConfigSetEntries,
        &header.ConfigListEntries, &header.ConfigLines};
    return texts[k];
}

// Fields are C texts to every user of the header: an embedded NUL ends one.
std::string AsText(std::string_view field) {
    return std::string(field.substr(0, field.find('\0')));
}

int AsNumber(std::string_view field) {
    return static_cast<int>(ParseFieldNumber(field.substr(0, field.find('\0'))));
}

// Stores field k; false when it would be a name beyond the table.
bool StoreField(InstallerHeader& header, int k, std::string_view field) {
    if (k < kTextFieldCount) {
        *TextField(header, k) = AsText(field);
    } else if (k < kFirstNameField) {
        int* numbers[] = {&header.PictureWidth, &header.PictureHeight, &header.PackageCount};
        *numbers[k - kTextFieldCount] = AsNumber(field);
    } else {
        if (header.PackageNames.size() >= static_cast<std::size_t>(kMaxPackages)) return false;
        header.PackageNames.push_back(AsText(field));
    }
    return true;
}

} // namespace

HeaderResult ReadInstallerHeader(PayloadReader& self, InstallerHeader& header) {
    // Cleared first, so no early return leaves fields from an earlier call.
    header = InstallerHeader{};
    const std::string marker = DecodeLetterPairs(kHeaderMarkerLetters);
    std::int64_t found = FindInExecutable(self, marker);
    if (found < 0) return HeaderMarkerMissing;

    std::string buffer(kHeaderLimit, '\0');
    // A failed seek is reported as an incomplete header, like a header without its end mark.
    if (!self.Seek(found + static_cast<std::int64_t>(marker.size()))) return HeaderNoEndMark;
    std::size_t length = self.Read(buffer.data(), buffer.size());
    std::string_view bytes(buffer.data(), length);

    int k = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c != kFieldSeparator && c != kFieldEnd) continue;
        // A field lies between the previous separator and this one; e.g. 'A-B~' stores 'A' as
        // ProductName and 'B' as Version.
        if (!StoreField(header, k, bytes.substr(start, i - start))) return HeaderTooManyPackages;
        if (c == kFieldEnd) {
            // PackageCount is checked only at the end; names beyond 20 have already failed in
            // StoreField.
            if (header.PackageCount > kMaxPackages) return HeaderTooManyPackages;
            return HeaderComplete;
        }
        start = i + 1;
        ++k;
    }
    return HeaderNoEndMark;
}
