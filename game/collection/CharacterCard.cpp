/*
 * Draws one character's card from values a caller hands in, adding level, experience and rank read
 * from the scene's XPLevelLoader under the card's key code. FillCardKeyCode has to come first: the
 * selection mark, the stat bonuses and the damage range are looked up by cardKeyCode. SetCardType
 * then picks the face and keeps the count that CardClicked tests. A click goes through the
 * preference store, from which the cards of the scene reread which of them is marked.
 */
#include "game/collection/CharacterCard.h"

#include <algorithm>

#include "game/collection/LoadMyCharacter.h"
#include "game/collection/ThatLevelInfo.h"
#include "game/common/SavedData.h"
#include "game/common/ThatLanguage.h"
#include "game/common/XPLevelLoader.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextFit.h"

namespace dh {

void CharacterCard::EarlyStart() {
    xpLevelLoader = GetScene()->Find<XPLevelLoader>(true);
}

void CharacterCard::FillCardKeyCode(const std::string& keyCode) {
    cardKeyCode = keyCode;
    // The key code is kept even with no loader, since the mark and the click need it; level,
    // experience and rank then stay as they were.
    if (!xpLevelLoader)
        return;
    // Runs ahead of the reads below, so the bar, level, numbers and rank drawn come from after the
    // check.
    xpLevelLoader->CheckNewLevelByKeyCode(cardKeyCode);
    if (CardXPBarImage)
        CardXPBarImage->fillAmount = xpLevelLoader->GetXPBarFillAmountByKeyCode(cardKeyCode);
    if (CardLevelText)
        CardLevelText->text = std::to_string(xpLevelLoader->GetCurrentLevelByKeyCode(cardKeyCode));
    if (CardXPText) {
        ThatLanguage* language = ThatLanguage::InScene(*GetScene());
        std::string caption = language ? language->FindTranslateByKey("global_xp_bar_text") : std::string();
        std::string numbers = std::to_string(xpLevelLoader->GetCurrentXPByKeyCode(cardKeyCode)) + " / " +
                              std::to_string(xpLevelLoader->GetMaxLevelXPByKeyCode(cardKeyCode));
        // A fighter of many levels has six-digit numbers: they stay whole on the bar, whose place
        // on the card says what they count, and the caption gives way.
        TextFit::ShowFirstWhole(*CardXPText, xpSize_, {caption + numbers, numbers});
    }
    if (CardLevelRankImage)
        CardLevelRankImage->sprite = xpLevelLoader->GetLevelRankSpriteByKeyCode(cardKeyCode);
}

void CharacterCard::SetCardType(int cardsOpenedValue) {
    cardOpenedValue = cardsOpenedValue;
    bool opened = ThatLevelInfo::IsOpened(cardsOpenedValue);
    if (OpenedCard)
        OpenedCard->SetActive(opened);
    if (ClosedCard)
        ClosedCard->SetActive(!opened);
    if (!opened && ClosedCardProgressImage) {
        float fill = ThatLevelInfo::CoverFill(cardsOpenedValue);
        ClosedCardProgressImage->fillAmount = fill;
        // The authored sprite is taken once, before the first swap below. Taken later it could be
        // the part cover, and a card back at no pieces would not regain its gem.
        if (!wholeCoverTaken_) {
            wholeCoverSprite_ = ClosedCardProgressImage->sprite;
            wholeCoverTaken_ = true;
        }
        bool part = fill < 1.0f && PartCoverSprite;
        ClosedCardProgressImage->sprite = part ? PartCoverSprite : wholeCoverSprite_;
    }
    if (ClosedCardCountText) {
        // Kept within what the text can sensibly show: with 4 cards needed, a count of 6 reads "4
        // / 4" and a negative one "0 / 4".
        int shown = std::clamp(cardsOpenedValue, 0, saved::kOpenedCardCount);
        ClosedCardCountText->text = std::to_string(shown) + " / " + std::to_string(saved::kOpenedCardCount);
    }
    ShowSelected();
}

void CharacterCard::ShowSelected() {
    if (SelectedMark)
        SelectedMark->SetActive(!cardKeyCode.empty() &&
                                Runtime::Current().Prefs().ReadString(saved::kMyPlayer) == cardKeyCode);
}

void CharacterCard::FillCharIcon(const Picture* charIcon) {
    if (ClosedCardCharIcon)
        ClosedCardCharIcon->sprite = charIcon;
    if (OpenedCardCharIcon)
        OpenedCardCharIcon->sprite = charIcon;
}

void CharacterCard::FillCharSkill(const std::vector<const Picture*>& skillIcons) {
    // Runs over the slots, not the icons: slots beyond the list are emptied, and icons beyond the
    // slots are dropped.
    for (std::size_t i = 0; i < OpenedCardSkillsIcon.size(); ++i) {
        if (OpenedCardSkillsIcon[i])
            OpenedCardSkillsIcon[i]->sprite = i < skillIcons.size() ? skillIcons[i] : nullptr;
    }
}

std::vector<std::string> CharacterCard::StatTexts(int value) const {
    std::string base = std::to_string(value);
    // Without a loader the bonus is 0 and, like any bonus below 1, leaves the plain value as the
    // only text.
    int bonus = xpLevelLoader ? xpLevelLoader->GetCharStatsByMultiCoefByKeyCode(cardKeyCode, value) : 0;
    if (bonus < 1)
        return {base};
    // Without its spaces when a font measures it wider (the browser's does): no digit is cut.
    return {base + " + " + std::to_string(bonus), base + "+" + std::to_string(bonus)};
}

void CharacterCard::FillCharHP(int hp) {
    if (OpenedCardHP)
        TextFit::ShowFirstWhole(*OpenedCardHP, hpSize_, StatTexts(hp));
}

void CharacterCard::FillCharMana(int mana) {
    if (OpenedCardMana)
        TextFit::ShowFirstWhole(*OpenedCardMana, manaSize_, StatTexts(mana));
}

void CharacterCard::FillCharDamage(int damageMin, int damageMax) {
    // Level 1 stands in without a loader. The level is added to both ends, so 5 to 8 at level 1
    // shows "6-9".
    int level = xpLevelLoader ? xpLevelLoader->GetCurrentLevelByKeyCode(cardKeyCode) : 1;
    if (OpenedCardDamage)
        TextFit::Show(*OpenedCardDamage, damageSize_,
                      std::to_string(damageMin + level) + "-" + std::to_string(damageMax + level));
}

void CharacterCard::CardClicked() {
    if (!ThatLevelInfo::IsOpened(cardOpenedValue))
        return;
    // Stored before the refresh, because ShowSelected reads the choice back from the store. The
    // other cards are refreshed too, since the one chosen before has to lose its mark.
    Runtime::Current().Prefs().WriteString(saved::kMyPlayer, cardKeyCode);
    for (CharacterCard* card : GetScene()->FindAll<CharacterCard>(true))
        card->ShowSelected();
    if (LoadMyCharacter* panel = GetScene()->Find<LoadMyCharacter>(true))
        panel->SetCharacter(cardKeyCode);
}

void CharacterCard::RemapReferences(const ReferenceMap& map) {
    map.Remap(ClosedCard);
    map.Remap(ClosedCardCharIcon);
    map.Remap(ClosedCardProgressImage);
    map.Remap(ClosedCardCountText);
    map.Remap(SelectedMark);
    map.Remap(OpenedCard);
    map.Remap(OpenedCardCharIcon);
    map.Remap(OpenedCardSkillsIcon);
    map.Remap(OpenedCardHP);
    map.Remap(OpenedCardMana);
    map.Remap(OpenedCardDamage);
    map.Remap(CardXPBarImage);
    map.Remap(CardLevelText);
    map.Remap(CardXPText);
    map.Remap(CardLevelRankImage);
}

}  // namespace dh
