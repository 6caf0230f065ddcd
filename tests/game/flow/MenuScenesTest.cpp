#include <gtest/gtest.h>

#include "game/battle/PlayerController.h"
#include "game/common/CharacterPrefabLoadForShow.h"
#include "game/common/ThatLanguage.h"
#include "game/support/FlowTestWorld.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "scenes/SceneList.h"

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
    Object& Named(const std::string& name) {
        Object* o = world.Active().FindObject(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    std::string TextOf(const std::string& name) {
        Object& o = Named(name);
        Text* text = o.Get<Text>() ? o.Get<Text>() : o.GetInChildren<Text>(true);
        return text ? text->PlainText() : "<no text>";
    }
    bool Click(const std::string& name) { return Named(name).Get<Button>()->Press(); }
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

    Object* copy = world.Active().Find<CharacterPrefabLoadForShow>()->OnScreenCharObject;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Get<PlayerController>()->CharacterKeyCode, "char42_player");
    EXPECT_EQ(copy->Parent(), &Named("MainCanvas"));
}

TEST_F(MenuScenesTest, TheLanguageButtonSwitchesTheWholeMenuToRussian) {
    ThatLanguage* store = ThatLanguage::InScene(world.Active());
    ASSERT_TRUE(Click("LanguageRuButton"));
    world.Advance(1.0);
    EXPECT_EQ(world.prefs.ReadString("_language"), "ru");
    EXPECT_EQ(ThatLanguage::InScene(world.Active()), store);
    EXPECT_EQ(TextOf("PlayButton"), "ИГРАТЬ");
    EXPECT_EQ(TextOf("CharXPText"), "Опыт: 0 / 50");
    EXPECT_EQ(TextOf("HelpButton"), "Как играть");
    ASSERT_TRUE(Click("LanguageEnButton"));
    world.Advance(1.0);
    EXPECT_EQ(TextOf("PlayButton"), "PLAY");
}

TEST_F(MenuScenesTest, TheSettingsWindowOpensWithItsSwitchesAndCloses) {
    EXPECT_FALSE(Named("SettingsWindowObject").ActiveSelf());
    ASSERT_TRUE(Click("SettingsButton"));
    EXPECT_TRUE(Named("SettingsWindowObject").ActiveSelf());
    Toggle& sounds = *Named("SoundsToggle").Get<Toggle>();
    EXPECT_TRUE(sounds.isOn);
    ASSERT_TRUE(sounds.Flip());
    EXPECT_EQ(world.prefs.ReadInt("_soundsIsOn"), 0);
    ASSERT_TRUE(Named("MusicToggle").Get<Toggle>()->Flip());
    EXPECT_EQ(world.prefs.ReadInt("_musicIsOn"), 0);
    ASSERT_TRUE(Click("SettingsCloseButton"));
    EXPECT_FALSE(Named("SettingsWindowObject").ActiveSelf());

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
        bool exists = world.rt.Scenes().IndexOf(scene) >= 0;
        EXPECT_EQ(world.ActiveName(), exists ? scene : "MainMenu");
        if (world.ActiveName() != "MainMenu") {
            world.rt.Scenes().LoadScene("MainMenu");
            world.Advance(0.5);
        }
        EXPECT_FALSE(Named("Cover").ActiveInHierarchy()) << "the menu is not left covered";
    }
}

}  // namespace
}  // namespace dh
