/*
 * Checks that the end of a battle prolongs a short camera shake and rebuilds the same scene 2.5 s
 * later. The fixture's scene builder counts its runs, so a reload shows as a second build although
 * the scene's name stays the same.
 */
#include <gtest/gtest.h>

#include "game/common/CameraShake.h"
#include "game/progression/OnEndReloader.h"
#include "game/support/FlowTestWorld.h"

namespace dh {
namespace {

struct OnEndReloaderTest : ::testing::Test {
    test::FlowTestWorld world;
    int builds = 0;

    void SetUp() override {
        world.Register("GameScene", [this](Scene& scene) {
            ++builds;
            scene.NewObject("MainCamera").Add<CameraShake>();
            scene.NewObject("OnEndReloader").Add<OnEndReloader>();
        });
        world.Open("GameScene");
    }
    CameraShake& Shake() { return *world.Active().Find<CameraShake>(); }
};

TEST_F(OnEndReloaderTest, LengthensOnlyAShortShake) {
    struct Case {
        float left, after;
    };
    // Two seconds are added to 1.0 and 0.0, while 1.5 is already long enough and stays.
    for (Case c : {Case{1.0f, 3.0f}, Case{0.0f, 2.0f}, Case{1.5f, 1.5f}, Case{2.2f, 2.2f}}) {
        Shake().shakeDuration = c.left;
        world.Active().Find<OnEndReloader>()->OnEndReload();
        EXPECT_FLOAT_EQ(Shake().shakeDuration, c.after) << "with " << c.left << " s left";
        Shake().shakeDuration = 0;
    }
}

TEST_F(OnEndReloaderTest, ReloadsTheSameSceneDirectlyTwoAndAHalfSecondsLater) {
    world.Active().Find<OnEndReloader>()->OnEndReload();
    // Stops two frames short of 2.5 s; the three frames after it cross the mark.
    world.Advance(2.5 - 2.0 / 60);
    EXPECT_EQ(builds, 1);
    world.Frames(3);
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(world.ActiveName(), "GameScene");
}

}  // namespace
}  // namespace dh
