// The OS/2 Warp 4 default system colours, as 0x00RRGGBB.
#pragma once

#include "framebuffer.h"

namespace display::colors {

inline constexpr Color Black = 0x000000;
inline constexpr Color White = 0xFFFFFF;
inline constexpr Color DialogBackground = 0xCCCCCC; // dialogs, buttons, frames
inline constexpr Color ButtonLight = 0xFFFFFF;      // 3D highlight edge
inline constexpr Color ButtonMiddle = 0xCCCCCC;
inline constexpr Color ButtonDark = 0x808080; // 3D shadow edge
inline constexpr Color ButtonDefault = 0x000000;
inline constexpr Color WindowText = 0x000000;
inline constexpr Color WindowBackground = 0xFFFFFF; // entry fields, list boxes, containers
inline constexpr Color EntryBackground = 0xFFFFFF;
inline constexpr Color DisabledText = 0x808080;
inline constexpr Color ActiveTitle = 0x000080; // dark blue
inline constexpr Color ActiveTitleText = 0xFFFFFF;
inline constexpr Color InactiveTitle = 0x808080;
inline constexpr Color InactiveTitleText = 0xCCCCCC;
inline constexpr Color ActiveBorder = 0xCCCCCC;
inline constexpr Color InactiveBorder = 0xCCCCCC;
inline constexpr Color WindowFrame = 0x000000;
inline constexpr Color Highlight = 0x000080; // selected list rows
inline constexpr Color HighlightText = 0xFFFFFF;
inline constexpr Color Desktop = 0x008080; // Warp 4 default desktop teal
inline constexpr Color ScrollBar = 0xE0E0E0;
inline constexpr Color FocusRect = 0x000000;
inline constexpr Color SliderShaft = 0x808080;
inline constexpr Color ProgressFill = 0x000080;

} // namespace display::colors
