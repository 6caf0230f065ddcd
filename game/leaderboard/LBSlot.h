#pragma once
// One row of the leaderboard: a position, the avatar of the player's character, a score with its
// label and a name. The position and the name come from the server as they are, so their widgets
// never read markup; the score sits inside our own colour and is escaped there.
#include <string>

#include "platform/core/Component.h"

namespace dh {

class Image;
class Text;

class LBSlot : public Component {
public:
    Text* PositionText = nullptr;
    Image* ProfileImage = nullptr;
    Text* CSText = nullptr;
    Text* ProfileNameText = nullptr;

    // Shows "#" and the position, the icon of the player template with that avatar number (an
    // unknown number leaves the picture as it was), the score and the name.
    void FillLBSlotInfo(const std::string& posText, int profileImageNumber, const std::string& csText,
                        const std::string& profileNameText);

    // An empty row shows nothing but its stripe: no player of the answer is left for it.
    void SetEmpty(bool empty);

    void RemapReferences(const ReferenceMap& map) override;
};

}  // namespace dh
