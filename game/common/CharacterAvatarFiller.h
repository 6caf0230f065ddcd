#pragma once
// Holds a character's icon on its templates. Every screen that shows a character's face takes
// it from here, the battle's two avatars are filled through it, and the avatar number (the
// character's place in the player template list) is found by this picture.
#include <string>

#include "platform/assets/PictureLibrary.h"
#include "platform/core/Component.h"

namespace dh {

class CharacterAvatarFiller : public Component {
public:
    const Picture* CharacterIconSprite = nullptr;

    // The index of the first player template with the same icon picture; 0 when there is none.
    int GetProfileImageNumber() const;
    // "player" fills the "PlayerAvatar" image, "enemy" the "EnemyAvatar" one; anything else
    // changes nothing.
    void FillAvatar(const std::string& whoCall) const;
};

}  // namespace dh
