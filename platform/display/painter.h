// Drawing into the framebuffer in a window's coordinates (PM: origin at the window's lower left,
// y upward). Everything is clipped to the clip rectangle and every call records the damage it
// touched. Colours are 0x00RRGGBB; texts are code page 850 bytes.
#pragma once

#include "colors.h"
#include "fonts.h"
#include "framebuffer.h"
#include "geometry.h"
#include "image.h"

#include <string_view>

namespace display {

// Text box flags; the values are WinDrawText's DT_* values so PM code can pass its own flags.
inline constexpr unsigned TextLeft = 0x0000;
inline constexpr unsigned TextUnderscore = 0x0010; // underline the whole text
inline constexpr unsigned TextCentre = 0x0100;
inline constexpr unsigned TextRight = 0x0200;
inline constexpr unsigned TextTop = 0x0000;
inline constexpr unsigned TextVCentre = 0x0400;
inline constexpr unsigned TextBottom = 0x0800;
inline constexpr unsigned TextHalftone = 0x1000; // disabled look: every other ink pixel
inline constexpr unsigned TextMnemonic = 0x2000; // '~' underlines the next character
inline constexpr unsigned TextWordBreak = 0x4000;
inline constexpr unsigned TextEraseRect = 0x8000; // fill the box with the background first

enum class BevelStyle { Raised, Sunken };
enum class ArrowDirection { Up, Down, Left, Right };

struct TextExtent {
    int width = 0;
    int height = 0;
};

class Painter {
public:
    // clip is in screen coordinates; origin is the window's lower left in screen coordinates.
    Painter(Framebuffer& fb, const Rect& clip, Point origin);

    Framebuffer& Target() { return fb_; }
    Point Origin() const { return origin_; }
    // The clip in window coordinates.
    Rect Clip() const { return clip_.Offset(-origin_.x, -origin_.y); }
    // Narrows the clip to r (window coordinates); it never widens.
    void IntersectClip(const Rect& r);

    void SetPixel(Point p, Color c);
    void FillRect(const Rect& r, Color c);
    // A frame of the given width inside r.
    void FrameRect(const Rect& r, Color c, int width = 1);
    // Both end points included; any direction.
    void DrawLine(Point a, Point b, Color c);
    // The Warp 4 3D edge inside r: raised has the light edge on the top and left, sunken on the
    // bottom and right. Each ring is one pixel; width rings are drawn. Colours may be overridden.
    void Bevel(const Rect& r, BevelStyle style, int width = 1, Color light = colors::ButtonLight,
               Color dark = colors::ButtonDark);
    // A dotted frame on the outermost ring of r (alternate pixels), as PM draws focus.
    void DrawFocusRect(const Rect& r, Color c = colors::FocusRect);
    // A filled triangle centred in r, for drop-down, scroll and spin buttons.
    void DrawArrow(const Rect& r, ArrowDirection dir, Color c);
    // Whole Warp 4 check box and radio button indicators (box/circle, background and mark).
    void DrawCheckBox(const Rect& box, bool checked, bool enabled);
    void DrawRadioButton(const Rect& box, bool checked, bool enabled);

    // One line of text with its baseline starting at the pen; returns the advance in pixels.
    // No layout: '~' and line breaks are drawn as characters.
    int DrawText(const Font& font, Point baseline, std::string_view text, Color c);

    // Lays text out inside r by flags (Text* above) and draws what fits. With TextWordBreak the
    // text wraps at spaces (and at '\n', "\r\n"), line after line while lines fit the box height;
    // without it only the first line is drawn. Returns the number of bytes of text consumed
    // (drawn, plus the spaces or line breaks after them), so a caller can continue from there.
    int DrawTextBox(const Font& font, const Rect& r, std::string_view text, Color fg,
                    unsigned flags, Color bg = colors::DialogBackground);

    // The extent DrawTextBox would use for text in a box width wide (0: no wrapping).
    static TextExtent MeasureText(const Font& font, std::string_view text, unsigned flags = 0,
                                  int width = 0);

    // Anti-aliased shapes in window coordinates (a pixel's centre is at x + 0.5): each edge
    // pixel is blended by the share of it the shape covers.
    void FillDisc(double cx, double cy, double radius, Color c);
    // A ring between radius - width and radius, its upper left half in one colour and its
    // lower right half in the other (the shading of a round 3D edge).
    void DrawShadedRing(double cx, double cy, double radius, double width, Color upperLeft,
                        Color lowerRight);
    void FillTriangle(double ax, double ay, double bx, double by, double cx, double cy, Color c);
    // A line of the given thickness with round ends.
    void DrawThickLine(double ax, double ay, double bx, double by, double thickness, Color c);

    // The image's lower left at p; alpha is blended (fully transparent pixels are skipped).
    void DrawImage(const Image& img, Point p);
    // Scaled (nearest neighbour) to fill dest.
    void DrawImage(const Image& img, const Rect& dest);

private:
    void FillScreen(const Rect& screen, Color c); // screen coords, already clipped
    void BlendPixel(int sx, int sy, Color c, unsigned alpha);
    // Blends colorAt(x, y) into every pixel of bounds (window coordinates) by the share of its
    // 4x4 sub-samples that inside(x, y) accepts.
    template <typename Inside, typename ColorAt>
    void Coverage(const Rect& bounds, Inside inside, ColorAt colorAt);
    int DrawTextLine(const Font& font, Point baseline, std::string_view text, Color c,
                     unsigned flags);
    Rect ToScreen(const Rect& r) const { return r.Offset(origin_.x, origin_.y); }

    Framebuffer& fb_;
    Rect clip_; // screen coordinates, within the framebuffer
    Point origin_;
};

} // namespace display
