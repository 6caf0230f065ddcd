/*
 * Checks the world side of drawing: the camera's mapping between world and canvas, the corners of
 * a sprite and the course of a particle burst. Each test makes its own Runtime first and then a
 * Scene, so the scene goes away before the runtime it lives in. The components are called
 * directly, without a backend, and expected values are worked out by hand.
 */
#include <gtest/gtest.h>

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/world/Camera.h"
#include "platform/world/ParticleEffect.h"
#include "platform/world/SpriteRenderer.h"

namespace dh {
namespace {

TEST(World, CameraShowsTwelvePointEightBySevenPointTwoUnits) {
    Runtime rt;
    Scene scene("World", 0);
    Object& o = scene.NewObject("Camera");
    Camera& cam = o.Add<Camera>();
    EXPECT_FLOAT_EQ(cam.PixelsPerUnit(), 100);
    // The canvas is 1280 by 720 with its origin at the top left and y pointing down, while world y
    // points up. At 100 pixels a unit, (1, -1) lies 100 right of and 100 below the centre (640,
    // 360), so (740, 460). The z of 5 in the third case must change nothing.
    struct Case {
        Vec3 world;
        Vec2 canvas;
    } cases[] = {{{0, 0, 0}, {640, 360}},
                 {{6.4f, 3.6f, 0}, {1280, 0}},
                 {{-6.4f, -3.6f, 5}, {0, 720}},
                 {{1, -1, 0}, {740, 460}}};
    for (const Case& c : cases) {
        Vec2 p = cam.WorldToCanvas(c.world);
        EXPECT_NEAR(p.x, c.canvas.x, 1e-3f);
        EXPECT_NEAR(p.y, c.canvas.y, 1e-3f);
        Vec3 back = cam.CanvasToWorld(p);
        EXPECT_NEAR(back.x, c.world.x, 1e-4f);
        EXPECT_NEAR(back.y, c.world.y, 1e-4f);
    }
    // A shake moves the camera's object; the view follows.
    o.localPosition = {0.3f, -0.2f, -10};
    // The world's origin is now 0.3 left of the camera and 0.2 above it: 640 - 30 = 610 and 360 -
    // 20 = 340.
    Vec2 p = cam.WorldToCanvas({0, 0, 0});
    EXPECT_NEAR(p.x, 610, 1e-3f);
    EXPECT_NEAR(p.y, 340, 1e-3f);
    cam.orthographicSize = 7.2f;
    EXPECT_FLOAT_EQ(cam.PixelsPerUnit(), 50);
}

TEST(World, SpriteCornersFollowPivotScaleFlipAndTurn) {
    Runtime rt;
    Scene scene("World", 0);
    Object& parent = scene.NewObject("Spawn");
    parent.localPosition = {1, 2, 0};
    parent.localScale = {2, 2, 1};
    Object& o = scene.NewObject("Fighter", &parent);
    // The parent's scale acts on the child's offset too: x is 1 + 2 × 0.5 = 2.
    o.localPosition = {0.5f, 0, 0};
    auto& sr = o.Add<SpriteRenderer>();
    sr.size = {1, 1.5f};
    sr.pivot = {0.5f, 0};  // feet on the position
    Vec2 c[4];
    sr.WorldCorners(c);
    // Position (2, 2); 2 wide and 3 tall, standing on it.
    EXPECT_EQ(c[0], Vec2(1, 5));
    EXPECT_EQ(c[1], Vec2(3, 5));
    EXPECT_EQ(c[2], Vec2(3, 2));
    EXPECT_EQ(c[3], Vec2(1, 2));
    sr.flipX = true;
    sr.WorldCorners(c);
    EXPECT_EQ(c[0], Vec2(3, 5)) << "the picture's left edge is now on the right";
    sr.flipX = false;
    o.localRotation = 90;
    sr.WorldCorners(c);
    // From the feet at (2, 2) the top-left corner is (-1, 3) away; a quarter turn makes that (-3,
    // -1), so it lands on (-1, 1).
    EXPECT_NEAR(c[0].x, -1, 1e-5f);  // top-left turned a quarter counter-clockwise about the feet
    EXPECT_NEAR(c[0].y, 1, 1e-5f);
}

TEST(World, ParticleBurstsRepeatWithTheSeedAndFadeAway) {
    // A new Runtime for each call keeps one burst's draws from shifting the next.
    auto burst = [](std::uint64_t seed, std::vector<Particle>& out, int& drawsAfter) {
        Runtime rt;
        rt.Rng().Seed(seed);
        Scene scene("World", 0);
        Object& o = scene.NewObject("Hit");
        o.localPosition = {1, 1, 0};
        auto& fx = o.Add<ParticleEffect>();
        fx.count = 30;
        fx.Play();
        out = fx.Particles();
        drawsAfter = rt.Rng().Range(0, 1000000);
    };
    std::vector<Particle> a, b, c;
    int nextA, nextB, nextC;
    burst(7, a, nextA);
    burst(7, b, nextB);
    burst(8, c, nextC);
    ASSERT_EQ(a.size(), 30u);
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].velocity, b[i].velocity);
        EXPECT_EQ(a[i].lifetime, b[i].lifetime);
        EXPECT_EQ(a[i].position, Vec2(1, 1));
    }
    EXPECT_NE(a[0].velocity, c[0].velocity);
    EXPECT_EQ(nextA, nextB) << "a burst takes the same number of the game's draws every time";
    {
        // One draw of the game's generator per burst, however many particles.
        Runtime rt;
        rt.Rng().Seed(7);
        // Stands in for the burst's single draw; its result is unused, as only the generator's
        // advance counts.
        rt.Rng().Range(0, 5);
        EXPECT_EQ(rt.Rng().Range(0, 1000000), nextA);
    }

    Runtime rt;
    Scene scene("World", 0);
    auto& fx = scene.NewObject("Hit").Add<ParticleEffect>();
    fx.count = 10;
    fx.spread = 0;
    fx.direction = 0;  // straight right
    fx.speedMin = fx.speedMax = 2;
    fx.gravity = 10;
    fx.lifetime = 1;
    fx.Play();
    // Half a second at gravity 10 takes 5 off the vertical speed, and 2 × 0.5 moves the particle 1
    // to the right.
    fx.Step(0.5f);
    const Particle p = fx.Particles().front();
    EXPECT_NEAR(p.velocity.x, 2, 1e-5f);
    EXPECT_NEAR(p.velocity.y, -5, 1e-5f);
    EXPECT_NEAR(p.position.x, 1, 1e-5f);
    float t = p.age / p.lifetime;
    EXPECT_NEAR(fx.ColorOf(p).a, fx.startColor.a + (fx.endColor.a - fx.startColor.a) * t, 1e-5f);
    EXPECT_NEAR(fx.SizeOf(p), fx.startSize + (fx.endSize - fx.startSize) * t, 1e-5f);
    // The age is now 1.01, just past the lifetime of 1.
    fx.Step(0.51f);
    EXPECT_FALSE(fx.IsAlive()) << "every particle lives at most its lifetime";
}

}  // namespace
}  // namespace dh
