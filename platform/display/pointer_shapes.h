// The system pointers the desktop draws itself: PM's arrow and its clock for waiting.
#pragma once

#include "image.h"

namespace display {

// Each with its hot spot; drawn with alpha (transparent around the shape).
const Image& ArrowPointerImage();
const Image& WaitPointerImage();

} // namespace display
