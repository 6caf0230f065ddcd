/*
 * Builds one level button from the stored card counts and passes its taps on to the
 * LevelsProgressSystem. EarlyStart fills name, icons and covers and counts the opened characters,
 * so WasLevelOpened reflects the store at that moment. Whether the level can be entered is a
 * separate state, canOpen, which SetLevelObjectType sets together with the matching look and
 * LevelClicked reads.
 */
#include "game/collection/ThatLevelInfo.h"

#include "game/collection/LevelsProgressSystem.h"
#include "game/common/CharacterAvatarFiller.h"
#include "game/common/CharactersData.h"
#include "game/common/SavedData.h"
#include "game/common/ThatLanguage.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace dh {

namespace {
// Child(0) is only asked for once the icon is known to have a child; an icon without one simply
// has no cover.
Image* CoverOf(const Image* icon) {
    if (!icon || icon->GetObject().ChildCount() == 0)
        return nullptr;
    return icon->GetObject().Child(0)->Get<Image>();
}
}  // namespace

// The opened test comes first, so an opened character gets exactly 0 however many cards it has.
// Two cards of one not yet opened leave 1 - 2 * 0.25 = 0.5.
float ThatLevelInfo::CoverFill(int cardCount) {
    return IsOpened(cardCount) ? 0.0f : 1.0f - saved::kCoverPerCard * float(cardCount);
}

void ThatLevelInfo::EarlyStart() {
    Scene& scene = *GetScene();
    ThatLanguage* language = ThatLanguage::InScene(scene);
    LevelName = language ? language->FindTranslateByKey(LevelName_TranslationKeyCode) : std::string();
    if (LevelNameTextDisplay)
        LevelNameTextDisplay->text = LevelName;

    CharactersData* characters = scene.Find<CharactersData>(true);
    PreferenceStore& prefs = Runtime::Current().Prefs();
    int openedCount = 0;
    for (std::size_t i = 0; i < LevelEnemies.size(); ++i) {
        Object* character = characters ? characters->FindPlayerObjectByKeyCode(LevelEnemies[i]) : nullptr;
        CharacterAvatarFiller* avatar = character ? character->Get<CharacterAvatarFiller>() : nullptr;
        const Picture* icon = avatar ? avatar->CharacterIconSprite : nullptr;
        Image* iconImage = i < EnemiesIcons.size() ? EnemiesIcons[i] : nullptr;
        Image* cover = CoverOf(iconImage);
        if (iconImage)
            iconImage->sprite = icon;
        // The cover carries the same picture as the icon beneath it, so its shrinking fill
        // uncovers the icon in place.
        if (cover)
            cover->sprite = icon;

        // Counted even if the character, its icon or its cover is missing, because conquest
        // depends on stored cards and not on widgets.
        int cardCount = saved::ReadCardCount(prefs, LevelEnemies[i]);
        if (cover)
            cover->fillAmount = CoverFill(cardCount);
        if (IsOpened(cardCount))
            ++openedCount;
    }
    Log::Write(GetObject().name + " allPlayersOpenedCount " + std::to_string(openedCount));
    // Two of three opened gives 2 >= 3, not conquered; a level with no characters gives 0 >= 0 and
    // counts as conquered.
    WasLevelOpened = openedCount >= int(LevelEnemies.size());
    if (ConqueredMark)
        ConqueredMark->SetActive(WasLevelOpened);
}

void ThatLevelInfo::LevelClicked() {
    LevelsProgressSystem* progress = GetScene()->Find<LevelsProgressSystem>(true);
    if (!progress)
        return;
    if (canOpen)
        progress->TryToOpenLevel(&GetObject());
    else
        progress->ShowLockedReason(*this);
}

// Changes colours, canOpen and the lock mark only; the sprites and cover fills set by EarlyStart
// remain.
void ThatLevelInfo::SetLevelObjectType(bool setType) {
    if (LevelImageImage)
        LevelImageImage->color = setType ? OpenColor : LockedPictureColor;
    for (Image* icon : EnemiesIcons) {
        if (icon)
            icon->color = setType ? OpenColor : LockedIconColor;
    }
    canOpen = setType;
    if (LockedMark)
        LockedMark->SetActive(!setType);
}

// LevelImage and LevelBGs point to pictures and are not passed to the map.
void ThatLevelInfo::RemapReferences(const ReferenceMap& map) {
    map.Remap(EnemiesIcons);
    map.Remap(LevelImageImage);
    map.Remap(PreviousLevels);
    map.Remap(LevelNameTextDisplay);
    map.Remap(ConqueredMark);
    map.Remap(LockedMark);
}

}  // namespace dh
