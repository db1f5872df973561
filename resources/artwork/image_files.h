// Writing the canvas out in the formats the resource compiler takes: side pictures as 8-bit
// (256-colour) BMP files with a palette fitted to the picture, pointers as RGBA PNG files.
#pragma once

#include "canvas.h"

#include <filesystem>

namespace artwork {

// Throws std::runtime_error when the file cannot be written.
void WriteBmp256(const Canvas& canvas, const std::filesystem::path& path);
void WritePngRgba(const Canvas& canvas, const std::filesystem::path& path);

} // namespace artwork
