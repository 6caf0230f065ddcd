/*
 * Checks what opening the menu scene leaves in the preference store. A store whose flag is missing
 * or zero is emptied and filled afresh, while one with the flag at 1 keeps its other keys and has
 * just the starting character's count reset and an unknown selection replaced. SetUp registers the
 * scene, but its builder runs at each opening, so a test has to write its keys and set
 * withCatalogue before it calls StartMenu, then read the store back.
 */
#include <gtest/gtest.h>

#include "game/battle/PlayerController.h"
#include "game/common/CharactersData.h"
#include "game/progression/ResetPlayerPrefs.h"
#include "game/progression/StartDataLoad.h"
#include "game/support/FlowTestWorld.h"
#include "platform/core/TemplateStore.h"

namespace dh {
namespace {

// The main menu's start-up data step with the wipe beside it and, when asked, a catalogue of
// two characters.
struct StartDataLoadTest : ::testing::Test {
    test::FlowTestWorld world;
    // Off by default. Without a catalogue a stored selection such as char05_player is kept as it
    // is, which the test of later starts relies on.
    bool withCatalogue = false;

    void SetUp() override {
        world.Register("MainMenu", [this](Scene& scene) {
            Object& holder = scene.NewObject("StartDataLoad");
            holder.Add<StartDataLoad>();
            holder.Add<ResetPlayerPrefs>();
            if (withCatalogue) {
                CharactersData& data = scene.NewObject("GameData").Add<CharactersData>();
                for (const char* key : {"char42_player", "char01_player"}) {
                    Object& character = world.rt.Templates().NewTemplate(key);
                    character.Add<PlayerController>().CharacterKeyCode = key;
                    // The catalogue holds pointers to templates that live in the runtime's store,
                    // not in the scene.
                    data.AllPlayerCharactersPrefabs.push_back(&character);
                }
            }
        });
    }
    void StartMenu() { world.rt.Scenes().OpenNow("MainMenu"); }
};

TEST_F(StartDataLoadTest, FirstStartOnAnEmptyStoreHoldsExactlyTheThreeKeys) {
    StartMenu();
    // StoredKeys is sorted and '_' comes before 'c', so the list has to be written in this order.
    std::vector<std::string> expected = {"_allDataClearFlag", "_myPlayer", "char42_player"};
    EXPECT_EQ(world.StoredKeys(), expected);
    EXPECT_EQ(world.prefs.ReadInt("_allDataClearFlag"), 1);
    EXPECT_EQ(world.prefs.ReadInt("char42_player"), 4);
    EXPECT_EQ(world.prefs.ReadString("_myPlayer"), "char42_player");
}

TEST_F(StartDataLoadTest, AStoreWithoutTheFlagIsWipedCompletelyAtTheNextStart) {
    // The value -1 stands for no flag at all, since nothing is written for it below; 0 stores an
    // explicit zero. Both must lead to the same wipe.
    for (int flag : {-1, 0}) {
        world.prefs.ClearAll();
        if (flag == 0)
            world.prefs.WriteInt("_allDataClearFlag", 0);
        world.prefs.WriteInt("char05_player", 3);
        world.prefs.WriteInt("char42_player_lvl", 4);
        world.prefs.WriteInt("_winBattlesCount", 17);
        world.prefs.WriteInt("_soundsIsOn", 0);
        world.prefs.WriteString("_language", "en");
        world.prefs.WriteString("_nickName", "Ada");
        world.prefs.WriteString("_myPlayer", "char05_player");
        StartMenu();
        std::vector<std::string> expected = {"_allDataClearFlag", "_myPlayer", "char42_player"};
        EXPECT_EQ(world.StoredKeys(), expected) << "flag " << flag;
        EXPECT_EQ(world.prefs.ReadString("_myPlayer"), "char42_player");
    }
}

TEST_F(StartDataLoadTest, LaterStartsNeverWipeAndOnlyResetTheStartingCharacter) {
    // This first start stores the flag as 1, which makes the two further starts below count as
    // later ones.
    StartMenu();
    world.prefs.WriteInt("char42_player", 9);
    world.prefs.WriteInt("char05_player", 6);
    world.prefs.WriteString("_myPlayer", "char05_player");
    world.prefs.WriteInt("_caseCount", 2);
    StartMenu();
    StartMenu();
    EXPECT_EQ(world.prefs.ReadInt("char42_player"), 4) << "also down from a higher count";
    EXPECT_EQ(world.prefs.ReadInt("char05_player"), 6);
    EXPECT_EQ(world.prefs.ReadString("_myPlayer"), "char05_player");
    EXPECT_EQ(world.prefs.ReadInt("_caseCount"), 2);
}

TEST_F(StartDataLoadTest, TheWipeRunsOnlyWhileTheFlagIsZero) {
    world.prefs.WriteInt("_allDataClearFlag", 1);
    world.prefs.WriteInt("char07_player", 2);
    // This scene has no StartDataLoad, so nothing puts the starting character or the selection
    // back after the wipe. The expected list below therefore holds the flag alone.
    world.Register("Other", [](Scene& scene) { scene.NewObject("Reset").Add<ResetPlayerPrefs>(); });
    world.Open("Other").Find<ResetPlayerPrefs>()->ClearAllPlayerPrefsData();
    EXPECT_EQ(world.prefs.ReadInt("char07_player"), 2);
    world.prefs.WriteInt("_allDataClearFlag", 0);
    world.Active().Find<ResetPlayerPrefs>()->ClearAllPlayerPrefsData();
    std::vector<std::string> expected = {"_allDataClearFlag"};
    EXPECT_EQ(world.StoredKeys(), expected);
}

// An old or damaged store may name a character the game no longer has.
TEST_F(StartDataLoadTest, ASelectionThatNamesNoCharacterGoesBackToTheStartingOne) {
    withCatalogue = true;
    // With the flag at 1 the wipe leaves the bad selection in place, so it is the catalogue check
    // that replaces it.
    world.prefs.WriteInt("_allDataClearFlag", 1);
    world.prefs.WriteString("_myPlayer", "char99_player");
    StartMenu();
    EXPECT_EQ(world.prefs.ReadString("_myPlayer"), "char42_player");
    EXPECT_EQ(
        world.LogCount("The selected character 'char99_player' does not exist; selecting char42_player"), 1);

    world.prefs.WriteString("_myPlayer", "char01_player");
    StartMenu();
    EXPECT_EQ(world.prefs.ReadString("_myPlayer"), "char01_player");
    // Still the one line from the first start: a selection found in the catalogue adds no message.
    EXPECT_EQ(world.LogStartingWith("The selected character").size(), 1u);
}

}  // namespace
}  // namespace dh
