/*
 * Tests the panel that presents one fighter: icon, skills, stats, level and experience. The
 * fixture builds fighter templates once, then authors the same scene under two names, because the
 * panel does more on "MainMenu" than elsewhere: there it also places a display copy and saves the
 * avatar number. Each test writes its preferences before opening a scene, since the panel reads
 * the selection and the saved level while the scene opens. Later changes are brought in by
 * reopening the scene or by calling SetCharacter.
 */
#include <gtest/gtest.h>

#include "game/battle/PlayerController.h"
#include "game/collection/LoadMyCharacter.h"
#include "game/common/CharacterAvatarFiller.h"
#include "game/common/CharacterPrefabLoadForShow.h"
#include "game/common/CharactersData.h"
#include "game/common/LevelLoader.h"
#include "game/common/SavedData.h"
#include "game/common/SkillData.h"
#include "game/common/ThatLanguage.h"
#include "game/common/XPLevelLoader.h"
#include "game/support/FlowTestWorld.h"
#include "platform/assets/PictureLibrary.h"
#include "platform/core/TemplateStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace dh {
namespace {

struct CharacterStats {
    const char* key;
    int health, mana, weaponMin, weaponMax;
    // The order matters: the first skill goes to the first icon slot, and slots past the end of
    // the list are left untouched.
    std::vector<std::string> skills;
};

// A panel scene ("MainMenu" or the collection screen) over a catalogue of three characters.
struct PanelTest : ::testing::Test {
    test::FlowTestWorld world;
    // Bound to the world's library, so it must stay declared after world; members are initialised
    // in the order of declaration.
    PictureLibrary& pictures = world.rt.Pictures();
    std::vector<Object*> templates;
    // Read when a scene is authored, so a test has to change it before opening the scene.
    bool statTexts = true;
    float templateY = -2.0f;

    void SetUp() override {
        // The order of the rows becomes the order of the catalogue and so the avatar number:
        // char42 is 0, char01 is 1 and char02 is 2.
        const CharacterStats roster[] = {{"char42_player", 120, 50, 5, 8, {"skill_a", "skill_b"}},
                                         {"char01_player", 200, 80, 9, 12, {"skill_c", "skill_a", "skill_b"}},
                                         {"char02_player", 90, 150, 3, 4, {"skill_b"}}};
        for (const CharacterStats& c : roster) {
            // Templates live in the store and not in the scene, which is why the tests can count
            // PlayerController objects in the scene to tell whether a copy was made.
            Object& character = world.rt.Templates().NewTemplate(c.key);
            character.localPosition = {-3.4f, templateY, 0};
            character.localScale = {1, 1, 1};
            PlayerController& fighter = character.Add<PlayerController>();
            fighter.CharacterKeyCode = c.key;
            fighter.PlayerHealth = c.health;
            fighter.PlayerMana = c.mana;
            fighter.BaseWeaponDamageMin = c.weaponMin;
            fighter.BaseWeaponDamageMax = c.weaponMax;
            fighter.CharacterSkills = c.skills;
            character.Add<CharacterAvatarFiller>().CharacterIconSprite =
                pictures.Define(std::string(c.key) + "_icon");
            templates.push_back(&character);
        }
        // Both scenes get identical content, so any difference in behaviour between them comes
        // from the scene's name.
        for (const char* scene : {"MainMenu", "CharactersScene"})
            world.Register(scene, [this](Scene& s) { Author(s); });
    }

    void Author(Scene& scene) {
        scene.NewObject("LevelLoader").Add<LevelLoader>(nullptr, 0.5f);
        scene.NewObject("ThatLanguage").Add<ThatLanguage>().LoadMe({"global_xp_bar_text"}, {"XP: "});
        Object& data = scene.NewObject("GameData");
        data.Add<CharactersData>().AllPlayerCharactersPrefabs = templates;
        // The picture names are the same strings as in the fighters' skill lists. Their order here
        // differs from char01's list, so taking icons by position instead of by name would show
        // the wrong ones.
        data.Add<SkillData>().AllSkillIcons = {pictures.Define("skill_a"), pictures.Define("skill_b"),
                                               pictures.Define("skill_c")};
        // The first rank belongs to displayed level 1, so a fighter at displayed level 2 shows
        // rank_02.
        data.Add<XPLevelLoader>().LevelsRankSprites = {pictures.Define("rank_01"), pictures.Define("rank_02"),
                                                       pictures.Define("rank_03")};
        Object& stage = scene.NewObject("MainCanvas");
        stage.localPosition = {-0.35f, -2.75f, 0};
        // At this scale 110 local units make one world unit, so a child has to be scaled by 110 to
        // appear at its template's size.
        stage.localScale = {1.0f / 110, 1.0f / 110, 1.0f / 110};
        scene.NewObject("CharacterPrefabLoadForShow").Add<CharacterPrefabLoadForShow>().MainCanvas = &stage;

        Object& panel = scene.NewObject("MyCharacterPanel");
        LoadMyCharacter& loader = panel.Add<LoadMyCharacter>();
        loader.CharIcon = &panel.AddChild("CharIcon").Add<Image>();
        for (int i = 0; i < 3; ++i)
            loader.CharSkillsIcon.push_back(&panel.AddChild("Skill" + std::to_string(i + 1)).Add<Image>());
        // Without these the three stat pointers stay unassigned, as on a panel that has no room
        // for stats.
        if (statTexts) {
            loader.CharHPText = &panel.AddChild("CharHPText").Add<Text>();
            loader.CharManaText = &panel.AddChild("CharManaText").Add<Text>();
            loader.CharAttackText = &panel.AddChild("CharAttackText").Add<Text>();
        }
        loader.CharXPBarImage = &panel.AddChild("CharXPBarImage").Add<Image>();
        loader.CharLevelText = &panel.AddChild("CharLevelText").Add<Text>();
        loader.CharXPText = &panel.AddChild("CharXPText").Add<Text>();
        loader.CharLevelRankImage = &panel.AddChild("CharLevelRankImage").Add<Image>();
    }

