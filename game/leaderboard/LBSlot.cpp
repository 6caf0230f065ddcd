/*
 * Writes one player's data into whichever widgets the row has and skips the missing ones. The
 * three fitted texts each go through TextFit with a size field of this slot, so repeated fills
 * start from the same authored size. Filling does not touch active states, so a row hidden by
 * SetEmpty(true) needs SetEmpty(false) to show again.
 */
#include "game/leaderboard/LBSlot.h"

#include "game/common/CharacterAvatarFiller.h"
#include "game/common/CharactersData.h"
#include "game/common/ThatLanguage.h"
#include "game/leaderboard/LBMarkupEscape.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextFit.h"

namespace dh {

void LBSlot::FillLBSlotInfo(const std::string& posText, int profileImageNumber, const std::string& csText,
                            const std::string& profileNameText, const std::string& nameAddon) {
    Scene* scene = GetScene();
    if (PositionText) {
        PositionText->richText = false;
        TextFit::Show(*PositionText, positionSize_, posText,
                      [](std::string_view shown) { return "#" + std::string(shown); });
    }
    if (ProfileImage && scene) {
        CharactersData* characters = scene->Find<CharactersData>(true);
        // A number outside the catalogue, an empty entry or an entry without a filler keeps the
        // previous sprite.
        if (characters && profileImageNumber >= 0 &&
            profileImageNumber < int(characters->AllPlayerCharactersPrefabs.size())) {
            Object* character = characters->AllPlayerCharactersPrefabs[std::size_t(profileImageNumber)];
            if (auto* filler = character ? character->Get<CharacterAvatarFiller>() : nullptr)
                ProfileImage->sprite = filler->CharacterIconSprite;
        }
    }
    if (CSText) {
        ThatLanguage* language = scene ? ThatLanguage::InScene(*scene) : nullptr;
        std::string label =
            language ? language->FindTranslateByKey("8_cartoon_strength_text") : std::string();
        // The callback escapes the piece it is given and wraps the colour around it, so shortening
        // the score cannot cut through a tag or the label.
        TextFit::Show(*CSText, scoreSize_, csText, [&label](std::string_view shown) {
            return "<color=#7ecc49>" + LBMarkupEscape::Escape(std::string(shown)) + "</color> " + label;
        });
    }
    if (ProfileNameText) {
        ProfileNameText->richText = false;
        TextFit::Show(*ProfileNameText, nameSize_, profileNameText);
    }
    if (NameAddonText) {
        NameAddonText->richText = false;
        // Calls that leave out the argument clear this line, so a refilled row shows no old
        // addition.
        NameAddonText->text = nameAddon;
    }
}

void LBSlot::SetEmpty(bool empty) {
    Object& row = GetObject();
    // The children are switched rather than the row itself, because an inactive row would lose its
    // stripe as well.
    for (int i = 0; i < row.ChildCount(); ++i)
        row.Child(i)->SetActive(!empty);
}

void LBSlot::RemapReferences(const ReferenceMap& map) {
    map.Remap(PositionText);
    map.Remap(ProfileImage);
    map.Remap(CSText);
    map.Remap(ProfileNameText);
    map.Remap(NameAddonText);
}

}  // namespace dh
