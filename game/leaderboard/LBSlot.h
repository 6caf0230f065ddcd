#pragma once
// One row of the leaderboard: a position, the avatar of the player's character, a score with its
// label and a name. The position and the name come from the server as they are, so their widgets
// never read markup; the score sits inside our own colour and is escaped there. Each of the three
// texts is fitted to its box by drawn width: a smaller font first, then an ellipsis. The player's
// own row has a line of its own under the name, which keeps its size however long the name.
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
    // Where the row has one: the line under the name.
    Text* NameAddonText = nullptr;

    // Shows "#" and the position, the icon of the player template with that avatar number (an
    // unknown number leaves the picture as it was), the score and the name; `nameAddon` goes into
    // the line under the name, as it is.
    void FillLBSlotInfo(const std::string& posText, int profileImageNumber, const std::string& csText,
                        const std::string& profileNameText, const std::string& nameAddon = "");

    // An empty row shows nothing but its stripe: no player of the answer is left for it.
    void SetEmpty(bool empty);

    void RemapReferences(const ReferenceMap& map) override;

private:
    // The sizes the screen authored, taken at the first fill, so a shrunk text grows back.
    float positionSize_ = 0, scoreSize_ = 0, nameSize_ = 0;
};

}  // namespace dh
