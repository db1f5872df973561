/*
 * Path steps for the destination browser, done as plain string edits on backslash-separated paths;
 * PathInto and StoredDestination cut their result to BrowsePathMax characters.
 */
#include "browse_path.h"

std::string BrowsePath = "C:\\";

namespace {

std::string Limited(std::string path) {
    if (path.size() > BrowsePathMax) path.resize(BrowsePathMax);
    return path;
}

} // namespace

std::string SearchMask(const std::string& path) {
    return path + (!path.empty() && path.back() == '\\' ? "*" : "\\*");
}

std::string PathUp(const std::string& path) {
    for (std::size_t i = path.size(); i-- > 1;) {
        if (path[i] != '\\') continue;
        std::string up = path.substr(0, i);
        if (up.size() == 2 && up[1] == ':') up += '\\';
        return up;
    }
    return path;
}

std::string PathInto(const std::string& path, const std::string& name) {
    std::string into = path;
    if (into.empty() || into.back() != '\\') into += '\\';
    return Limited(into + name);
}

std::string PathOnDrive(const std::string& path, char driveLetter) {
    // An empty path becomes just the drive letter.
    std::string moved = path.empty() ? std::string(1, driveLetter) : path;
    moved[0] = driveLetter;
    return moved;
}

std::string StoredDestination(const std::string& entryText) {
    std::string stored = Limited(entryText);
    if (!stored.empty() && stored.back() == '\\') stored.pop_back();
    return stored;
}
