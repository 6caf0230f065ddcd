#pragma once
// The player's standing with the board as far as this game knows it: the score the board
// computed from the battles it replayed, and how many battles still wait to be sent (and, when
// the board could not be reached, that they will be sent later). The leaderboard's own row and
// the profile show it; it is shown again whenever the sending changes it.
#include <string>

#include "platform/core/Component.h"

namespace dh {

class Object;
class PreferenceStore;
class Text;
class ThatLanguage;

class ProgressStatus : public Component {
public:
    // "Verified score: 380"; left alone when not set.
    Text* ScoreText = nullptr;
    // "3 battles waiting"; hidden while none wait.
    Text* WaitingText = nullptr;
    // Shown while this screen could not reach the board (the leaderboard's notice): the waiting
    // battles will be sent later, as when the last upload could not reach it.
    Object* UnreachableSign = nullptr;

    // Translation keys.
    static constexpr const char* kScoreKey = "8_verified_score_text";
    static constexpr const char* kOneWaitingKey = "8_battle_waiting_text";
    static constexpr const char* kWaitingKey = "8_battles_waiting_text";
    static constexpr const char* kOneWaitingOfflineKey = "8_battle_waiting_offline_text";
    static constexpr const char* kWaitingOfflineKey = "8_battles_waiting_offline_text";

    // The verified score as shown: the number the board last gave, 0 before it gave any.
    static std::string VerifiedScoreShown(PreferenceStore& prefs);
    // The waiting line for `count` battles ("" for none); `offline`: the board could not be
    // reached, so they will be sent later.
    static std::string WaitingWords(const ThatLanguage* language, int count, bool offline);

    void Start() override;
    void Update() override;
    void RemapReferences(const ReferenceMap& map) override;

private:
    void Show();
    bool Offline() const;
    int shownChanges_ = -1;
    bool shownOffline_ = false;
    float scoreSize_ = 0;
    float waitingSize_ = 0;
};

}  // namespace dh
