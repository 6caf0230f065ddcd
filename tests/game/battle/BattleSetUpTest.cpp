/*
 * Opens small battle scenes and checks what the opening leaves behind: start order, the fighters
 * and pictures taken from the data box, refusal of unknown key codes, survival of the first boxes
 * over a scene change, and the lookups by key code and by picture. A test that needs a different
 * scene gives BattleSetup an author callback, which edits the built objects before the fighters
 * start. The world is therefore made from a finished setup, then opened, and read after that.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "game/battle/AttackButton.h"
#include "game/battle/EnemyController.h"
#include "game/battle/PlayerController.h"
#include "game/battle/ValueBar.h"
#include "game/common/CharacterAvatarFiller.h"
#include "game/common/CharactersData.h"
#include "game/common/DataBox.h"
#include "game/common/LevelToPreSceneDataBox.h"
#include "game/support/BattleTestWorld.h"
#include "platform/core/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace dh::test {
namespace {

// Collects log lines for as long as it lives. The sink keeps this object's address, so the object
// must stay where it was built, and lines is declared ahead of sink so that it already exists when
// the sink is registered.
struct LogLines {
    std::vector<std::string> lines;
    int sink = Log::AddSink([this](std::string_view line) { lines.emplace_back(line); });
    ~LogLines() { Log::RemoveSink(sink); }
};

TEST(BattleSetUpTest, OpponentStartsBeforeThePlayersFighter) {
    // Both health bars write into one text: whichever fighter starts last has the final word.
    BattleSetup setup;
    setup.player.health = 100;
    setup.enemy.health = 80;
    setup.author = [](Scene& scene) {
        Text& shared = *scene.FindObject("PlayerHB")->GetInChildren<Text>();
        scene.FindObject("EnemyHB")->Get<HealthBar>()->BarValueText = &shared;
    };
    BattleTestWorld world(setup);
    world.Open();
    // Had the opponent started last, its own bar would have left "80 / 80" here. The unequal
    // healths are what tell the two orders apart.
    EXPECT_EQ(world.TextOf("PlayerHB"), "100 / 100");
}

TEST(BattleSetUpTest, BothFightersStartFromTheBoxWithBackgroundAndAvatars) {
    BattleTestWorld world;
    Scene& scene = world.Open();
    EXPECT_EQ(scene.Count<PlayerController>(), 1);
    EXPECT_EQ(scene.Count<EnemyController>(), 1);
    EXPECT_EQ(world.Player().GetObject().localPosition, Vec3(-3, -2, 0));
    EXPECT_EQ(world.ImageOn("BGImage").sprite, world.rt.Pictures().Get("bg_test"));
    EXPECT_EQ(world.ImageOn("PlayerAvatar").sprite, world.rt.Pictures().Get("hero_icon"));
    EXPECT_EQ(world.ImageOn("EnemyAvatar").sprite, world.rt.Pictures().Get("foe_icon"));
    EXPECT_EQ(world.TextOf("EnemyHB"), "100 / 100");
    EXPECT_EQ(world.TextOf("PlayerManaBar"), "50 / 50");
}

TEST(BattleSetUpTest, UnknownKeyCodesStartNoFighterAndLeaveForTheMenu) {
    for (bool menuExists : {true, false}) {
        for (const char* which : {"player", "enemy"}) {
            BattleSetup setup;
            // Capturing which by reference is sound because the world that runs this callback is
            // built and destroyed within the same pass of the loop.
            setup.author = [&](Scene& scene) {
                DataBox& box = *scene.FindObject("DataBox")->Get<DataBox>();
                // "Hero_player" differs from the real key in one capital letter, so this case also
                // shows that the lookup minds the case.
                if (std::string(which) == "player")
                    box.PlayerCharacterKeyCode = "Hero_player";
                else
                    box.EnemyCharacterKeyCode = "nobody_enemy";
            };
            BattleTestWorld world(setup);
            if (menuExists)
                world.rt.Scenes().Register("MainMenu", [](Scene& s) { s.NewObject("Menu"); });
            // Set up before Open, since the message is written while the scene opens.
            LogLines log;
            world.Open();
            // One bad key is enough to keep both fighters out: the side whose key is good is not
            // created either.
            EXPECT_EQ(world.GetScene().Count<PlayerController>(), 0) << which;
            EXPECT_EQ(world.GetScene().Count<EnemyController>(), 0) << which;
            // rfind with start position 0 can match at the front only, so this counts lines that
            // begin with the phrase. Exactly one is expected, however the battle was refused.
            EXPECT_EQ(std::count_if(
                          log.lines.begin(), log.lines.end(),
                          [](const std::string& line) { return line.rfind("Battle cannot start", 0) == 0; }),
                      1)
                << which;
            // The change of scene is not immediate, hence the frames. With no menu registered
            // there is nowhere to go and the battle scene stays active.
            world.Frames(2);
            EXPECT_EQ(world.rt.Scenes().ActiveSceneName(), menuExists ? "MainMenu" : "Battle");
            if (!menuExists) {
                world.Press("AttackButton");  // an empty battle ignores its buttons
                EXPECT_TRUE(world.audio.History().empty());
            }
        }
    }
}

TEST(BattleSetUpTest, OnlyTheFirstBoxesSurviveAndKeepServing) {
    BattleTestWorld world;
    // The next scene brings boxes of its own with other values. If they replaced the first ones,
    // the checks below would read "authored_player" and 9.
    world.rt.Scenes().Register("Next", [](Scene& scene) {
        DataBox& box = scene.NewObject("DataBox").Add<DataBox>();
        box.PlayerCharacterKeyCode = "authored_player";
        scene.NewObject("LevelBox").Add<LevelToPreSceneDataBox>().EnemyMultiCoefLevel = 9;
    });
    world.Open();
    DataBox* first = world.GetScene().Find<DataBox>();
    // Written after the opening, so it can be found later only if this very box lived through the
    // change of scene.
    first->EnemyCharacterKeyCode = "written_enemy";
    world.rt.Scenes().OpenNow("Next");
    // The newcomers must be gone within one frame of the opening, which is why the count waits for
    // it.
    world.Frames(1);
    Scene& next = world.GetScene();
    ASSERT_EQ(next.Count<DataBox>(true), 1);
    EXPECT_EQ(next.Find<DataBox>(), first);
    EXPECT_EQ(first->EnemyCharacterKeyCode, "written_enemy");
    EXPECT_EQ(first->PlayerCharacterKeyCode, "hero_player");
    ASSERT_EQ(next.Count<LevelToPreSceneDataBox>(true), 1);
    EXPECT_EQ(next.Find<LevelToPreSceneDataBox>()->EnemyMultiCoefLevel, 0);
}

TEST(CharactersDataTest, LookupsTakeTheFirstExactMatch) {
    Runtime rt;
    // The template belongs to the runtime and the caller gets a plain pointer, so rt has to
    // outlive the lists that hold these pointers.
    auto make = [&](const char* name, const char* key) {
        Object& o = rt.Templates().NewTemplate(name);
        o.Add<PlayerController>().CharacterKeyCode = key;
        return &o;
    };
    auto makeEnemy = [&](const char* name, const char* key) {
        Object& o = rt.Templates().NewTemplate(name);
        o.Add<EnemyController>().CharacterKeyCode = key;
        return &o;
    };
    CharactersData data;
    Object* first = make("first", "a_player");
    Object* second = make("second", "a_player");
    // Two entries share a key, and an unrelated one stands ahead of them. The right answer is thus
    // neither the front of the list nor the last match.
    data.AllPlayerCharactersPrefabs = {make("other", "b_player"), first, second};
    data.AllEnemyCharactersPrefabs = {makeEnemy("enemy", "a_enemy")};
    EXPECT_EQ(data.FindPlayerObjectByKeyCode("a_player"), first);
    // The misses return null: a key in another case, a key from the other side's list, and a key
    // with a trailing space.
    EXPECT_EQ(data.FindPlayerObjectByKeyCode("A_player"), nullptr);
    EXPECT_EQ(data.FindPlayerObjectByKeyCode("a_enemy"), nullptr);
    EXPECT_EQ(data.FindEnemyObjectByKeyCode("a_enemy"), data.AllEnemyCharactersPrefabs[0]);
    EXPECT_EQ(data.FindEnemyObjectByKeyCode("a_enemy "), nullptr);
}

TEST(CharacterAvatarFillerTest, AvatarNumberIsThePlaceOfTheSamePicture) {
    BattleTestWorld world;
    world.Open();
    CharacterAvatarFiller& player = *world.Player().GetObject().Get<CharacterAvatarFiller>();
    CharacterAvatarFiller& enemy = *world.Enemy().GetObject().Get<CharacterAvatarFiller>();
    EXPECT_EQ(player.GetProfileImageNumber(), 0);
    // Place 0 has two meanings, the first template's picture or no match at all, so a caller
    // cannot tell them apart from the number.
    EXPECT_EQ(enemy.GetProfileImageNumber(), 0);  // no player template has its picture
    Image& avatar = world.ImageOn("PlayerAvatar");
    // Emptied so that a write would show. "Player" with a capital does not name the player's
    // avatar and leaves it empty.
    avatar.sprite = nullptr;
    player.FillAvatar("Player");
    enemy.FillAvatar("");
    EXPECT_EQ(avatar.sprite, nullptr);
    EXPECT_EQ(world.ImageOn("EnemyAvatar").sprite, enemy.CharacterIconSprite);
    // The argument chooses the frame and the caller supplies the picture, so the opponent's filler
    // can put its own icon in the player's frame.
    enemy.FillAvatar("player");
    EXPECT_EQ(avatar.sprite, enemy.CharacterIconSprite);
}

}  // namespace
}  // namespace dh::test
