/*
 * Connects a character's icon picture with its place in the catalogue and with the two tagged
 * avatar images of the scene. Both methods look up what they need on each call and keep nothing
 * between calls.
 */
#include "game/common/CharacterAvatarFiller.h"

#include "game/common/CharactersData.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/Image.h"

namespace dh {

// Compares picture pointers, not image contents, so characters sharing one Picture get the lowest
// index. A result of 0 is ambiguous: it means the first template, no match or no catalogue. Empty
// slots are skipped but keep their index, so the numbers stay equal to list positions.
int CharacterAvatarFiller::GetProfileImageNumber() const {
    Scene* scene = GetScene();
    CharactersData* characters = scene ? scene->Find<CharactersData>(true) : nullptr;
    if (!characters)
        return 0;
    for (std::size_t i = 0; i < characters->AllPlayerCharactersPrefabs.size(); ++i) {
        Object* character = characters->AllPlayerCharactersPrefabs[i];
        CharacterAvatarFiller* filler = character ? character->Get<CharacterAvatarFiller>() : nullptr;
        if (filler && filler->CharacterIconSprite == CharacterIconSprite)
            return int(i);
    }
    return 0;
}

void CharacterAvatarFiller::FillAvatar(const std::string& whoCall) const {
    Scene* scene = GetScene();
    if (!scene)
        return;
    Object* playerAvatar = scene->FindTagged("PlayerAvatar");
    Object* enemyAvatar = scene->FindTagged("EnemyAvatar");
    Image* playerImage = playerAvatar ? playerAvatar->Get<Image>() : nullptr;
    Image* enemyImage = enemyAvatar ? enemyAvatar->Get<Image>() : nullptr;
    if (whoCall == "player") {
        if (playerImage)
            playerImage->sprite = CharacterIconSprite;
    } else if (whoCall == "enemy") {
        if (enemyImage)
            enemyImage->sprite = CharacterIconSprite;
    }
}

}  // namespace dh
