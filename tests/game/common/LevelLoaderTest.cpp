/*
 * Drives scene changes through a loader that can wait, fires a transition, waits again and then
 * switches the scene. Small registered scenes count how often they are built and how often their
 * transition plays, and the tests step a simulated clock and compare those counts with the open
 * scene's name. A wait belongs to the loader that started it, and that loader goes away with its
 * scene, so the order in which waits end decides which load wins.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

#include "game/common/LevelLoader.h"
#include "game/common/ThatLanguage.h"
#include "game/flow/MusicTransition.h"
#include "game/support/FlowTestWorld.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/ClipBuilder.h"

namespace dh {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// A scene with a loader whose transition counts every time "start" plays it.
struct LoaderScene {
    float transitionTime = 1;
    // Either counter may be null when a test does not need it; otherwise it must outlive the
    // scenes built here, as it is written through this pointer.
    int* starts = nullptr;
    int* builds = nullptr;
    bool persisted = false;

    // Runs again for each opening of the scene, reloads included, which is what makes the build
    // count a count of openings.
    void operator()(Scene& scene) const {
        if (builds)
            ++*builds;
        // The event captures a copy of the pointer, so the clip does not depend on this builder
        // still existing when it plays.
        int* counter = starts;
        auto out = ClipBuilder("out", 0.1f)
                       .Event(0, Action::Of([counter] {
                                  if (counter)
                                      ++*counter;
                              }))
                       .Build();
        auto controller = std::make_shared<AnimatorController>();
        // The animator rests in Idle until "start" fires. Out does not loop, so one trigger counts
        // once even when the wait lasts longer than the 0.1 second clip.
        controller->AddState("Idle", nullptr);
        controller->AddState("Out", out, {.loop = false});
        controller->OnTrigger("start", "Out");
        Object& transition = scene.NewObject("Transition");
        Animator& animator = transition.Add<Animator>(controller);
        scene.NewObject("LevelLoader").Add<LevelLoader>(&animator, transitionTime);
        if (persisted) {
            scene.NewObject("ThatLanguage").Add<ThatLanguage>();
            scene.NewObject("MusicTransition").Add<MusicTransition>();
        }
    }
};

// Runs `call` once, from inside a frame, as a button pressed by the player would.
struct CallInNextUpdate : Component {
    std::function<void()> call;
    void Update() override {
        if (auto once = std::exchange(call, nullptr))
            once();
    }
};

struct LevelLoaderTest : ::testing::Test {
    test::FlowTestWorld world;
    int starts = 0;
    int menuBuilds = 0;
    int battleBuilds = 0;

    // Looked up anew each time, because a scene change replaces the loader.
    LevelLoader& Loader() { return *world.Active().Find<LevelLoader>(); }
    void RegisterScenes(float transitionTime, bool persisted = false) {
        // The order of registration sets the build indices: MainMenu is 0 and GameScene is 1.
        world.Register("MainMenu", LoaderScene{transitionTime, &starts, &menuBuilds, persisted});
        world.Register("GameScene", LoaderScene{transitionTime, nullptr, &battleBuilds, persisted});
    }
};

TEST_F(LevelLoaderTest, OwnTimeWaitsFirstThenPlaysTheTransitionThenSwitches) {
    RegisterScenes(1.0f);
    world.Open("MainMenu");
    double called = world.Now();
    Loader().LoadSceneWithOwnTime("GameScene", 4.1f);

    // Two frames short of 4.1 seconds nothing has fired; four frames later the transition has
    // played. The switch then comes 4.1 + 1.0 = 5.1 seconds after the call.
    world.Advance(4.1 - 2 * kFrame);
    EXPECT_EQ(starts, 0) << "nothing shows during the caller's own wait";
    world.Advance(4 * kFrame);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(world.ActiveName(), "MainMenu");

    double opened = world.RunUntil([&] { return world.ActiveName() == "GameScene"; }, 10);
    ASSERT_GE(opened, 0);
    EXPECT_NEAR(world.Now() - called, 5.1, 2.5 * kFrame);
    EXPECT_EQ(battleBuilds, 1);
}

TEST_F(LevelLoaderTest, ZeroTransitionTimeStillSwitchesInALaterFrameThanTheStart) {
    RegisterScenes(0.0f);
    world.Open("MainMenu");
    Object& caller = world.Active().NewObject("Caller");
    caller.Add<CallInNextUpdate>().call = [this] { Loader().LoadScene("GameScene"); };
    world.Frames(1);
    ASSERT_TRUE(Loader().GetTransition()->IsTriggerSet("start"));
    EXPECT_EQ(world.ActiveName(), "MainMenu") << "the switch never comes in the frame that fired start";
    world.Frames(1);
    EXPECT_EQ(world.ActiveName(), "GameScene");
}

TEST_F(LevelLoaderTest, TwoLoadsApartFireStartTwiceAndOpenTheSceneOnceWhenTheFirstWaitEnds) {
    RegisterScenes(1.0f);
    world.Register("Other", LoaderScene{1.0f, &starts, nullptr, false});
    world.Open("Other");
    int buildsBefore = menuBuilds;
    double first = world.Now();
    Loader().LoadScene("MainMenu");
    world.Advance(0.2);
    Loader().LoadScene("MainMenu");
    world.Frames(2);
    EXPECT_EQ(starts, 2);

    ASSERT_GE(world.RunUntil([&] { return world.ActiveName() == "MainMenu"; }, 5), 0);
    EXPECT_NEAR(world.Now() - first, 1.0, 2.5 * kFrame);
    // The second wait was due at 0.2 + 1.0 = 1.2 seconds, so two more seconds would show a second
    // build.
    world.Advance(2.0);
    EXPECT_EQ(menuBuilds - buildsBefore, 1) << "the second wait ends with the loader it ran on";
    EXPECT_EQ(world.ActiveName(), "MainMenu");
}

TEST_F(LevelLoaderTest, ByIndexOpensThatBuildIndexAndTheIndexIsTheOpenScenes) {
    RegisterScenes(0.5f);
    world.Open("MainMenu");
    EXPECT_EQ(Loader().GetCurrentSceneIndex(), 0);
    Loader().LoadSceneByIndex(1);
    world.Advance(0.25);
    EXPECT_EQ(Loader().GetCurrentSceneIndex(), 0) << "not the index of the scene being loaded";
    EXPECT_EQ(Loader().GetCurrentSceneName(), "MainMenu");
    ASSERT_GE(world.RunUntil([&] { return world.ActiveName() == "GameScene"; }, 2), 0);
    EXPECT_EQ(Loader().GetCurrentSceneIndex(), 1);
}

TEST_F(LevelLoaderTest, ReloadBuildsTheSceneAnewAndKeepsThePersistedInstances) {
    RegisterScenes(0.5f, true);
    world.Open("MainMenu");
    ThatLanguage* store = ThatLanguage::InScene(world.Active());
    MusicTransition* music = MusicTransition::instance;
    ASSERT_NE(store, nullptr);
    ASSERT_NE(music, nullptr);

    Loader().ReloadCurrentScene();
    // The scene's name is the same before and after a reload, so the build count tells when it is
    // done.
    ASSERT_GE(world.RunUntil([&] { return menuBuilds == 2; }, 2), 0);
    world.Frames(1);

    EXPECT_EQ(Loader().GetCurrentSceneName(), "MainMenu");
    EXPECT_EQ(ThatLanguage::InScene(world.Active()), store);
    EXPECT_EQ(MusicTransition::instance, music);
    EXPECT_EQ(world.Active().Count<ThatLanguage>(true), 1) << "the new copy removed itself";
    EXPECT_EQ(world.Active().Count<MusicTransition>(true), 1);
}

// A name outside the build list would leave the screen covered for good: it is refused before
// the transition starts.
TEST_F(LevelLoaderTest, ASceneThatIsNotInTheBuildListIsRefusedWithoutATransition) {
    RegisterScenes(0.5f);
    world.Open("MainMenu");
    Loader().LoadScene("LevelMap");
    Loader().LoadSceneByIndex(7);
    Loader().LoadSceneWithOwnTime("Nowhere", 0.1f);
    // The longest of these would take 0.1 + 0.5 = 0.6 seconds, so one second is enough for a load
    // that was not refused to show.
    world.Advance(1.0);
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(world.ActiveName(), "MainMenu");
    EXPECT_EQ(menuBuilds, 1);
    EXPECT_EQ(world.LogCount("LevelLoader: there is no scene 'LevelMap' to open"), 1);
    EXPECT_EQ(world.LogCount("LevelLoader: there is no scene with build index 7 to open"), 1);
    EXPECT_EQ(world.LogCount("LevelLoader: there is no scene 'Nowhere' to open"), 1);
}

TEST_F(LevelLoaderTest, LeavingTheSceneAnotherWayEndsTheLoadInProgress) {
    RegisterScenes(1.0f);
    world.Open("MainMenu");
    Loader().LoadSceneWithOwnTime("GameScene", 0.5f);
    world.Advance(0.2);
    // At 0.2 seconds the load still has 1.3 of its 0.5 + 1.0 seconds to go. The loader leaves with
    // its scene even though the new scene has the same name.
    world.rt.Scenes().LoadScene("MainMenu");
    world.Advance(3.0);
    EXPECT_EQ(world.ActiveName(), "MainMenu");
    EXPECT_EQ(battleBuilds, 0);
}

}  // namespace
}  // namespace dh
