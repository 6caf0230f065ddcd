/*
 * Drives the real menu and help scenes through a FlowTestWorld: it presses buttons by object name,
 * lets time run, then reads texts, visibility, stored preferences and the active scene. The
 * fixture opens the menu with English as the system language before each of its tests. The save
 * notice tests build their own world, because there the state of the store matters before the menu
 * opens. In every setup the language is set and the scenes are registered before Open, and time
 * must advance before results that take frames are checked.
 */
#include <gtest/gtest.h>

#include "game/battle/PlayerController.h"
#include "game/common/CharacterPrefabLoadForShow.h"
#include "game/common/ThatLanguage.h"
#include "game/support/FlowTestWorld.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "scenes/SceneList.h"
#include "scenes/common/UiFactory.h"

namespace dh {
namespace {

// The main menu and the help screen as the game builds them, on a fresh installation.
struct MenuScenesTest : ::testing::Test {
    test::FlowTestWorld world;

    void SetUp() override {
        world.rt.SetSystemLanguage("English");
        RegisterGameScenes(world.rt.Scenes());
        world.Open("MainMenu");
        world.Advance(0.5);
    }
    // Looks in the scene that is active at the time of the call, so one name can give different
    // objects before and after a scene change: "PlayButton" is found both in the menu and in the
    // help screen.
    Object& Named(const std::string& name) {
        Object* o = world.Active().FindObject(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    // Takes the object's own Text first and a child's otherwise, so it works for plain labels and
    // for buttons whose label is a child. An object without either gives "<no text>", which a
    // failed comparison shows plainly.
    std::string TextOf(const std::string& name) {
        Object& o = Named(name);
        Text* text = o.Get<Text>() ? o.Get<Text>() : o.GetInChildren<Text>(true);
        return text ? text->PlainText() : "<no text>";
    }
    bool Click(const std::string& name) { return Named(name).Get<Button>()->Press(); }
    // RunUntil gives a negative result when the scene does not come up within the limit of 3. The
    // half second afterwards lets the new scene run before the test touches its objects.
    void WaitFor(const std::string& scene) {
        ASSERT_GE(world.RunUntil([&] { return world.ActiveName() == scene; }, 3), 0) << scene;
        world.Advance(0.5);
    }
};

TEST_F(MenuScenesTest, AFreshInstallStartsInEnglishWithTheStartingCharacterOnTheStage) {
    EXPECT_EQ(world.prefs.ReadInt("_allDataClearFlag"), 1);
    EXPECT_EQ(world.prefs.ReadString("_myPlayer"), "char42_player");
    EXPECT_EQ(world.prefs.ReadInt("_soundsIsOn"), 1);
    EXPECT_EQ(world.prefs.ReadInt("_musicIsOn"), 1);
    EXPECT_EQ(world.prefs.ReadString("_language"), "en");
    EXPECT_EQ(world.prefs.ReadInt("_currentCharAvatarNumber"), 0);
    EXPECT_FALSE(world.prefs.ReadString("_id").empty()) << "the id is made after the wipe, not wiped";
    EXPECT_EQ(TextOf("PlayButton"), "PLAY");
    EXPECT_EQ(TextOf("CharXPText"), "XP: 0 / 50");
    EXPECT_EQ(TextOf("CharLevelText"), "1");
    EXPECT_NE(world.audio.MusicClip(), nullptr);

    // The character on the stage is a separate object held by the loader component; its key code
    // must agree with the stored "_myPlayer", and it must hang under the menu's canvas.
    Object* copy = world.Active().Find<CharacterPrefabLoadForShow>()->OnScreenCharObject;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Get<PlayerController>()->CharacterKeyCode, "char42_player");
    EXPECT_EQ(copy->Parent(), &Named("MainCanvas"));
}

TEST_F(MenuScenesTest, TheLanguageButtonSwitchesTheWholeMenuToRussian) {
    // Kept to compare after the switch: the same component must still be there, so changing the
    // language does not replace it.
    ThatLanguage* store = ThatLanguage::InScene(world.Active());
    // The button of the language in use is marked (the gold face with a dark label).
    auto marked = [&](const std::string& button) {
        // Judges the mark by the label's colour alone: Ink means this is the language in use.
        return Named(button).GetInChildren<Text>()->color == UiFactory::Ink;
    };
    EXPECT_TRUE(marked("LanguageEnButton"));
    EXPECT_FALSE(marked("LanguageRuButton"));
    ASSERT_TRUE(Click("LanguageRuButton"));
    world.Advance(1.0);
    EXPECT_FALSE(marked("LanguageEnButton"));
    EXPECT_TRUE(marked("LanguageRuButton"));
    EXPECT_EQ(world.prefs.ReadString("_language"), "ru");
    EXPECT_EQ(ThatLanguage::InScene(world.Active()), store);
    EXPECT_EQ(TextOf("PlayButton"), "ИГРАТЬ");
    EXPECT_EQ(TextOf("CharXPText"), "Опыт: 0 / 50");
    EXPECT_EQ(TextOf("HelpButton"), "Как играть");
    // Switching back shows that the texts follow the choice both ways and not just on the first
    // change.
    ASSERT_TRUE(Click("LanguageEnButton"));
    world.Advance(1.0);
    EXPECT_EQ(TextOf("PlayButton"), "PLAY");
}

// Each row pairs how the store keeps data and the device language with the notice expected. The
// memory-only state appears in both languages to show that the notice is translated too.
TEST(MenuSaveNoticeTest, TheMenuSaysWhenProgressWillNotBeSaved) {
    struct Case {
        PreferenceStore::Keeping keeps;
        const char* language;
        const char* shown;  // nullptr: no notice
    } cases[] = {
        {PreferenceStore::Keeping::Saved, "English", nullptr},
        {PreferenceStore::Keeping::ReadOnly, "English",
         "Your save cannot be written: progress made now will not be kept."},
        {PreferenceStore::Keeping::MemoryOnly, "English",
         "Your save cannot be read: progress will not be saved this time."},
        {PreferenceStore::Keeping::MemoryOnly, "Russian",
         "Сохранение не читается: прогресс в этот раз не сохранится."},
    };
    // A new world for each row keeps preferences and scenes of one case out of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown ? c.shown : "saved");
        test::FlowTestWorld world;
        // Set before the menu opens, so the notice must already be right on a menu that starts in
        // this state.
        world.prefs.SetKeeping(c.keeps);
        // A store that could not be read starts empty, so the device's language is detected.
        world.rt.SetSystemLanguage(c.language);
        RegisterGameScenes(world.rt.Scenes());
        world.Open("MainMenu");
        world.Advance(0.2);
        Object* banner = world.Active().FindObject("SaveNoticeBanner");
        // The banner must exist even when saving works; only its being active tells whether the
        // notice is shown.
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(banner->ActiveInHierarchy(), c.shown != nullptr);
        if (c.shown) {
            EXPECT_EQ(world.Active().FindObject("SaveNoticeText")->Get<Text>()->text, c.shown);
        }
    }
}

TEST(MenuSaveNoticeTest, AStoreThatStopsSavingWhileTheMenuIsUpIsSaidAtOnce) {
    test::FlowTestWorld world;
    world.rt.SetSystemLanguage("English");
    RegisterGameScenes(world.rt.Scenes());
    world.Open("MainMenu");
    world.Advance(0.2);
    // The same object is checked before and after the change without reopening the scene, so the
    // open menu itself has to notice that the store stopped saving.
    Object* banner = world.Active().FindObject("SaveNoticeBanner");
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->ActiveInHierarchy());
    // The browser's storage cleared under the running game.
    world.prefs.SetKeeping(PreferenceStore::Keeping::ReadOnly);
    world.Advance(0.1);
    EXPECT_TRUE(banner->ActiveInHierarchy());
    EXPECT_EQ(world.Active().FindObject("SaveNoticeText")->Get<Text>()->text,
              "Your save cannot be written: progress made now will not be kept.");
}

TEST_F(MenuScenesTest, TheSettingsWindowOpensWithItsSwitchesAndCloses) {
    EXPECT_FALSE(Named("SettingsWindowObject").ActiveSelf());
    ASSERT_TRUE(Click("SettingsButton"));
    EXPECT_TRUE(Named("SettingsWindowObject").ActiveSelf());
    Toggle& sounds = *Named("SoundsToggle").Get<Toggle>();
    EXPECT_TRUE(sounds.isOn);
    // The switch starts on, so one flip must write 0 to the preference at once, without waiting
    // for the window to close.
    ASSERT_TRUE(sounds.Flip());
    EXPECT_EQ(world.prefs.ReadInt("_soundsIsOn"), 0);
    ASSERT_TRUE(Named("MusicToggle").Get<Toggle>()->Flip());
    EXPECT_EQ(world.prefs.ReadInt("_musicIsOn"), 0);
    ASSERT_TRUE(Click("SettingsCloseButton"));
    EXPECT_FALSE(Named("SettingsWindowObject").ActiveSelf());

    // The history holds everything played so far, earlier clicks included, so only the difference
    // across the next click counts. With effects switched off above, both counts must be equal.
    int clicksBefore = 0;
    for (const auto& played : world.audio.History())
        clicksBefore += played.clip.rfind("sfx_click", 0) == 0 ? 1 : 0;
    ASSERT_TRUE(Click("SettingsButton"));
    int clicksAfter = 0;
    for (const auto& played : world.audio.History())
        clicksAfter += played.clip.rfind("sfx_click", 0) == 0 ? 1 : 0;
    EXPECT_EQ(clicksAfter, clicksBefore) << "sound effects are off";
}

TEST_F(MenuScenesTest, HelpScreenRecordsThePlayButtonAndLeadsBackToTheMenu) {
    ASSERT_TRUE(Click("HelpButton"));
    WaitFor("HelpScene");
    EXPECT_EQ(TextOf("Title"), "How to play");
    EXPECT_FALSE(TextOf("BattleCard/Body").empty());
    // This is the help screen's own "PlayButton": pressing it records the guidance and leaves the
    // screen open, since the back button is still pressed afterwards.
    ASSERT_TRUE(Click("PlayButton"));
    EXPECT_EQ(world.prefs.ReadInt("_playerGuided"), 1);
    ASSERT_TRUE(Click("BackButton"));
    WaitFor("MainMenu");
}

// A button whose screen is not in the build list yet stays pressable but leads nowhere: the
// menu neither fades out nor changes.
TEST_F(MenuScenesTest, EveryMenuButtonLeadsToItsSceneOrNowhere) {
    const std::pair<const char*, const char*> buttons[] = {{"PlayButton", "LevelMap"},
                                                           {"CharactersButton", "CharactersScene"},
                                                           {"CasesButton", "CasesScene"},
                                                           {"SecretsButton", "SecretsScene"},
                                                           {"LeaderboardButton", "LeaderboardScene"},
                                                           {"ProfileButton", "ProfileScene"},
                                                           {"HelpButton", "HelpScene"}};
    for (const auto& [button, scene] : buttons) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(Click(button));
        world.Advance(1.0);
        // A negative index means the scene is not in the build list. The expectation follows from
        // that, so a row needs no change when its screen is registered later.
        bool exists = world.rt.Scenes().IndexOf(scene) >= 0;
        EXPECT_EQ(world.ActiveName(), exists ? scene : "MainMenu");
        // The next button can be found only in the menu, so a press that led elsewhere is undone
        // before the next round.
        if (world.ActiveName() != "MainMenu") {
            world.rt.Scenes().LoadScene("MainMenu");
            world.Advance(0.5);
        }
        EXPECT_FALSE(Named("Cover").ActiveInHierarchy()) << "the menu is not left covered";
    }
}

// A window that stands still (minimised, hidden, out of focus) shows "Paused" over the screen
// until it runs again.
TEST_F(MenuScenesTest, APausedWindowSaysSo) {
    Object* notice = nullptr;
    world.Active().ForEachObject([&](Object& o) {
        if (o.name == "PausedNotice")
            notice = &o;
    });
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->ActiveSelf());
    world.rt.SetWindowPaused(true);
    // A frame of zero length: the notice has to appear although no time passes while the window is
    // paused.
    world.rt.Frame(0);
    EXPECT_TRUE(notice->ActiveSelf());
    EXPECT_EQ(TextOf("PausedText"), "Paused");
    world.rt.SetWindowPaused(false);
    // One ordinary frame after the pause ends must be enough to take the notice away.
    world.rt.Frame(1.0 / 60);
    EXPECT_FALSE(notice->ActiveSelf());
}

}  // namespace
}  // namespace dh
