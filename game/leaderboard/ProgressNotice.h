#pragma once
// One banner on the screen the game starts from, for what the player should hear once about the
// board's replayed battles: that the board needs a newer game, that it does not take this save's
// battles (both learnt from the board this run, and said on the first screen after), or, for a
// save that had progress before the board replayed battles, that its fighters stay and the board
// counts what is won from now on (said once for good, on the first start of a game that tells it).
// Hidden when there is nothing to say.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace dh {

class PreferenceStore;
class Text;

class ProgressNotice : public Component {
public:
    Object* Banner = nullptr;
    Text* NoticeText = nullptr;

    static constexpr const char* kUpdateKey = "1_main_board_update_notice";
    static constexpr const char* kNotOwnerKey = "1_main_board_not_owner_notice";
    static constexpr const char* kOldSaveKey = "1_main_board_old_save_notice";

    // A save whose progress came before the board replayed battles: it has fought, but never took
    // an event number. Looked at once, on the first start of a game that has this check.
    static bool IsOldSave(PreferenceStore& prefs);

    void Start() override;
    void Update() override;
    void RemapReferences(const ReferenceMap& map) override;

private:
    void Say(const char* key);
    bool saying_ = false;
    float size_ = 0;
};

}  // namespace dh
