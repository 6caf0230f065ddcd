#pragma once
// Sends to the leaderboard server: the bare ping at the end of a battle (only while the game
// speaks Russian) and the rank update with the player's id, nickname, score and the avatar of the
// character the main menu shows. Nothing waits for either; each only logs how it ended.
#include <string>

#include "game/common/BattleOutcome.h"
#include "platform/core/Component.h"
#include "platform/core/Sequence.h"

namespace dh {

class DataSend : public Component, public BattleEndPing {
public:
    // For buttons: start the ping, start the rank update.
    void WWWSendData();
    void WWWSendRank();

    Sequence WWWSendOneTime();
    // Runs WWWSendOneTime.
    void StartBattleEndPing() override;
    Sequence WWWSendDataRank();

    // The "RankField" value: "id=…&username=…&score=…&profileImageNumber=…", then
    // "&secret=…" when a secret is given (IDSystem::Secret). Each value is percent-encoded inside
    // it, so a nickname holding "&" or "=" stays one value; the form then encodes the whole field
    // once more.
    static std::string RankFieldValue(const std::string& id, const std::string& nickName, int score,
                                      int profileImageNumber, const std::string& secret = {});

private:
    // The avatar number of the character the main menu shows.
    int ShownAvatarNumber() const;
};

}  // namespace dh
