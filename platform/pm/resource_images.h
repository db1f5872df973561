// Images of bitmap and pointer resources, decoded once and shared.
#pragma once

#include "os2_pm.h"

#include "display/image.h"

#include <memory>

namespace pm {

// Pointer handles carry their resource id in the low half.
constexpr ULONG PointerHandleBase = 0x7E000000;

std::shared_ptr<const display::Image> BitmapImage(ULONG id);
std::shared_ptr<const display::Image> PointerImage(HPOINTER hptr);

} // namespace pm
