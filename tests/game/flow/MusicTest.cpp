/*
 * Checks when menu music starts, how it fades and what survives a scene reload, using a small
 * scene made of just a loader and the music objects. The fixture only registers that scene, so a
 * test can set the "_musicIsOn" preference before opening it. Results are read from the audio
 * history, the log and the volume of the playing source. The last test uses a scene of its own for
 * two small components.
 */
#include <gtest/gtest.h>

#include <memory>

#include "game/common/LevelLoader.h"
#include "game/flow/ApplicationTargetFrameRate.h"
#include "game/flow/HelpSceneManager.h"
#include "game/flow/MusicManager.h"
#include "game/flow/MusicTransition.h"
#include "game/support/FlowTestWorld.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Time.h"
#include "scenes/common/FlowObjects.h"

namespace dh {
namespace {

struct MusicTest : ::testing::Test {
    test::FlowTestWorld world;
    // Goes up each time the scene is constructed, which tells a reloaded scene from the old one
    // although both have the same name.
    int builds = 0;

    void SetUp() override {
        world.Register("MainMenu", [this](Scene& scene) {
            ++builds;
            FlowObjects::AddSceneLoader(scene);
            FlowObjects::AddMusic(scene, "music_menu");
        });
    }
    // Counts starts over the whole life of the world, so a reload that plays nothing leaves the
    // number as it was.
    int MusicStarts() const {
        int n = 0;
        for (const auto& played : world.audio.History())
            n += played.music && played.clip == "music_menu" ? 1 : 0;
        return n;
    }
    void Reload() {
        int before = builds;
        world.Active().Find<LevelLoader>()->ReloadCurrentScene();
        // Waits for the builder to run again, because the scene's name does not change on a
        // reload. The extra frame afterwards lets the new scene's components run.
        ASSERT_GE(world.RunUntil([&] { return builds > before; }, 3), 0);
        world.Frames(1);
    }
};

TEST_F(MusicTest, MusicPlaysWhenSwitchedOnAndLogsWhenNot) {
    world.prefs.WriteInt("_musicIsOn", 1);
    world.Open("MainMenu");
    EXPECT_EQ(MusicStarts(), 1);
    EXPECT_NE(world.audio.MusicClip(), nullptr);
    EXPECT_EQ(world.LogCount("Music is Disables"), 0);

    world.prefs.WriteInt("_musicIsOn", 0);
    Reload();
    // Still the one start from the first opening; the reload added a log line and no music.
    EXPECT_EQ(MusicStarts(), 1);
    EXPECT_EQ(world.LogCount("Music is Disables"), 1);
    EXPECT_EQ(world.audio.MusicClip(), nullptr) << "the old scene's player went with its scene";
}

TEST_F(MusicTest, OnlyExactlyOnePlaysMusic) {
    // Only the value 1 means on: 2 and -1 are treated like 0, and each of the three openings logs
    // once.
    for (int value : {0, 2, -1}) {
        world.prefs.WriteInt("_musicIsOn", value);
        world.rt.Scenes().OpenNow("MainMenu");
    }
    EXPECT_EQ(MusicStarts(), 0);
    EXPECT_EQ(world.LogCount("Music is Disables"), 3);
}

TEST_F(MusicTest, TheFirstMusicTransitionStaysAndLaterCopiesRemoveThemselves) {
    world.Open("MainMenu");
    MusicTransition* first = MusicTransition::instance;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(&first->GetObject(), world.Active().FindObject("MusicTransition"));
    Reload();
    Reload();
    EXPECT_EQ(MusicTransition::instance, first);
    // Two reloads built two more copies; the first one is carried along and must be the only one
    // left.
    EXPECT_EQ(world.Active().Count<MusicTransition>(true), 1);
}

TEST_F(MusicTest, FadeTriggersTakeTheScenesMusicDownAndUp) {
    world.prefs.WriteInt("_musicIsOn", 1);
    world.Open("MainMenu");
    AudioSource& player = *world.Active().Find<MusicManager>()->MainAudioSource;
    MusicTransition::instance->FadeOutMusic();
    // The margin of 0.1 puts the check just past the end of the fade.
    world.Advance(MusicTransition::MusicFadeSeconds + 0.1);
    EXPECT_NEAR(player.volume, 0.0f, 1e-4);
    EXPECT_NEAR(world.audio.MusicVolume(), 0.0f, 1e-4);
    MusicTransition::instance->FadeInMusic();
    world.Advance(MusicTransition::MusicFadeSeconds + 0.1);
    EXPECT_NEAR(player.volume, 1.0f, 1e-4);
}

TEST_F(MusicTest, TheLoadersWayOutFadesTheMusicWithThePicture) {
    world.prefs.WriteInt("_musicIsOn", 1);
    world.Open("MainMenu");
    world.Advance(1.0);
    AudioSource& player = *world.Active().Find<MusicManager>()->MainAudioSource;
    world.Active().Find<LevelLoader>()->ReloadCurrentScene();
    world.Advance(0.4);
    EXPECT_LT(player.volume, 0.5f);
    // The scene has not been rebuilt yet, so the volume read above belongs to the outgoing scene
    // and the fade runs before the change.
    EXPECT_EQ(builds, 1);
}

TEST(SmallFlowComponentsTest, HelpPlayButtonRecordsGuidanceAndFrameRateIsSixty) {
    test::FlowTestWorld world;
    world.Register("HelpScene", [](Scene& scene) {
        scene.NewObject("HelpSceneManager").Add<HelpSceneManager>();
        scene.NewObject("ApplicationTargetFrameRate").Add<ApplicationTargetFrameRate>();
    });
    // Makes sure 60 was not already in force, so the value found after opening must come from the
    // component.
    EXPECT_NE(Time::TargetFrameRate(), 60);
    world.Open("HelpScene");
    EXPECT_EQ(Time::TargetFrameRate(), 60);
    EXPECT_EQ(world.prefs.ReadInt("_playerGuided"), 0);
    world.Active().Find<HelpSceneManager>()->PlayButtonClicked();
    EXPECT_EQ(world.prefs.ReadInt("_playerGuided"), 1);
}

}  // namespace
}  // namespace dh