    // Expects the named object and its Text to exist; a test about a missing object has to ask
    // FindObject itself.
    std::string TextOf(const char* name) { return world.Active().FindObject(name)->Get<Text>()->text; }
    const Image& ImageOf(const char* name) { return *world.Active().FindObject(name)->Get<Image>(); }
    std::string SpriteOf(const char* name) {
        const Picture* sprite = ImageOf(name).sprite;
        return sprite ? sprite->name : "none";
    }
    LoadMyCharacter& Panel() { return *world.Active().Find<LoadMyCharacter>(); }
};

TEST_F(PanelTest, ShowsTheSelectedCharacterWithItsStatsScaledByItsLevel) {
    world.prefs.WriteString("_myPlayer", "char42_player");
    // The saved level counts from zero and the displayed one from one, so 1 is shown as "2".
    world.prefs.WriteInt("char42_player_lvl", 1);
    world.prefs.WriteInt("char42_player_xp", 30);
    world.Open("MainMenu");

    EXPECT_EQ(SpriteOf("CharIcon"), "char42_player_icon");
    EXPECT_EQ(SpriteOf("Skill1"), "skill_a");
    EXPECT_EQ(SpriteOf("Skill2"), "skill_b");
    EXPECT_EQ(SpriteOf("Skill3"), "none") << "a slot beyond the character's skills stays as it was";
    // The bonus at level 2 is a tenth for health and mana: 120 + 12 = 132 and 50 + 5 = 55. Attack
    // gains 2 at both ends, from 5 - 8 to 7 - 10.
    EXPECT_EQ(TextOf("CharHPText"), "132") << "120 plus its level bonus, as one number";
    EXPECT_EQ(TextOf("CharManaText"), "55");
    EXPECT_EQ(TextOf("CharAttackText"), "7 - 10") << "5 and 8 at level 2";
    EXPECT_EQ(TextOf("CharLevelText"), "2");
    EXPECT_EQ(TextOf("CharXPText"), "XP: 30 / 100");
    // 30 of the 100 points needed at this level fill 0.3 of the bar.
    EXPECT_FLOAT_EQ(ImageOf("CharXPBarImage").fillAmount, 0.3f);
    EXPECT_EQ(SpriteOf("CharLevelRankImage"), "rank_02");
    EXPECT_EQ(Panel().requestKeyCodeTrans, "char42_player");
}

TEST_F(PanelTest, TheLevelPartSettlesPendingLevelUpsFirst) {
    world.prefs.WriteString("_myPlayer", "char01_player");
    // With no saved level the fighter starts at 0. The first step costs 50 and leaves 120, the
    // second costs 100 and leaves 20, which is short of the 200 needed next. So the saved level
    // becomes 2, shown as 3.
    world.prefs.WriteInt("char01_player_xp", 170);
    world.Open("CharactersScene");
    EXPECT_EQ(TextOf("CharLevelText"), "3");
    EXPECT_EQ(TextOf("CharXPText"), "XP: 20 / 200");
    EXPECT_EQ(world.prefs.ReadInt("char01_player_lvl"), 2);
    // 200 is the base health at displayed level 1. Settling the level-ups before the stats are
    // filled in would change this number.
    EXPECT_EQ(TextOf("CharHPText"), "200") << "the stats were shown before the level-ups were settled";
}

TEST_F(PanelTest, OnTheMainMenuTheDisplayCopyStandsThereAndTheAvatarNumberIsSaved) {
    world.prefs.WriteString("_myPlayer", "char01_player");
    world.Open("MainMenu");
    EXPECT_EQ(world.prefs.ReadInt("_currentCharAvatarNumber"), 1);

    CharacterPrefabLoadForShow& show = *world.Active().Find<CharacterPrefabLoadForShow>();
    ASSERT_NE(show.OnScreenCharObject, nullptr);
    Object& copy = *show.OnScreenCharObject;
    EXPECT_EQ(copy.Parent(), show.MainCanvas);
    EXPECT_EQ(copy.Get<PlayerController>()->CharacterKeyCode, "char01_player");
    EXPECT_FLOAT_EQ(copy.localScale.x, 110);
    // The template's own x of -3.4 is not used. The copy is put at world x 0, and from a stage at
    // -0.35 that is 0.35 * 110 = 38.5.
    EXPECT_FLOAT_EQ(copy.localPosition.x, 38.5f);
    // The height does follow the template: (-2 + 2.75) * 110 = 82.5, which the stage's scale and
    // position turn back into -2 in the world.
    EXPECT_FLOAT_EQ(copy.localPosition.y, (templateY + 2.75f) * 110);
    EXPECT_FLOAT_EQ(copy.localPosition.z, 10);
    EXPECT_NEAR(copy.WorldPosition().y, templateY, 1e-4) << "the stage keeps the battle's size and feet";
    EXPECT_EQ(world.Active().Count<PlayerController>(), 1);

    // A second opening with another selection must overwrite the saved number, not keep the first
    // one.
    world.prefs.WriteString("_myPlayer", "char02_player");
    world.rt.Scenes().OpenNow("MainMenu");
    EXPECT_EQ(world.prefs.ReadInt("_currentCharAvatarNumber"), 2);
}

TEST_F(PanelTest, OutsideTheMainMenuNoCopyIsMadeAndTheAvatarNumberIsLeftAlone) {
    world.prefs.WriteString("_myPlayer", "char02_player");
    // Deliberately not char02's own number, which is 2, so that an unwanted write would be
    // noticed.
    world.prefs.WriteInt("_currentCharAvatarNumber", 1);
    world.Open("CharactersScene");
    EXPECT_EQ(world.prefs.ReadInt("_currentCharAvatarNumber"), 1);
    EXPECT_EQ(world.Active().Find<CharacterPrefabLoadForShow>()->OnScreenCharObject, nullptr);
    EXPECT_EQ(world.Active().Count<PlayerController>(), 0);

    EXPECT_EQ(TextOf("CharLevelText"), "1");
    // Written after the panel was filled, so SetCharacter has to read the saved level and
    // experience afresh. 100 is below the 200 needed, so no level-up is pending.
    world.prefs.WriteInt("char01_player_lvl", 2);
    world.prefs.WriteInt("char01_player_xp", 100);
    Panel().SetCharacter("char01_player");
    EXPECT_EQ(SpriteOf("CharIcon"), "char01_player_icon");
    EXPECT_EQ(SpriteOf("Skill3"), "skill_b");
    // Displayed level 3 adds 3 to each end of char01's 9 - 12.
    EXPECT_EQ(TextOf("CharAttackText"), "12 - 15");
    EXPECT_EQ(Panel().requestKeyCodeTrans, "char01_player");
    // A card tapped on the screen brings its own level part along, not the previous fighter's.
    EXPECT_EQ(TextOf("CharLevelText"), "3");
    EXPECT_EQ(TextOf("CharXPText"), "XP: 100 / 200");
}

TEST_F(PanelTest, APanelWithoutStatTextsShowsIconSkillsAndLevel) {
    statTexts = false;
    world.prefs.WriteString("_myPlayer", "char02_player");
    world.Open("CharactersScene");
    EXPECT_EQ(SpriteOf("CharIcon"), "char02_player_icon");
    EXPECT_EQ(SpriteOf("Skill1"), "skill_b");
    EXPECT_EQ(TextOf("CharXPText"), "XP: 0 / 50");
    // Confirms that the scene really was built without the stat texts, so the checks above do
    // cover the unassigned pointers.
    EXPECT_EQ(world.Active().FindObject("CharHPText"), nullptr);
}

TEST_F(PanelTest, ASelectionThatNamesNoCharacterShowsTheStartingOne) {
    world.prefs.WriteString("_myPlayer", "retired_player");
    world.Open("MainMenu");
    EXPECT_EQ(SpriteOf("CharIcon"), "char42_player_icon");
    EXPECT_EQ(Panel().requestKeyCodeTrans, saved::kStartingCharacter);
    // The number follows the character shown in the end, the first in the catalogue, and not the
    // unknown name in the preferences.
    EXPECT_EQ(world.prefs.ReadInt("_currentCharAvatarNumber"), 0);
    EXPECT_EQ(world.LogCount("The selected character 'retired_player' does not exist; showing char42_player"),
              1);
}

}  // namespace
}  // namespace dh
