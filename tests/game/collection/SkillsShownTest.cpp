/*
 * Walks each playable character through the main menu, the character collection and a battle, and
 * compares the skills shown there. The menu's list of icon names, read first, is the reference for
 * the other screens of that round. The chosen character reaches the menu through a stored key and
 * the battle through a data box that outlives the scene change, so the box has to be removed
 * before the next round.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/battle/AttackButton.h"
#include "game/battle/PlayerController.h"
#include "game/battle/SkillsFiller.h"
#include "game/collection/CharacterCard.h"
#include "game/collection/LoadMyCharacter.h"
#include "game/common/DataBox.h"
#include "game/support/RoadTestWorld.h"
#include "platform/assets/PictureLibrary.h"
#include "platform/core/Object.h"
#include "platform/ui/Image.h"
#include "scenes/SceneList.h"
#include "scenes/content/GameContent.h"

namespace dh {
namespace {

std::vector<std::string> IconNames(const std::vector<Image*>& icons) {
    std::vector<std::string> names;
    for (const Image* icon : icons)
        names.push_back(icon && icon->sprite ? icon->sprite->name : "<none>");
    return names;
}

// For every character of the content, the menu panel, the collection's panel and card and the
// battle's skill buttons name the same skills in the same order.
TEST(SkillsShownTest, PanelsCardsAndBattleButtonsAgreeForEveryCharacter) {
    test::RoadTestWorld world{{}};
    RegisterGameScenes(world.rt.Scenes());
    world.prefs.WriteString("_language", "en");
    std::vector<std::string> keys;
    for (const Object* fighter : GameContent::Get().PlayerTemplates())
        keys.push_back(fighter->Get<PlayerController>()->CharacterKeyCode);
    ASSERT_FALSE(keys.empty());
    // A character's card count is stored under its bare key code, so this gives each one four
    // cards.
    for (const std::string& key : keys)
        world.prefs.WriteInt(key, 4);

    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        world.prefs.WriteString("_myPlayer", key);
        world.Open("MainMenu");
        world.Frames(2);
        LoadMyCharacter* menu = world.Active().Find<LoadMyCharacter>(true);
        ASSERT_NE(menu, nullptr);
        std::vector<std::string> shown = IconNames(menu->CharSkillsIcon);

        world.Open("CharactersScene");
        world.Frames(2);
        EXPECT_EQ(IconNames(world.Active().Find<LoadMyCharacter>(true)->CharSkillsIcon), shown);
        EXPECT_EQ(IconNames(world.Find("Card_" + key).Get<CharacterCard>()->OpenedCardSkillsIcon), shown);

        // Opening a scene replaces the one before it, so the carrier is kept across to bring both
        // key codes into the battle.
        Object& carrier = world.Active().NewObject("Carrier");
        DataBox& box = carrier.Add<DataBox>();
        box.PlayerCharacterKeyCode = key;
        box.EnemyCharacterKeyCode = "char01_enemy";
        world.Active().KeepAcrossScenes(&carrier);
        world.Open("GameScene");
        world.Frames(2);
        // The buttons give skill key codes and the panels picture names, so the match needs each
        // icon to be named after its skill.
        std::vector<std::string> buttons;
        for (Object* button : world.Active().Find<SkillsFiller>(true)->SkillAttackButtons)
            buttons.push_back(button->Get<AttackButton>()->SkillKeyCode);
        EXPECT_EQ(buttons, shown);
        // The next round's menu starts without this battle's box.
        DataBox* kept = world.Active().Find<DataBox>(true);
        ASSERT_NE(kept, nullptr);
        world.Active().Destroy(&kept->GetObject());
        world.Frames(1);
    }
}

}  // namespace
}  // namespace dh
