/*
 * Opens the character collection screen against a prepared save and checks what a single card
 * shows and what a tap on it does. Card count decides between the closed and the opened face,
 * while saved level and experience drive the texts, bar and rank picture. Cards read the save when
 * the scene opens, so a test that changes a value opens the scene again before looking. Tapping is
 * the way back: it may write the selected character, which the panel then displays.
 */
#include <gtest/gtest.h>

#include "game/collection/CharacterCard.h"
#include "game/collection/LoadMyCharacter.h"
#include "game/support/RoadCollectionBuilder.h"
#include "game/support/RoadTestWorld.h"
#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace dh {
namespace {

using test::RoadCharacter;

// The builder is constructed from world, so world must be declared first; members are initialised
// in declaration order.
struct CharacterCardTest : ::testing::Test {
    test::RoadTestWorld world{{{"char42"}, {"char01", 120, 50, 10, 14}, {"char02", 95, 40, 5, 8}}};
    test::RoadCollectionBuilder screen{world};

    void SetUp() override {
        world.prefs.WriteString("_myPlayer", "char42_player");
        world.SetCards("char42", 4);
        screen.Register();
    }
};

// A card opens at 4 cards, and until then the cover is 1 - cards / 4, so 3 cards leave 0.25.
// Counts beyond 4 are kept as they are, as the case with 11 shows.
TEST_F(CharacterCardTest, ClosedFaceCoverFollowsTheCardCountUntilOpened) {
    struct Case {
        int cards;
        bool opened;
        float cover;
    };
    const Case cases[] = {{0, false, 1.0f},  {1, false, 0.75f}, {2, false, 0.5f},
                          {3, false, 0.25f}, {4, true, 0},      {11, true, 0}};
    for (const Case& c : cases) {
        world.SetCards("char01", c.cards);
        world.Open("CharactersScene");
        CharacterCard& card = screen.Card("char01_player");
        EXPECT_EQ(card.cardOpenedValue, c.cards);
        EXPECT_EQ(card.OpenedCard->ActiveSelf(), c.opened) << c.cards;
        EXPECT_EQ(card.ClosedCard->ActiveSelf(), !c.opened) << c.cards;
        if (!c.opened) {
            EXPECT_FLOAT_EQ(card.ClosedCardProgressImage->fillAmount, c.cover) << c.cards;
        }
    }
}

// The bonus is a tenth of the base per level index, with fractions dropped: index 2 gives 120 *
// 0.2 = 24, and index 1 gives 95 * 0.1 = 9.5, shown as 9. At index 0 the plus part is left out
// entirely.
TEST_F(CharacterCardTest, StatTextsShowTheLevelBonusApart) {
    world.SetCards("char01", 4);
    world.Open("CharactersScene");
    EXPECT_EQ(screen.Card("char01_player").OpenedCardHP->text, "120") << "level index 0: no bonus";
    EXPECT_EQ(screen.Card("char01_player").OpenedCardMana->text, "50");

    world.prefs.WriteInt("char01_player_lvl", 2);
    world.prefs.WriteInt("char02_player_lvl", 1);
    world.Open("CharactersScene");
    EXPECT_EQ(screen.Card("char01_player").OpenedCardHP->text, "120 + 24");
    EXPECT_EQ(screen.Card("char01_player").OpenedCardMana->text, "50 + 10");
    EXPECT_EQ(screen.Card("char02_player").OpenedCardHP->text, "95 + 9");
    EXPECT_EQ(screen.Card("char02_player").OpenedCardMana->text, "40 + 4");
}

// Both ends rise by the shown level, which is the index plus 1: 5-8 becomes 6-9 at index 0, and
// 10-14 becomes 13-17 at index 2.
TEST_F(CharacterCardTest, DamageRangeIsRaisedByTheShownLevel) {
    world.Open("CharactersScene");
    EXPECT_EQ(screen.Card("char02_player").OpenedCardDamage->text, "6-9");
    world.prefs.WriteInt("char01_player_lvl", 2);
    world.Open("CharactersScene");
    EXPECT_EQ(screen.Card("char01_player").OpenedCardDamage->text, "13-17");
}

TEST_F(CharacterCardTest, LevelExperienceAndRank) {
    world.prefs.WriteInt("char01_player_lvl", 2);
    world.prefs.WriteInt("char01_player_xp", 30);
    world.Open("CharactersScene");
    CharacterCard& card = screen.Card("char01_player");
    EXPECT_EQ(card.CardLevelText->text, "3");
    EXPECT_EQ(card.CardXPText->text, "XP: 30 / 200");
    // 30 / 200 = 0.15; the bar covers the current level and not the total experience.
    EXPECT_FLOAT_EQ(card.CardXPBarImage->fillAmount, 0.15f);
    EXPECT_EQ(card.CardLevelRankImage->sprite, world.Art("rank_03"));
}

TEST_F(CharacterCardTest, PendingLevelUpsAreSettledBeforeTheCardShowsThem) {
    world.prefs.WriteInt("char02_player_xp", 160);
    world.Open("CharactersScene");
    // 50 leaves level 1, 100 leaves level 2: 10 remain inside level 3.
    EXPECT_EQ(screen.Card("char02_player").CardLevelText->text, "3");
    EXPECT_EQ(screen.Card("char02_player").CardXPText->text, "XP: 10 / 200");
    // The settled level is written back to the save, not merely displayed.
    EXPECT_EQ(world.prefs.ReadInt("char02_player_lvl"), 2);
}

TEST_F(CharacterCardTest, TappingAClosedCardChangesNothing) {
    world.SetCards("char01", 3);
    world.Open("CharactersScene");
    world.Frames(1);
    // Press succeeds because the button itself is active; it is the card that ignores the tap,
    // being one card short of 4.
    EXPECT_TRUE(screen.Card("char01_player").GetObject().Get<Button>()->Press());
    EXPECT_EQ(world.prefs.ReadString("_myPlayer"), "char42_player");
    EXPECT_EQ(screen.Panel().requestKeyCodeTrans, "char42_player");
    EXPECT_EQ(screen.Panel().CharIcon->sprite, world.IconOf("char42"));
}

TEST_F(CharacterCardTest, TappingAnOpenedCardSelectsItAndThePanelShowsIt) {
    world.SetCards("char01", 4);
    world.Open("CharactersScene");
    world.Frames(1);
    // Confirms that the panel starts on the other character, so the change below can only come
    // from the tap.
    EXPECT_EQ(screen.Panel().CharIcon->sprite, world.IconOf("char42"));
    EXPECT_TRUE(screen.Card("char01_player").GetObject().Get<Button>()->Press());
    EXPECT_EQ(world.prefs.ReadString("_myPlayer"), "char01_player");
    EXPECT_EQ(screen.Panel().requestKeyCodeTrans, "char01_player");
    EXPECT_EQ(screen.Panel().CharIcon->sprite, world.IconOf("char01"));
}

}  // namespace
}  // namespace dh
