/*
 * Fills the selected-character panel in two parts: SetCharacter writes icon, skills and stat
 * texts, and LoadXPLevel writes level, experience and rank. When the scene opens, EarlyStart
 * resolves the stored key code and calls SetCharacter, which leaves the key in requestKeyCodeTrans
 * for Start to hand to LoadXPLevel. Once the component has started, SetCharacter calls LoadXPLevel
 * itself, so a later selection takes a single call. Without CharactersData, SkillData or
 * XPLevelLoader in the scene, the widgets that depend on it keep what they had.
 */
#include "game/collection/LoadMyCharacter.h"

#include "game/common/CharacterAvatarFiller.h"
#include "game/common/CharacterPrefabLoadForShow.h"
#include "game/common/CharactersData.h"
#include "game/common/Fighter.h"
#include "game/common/LevelLoader.h"
#include "game/common/SavedData.h"
#include "game/common/SkillData.h"
#include "game/common/ThatLanguage.h"
#include "game/common/XPLevelLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace dh {

namespace {
// The LevelLoader's answer wins when the scene has one; otherwise the runtime's active scene name
// is used.
std::string CurrentSceneName(const Scene& scene) {
    if (LevelLoader* loader = scene.Find<LevelLoader>(true))
        return loader->GetCurrentSceneName();
    return Runtime::Current().Scenes().ActiveSceneName();
}
}  // namespace

void LoadMyCharacter::EarlyStart() {
    std::string selected = Runtime::Current().Prefs().ReadString(saved::kMyPlayer);
    CharactersData* characters = GetScene()->Find<CharactersData>(true);
    // Without a CharactersData the stored key code goes on unchecked, and SetCharacter then finds
    // no fighter to show.
    if (characters && !characters->FindPlayerObjectByKeyCode(selected)) {
        Log::Write("The selected character '" + selected + "' does not exist; showing " +
                   saved::kStartingCharacter);
        // The fallback is only used for this panel; the stored selection is left as it is.
        selected = saved::kStartingCharacter;
    }
    SetCharacter(selected);
}

// Takes the key SetCharacter kept during EarlyStart instead of reading the store again, so a
// fallback to the starting character reaches the level part too.
void LoadMyCharacter::Start() {
    LoadXPLevel(requestKeyCodeTrans);
}

// A key code without a template, or a template without a PlayerFighter, leaves icon, skills and
// stats untouched but still becomes requestKeyCodeTrans.
void LoadMyCharacter::SetCharacter(const std::string& requestKeyCode) {
    Scene& scene = *GetScene();
    if (CurrentSceneName(scene) == "MainMenu") {
        if (CharacterPrefabLoadForShow* show = scene.Find<CharacterPrefabLoadForShow>(true)) {
            show->LoadCharacterPrefab(requestKeyCode);
            // OnScreenCharObject is read after the load so that the avatar number belongs to the
            // character just requested. With no object or no filler, the stored number stays.
            CharacterAvatarFiller* filler =
                show->OnScreenCharObject ? show->OnScreenCharObject->Get<CharacterAvatarFiller>() : nullptr;
            if (filler)
                Runtime::Current().Prefs().WriteInt(saved::kCurrentCharAvatarNumber,
                                                    filler->GetProfileImageNumber());
        }
    }

    CharactersData* characters = scene.Find<CharactersData>(true);
    Object* original = characters ? characters->FindPlayerObjectByKeyCode(requestKeyCode) : nullptr;
    PlayerFighter* fighter = original ? original->Get<PlayerFighter>() : nullptr;
    if (fighter) {
        CharacterAvatarFiller* filler = original->Get<CharacterAvatarFiller>();
        if (CharIcon && filler)
            CharIcon->sprite = filler->CharacterIconSprite;
        SkillData* skills = scene.Find<SkillData>(true);
        // Runs to the shorter of the two lists: three skills and four icons fill icons 0 to 2 and
        // leave icon 3 as it was.
        for (std::size_t i = 0; i < fighter->CharacterSkills.size() && i < CharSkillsIcon.size(); ++i) {
            if (CharSkillsIcon[i] && skills)
                CharSkillsIcon[i]->sprite = skills->GetSkillSpriteByKeyCode(fighter->CharacterSkills[i]);
        }
        XPLevelLoader* levels = scene.Find<XPLevelLoader>(true);
        if ((CharHPText || CharManaText || CharAttackText) && levels) {
            // The shown stat is the fighter's base value plus a bonus that XPLevelLoader works out
            // from the key code and that same base.
            int health = saved::ClampedSum(fighter->PlayerHealth, levels->GetCharStatsByMultiCoefByKeyCode(
                                                                      requestKeyCode, fighter->PlayerHealth));
            int mana = saved::ClampedSum(fighter->PlayerMana, levels->GetCharStatsByMultiCoefByKeyCode(
                                                                  requestKeyCode, fighter->PlayerMana));
            int level = levels->GetCurrentLevelByKeyCode(requestKeyCode);
            if (CharHPText)
                CharHPText->text = std::to_string(health);
            if (CharManaText)
                CharManaText->text = std::to_string(mana);
            // The level is added to both ends of the damage range: a base of 10 to 15 at level 3
            // reads "13 - 18".
            if (CharAttackText)
                CharAttackText->text = std::to_string(fighter->BaseWeaponDamageMin + level) + " - " +
                                       std::to_string(fighter->BaseWeaponDamageMax + level);
        }
    }
    requestKeyCodeTrans = requestKeyCode;
    // A character chosen while the screen is up (a tapped card) brings its own level, experience
    // and rank along; otherwise the panel would show the new fighter with the old one's level.
    if (HasStarted())
        LoadXPLevel(requestKeyCode);
}

void LoadMyCharacter::LoadXPLevel(const std::string& cardKeyCode) {
    Scene& scene = *GetScene();
    XPLevelLoader* levels = scene.Find<XPLevelLoader>(true);
    if (!levels)
        return;
    // The level check comes before the reads below, so bar, level, experience and rank are the
    // values that hold after it.
    levels->CheckNewLevelByKeyCode(cardKeyCode);
    if (CharXPBarImage)
        CharXPBarImage->fillAmount = levels->GetXPBarFillAmountByKeyCode(cardKeyCode);
    if (CharLevelText)
        CharLevelText->text = std::to_string(levels->GetCurrentLevelByKeyCode(cardKeyCode));
    if (CharXPText) {
        ThatLanguage* language = ThatLanguage::InScene(scene);
        std::string caption = language ? language->FindTranslateByKey("global_xp_bar_text") : std::string();
        // No space is put between caption and number, so any gap has to come from the translation.
        // With an empty caption, 40 of 100 experience reads "40 / 100".
        CharXPText->text = caption + std::to_string(levels->GetCurrentXPByKeyCode(cardKeyCode)) + " / " +
                           std::to_string(levels->GetMaxLevelXPByKeyCode(cardKeyCode));
    }
    if (CharLevelRankImage)
        CharLevelRankImage->sprite = levels->GetLevelRankSpriteByKeyCode(cardKeyCode);
}

// Covers every widget pointer of the class, so a new one needs its own line here;
// requestKeyCodeTrans is plain text and has nothing to remap.
void LoadMyCharacter::RemapReferences(const ReferenceMap& map) {
    map.Remap(CharIcon);
    map.Remap(CharSkillsIcon);
    map.Remap(CharHPText);
    map.Remap(CharManaText);
    map.Remap(CharAttackText);
    map.Remap(CharXPBarImage);
    map.Remap(CharLevelText);
    map.Remap(CharXPText);
    map.Remap(CharLevelRankImage);
}

}  // namespace dh
