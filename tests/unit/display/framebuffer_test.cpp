#include "display/framebuffer.h"
#include "display/painter.h"

#include <gtest/gtest.h>

using display::Framebuffer;
using display::Rect;

namespace {

TEST(Framebuffer, DamageMergesTouchingRectsAndIsTakenOnce) {
    Framebuffer fb(100, 50);
    fb.AddDamage({0, 0, 10, 10});
    fb.AddDamage({10, 0, 20, 10});    // touches the first: merged
    fb.AddDamage({50, 30, 60, 40});   // apart: kept separate
    fb.AddDamage({90, 40, 200, 200}); // clipped to the bounds
    fb.AddDamage({5, 5, 5, 9});       // empty: ignored
    auto damage = fb.TakeDamage();
    ASSERT_EQ(damage.size(), 3u);
    EXPECT_EQ(damage[0], (Rect{0, 0, 20, 10}));
    EXPECT_EQ(damage[1], (Rect{50, 30, 60, 40}));
    EXPECT_EQ(damage[2], (Rect{90, 40, 100, 50}));
    EXPECT_TRUE(fb.TakeDamage().empty());
}

TEST(Framebuffer, ManySmallDamagesCollapseToTheirUnion) {
    Framebuffer fb(200, 200);
    for (int i = 0; i < 40; ++i)
        fb.AddDamage({i * 4, i * 4, i * 4 + 2, i * 4 + 2});
    auto damage = fb.TakeDamage();
    ASSERT_LE(damage.size(), 17u);
    Rect all;
    for (const Rect& r : damage)
        all = display::Union(all, r);
    EXPECT_EQ(all, (Rect{0, 0, 158, 158}));
}

TEST(Framebuffer, PainterDrawsInWindowCoordinatesClippedAndDamaged) {
    Framebuffer fb(40, 30, 0x111111);
    // A window at (10,5) on screen, clipped to a part of it.
    display::Painter p(fb, {12, 6, 30, 20}, {10, 5});
    p.FillRect({0, 0, 100, 100}, 0xABCDEF);
    EXPECT_EQ(fb.Pixel(12, 6), 0xABCDEFu);
    EXPECT_EQ(fb.Pixel(29, 19), 0xABCDEFu);
    EXPECT_EQ(fb.Pixel(11, 6), 0x111111u);
    EXPECT_EQ(fb.Pixel(30, 19), 0x111111u);
    EXPECT_EQ(fb.Pixel(12, 20), 0x111111u);
    auto damage = fb.TakeDamage();
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_EQ(damage[0], (Rect{12, 6, 30, 20}));
    // Fully outside the clip: no pixel and no damage.
    p.FillRect({-20, -20, 1, 1}, 0xFF0000);
    EXPECT_TRUE(fb.TakeDamage().empty());
}

} // namespace
