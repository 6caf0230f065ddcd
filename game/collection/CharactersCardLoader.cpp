/*
 * Pairs the holder's child objects with the catalogue's player templates by index and fills each
 * card from its template and the stored card count. Start gathers the children, hides the spare
 * ones, fills the rest, reports the opened total to the progress text and sorts last, because
 * SortCards reads the count and key code that filling left on the cards. Sorting changes only the
 * sibling order; AllCardsObjects keeps the order in which the children were gathered.
 */
#include "game/collection/CharactersCardLoader.h"

#include <algorithm>
#include <string>

#include "game/collection/CharacterCard.h"
#include "game/collection/CharactersProgressBar.h"
#include "game/collection/ThatLevelInfo.h"
#include "game/common/CharacterAvatarFiller.h"
#include "game/common/CharactersData.h"
#include "game/common/Fighter.h"
#include "game/common/SavedData.h"
#include "game/common/SkillData.h"
#include "game/common/XPLevelLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PreferenceStore.h"

namespace dh {

namespace {
CharacterCard* CardOf(const Object* card) {
    return card ? card->Get<CharacterCard>() : nullptr;
}

// A card without a loader counts as level 1, which the level passes of the sort leave where it is.
int LevelOf(const CharacterCard& card) {
    return card.xpLevelLoader ? card.xpLevelLoader->GetCurrentLevelByKeyCode(card.cardKeyCode) : 1;
}
}  // namespace

void CharactersCardLoader::Start() {
    Object& holder = GetObject();
    AllCardsObjects.clear();
    for (int i = 0; i < holder.ChildCount(); ++i)
        AllCardsObjects.push_back(holder.Child(i));

    // Stands in for a missing catalogue: with no templates, shown is 0 and the cards are hidden as
    // spare.
    const std::vector<Object*> none;
    const std::vector<Object*>& templates = CharsData ? CharsData->AllPlayerCharactersPrefabs : none;
    PreferenceStore& prefs = Runtime::Current().Prefs();
    std::size_t shown = std::min(AllCardsObjects.size(), templates.size());
    if (AllCardsObjects.size() > templates.size()) {
        Log::Write("CharactersCardLoader: " + std::to_string(AllCardsObjects.size()) + " cards for " +
                   std::to_string(templates.size()) + " characters; the spare cards are hidden");
        for (std::size_t i = shown; i < AllCardsObjects.size(); ++i)
            AllCardsObjects[i]->SetActive(false);
        // Dropped from the list as well as hidden, so the sort does not move them among the filled
        // cards.
        AllCardsObjects.resize(shown);
    }

    int opened = 0;
    for (std::size_t i = 0; i < shown; ++i) {
        CharacterCard* card = CardOf(AllCardsObjects[i]);
        const Object* character = templates[i];
        const PlayerFighter* fighter = character ? character->Get<PlayerFighter>() : nullptr;
        if (!fighter)
            continue;
        int cardCount = saved::ReadCardCount(prefs, fighter->CharacterKeyCode);
        // Counted before the card is checked, so an opened character is in the total even when its
        // object carries no CharacterCard.
        if (ThatLevelInfo::IsOpened(cardCount))
            ++opened;
        if (!card)
            continue;
        // The key code goes in first: the mark set by SetCardType and the bonuses in the stat
        // texts are looked up by it.
        card->FillCardKeyCode(fighter->CharacterKeyCode);
        card->SetCardType(cardCount);
        const CharacterAvatarFiller* avatar = character->Get<CharacterAvatarFiller>();
        card->FillCharIcon(avatar ? avatar->CharacterIconSprite : nullptr);
        std::vector<const Picture*> skillIcons;
        // A null is pushed when there is no SkillsData, so icon i still belongs to skill i.
        for (const std::string& skill : fighter->CharacterSkills)
            skillIcons.push_back(SkillsData ? SkillsData->GetSkillSpriteByKeyCode(skill) : nullptr);
        card->FillCharSkill(skillIcons);
        card->FillCharHP(fighter->PlayerHealth);
        card->FillCharMana(fighter->PlayerMana);
        card->FillCharDamage(fighter->BaseWeaponDamageMin, fighter->BaseWeaponDamageMax);
    }
    if (CharactersProgressBar* progress = GetScene()->Find<CharactersProgressBar>(true))
        progress->SetNewProgressValue(int(shown), opened);
    SortCards();
}

void CharactersCardLoader::MoveCardToTop(Object* obj) {
    if (obj)
        obj->SetSiblingIndex(0);
}

void CharactersCardLoader::SortCards() {
    // Each pass moves cards to the top in list order, so a later move ends above an earlier one:
    // by card count first, then by level over it, then the opened secret characters over all.
    for (int count = 0; count <= saved::kOpenedCardCount; ++count) {
        for (Object* obj : AllCardsObjects) {
            const CharacterCard* card = CardOf(obj);
            // Counts past the limit fall into the last pass: with a limit of 4, cards counted 4
            // and 9 are moved together and the later in the list ends above.
            if (card && std::min(card->cardOpenedValue, saved::kOpenedCardCount) == count)
                MoveCardToTop(obj);
        }
    }
    // A card of level 3 is moved in passes 1 and 2, a card of level 2 only in pass 1, so the
    // higher level ends above. The last pass is 19, so levels 20 and 35 tie. The order by count
    // survives only among cards these passes leave alone, those at level 1.
    for (int level = 1; level < SortLevelCap; ++level) {
        for (Object* obj : AllCardsObjects) {
            const CharacterCard* card = CardOf(obj);
            if (card && LevelOf(*card) > level)
                MoveCardToTop(obj);
        }
    }
    // Replaces the field with what the scene holds now; if nothing is found, no card is treated as
    // secret.
    CharsData = GetScene()->Find<CharactersData>(true);
    for (Object* obj : AllCardsObjects) {
        const CharacterCard* card = CardOf(obj);
        const Object* character =
            card && CharsData ? CharsData->FindPlayerObjectByKeyCode(card->cardKeyCode) : nullptr;
        const PlayerFighter* fighter = character ? character->Get<PlayerFighter>() : nullptr;
        if (fighter && fighter->IsSecretChar && ThatLevelInfo::IsOpened(card->cardOpenedValue))
            MoveCardToTop(obj);
    }
}

void CharactersCardLoader::RemapReferences(const ReferenceMap& map) {
    map.Remap(AllCardsObjects);
}

}  // namespace dh
