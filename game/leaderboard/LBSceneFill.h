#pragma once
// Fills the leaderboard screen. When the scene opens every row shows placeholders; the two reads
// of DataReceive then hand over the server's answers, which this turns into rows: the top list
// line by line into the rows in their authored order, and the player's own position into the own
// row (which otherwise shows the player's own avatar, verified score and name) and the bottom-left
// text. The own row's score is the one the board computed from replayed battles, not the save's
// own sum: it is what the board ranks.
// Rows the answer has no player for are left empty; when the server cannot be reached every row
// is, and a one-line notice says so. The badge beside the board is the player's own rank badge,
// that of the selected fighter's level.
#include <string>
#include <vector>

#include "game/common/StartupOrder.h"
#include "platform/core/Component.h"

namespace dh {

class Image;

class LBSceneFill : public Component {
public:
    // Rows of the top list, top row first; each carries an LBSlot.
    std::vector<Object*> LBSlots;
    Object* YourProfileLBSlot = nullptr;
    // Shown only while the server could not be reached.
    Object* UnreachableNotice = nullptr;
    Image* RankBadge = nullptr;

    // The top-list text, or "-" when the read failed.
    void FillLBSlots(const std::string& wwwData);
    // The own-rank text "position=count", or "-" when the read failed.
    void FillYourProfileLBSlot(const std::string& wwwData);

    // Placeholders everywhere, before the reads start.
    void EarlyStart() override;
    int ExecutionOrder() const override { return startup::kBoardPlaceholders; }

    void RemapReferences(const ReferenceMap& map) override;

private:
    void FillPlaceholder(Object* row) const;
    int CharacterCount() const;
};

}  // namespace dh
