// Screenshots: the framebuffer as an RGB PNG, top row first.
#pragma once

#include "framebuffer.h"

#include <filesystem>

namespace display {

bool WritePng(const Framebuffer& fb, const std::filesystem::path& path);

} // namespace display
