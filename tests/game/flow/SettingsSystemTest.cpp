/*
 * Checks that the settings switches, the preference store and the playing music stay in step. The
 * fixture registers a MainMenu scene whose two toggles report their changes to SettingsSystem,
 * while SettingsWindow shows and hides the object that holds them. A test seeds world.prefs first
 * and then calls Open(), because opening the scene writes the missing defaults at once and copies
 * the store to the toggles a moment later. Tests step time with world.Advance and world.Frames, so
 * they can look at a toggle before and after that delayed copy.
 */
#include <gtest/gtest.h>

#include "game/flow/SettingsSystem.h"
#include "game/flow/SettingsWindow.h"
#include "game/support/FlowTestWorld.h"
#include "platform/ui/Toggle.h"
#include "scenes/common/FlowObjects.h"

namespace dh {
namespace {

// The settings as the main menu authors them: the two switches call their operations when the
// player flips them; the window holds them and starts hidden.
struct SettingsTest : ::testing::Test {
    test::FlowTestWorld world;
    // State both toggles are built with. The scene builder reads it when it runs, so a test has to
    // set it before Open().
    bool authoredOn = false;

    void SetUp() override {
        world.Register("MainMenu", [this](Scene& scene) {
            Object& window = scene.NewObject("SettingsWindowObject");
            Toggle& sounds = window.AddChild("SoundsToggle").Add<Toggle>();
            Toggle& music = window.AddChild("MusicToggle").Add<Toggle>();
            // Plain field writes made before any listener is attached, so building the scene does
            // not count as a press.
            sounds.isOn = music.isOn = authoredOn;
            SettingsSystem& settings = scene.NewObject("SettingsSystem").Add<SettingsSystem>();
            settings.SoundsToggle = &sounds;
            settings.MusicToggle = &music;
            sounds.AddListener(BoolAction::Bind(&settings, &SettingsSystem::SoundsToggleChanged));
            music.AddListener(BoolAction::Bind(&settings, &SettingsSystem::MusicToggleChanged));
            scene.NewObject("SettingsWindow").Add<SettingsWindow>().SettingsWindowObject = &window;
            FlowObjects::AddMusic(scene, "music_menu");
        });
    }
    Scene& Open() { return world.Open("MainMenu"); }
    // Also finds a switch inside the hidden window, which several tests rely on. The result is
    // dereferenced unchecked, so the name must exist in the open scene and carry a Toggle.
    Toggle& Switch(const char* name) { return *world.Active().FindObject(name)->Get<Toggle>(); }
    SettingsSystem& Settings() { return *world.Active().Find<SettingsSystem>(); }
    Object& Window() { return *world.Active().FindObject("SettingsWindowObject"); }
};

TEST_F(SettingsTest, FreshInstallationSwitchesBothOnAndShowsThemAMomentLater) {
    Open();
    // The marker and both defaults are in the store as soon as Open() returns, with no frame in
    // between.
    EXPECT_EQ(world.prefs.ReadInt("_firstTimeSetSettings"), 1);
    EXPECT_EQ(world.prefs.ReadInt("_soundsIsOn"), 1);
    EXPECT_EQ(world.prefs.ReadInt("_musicIsOn"), 1);
    Window().SetActive(true);
    EXPECT_FALSE(Switch("SoundsToggle").isOn) << "the authored state shows until the store is read";
    world.Advance(0.01);
    world.Frames(1);
    EXPECT_TRUE(Switch("SoundsToggle").isOn);
    EXPECT_TRUE(Switch("MusicToggle").isOn);
}

TEST_F(SettingsTest, DefaultsAreWrittenOnlyOnce) {
    // With the marker at 1 the stored 0 must survive. The switches are authored on, so they can
    // only end up off if the store was really copied to them.
    world.prefs.WriteInt("_firstTimeSetSettings", 1);
    world.prefs.WriteInt("_soundsIsOn", 0);
    authoredOn = true;
    Open();
    EXPECT_EQ(world.prefs.ReadInt("_soundsIsOn"), 0);
    // A missing key is not filled in once the marker is set, and it reads as off: the music switch
    // goes from authored on to off below.
    EXPECT_EQ(world.prefs.TypeOf("_musicIsOn"), PreferenceStore::KeyType::Absent);
    world.Advance(0.05);
    EXPECT_FALSE(Switch("SoundsToggle").isOn);
    EXPECT_FALSE(Switch("MusicToggle").isOn);
}

TEST_F(SettingsTest, AnyStoredValueButZeroShowsOn) {
    world.prefs.WriteInt("_firstTimeSetSettings", 1);
    world.prefs.WriteInt("_soundsIsOn", 7);
    world.prefs.WriteInt("_musicIsOn", -1);
    Open();
    world.Advance(0.05);
    EXPECT_TRUE(Switch("SoundsToggle").isOn);
    EXPECT_TRUE(Switch("MusicToggle").isOn);
    // The stored 7 counts as on, so one change gives 0.
    Settings().ChangeSoundsToggle();
    EXPECT_EQ(world.prefs.ReadInt("_soundsIsOn"), 0) << "only 0 and 1 are ever written";
}

TEST_F(SettingsTest, PressingTheSoundSwitchTwiceLogsZeroThenOne) {
    Open();
    // Lets the switch take over the stored 1 first, so that the two presses go from 1 to 0 and
    // back to 1.
    world.Advance(0.05);
    Window().SetActive(true);
    ASSERT_TRUE(Switch("SoundsToggle").Flip());
    EXPECT_EQ(world.prefs.ReadInt("_soundsIsOn"), 0);
    EXPECT_FALSE(Switch("SoundsToggle").isOn);
    ASSERT_TRUE(Switch("SoundsToggle").Flip());
    std::vector<std::string> expected = {"Sounds Toggle : 0", "Sounds Toggle : 1"};
    EXPECT_EQ(world.LogStartingWith("Sounds Toggle : "), expected);
    EXPECT_EQ(world.prefs.ReadInt("_soundsIsOn"), 1);
    EXPECT_TRUE(Switch("SoundsToggle").isOn);
    EXPECT_EQ(world.prefs.ReadInt("_musicIsOn"), 1) << "the other switch is left alone";
}

// A press before the store has been shown (or with a switch out of step) still flips the stored
// value exactly once, and the switch then shows what was stored.
TEST_F(SettingsTest, EachPressFlipsTheStoreExactlyOnceWhateverTheSwitchShowed) {
    Open();
    Window().SetActive(true);
    Toggle& music = Switch("MusicToggle");
    // No time has passed since Open(), so the switch still shows its authored off while the store
    // holds 1. The press turns the switch on, the store goes from 1 to 0, and the switch is then
    // put back to off.
    ASSERT_FALSE(music.isOn);
    ASSERT_TRUE(music.Flip());
    EXPECT_EQ(world.prefs.ReadInt("_musicIsOn"), 0);
    EXPECT_FALSE(music.isOn);
    // Putting the switch right must not count as another press, so there is one line.
    EXPECT_EQ(world.LogStartingWith("Music Toggle : ").size(), 1u);
    world.Advance(0.05);
    EXPECT_FALSE(music.isOn);
    // From the stored 0, three presses give 1, 0, 1, which with the first press makes the four
    // lines expected.
    for (int press = 0; press < 3; ++press)
        ASSERT_TRUE(music.Flip());
    std::vector<std::string> expected = {"Music Toggle : 0", "Music Toggle : 1", "Music Toggle : 0",
                                         "Music Toggle : 1"};
    EXPECT_EQ(world.LogStartingWith("Music Toggle : "), expected);
    EXPECT_TRUE(music.isOn);
}

TEST_F(SettingsTest, TheMusicSwitchActsAtOnceOnTheOpenScene) {
    Open();
    world.Advance(0.05);
    // Counts music starts over the whole history, so the start made by opening the scene is
    // included.
    auto starts = [&] {
        int n = 0;
        for (const auto& played : world.audio.History())
            n += played.music ? 1 : 0;
        return n;
    };
    ASSERT_NE(world.audio.MusicClip(), nullptr);
    ASSERT_EQ(starts(), 1);
    // SetIsOn reaches the listener although the window is still hidden, unlike Flip, which a
    // hidden switch refuses.
    Switch("MusicToggle").SetIsOn(false);
    EXPECT_EQ(world.audio.MusicClip(), nullptr) << "switched off, the music goes now";
    world.Advance(1.0);
    EXPECT_EQ(world.audio.MusicClip(), nullptr);
    Switch("MusicToggle").SetIsOn(true);
    EXPECT_EQ(starts(), 2) << "switched on, the scene's music starts again";
    ASSERT_NE(world.audio.MusicClip(), nullptr);
    EXPECT_EQ(world.audio.MusicClip()->name, "music_menu");
    // Off and on again within one frame: one more start, and the music plays.
    Settings().ChangeMusicToggle();
    Settings().ChangeMusicToggle();
    // Three starts in all: the scene opening, the switch going back on, and this pair of changes.
    EXPECT_EQ(starts(), 3);
    EXPECT_NE(world.audio.MusicClip(), nullptr);
}

TEST_F(SettingsTest, TheWindowStartsHiddenAndOpensAndCloses) {
    Open();
    EXPECT_FALSE(Window().ActiveSelf());
    // The opener sits on an object of its own, outside the window it hides, so it can still be
    // found and called while the window is inactive.
    SettingsWindow& opener = *world.Active().Find<SettingsWindow>();
    opener.SetSettingsWindowObject(true);
    EXPECT_TRUE(Window().ActiveSelf());
    opener.SetSettingsWindowObject(false);
    EXPECT_FALSE(Window().ActiveSelf());
    EXPECT_FALSE(Switch("SoundsToggle").Flip()) << "a hidden switch cannot be pressed";
}

}  // namespace
}  // namespace dh
