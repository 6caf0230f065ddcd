/*
 * Opens the collection screen with different rosters and saves and checks how the loader hands
 * characters to the cards, orders them and counts the opened ones. Characters are assigned to card
 * objects in roster order; sorting then changes the displayed order but leaves the loader's own
 * list alone. The number of cards and the number of characters may differ, and the last tests
 * cover both directions.
 */
#include <gtest/gtest.h>

#include "game/collection/CharacterCard.h"
#include "game/collection/CharactersCardLoader.h"
#include "game/support/RoadCollectionBuilder.h"
#include "game/support/RoadTestWorld.h"
#include "platform/core/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace dh {
namespace {

using test::RoadCharacter;

// Ten plain characters are followed by two marked as secret. The position in this list matters,
// because it settles ties in the sort.
std::vector<RoadCharacter> SortRoster() {
    std::vector<RoadCharacter> roster;
    for (const char* stem :
         {"char42", "char01", "char02", "char03", "char04", "char05", "char06", "char07", "char08", "char09"})
        roster.push_back({stem});
    roster.push_back({"char31", 100, 50, 5, 8, {"skill_a", "skill_b", "skill_c", "skill_d"}, true});
    roster.push_back({"char32", 100, 50, 5, 8, {"skill_a", "skill_b", "skill_c", "skill_d"}, true});
    return roster;
}

struct CharactersCardLoaderTest : ::testing::Test {
    test::RoadTestWorld world{SortRoster()};
    test::RoadCollectionBuilder screen{world};

