/*
 * Plays through the map, pre-battle and collection screens by pressing their buttons and letting
 * time pass, then checks what the screens show and save. The expected levels come from
 * LevelsContent, so most checks follow the content when it changes. A choice travels from the map
 * through LevelToPreSceneDataBox to the pre-battle screen, whose DataBox then holds the two
 * fighters and the background. Each test sets its cards before it opens a scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "game/collection/CharacterCard.h"
#include "game/collection/ThatLevelInfo.h"
#include "game/common/DataBox.h"
#include "game/common/LevelToPreSceneDataBox.h"
#include "game/support/RoadTestWorld.h"
#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scenes/SceneList.h"
#include "scenes/content/GameContent.h"
#include "scenes/levels/LevelsContent.h"

namespace dh {
namespace {

// The game's own map, pre-battle and collection screens over the real content.
struct RoadScenesTest : ::testing::Test {
    test::RoadTestWorld world{{}};

    // The tests open scenes by name, so these are registered before anything else. Four cards make
    // a character an opened one, so this save has a single opened character, which is also the
    // selected one.
    void SetUp() override {
        RegisterGameScenes(world.rt.Scenes());
        world.prefs.WriteString("_myPlayer", "char42_player");
        world.prefs.WriteInt("char42_player", 4);
        world.prefs.WriteString("_language", "en");
    }
    // `n` counts from 1, like the object names, and the level must exist. To check that a level is
    // absent, ask the scene's FindObject(), which can give nullptr.
    ThatLevelInfo& Level(int n) const {
        return *world.Find("Level" + std::to_string(n)).Get<ThatLevelInfo>();
    }
    // True means that the button took the press, not that the press led to anything.
    bool Click(const std::string& name) const { return world.Find(name).Get<Button>()->Press(); }
};

TEST_F(RoadScenesTest, FreshMapShowsEveryLevelInOrderWithOnlyTheFirstOpen) {
    world.Open("LevelMap");
    const auto& levels = LevelsContent::Get().Levels();
    for (std::size_t i = 0; i < levels.size(); ++i) {
        ThatLevelInfo& level = Level(int(i) + 1);
        EXPECT_EQ(level.LevelEnemies, levels[i].characters);
        EXPECT_EQ(level.canOpen, i == 0) << level.GetObject().name;
        EXPECT_FALSE(level.LevelName.empty()) << level.GetObject().name;
        for (std::size_t c = 0; c < level.EnemiesIcons.size(); ++c) {
            Image& icon = *level.EnemiesIcons[c];
            ASSERT_NE(icon.sprite, nullptr);
            // Only the starting character is opened on a fresh save.
            float fill = level.LevelEnemies[c] == "char42_player" ? 0.0f : 1.0f;
            // The icon's first child is a cover that shrinks as cards are collected: 1 with none,
            // 0 once the character is opened.
            EXPECT_FLOAT_EQ(icon.GetObject().Child(0)->Get<Image>()->fillAmount, fill)
                << level.LevelEnemies[c];
        }
    }
    // One number past the last level, so the map shows no more levels than the content has.
    EXPECT_EQ(world.Active().FindObject("Level" + std::to_string(levels.size() + 1)), nullptr);
    EXPECT_FALSE(world.Find("LevelWindow").ActiveSelf());
}

// While it shows, the notice of a locked level hides no level card and no button of the map.
TEST_F(RoadScenesTest, LockedLevelNoticeCoversNothingThePlayerNeeds) {
    world.Open("LevelMap");
    world.Advance(0.6);
    ASSERT_TRUE(Click("Level3"));
    world.Frames(1);
    Object& notice = world.Find("LockedNotice");
    // The overlap checks below are about a notice on show, so the test ends here if the press on
    // the locked level brought up none.
    ASSERT_TRUE(notice.ActiveInHierarchy());
    auto bounds = [](Object& o) { return o.Get<RectTransform>()->Rect(); };
    const UiRect shown = bounds(notice);
    // Strict comparisons, so rectangles that merely touch do not overlap: one that ends at x 100
    // and one that starts at x 100 are apart.
    auto overlaps = [&](const UiRect& r) {
        return shown.x < r.x + r.w && r.x < shown.x + shown.w && shown.y < r.y + r.h &&
               r.y < shown.y + shown.h;
    };
    EXPECT_TRUE(shown.x >= 0 && shown.y >= 0 && shown.x + shown.w <= 1280 && shown.y + shown.h <= 720);
    std::vector<std::string> needed = {"BackButton"};
    for (std::size_t i = 1; i <= LevelsContent::Get().Levels().size(); ++i)
        needed.push_back("Level" + std::to_string(i));
    for (const std::string& name : needed)
        EXPECT_FALSE(overlaps(bounds(world.Find(name)))) << name;
}

TEST_F(RoadScenesTest, OpenedCharacterOfTheFirstLevelOpensTheSecond) {
    // One opened character of level 1 is enough for level 2. "char13" with two cards is not opened
    // yet, and level 3 stays shut because nobody on level 2 is opened.
    world.SetCards("char11", 4);
    world.SetCards("char13", 2);
    world.Open("LevelMap");
    EXPECT_TRUE(Level(2).canOpen);
    EXPECT_FALSE(Level(3).canOpen);
    EXPECT_FLOAT_EQ(Level(1).EnemiesIcons[1]->GetObject().Child(0)->Get<Image>()->fillAmount, 0.0f);
    // Two of the four cards leave half the cover: 1 - 2/4 = 0.5.
    EXPECT_FLOAT_EQ(Level(1).EnemiesIcons[2]->GetObject().Child(0)->Get<Image>()->fillAmount, 0.5f);
}

TEST_F(RoadScenesTest, FromTheLevelWindowThroughThePreBattleScreenIntoTheBattle) {
    world.Open("LevelMap");
    world.Advance(0.6);
    EXPECT_TRUE(Click("Level2")) << "the button takes the tap";
    world.Frames(1);
    EXPECT_FALSE(world.Find("LevelWindow").ActiveSelf()) << "a locked level opens nothing";

    ASSERT_TRUE(Click("Level1"));
    world.Advance(0.4);
    EXPECT_TRUE(world.Find("LevelWindow").ActiveSelf());
    const LevelDefinition& first = LevelsContent::Get().Levels().front();
    EXPECT_EQ(world.Find("LevelWindowLevelNameText").Get<Text>()->text, Level(1).LevelName);
    // The box carries all characters of the level; the battle's single enemy is settled by the
    // time the pre-battle screen is up.
    LevelToPreSceneDataBox& box = *world.Active().Find<LevelToPreSceneDataBox>(true);
    EXPECT_EQ(box.EnemyCharacterKeyCode, first.characters);
    EXPECT_EQ(box.EnemyMultiCoefLevel, first.strength);

    ASSERT_TRUE(Click("LevelWindowPlayButton"));
    world.Advance(0.6);
    ASSERT_EQ(world.ActiveName(), "PreGameScene");
    DataBox& battle = *world.Active().Find<DataBox>(true);
    EXPECT_EQ(battle.PlayerCharacterKeyCode, "char42_player");
    std::set<std::string> allowed;
    // Levels list player key codes but the battle names an enemy one. Cutting the six letters of
    // "player" and adding "enemy" turns "char11_player" into "char11_enemy".
    for (const std::string& key : first.characters)
        allowed.insert(key.substr(0, key.size() - 6) + "enemy");
    // Any character of the level will do, as the test does not rely on which one is picked.
    EXPECT_EQ(allowed.count(battle.EnemyCharacterKeyCode), 1u) << battle.EnemyCharacterKeyCode;
    ASSERT_NE(battle.BGSprite, nullptr);
    EXPECT_NE(std::find(first.backgrounds.begin(), first.backgrounds.end(), battle.BGSprite->name),
              first.backgrounds.end());

    // Still here after 4.0 and gone after 4.7, so the change to the battle has to fall between the
    // two.
    world.Advance(4.0);
    EXPECT_EQ(world.ActiveName(), "PreGameScene");
    world.Advance(0.7);
    EXPECT_EQ(world.ActiveName(), "GameScene");
}

TEST_F(RoadScenesTest, CollectionShowsACardPerCharacterAndSelectsOpenedOnes) {
    // With the starting character this makes two opened ones, the 2 in the progress text; "char06"
    // has one card and does not count.
    world.SetCards("char05", 4);
    world.SetCards("char06", 1);
    world.Open("CharactersScene");
    world.Frames(1);
    const std::size_t all = GameContent::Get().PlayerTemplates().size();
    EXPECT_EQ(world.Find("ProgressText").Get<Text>()->PlainText(),
              "Fighters opened: 2 of " + std::to_string(all));
    CharacterCard& closed = *world.Find("Card_char06_player").Get<CharacterCard>();
    EXPECT_TRUE(closed.ClosedCard->ActiveSelf());
    // One card of four leaves 1 - 1/4 = 0.75 of the cover.
    EXPECT_FLOAT_EQ(closed.ClosedCardProgressImage->fillAmount, 0.75f);
    // A closed card takes the press too, so only the saved key shows that the selection did not
    // change.
    EXPECT_TRUE(Click("Card_char06_player"));
    EXPECT_EQ(world.prefs.ReadString("_myPlayer"), "char42_player");
    EXPECT_TRUE(Click("Card_char05_player"));
    EXPECT_EQ(world.prefs.ReadString("_myPlayer"), "char05_player");
    EXPECT_EQ(world.Find("Cards").Child(0)->name, "Card_char05_player")
        << "opened cards first, the later one on top";
    ASSERT_TRUE(Click("BackButton"));
    world.Advance(0.6);
    EXPECT_EQ(world.ActiveName(), "MainMenu");
}

}  // namespace
}  // namespace dh
