#pragma once
// The end of a battle as the player sees it: the win and lose windows with what the player's
// character gained, and the case, secret-character and new-level announcements. The fighters
// call it in a fixed order when one of them dies; it counts the battle, draws the case from the
// battle's stream and opens the secret fighters earned at once, and shows the window 1.8
// seconds later, after pinging the leaderboard server and playing the end sound. A
// battle that raised the character's level says so with a badge and a sound of its own.
#include <string>
#include <vector>

#include "game/common/BattleOutcome.h"
#include "platform/core/Component.h"
#include "platform/core/Sequence.h"

namespace dh {

class Image;
class Object;
class Text;

class EndWindows : public Component, public BattleOutcomeWindows {
public:
    Object* WinWindow = nullptr;
    // The defeated opponent's icon; its first child is the closed-card cover.
    Image* WinWindowCharacter = nullptr;
    Image* WinWindowAddonCharacterIcon = nullptr;
    Image* WinWindowMyCharacterIcon = nullptr;
    Text* WinWindowMyCharacterPlusXPText = nullptr;
    Text* WinWindowMyCharacterCurrXPText = nullptr;
    Image* WinWindowMyCharacterXPBar = nullptr;
    Text* WinWindowMyCharacterLevelText = nullptr;
    Image* WinWindowMyCharacterLevelImage = nullptr;
    Text* NewCharText = nullptr;
    Text* CharOpenedText = nullptr;
    Object* CaseWindow = nullptr;
    Object* NewLevelWindow = nullptr;
    Object* SecretCharOpenedWindow = nullptr;
    Object* LoseWindow = nullptr;
    Image* LoseWindowMyCharacterIcon = nullptr;
    Text* LoseWindowMyCharacterPlusXPText = nullptr;
    Text* LoseWindowMyCharacterCurrXPText = nullptr;
    Image* LoseWindowMyCharacterXPBar = nullptr;
    Text* LoseWindowMyCharacterLevelText = nullptr;
    Image* LoseWindowMyCharacterLevelImage = nullptr;
    // "Level up!", shown in each window when the award raised the level.
    Object* WinWindowLevelUpBadge = nullptr;
    Object* LoseWindowLevelUpBadge = nullptr;
    // The defeated fighter's cards after the win, "n / 4", under its picture.
    Text* WinWindowCardCountText = nullptr;
    // The "+1 card" tag, hidden where the fighter was opened before this win (a card more would
    // add nothing).
    Object* WinWindowCardReward = nullptr;
    // The secret-fighter window's picture and line: who joined, shown and named.
    Image* SecretWindowPicture = nullptr;
    Text* SecretWindowText = nullptr;
    std::string SecretJoinedKey = "4_secret_window_joined";

    // The player won against the opponent with this enemy key code; its card count and the
    // player's experience have already been raised.
    void WinWindowOpen(const std::string& enemyKeyCode) override;
    void SetXPLevelInWindows(const std::string& myCharKeyCode, int myCharAddXP, int levelsGained) override;
    bool LeveledUp() const { return leveledUp_; }
    void LoseWindowOpen() override;
    // Starts the end-of-battle ping of the scene's DataSend; waits for nothing.
    void PlayAD();

    // For the announcement windows' own close controls.
    void CloseCaseWindow();
    void CloseSecretCharOpenedWindow();
    void CloseNewLevelWindow();
    // Hides every window and announcement at once.
    void CloseAll();

    // The next queued reward window once the shown one has been closed.
    void Update() override;
    void RemapReferences(const ReferenceMap& map) override;

private:
    // The widgets of the player's character and of the defeated one, from what the store holds.
    void FillXPWidgets();
    void FillDefeatedCard();
    Sequence WinSequence();
    Sequence LoseSequence();
    // Shows the window and fires its "show" trigger.
    static void ShowWindow(Object* window);
    // Reward windows (a case, a secret fighter, a conquered stage) come one after another: each
    // shows when the one before has been closed.
    void QueueReward(Object* window);
    void NameWhoJoined(const std::vector<std::string>& keyCodes);
    // The secret fighters the battle has earned open with its rewards, in their group; the
    // window names them once the outcome shows.
    void OpenEarnedSecrets();
    void ShowSecretWindowIfOpened();
    void CheckLevelConquered();
    Sequence PlayLevelUpSoundLater();

    // A sequence already under way counts as an open window, so a second call during the
    // 1.8 s wait cannot count the same battle twice.
    std::vector<Object*> rewardQueue_;
    Object* shownReward_ = nullptr;
    bool winSequenceStarted_ = false;
    bool loseSequenceStarted_ = false;
    bool leveledUp_ = false;
    // A case the win brought and the store holds, shown with the window.
    bool caseWon_ = false;
    std::string myCharKeyCode_;
    int myCharAddXP_ = 0;
    int levelsGained_ = 0;
    int levelShownAfterAward_ = 0;
    std::string enemyKeyCode_;
    std::vector<std::string> secretsOpened_;
};

}  // namespace dh
