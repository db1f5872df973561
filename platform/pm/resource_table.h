// Resources compiled into the executable: dialog templates, bitmaps and pointers. The resource
// compiler emits these tables; a Registration object hands them to the PM at start-up.
#pragma once

#include <cstdint>

namespace pm::rc {

struct Control {
    const char* className; // "#3" for WC_BUTTON, or a registered class name
    const char* text;
    std::uint32_t id;
    std::int32_t x, y, cx, cy; // dialog units
    std::uint32_t style;
    const char* font; // PP_FONTNAMESIZE, or nullptr
    const unsigned char* ctlData;
    std::uint32_t ctlDataSize;
};

struct Dialog {
    std::uint32_t id;
    const char* title;
    std::int32_t x, y, cx, cy; // dialog units
    std::uint32_t style;
    std::uint32_t frameFlags;
    const char* font;
    const Control* controls;
    std::uint32_t controlCount;
};

struct Binary {
    std::uint32_t id;
    const unsigned char* data;
    std::uint32_t size;
};

struct Module {
    const Dialog* dialogs;
    std::uint32_t dialogCount;
    const Binary* bitmaps;
    std::uint32_t bitmapCount;
    const Binary* pointers;
    std::uint32_t pointerCount;
};

void Register(const Module& module);
const Dialog* FindDialog(std::uint32_t id);
const Binary* FindBitmap(std::uint32_t id);
const Binary* FindPointer(std::uint32_t id);

struct Registration {
    explicit Registration(const Module& module) { Register(module); }
};

} // namespace pm::rc
