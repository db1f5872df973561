// The installer's pictures, drawn from shapes and gradients: one side picture per kind of page
// (100 x 275 pixels), the window icon and the folder icon of the directory list.
#include "motifs.h"

#include <cmath>
#include <numbers>

namespace artwork {

namespace {

// The size of every side picture; W and H also serve as the far edges of full-width or full-height
// boxes.
constexpr float W = 100, H = 275;
constexpr float Pi = std::numbers::pi_v<float>;

const Rgb White = Hex(0xFFFFFF);
const Rgb Ink = Hex(0x10203A);

// Every side picture shares the ground: a vertical gradient in the page's hue, a soft glow
// behind the motif and two hills at the foot.
Canvas Ground(Rgb top, Rgb bottom, Rgb glow) {
    Canvas c(static_cast<int>(W), static_cast<int>(H));
    // A box covering the whole canvas at full opacity leaves every alpha at 1, so side pictures
    // are opaque.
    c.Fill(Box(0, 0, W, H), Vertical(top, bottom, 0, H));
    // Many faint discs make a glow that fades into the ground without an edge.
    for (int i = 0; i < 14; ++i)
        c.Fill(Circle(50, 105, 74 - i * 5.0f), glow, 0.06f);
    // Circles centred below the bottom edge (y 330 and 345 against a height of 275) show only
    // their tops as hills. Before them, the glow loop stacks 14 discs shrinking from radius 74 to
    // 9 at opacity 0.06 each, so the centre collects the most layers.
    c.Fill(Circle(15, 330, 95), Mix(bottom, Ink, 0.35f), 0.8f);
    c.Fill(Circle(95, 345, 100), Mix(bottom, Ink, 0.55f), 0.9f);
    // Three slanted bars, the product's mark, at the foot of every picture.
    for (int i = 0; i < 3; ++i) {
        // Bars start at x 30, 44 and 58; each runs from y 262 up to 246 and leans 8 to the right.
        float x = 30 + i * 14.0f;
        c.Fill(Polygon({{x, 262}, {x + 8, 262}, {x + 16, 246}, {x + 8, 246}}), White, 0.75f);
    }
    return c;
}

void Shadow(Canvas& c, const Shape& s) {
    // Testing at (x - 3, y - 4) draws the shape moved 3 right and 4 down. It has to be filled
    // before the shape itself so the shape covers it.
    c.Fill([s](float x, float y) { return s(x - 3, y - 4); }, Ink, 0.3f);
}

Canvas Welcome() {
    Canvas c = Ground(Hex(0x0B2A6F), Hex(0x4F8FD8), Hex(0xFFE9A8));
    Shape bezel = RoundBox(14, 62, 86, 122, 6);
    Shadow(c, bezel);
    c.Fill(bezel, Vertical(Hex(0xE4E4E4), Hex(0x9A9A9A), 62, 122));
    Shape screen = RoundBox(21, 68, 79, 112, 3);
    c.Fill(screen, Vertical(Hex(0xFF9E3D), Hex(0x5A1E7A), 68, 112));
    // A sun rising over the screen's horizon, with rays.
    Shape sky = Intersect(screen, Box(0, 0, W, 100));
    for (int i = 0; i < 9; ++i) {
        // a runs from Pi/18 to 17Pi/18, so the tips lie on the upper half-circle of radius 40
        // around (50, 100).
        float a = Pi * (i + 0.5f) / 9;
        Point tip{50 - 40 * std::cos(a), 100 - 40 * std::sin(a)};
        c.Fill(Intersect(sky, Line({50, 100}, tip, 2.2f)), Hex(0xFFE36E), 0.6f);
    }
    // Clipped by sky, the circle shows as a half disc sitting on the horizon.
    c.Fill(Intersect(sky, Circle(50, 100, 12)), Radial(Hex(0xFFFBD0), Hex(0xFFC23A), 50, 100, 12));
    c.Fill(Intersect(screen, Box(0, 100, W, H)), Vertical(Hex(0x3A145A), Hex(0x1A0A30), 100, 112));
    // Stand and base below the bezel.
    c.Fill(Polygon({{40, 122}, {60, 122}, {64, 134}, {36, 134}}), Hex(0xB8B8B8));
    c.Fill(RoundBox(28, 133, 72, 139, 2), Hex(0x8C8C8C));
    // Sparkles.
    for (Point p : {Point{24, 40}, Point{78, 48}, Point{66, 26}}) {
        // Each sparkle is a tall diamond plus a wide one, giving a four-pointed star.
        c.Fill(Polygon({{p.x, p.y - 7}, {p.x + 2, p.y}, {p.x, p.y + 7}, {p.x - 2, p.y}}), White);
        c.Fill(Polygon({{p.x - 7, p.y}, {p.x, p.y - 2}, {p.x + 7, p.y}, {p.x, p.y + 2}}), White);
    }
    return c;
}

Canvas Licence() {
    Canvas c = Ground(Hex(0x23305A), Hex(0x7B8FC4), Hex(0xF2F4FF));
    // A page with its top-right corner cut off; the triangle filled at 447 folds that corner.
    Shape page = Polygon({{22, 45}, {68, 45}, {80, 57}, {80, 150}, {22, 150}});
    Shadow(c, page);
    c.Fill(page, Vertical(Hex(0xFFFFFF), Hex(0xE6E9F2), 45, 150));
    c.Fill(Polygon({{68, 45}, {80, 57}, {68, 57}}), Hex(0xC4CAD8));
    for (int i = 0; i < 9; ++i) {
        float y = 66 + i * 8.5f;
        // Every third line (i = 2, 5, 8) ends at x 54 instead of 72.
        float right = i % 3 == 2 ? 54 : 72;
        c.Fill(Box(29, y, right, y + 2.5f), Hex(0x8A94B0));
    }
    // The seal with its ribbons.
    c.Fill(Polygon({{58, 138}, {64, 138}, {60, 165}, {54, 160}}), Hex(0xA0182A));
    c.Fill(Polygon({{66, 138}, {72, 138}, {76, 160}, {70, 165}}), Hex(0xA0182A));
    // The gradient centre sits up and to the left of the disc centre, so the highlight is
    // off-centre.
    c.Fill(Circle(65, 135, 12), Radial(Hex(0xFF5A64), Hex(0xB01828), 62, 131, 14));
    c.Fill(Ring(65, 135, 8, 9.5f), Hex(0xFFD2D6), 0.8f);
    c.Fill(Line({28, 140}, {46, 136}, 1.6f), Ink);
    return c;
}

Canvas Network() {
    Canvas c = Ground(Hex(0x06304A), Hex(0x2E9AB0), Hex(0xC8FFF6));
    Shape globe = Circle(50, 95, 36);
    Shadow(c, globe);
    c.Fill(globe, Radial(Hex(0x7FE0FF), Hex(0x0B5C9E), 40, 82, 44));
    // Continents as soft blobs clipped to the globe.
    c.Fill(Intersect(globe, Circle(36, 80, 13)), Hex(0x4CC46A));
    c.Fill(Intersect(globe, Circle(62, 108, 15)), Hex(0x3FAE5C));
    c.Fill(Intersect(globe, Circle(70, 78, 7)), Hex(0x4CC46A));
    // The ellipses have a horizontal half-axis of 36 times ry and a vertical one of 36. The band
    // 0.9 to 1 gives thin meridians, which stay within the globe's radius.
    for (float ry : {0.35f, 0.7f}) {
        c.Fill(
            [ry](float x, float y) {
                float dx = (x - 50) / (36 * ry), dy = (y - 95) / 36;
                float d = dx * dx + dy * dy;
                return d <= 1.0f && d >= 0.9f;
            },
            White, 0.55f);
    }
    // Parallels at y 77, 95 and 113, each 1.4 thick and clipped to the globe.
    for (float dy : {-18.0f, 0.0f, 18.0f})
        c.Fill(Intersect(globe, Box(0, 95 + dy - 0.7f, W, 95 + dy + 0.7f)), White, 0.55f);
    c.Fill(Ring(50, 95, 35, 36.5f), White, 0.7f);
    // An orbit with a satellite.
    c.Fill(
        [](float x, float y) {
            float dx = (x - 50) / 46, dy = (y - 95) / 14;
            float d = dx * dx + dy * dy;
            // The orbit is an ellipse of half-axes 46 and 14. Its part above the centre line that
            // falls inside the globe is left out, so it seems to pass behind.
            return d <= 1.0f && d >= 0.85f &&
                   !(y < 95 && (x - 50) * (x - 50) + (y - 95) * (y - 95) < 36 * 36);
        },
        Hex(0xFFE680), 0.9f);
    // The satellite sits on the orbit band: (38/46)² + (7/14)² is about 0.93.
    c.Fill(Circle(88, 102, 4), Hex(0xFFE680));
    return c;
}

Canvas InstallType() {
    Canvas c = Ground(Hex(0x3B1460), Hex(0xA065C8), Hex(0xFFE0FF));
    // Two cards: the lightning bolt of express, the gear of custom.
    Shape top = RoundBox(18, 38, 82, 96, 7);
    Shape bottom = RoundBox(18, 106, 82, 164, 7);
    Shadow(c, top);
    Shadow(c, bottom);
    c.Fill(top, Vertical(Hex(0xFFF6D8), Hex(0xF2D890), 38, 96));
    c.Fill(bottom, Vertical(Hex(0xE8F0FF), Hex(0xB8C8EC), 106, 164));
    c.Fill(Polygon({{54, 44}, {36, 70}, {49, 70}, {44, 90}, {64, 62}, {51, 62}, {58, 44}}),
           Vertical(Hex(0xFFD23A), Hex(0xF08A10), 44, 90));
    Shape gear = [](float x, float y) {
        float dx = x - 50, dy = y - 135;
        float r = std::sqrt(dx * dx + dy * dy);
        float a = std::atan2(dy, dx);
        // atan2 gives -Pi..Pi, so a * 8 / 2Pi is -4..4. Adding 8 makes it positive before fmod,
        // and half of each eighth of a turn gets a 3.5 tooth: a = 0 gives 0, so there is a tooth
        // there.
        float tooth = std::fmod(a * 8 / (2 * Pi) + 8.0f, 1.0f) < 0.5f ? 3.5f : 0;
        // Points within 6 of the centre form the hole.
        return r <= 15 + tooth && r >= 6;
    };
    c.Fill(gear, Radial(Hex(0x9AA8C8), Hex(0x3E4C70), 46, 130, 22));
    return c;
}

Canvas Folder() {
    Canvas c = Ground(Hex(0x5A3A08), Hex(0xD69A3A), Hex(0xFFF2C0));
    Shape back = Polygon({{16, 62}, {40, 62}, {46, 70}, {84, 70}, {84, 140}, {16, 140}});
    Shadow(c, back);
    c.Fill(back, Vertical(Hex(0xE8B040), Hex(0xB07818), 62, 140));
    // A sheet standing in the folder; the front fill at 526 covers its lower part.
    c.Fill(Box(24, 58, 70, 128), Hex(0xFFFFFF));
    for (int i = 0; i < 5; ++i)
        c.Fill(Box(30, 66 + i * 8.0f, 64, 68.5f + i * 8.0f), Hex(0x9AA4BC));
    c.Fill(Polygon({{12, 86}, {88, 86}, {84, 140}, {16, 140}}),
           Vertical(Hex(0xFFD86A), Hex(0xE0A030), 86, 140));
    c.Fill(Box(14, 86, 86, 88), Hex(0xFFF0B0), 0.8f);
    // A small arrow pointing into the folder.
    c.Fill(Polygon({{44, 20}, {56, 20}, {56, 34}, {64, 34}, {50, 48}, {36, 34}, {44, 34}}),
           Hex(0xFFFFFF), 0.9f);
    return c;
}

Canvas Ready() {
    Canvas c = Ground(Hex(0x0A1C3A), Hex(0x3A6AB0), Hex(0xFFD8A0));
    for (Point p : {Point{18, 30}, Point{80, 22}, Point{70, 60}, Point{26, 76}, Point{86, 110}})
        c.Fill(Circle(p.x, p.y, 1.3f), White);
    // A rocket on its way up.
    Shape body = RoundBox(40, 60, 60, 130, 8);
    Shadow(c, body);
    // The nose is filled before the body so the body covers the nose's base.
    c.Fill(Polygon({{50, 34}, {60, 62}, {40, 62}}), Hex(0xE03A3A));
    c.Fill(body, Vertical(Hex(0xFFFFFF), Hex(0xC8CCD8), 60, 130));
    // The darker disc of radius 7 rings the radius-5 window drawn over it.
    c.Fill(Circle(50, 82, 7), Hex(0x2A4A80));
    c.Fill(Circle(50, 82, 5), Radial(Hex(0xA8E0FF), Hex(0x3A7AC0), 48, 80, 6));
    c.Fill(Polygon({{40, 108}, {28, 138}, {40, 130}}), Hex(0xE03A3A));
    c.Fill(Polygon({{60, 108}, {72, 138}, {60, 130}}), Hex(0xE03A3A));
    // The outer flame, then a narrower, shorter core on top.
    c.Fill(Polygon({{43, 130}, {57, 130}, {50, 172}}),
           Vertical(Hex(0xFFF2A0), Hex(0xFF6A10), 130, 172));
    c.Fill(Polygon({{46, 130}, {54, 130}, {50, 152}}), Hex(0xFFFFE0));
    return c;
}

Canvas Progress() {
    Canvas c = Ground(Hex(0x0C3A24), Hex(0x46A86E), Hex(0xE0FFE8));
    auto gear = [](float cx, float cy, float r, int teeth) -> Shape {
        return [=](float x, float y) {
            float dx = x - cx, dy = y - cy;
            float d = std::sqrt(dx * dx + dy * dy);
            float a = std::atan2(dy, dx);
            // Teeth are 0.22 r deep and the hole is 0.38 r: for the big gear (r 22), teeth reach
            // about 26.8 and the hole is about 8.4.
            float tooth = std::fmod(a * teeth / (2 * Pi) + teeth, 1.0f) < 0.5f ? r * 0.22f : 0;
            return d <= r + tooth && d >= r * 0.38f;
        };
    };
    Shape big = gear(42, 80, 22, 10), small = gear(70, 112, 13, 8);
    Shadow(c, big);
    Shadow(c, small);
    c.Fill(big, Radial(Hex(0xE8F0E8), Hex(0x6A8A74), 36, 72, 30));
    c.Fill(small, Radial(Hex(0xFFF0C0), Hex(0xB08A30), 66, 108, 18));
    // A bar filling up beneath the gears.
    Shape bar = RoundBox(16, 148, 84, 162, 4);
    // The whole track is darkened first, then the filled part is drawn over it up to x 62.
    c.Fill(bar, Hex(0x0C2A1A), 0.6f);
    c.Fill(Intersect(bar, Box(0, 0, 62, H)), Vertical(Hex(0xB8FF9A), Hex(0x38B050), 148, 162));
    // Dividers at x 28, 40, 52 and 64 cross both the filled and the empty part.
    for (int i = 0; i < 4; ++i)
        c.Fill(Box(28 + i * 12.0f, 148, 29.5f + i * 12.0f, 162), Hex(0x0C2A1A), 0.4f);
    return c;
}

Canvas Done() {
    Canvas c = Ground(Hex(0x10402E), Hex(0x52B88A), Hex(0xFFFFE0));
    Shape disc = Circle(50, 100, 34);
    Shadow(c, disc);
    c.Fill(disc, Radial(Hex(0x8CF08C), Hex(0x1E8A3A), 42, 90, 40));
    c.Fill(Ring(50, 100, 31, 34), White, 0.5f);
    // Two 9-wide strokes sharing the point (46, 114) form the check mark.
    c.Fill(Line({34, 100}, {46, 114}, 9), White);
    c.Fill(Line({46, 114}, {68, 84}, 9), White);
    // Confetti.
    const Rgb colours[] = {Hex(0xFFD23A), Hex(0xFF6A8A), Hex(0x7AD0FF), Hex(0xFFFFFF)};
    Point spots[] = {{16, 40},  {84, 36}, {30, 26}, {70, 150},
                     {22, 156}, {88, 60}, {52, 30}, {80, 144}};
    for (int i = 0; i < 8; ++i) {
        Point p = spots[i];
        // Each piece is a 7-long stroke turned by i * 0.8 radians; colours repeat every four
        // pieces.
        float a = i * 0.8f;
        Point d{3.5f * std::cos(a), 3.5f * std::sin(a)};
        c.Fill(Line({p.x - d.x, p.y - d.y}, {p.x + d.x, p.y + d.y}, 2.6f), colours[i % 4]);
    }
    return c;
}

} // namespace

std::vector<SidePicture> SidePictures() {
    // The ids equal BMP_WELCOME through BMP_DONE (316 to 323); each drawing function is only
    // called by whoever uses the list.
    return {{316, "welcome", Welcome},   {317, "licence", Licence}, {318, "network", Network},
            {319, "type", InstallType},  {320, "folder", Folder},   {321, "ready", Ready},
            {322, "progress", Progress}, {323, "done", Done}};
}

Canvas WindowIcon() {
    Canvas c(32, 32);
    // A small monitor like the welcome picture, with the three slanted bars at 615 over its
    // screen.
    c.Fill(RoundBox(2, 4, 30, 24, 3), Vertical(Hex(0xF0F0F0), Hex(0x9C9C9C), 4, 24));
    c.Fill(RoundBox(5, 7, 27, 21, 1.5f), Vertical(Hex(0xFF9E3D), Hex(0x4A1A80), 7, 21));
    c.Fill(Intersect(RoundBox(5, 7, 27, 21, 1.5f), Circle(16, 18, 5)), Hex(0xFFE36E));
    c.Fill(Polygon({{12, 24}, {20, 24}, {22, 28}, {10, 28}}), Hex(0xA8A8A8));
    c.Fill(Box(8, 28, 24, 30), Hex(0x707070));
    for (int i = 0; i < 3; ++i) {
        float x = 9 + i * 5.0f;
        c.Fill(Polygon({{x, 18}, {x + 3, 18}, {x + 6, 11}, {x + 3, 11}}), White, 0.9f);
    }
    return c;
}

Canvas FolderIcon() {
    Canvas c(16, 16);
    // Back with its tab, then a sheet and a front that covers the sheet's lower part.
    c.Fill(Polygon({{1, 3}, {6, 3}, {7.5f, 5}, {15, 5}, {15, 14}, {1, 14}}), Hex(0xB07818));
    c.Fill(Box(2.5f, 4.5f, 12, 12), Hex(0xFFFFFF));
    c.Fill(Polygon({{0.5f, 7}, {15.5f, 7}, {14.8f, 14}, {1.2f, 14}}),
           Vertical(Hex(0xFFDC70), Hex(0xE0A030), 7, 14));
    c.Fill(Box(1, 7, 15, 7.8f), Hex(0xFFF2B8));
    return c;
}

} // namespace artwork