    void SetUp() override {
        world.prefs.WriteString("_myPlayer", "char42_player");
        screen.Register();
    }
    // Card count and stored level index of one character.
    void Set(const std::string& stem, int cards, int levelIndex) {
        world.SetCards(stem, cards);
        world.prefs.WriteInt(stem + "_player_lvl", levelIndex);
    }
};

// Equal cards appear in reverse roster order, so char03 precedes char02 and char08 precedes
// char42. Counting level 25 as 20 makes char05 tie with char04, and the later one again goes
// first. Among the level 1 cards the counts 4, 3, 2, 1, 0 decide, which puts the unopened secret
// char32 between char06 and char09.
TEST_F(CharactersCardLoaderTest, SortPutsOpenedSecretsFirstThenLevelsThenCardCounts) {
    Set("char31", 4, 0);   // opened secret, level 1
    Set("char32", 2, 0);   // a secret not opened yet sorts like any other card
    Set("char01", 4, 9);   // level 10
    Set("char02", 4, 2);   // level 3
    Set("char03", 4, 2);   // level 3, later in the list
    Set("char04", 4, 19);  // level 20
    Set("char05", 4, 24);  // level 25 counts as 20
    Set("char42", 4, 0);
    Set("char06", 3, 0);
    Set("char07", 0, 0);
    Set("char08", 4, 0);
    Set("char09", 1, 0);
    world.Open("CharactersScene");
    std::vector<std::string> expected = {"char31_player", "char05_player", "char04_player", "char01_player",
                                         "char03_player", "char02_player", "char08_player", "char42_player",
                                         "char06_player", "char32_player", "char09_player", "char07_player"};
    EXPECT_EQ(screen.DisplayOrder(), expected);
    // The list keeps the order the cards had when the screen opened.
    ASSERT_EQ(screen.Loader().AllCardsObjects.size(), 12u);
    EXPECT_EQ(screen.Loader().AllCardsObjects[0]->name, "Card_char42_player");
}

// Apart from the starter, the cards tie on level and card count, so the reversed roster order
// shows through from char32 down to char01. Unopened secrets get no special place.
TEST_F(CharactersCardLoaderTest, FreshSaveShowsEveryCardClosedInReverseOrderAfterTheStarter) {
    Set("char42", 4, 0);
    world.Open("CharactersScene");
    std::vector<std::string> order = screen.DisplayOrder();
    ASSERT_EQ(order.size(), 12u);
    EXPECT_EQ(order[0], "char42_player");
    EXPECT_EQ(order[1], "char32_player");
    EXPECT_EQ(order[11], "char01_player");
    EXPECT_TRUE(screen.Card("char42_player").OpenedCard->ActiveSelf());
    EXPECT_FALSE(screen.Card("char01_player").OpenedCard->ActiveSelf());
    EXPECT_TRUE(screen.Card("char01_player").ClosedCard->ActiveSelf());
}

// Both faces receive the icon, and the opened face's texts are filled even though this character
// has been given no cards.
TEST_F(CharactersCardLoaderTest, FillsEachCardFromItsTemplate) {
    world.Open("CharactersScene");
    CharacterCard& card = screen.Card("char31_player");
    EXPECT_EQ(card.cardKeyCode, "char31_player");
    EXPECT_EQ(card.OpenedCardCharIcon->sprite, world.IconOf("char31"));
    EXPECT_EQ(card.ClosedCardCharIcon->sprite, world.IconOf("char31"));
    // Three slots show the first three of its four skills.
    ASSERT_EQ(card.OpenedCardSkillsIcon.size(), 3u);
    EXPECT_EQ(card.OpenedCardSkillsIcon[0]->sprite, world.Art("skill_a"));
    EXPECT_EQ(card.OpenedCardSkillsIcon[2]->sprite, world.Art("skill_c"));
    EXPECT_EQ(card.OpenedCardHP->text, "100");
    EXPECT_EQ(card.OpenedCardMana->text, "50");
    // The template's 5-8 plus the shown level 1.
    EXPECT_EQ(card.OpenedCardDamage->text, "6-9");
}

// A character counts from 4 cards on, secrets included: char42, char01 and char31 pass, while
// char02 with 3 does not. The text keeps its colour tags here; PlainText drops them in the tests
// below.
TEST_F(CharactersCardLoaderTest, ProgressCountsOpenedCharactersAmongTheCards) {
    Set("char42", 4, 0);
    Set("char01", 9, 0);
    Set("char02", 3, 0);
    Set("char31", 4, 0);
    world.Open("CharactersScene");
    EXPECT_EQ(world.Find("ProgressText").Get<Text>()->text,
              "Opened: <color=#7eec49>3</color> of <color=#14aaf5>12</color>");
}

// Six characters meet eight cards. The names count from 0, so spare6 and spare7 are the two left
// over; they are hidden and also missing from the loader's list. Being the selected character does
// not make char42 count as opened.
TEST(CharactersCardLoaderCountTest, MoreCardsThanCharactersHidesTheSpareCards) {
    test::RoadTestWorld world;
    test::RoadCollectionBuilder screen{world, 8};
    screen.Register();
    world.prefs.WriteString("_myPlayer", "char42_player");
    world.Open("CharactersScene");
    EXPECT_EQ(screen.Loader().AllCardsObjects.size(), 6u);
    EXPECT_FALSE(world.Find("Card_spare6").ActiveSelf());
    EXPECT_FALSE(world.Find("Card_spare7").ActiveSelf());
    EXPECT_EQ(world.Find("ProgressText").Get<Text>()->PlainText(), "Opened: 0 of 6");
}

// Two characters are opened, but only one of them is among the first two that get a card. The
// total follows the cards as well, so it reads 2 and not 6.
TEST(CharactersCardLoaderCountTest, FewerCardsThanCharactersCountsOnlyTheFirstOnes) {
    test::RoadTestWorld world;
    test::RoadCollectionBuilder screen{world, 2};
    screen.Register();
    world.SetCards("char42", 4);
    world.SetCards("char02", 4);
    world.prefs.WriteString("_myPlayer", "char42_player");
    world.Open("CharactersScene");
    EXPECT_EQ(world.Find("ProgressText").Get<Text>()->PlainText(), "Opened: 1 of 2");
}

}  // namespace
}  // namespace dh
