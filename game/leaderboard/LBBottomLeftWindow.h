#pragma once
// The text at the bottom left of the leaderboard: the player's position and how many players
// the board holds. Both numbers come from the server and are escaped inside our colours.
#include <string>

#include "platform/core/Component.h"

namespace dh {

class Text;

class LBBottomLeftWindow : public Component {
public:
    Text* MainText = nullptr;

    void FillMainText(const std::string& yourPos, const std::string& allPlayersCount);

    void RemapReferences(const ReferenceMap& map) override;
};

}  // namespace dh
