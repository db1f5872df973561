// Reading OS/2 resource scripts (.rc): dialog templates, bitmaps and pointers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace rc {

struct ControlDef {
    std::string className; // "#3" for WC_BUTTON
    std::string text;
    std::uint32_t id = 0;
    std::int32_t x = 0, y = 0, cx = 0, cy = 0;
    std::uint32_t style = 0;
    std::string font;
    std::vector<std::uint8_t> ctlData;
};

struct DialogDef {
    std::uint32_t id = 0;
    std::string title;
    std::int32_t x = 0, y = 0, cx = 0, cy = 0;
    std::uint32_t style = 0;
    std::uint32_t frameFlags = 0;
    std::string font;
    std::vector<ControlDef> controls;
};

struct FileDef {
    std::uint32_t id = 0;
    std::filesystem::path path;
};

struct ResourceScript {
    std::vector<DialogDef> dialogs;
    std::vector<FileDef> bitmaps;
    std::vector<FileDef> pointers;
    std::set<std::filesystem::path> dependencies; // files read, for the build's dependency list
};

// Throws std::runtime_error with "file:line: message" on a faulty script.
ResourceScript ReadResourceScript(const std::filesystem::path& file,
                                  const std::vector<std::filesystem::path>& includeDirs);

// The C++ source holding the resources as data, registered with the PM at start-up.
std::string EmitResourceSource(const ResourceScript& script, const std::string& symbol);

} // namespace rc
