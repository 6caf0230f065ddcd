#include "game/progression/EndWindows.h"

#include <algorithm>
#include <limits>

#include "game/common/BattleOutcome.h"
#include "game/common/CharacterAvatarFiller.h"
#include "game/common/CharactersData.h"
#include "game/common/LevelToPreSceneDataBox.h"
#include "game/common/SavedData.h"
#include "game/common/SoundManager.h"
#include "game/common/ThatLanguage.h"
#include "game/common/XPLevelLoader.h"
#include "game/progression/SecretCharsOpenSystem.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace dh {

namespace {
constexpr double kWindowDelay = 1.8;
constexpr double kLevelUpSoundAfter = 0.45;
constexpr int kLevelConqueredCount = 3;
// One win in this many brings a case.
constexpr int kCaseOneIn = 5;

PreferenceStore& Store() {
    return Runtime::Current().Prefs();
}

// Adds one, held at the largest int; true when the store now holds more than before (a store
// that refused the write must not have its case announced).
bool AddOne(const char* key) {
    int before = saved::ReadCount(Store(), key);
    saved::AddToCount(Store(), key, 1);
    return saved::ReadCount(Store(), key) > before;
}

// Gives nullptr for a missing template or one without an avatar filler; callers pass that on,
// which clears the picture.
const Picture* IconOf(const Object* characterTemplate) {
    if (!characterTemplate)
        return nullptr;
    const CharacterAvatarFiller* filler = characterTemplate->Get<CharacterAvatarFiller>();
    return filler ? filler->CharacterIconSprite : nullptr;
}

// The closed-card cover lies on the icon's first child.
Image* CoverOf(const Image* icon) {
    if (!icon || icon->GetObject().ChildCount() == 0)
        return nullptr;
    return icon->GetObject().Child(0)->Get<Image>();
}

// The small setters accept a null widget, so a scene may leave out parts of a window.
void SetSprite(Image* image, const Picture* sprite) {
    if (image)
        image->sprite = sprite;
}

void SetText(Text* text, const std::string& value) {
    if (text)
        text->text = value;
}

void SetShown(Component* widget, bool shown) {
    if (widget)
        widget->GetObject().SetActive(shown);
}

// The widgets one outcome window has for the player's character, grouped so that a single loop can
// fill both windows. The initialisers in SetXPLevelInWindows are positional, and icon, bar and
// rank share a type, so a swap of those would still compile.
struct CharacterWidgets {
    Image* icon;
    Text* plusXP;
    Text* currXP;
    Image* bar;
    Text* level;
    Image* rank;
};
}  // namespace

void EndWindows::SetXPLevelInWindows(const std::string& myCharKeyCode, int myCharAddXP, int levelsGained) {
    myCharKeyCode_ = myCharKeyCode;
    myCharAddXP_ = myCharAddXP;
    levelsGained_ = levelsGained;
    const XPLevelLoader* xp = GetScene()->Find<XPLevelLoader>(true);
    levelShownAfterAward_ = xp ? xp->GetCurrentLevelByKeyCode(myCharKeyCode) : 0;
    FillXPWidgets();
}

void EndWindows::FillXPWidgets() {
    const std::string& myCharKeyCode = myCharKeyCode_;
    const int myCharAddXP = myCharAddXP_;
    Scene& scene = *GetScene();
    const CharactersData* characters = scene.Find<CharactersData>(true);
    const XPLevelLoader* xp = scene.Find<XPLevelLoader>(true);
    const ThatLanguage* language = ThatLanguage::InScene(scene);

    const Picture* icon = characters ? IconOf(characters->FindPlayerObjectByKeyCode(myCharKeyCode)) : nullptr;
    std::string plusText = "+ " + std::to_string(myCharAddXP) + "xp";
    std::string xpText = language ? language->FindTranslateByKey("global_xp_bar_text") : std::string();
    if (xp) {
        xpText += std::to_string(xp->GetCurrentXPByKeyCode(myCharKeyCode)) + " / " +
                  std::to_string(xp->GetMaxLevelXPByKeyCode(myCharKeyCode));
    }

    const CharacterWidgets windows[] = {
        {WinWindowMyCharacterIcon, WinWindowMyCharacterPlusXPText, WinWindowMyCharacterCurrXPText,
         WinWindowMyCharacterXPBar, WinWindowMyCharacterLevelText, WinWindowMyCharacterLevelImage},
        {LoseWindowMyCharacterIcon, LoseWindowMyCharacterPlusXPText, LoseWindowMyCharacterCurrXPText,
         LoseWindowMyCharacterXPBar, LoseWindowMyCharacterLevelText, LoseWindowMyCharacterLevelImage},
    };
    // Only a level the store holds is announced: guessing it from the experience shown (below
    // the award after a crossing) also announced one when the store had refused the award. Filled
    // again when the windows show, after the battle's group of writes has been saved, so a group
    // the store refused as a whole is not announced either.
    leveledUp_ =
        levelsGained_ > 0 && xp && xp->GetCurrentLevelByKeyCode(myCharKeyCode) >= levelShownAfterAward_;
    for (Object* badge : {WinWindowLevelUpBadge, LoseWindowLevelUpBadge}) {
        if (badge)
            badge->SetActive(leveledUp_);
    }
    for (const CharacterWidgets& w : windows) {
        SetSprite(w.icon, icon);
        SetText(w.plusXP, plusText);
        SetText(w.currXP, xpText);
        if (!xp)
            continue;
        if (w.bar)
            w.bar->fillAmount = xp->GetXPBarFillAmountByKeyCode(myCharKeyCode);
        SetSprite(w.rank, xp->GetLevelRankSpriteByKeyCode(myCharKeyCode));
        SetText(w.level, std::to_string(xp->GetCurrentLevelByKeyCode(myCharKeyCode)));
    }
}

void EndWindows::WinWindowOpen(const std::string& enemyKeyCode) {
    enemyKeyCode_ = enemyKeyCode;
    FillDefeatedCard();
    if (WinWindow && !WinWindow->ActiveSelf() && !winSequenceStarted_) {
        winSequenceStarted_ = true;
        StartSequence(WinSequence());
    }
}

void EndWindows::FillDefeatedCard() {
    const std::string& enemyKeyCode = enemyKeyCode_;
    Scene& scene = *GetScene();
    const CharactersData* characters = scene.Find<CharactersData>(true);
    const Picture* icon = characters ? IconOf(characters->FindEnemyObjectByKeyCode(enemyKeyCode)) : nullptr;
    Image* cover = CoverOf(WinWindowCharacter);
    SetSprite(WinWindowCharacter, icon);
    SetSprite(cover, icon);
    SetSprite(WinWindowAddonCharacterIcon, icon);

    int cardCount = saved::ReadCardCount(Store(), saved::PlayerKeyOf(enemyKeyCode));
    if (cover)
        cover->fillAmount = 1.0f - saved::kCoverPerCard * float(cardCount);
    bool stillClosed = cardCount < saved::kOpenedCardCount;
    SetShown(NewCharText, stillClosed);
    SetShown(CharOpenedText, !stillClosed);
    // The cards shown as the ones that open the fighter count: past them, one more adds nothing.
    SetText(WinWindowCardCountText, std::to_string(std::min(cardCount, saved::kOpenedCardCount)) + " / " +
                                        std::to_string(saved::kOpenedCardCount));
    if (WinWindowCardReward)
        WinWindowCardReward->SetActive(cardCount <= saved::kOpenedCardCount);
}

// Has a flag of its own, so a started win sequence does not hold this one back.
void EndWindows::LoseWindowOpen() {
    if (LoseWindow && !LoseWindow->ActiveSelf() && !loseSequenceStarted_) {
        loseSequenceStarted_ = true;
        StartSequence(LoseSequence());
    }
}

Sequence EndWindows::WinSequence() {
    // Everything the win stores is stored now, in the fighter's group with the card and the
    // award; the windows only show it after the wait.
    AddOne(saved::kAllBattlesCount);
    AddOne(saved::kWinBattlesCount);
    // The case is the battle's last draw, from its own stream after the result, so that whoever
    // replays the battle finds the same case.
    BattleStream* stream = GetScene()->Find<BattleStream>(true);
    RandomGenerator& draws = stream ? stream->BattleDraws() : Runtime::Current().Rng();
    caseWon_ = draws.Range(0, kCaseOneIn) == 0 && AddOne(saved::kCaseCount);
    const int casesAfterWin = saved::ReadCount(Store(), saved::kCaseCount);
    OpenEarnedSecrets();
    co_await WaitSeconds(kWindowDelay);

    // What the windows show is read again now that the group is saved (or refused).
    FillXPWidgets();
    FillDefeatedCard();
    caseWon_ = caseWon_ && saved::ReadCount(Store(), saved::kCaseCount) >= casesAfterWin;
    PlayAD();
    if (SoundManager* sounds = GetScene()->Find<SoundManager>())
        sounds->PlayEndWindowSFX();
    ShowWindow(WinWindow);
    if (leveledUp_)
        StartSequence(PlayLevelUpSoundLater());
    // The rewards one after another: a secret fighter and a conquered stage, the rarer news,
    // before a case.
    ShowSecretWindowIfOpened();
    CheckLevelConquered();
    if (caseWon_) {
        QueueReward(CaseWindow);
    } else if (CaseWindow) {
        CaseWindow->SetActive(false);
    }
}

Sequence EndWindows::LoseSequence() {
    AddOne(saved::kAllBattlesCount);
    OpenEarnedSecrets();
    co_await WaitSeconds(kWindowDelay);

    FillXPWidgets();
    ShowSecretWindowIfOpened();
    PlayAD();
    if (SoundManager* sounds = GetScene()->Find<SoundManager>())
        sounds->PlayEndWindowSFX();
    ShowWindow(LoseWindow);
    if (leveledUp_)
        StartSequence(PlayLevelUpSoundLater());
}

Sequence EndWindows::PlayLevelUpSoundLater() {
    // After the end sound's opening notes, as the window has popped up.
    co_await WaitSeconds(kLevelUpSoundAfter);
    if (SoundManager* sounds = GetScene()->Find<SoundManager>())
        sounds->PlayLevelUpSFX();
}

void EndWindows::PlayAD() {
    if (BattleEndPing* ping = GetScene()->Find<BattleEndPing>(true))
        ping->StartBattleEndPing();
}

void EndWindows::OpenEarnedSecrets() {
    secretsOpened_.clear();
    SecretCharsOpenSystem* secrets = GetScene()->Find<SecretCharsOpenSystem>(true);
    if (secrets && secrets->GameSceneCharOpenChecker())
        secretsOpened_ = secrets->OpenedByLastCheck();
}

void EndWindows::ShowSecretWindowIfOpened() {
    // Announced only as the saved group holds them: a store may have refused the battle's group.
    std::vector<std::string> opened;
    for (const std::string& keyCode : secretsOpened_) {
        if (saved::IsOpened(saved::ReadCardCount(Store(), keyCode)))
            opened.push_back(keyCode);
    }
    if (!opened.empty()) {
        NameWhoJoined(opened);
        QueueReward(SecretCharOpenedWindow);
    }
}

void EndWindows::NameWhoJoined(const std::vector<std::string>& keyCodes) {
    if (keyCodes.empty())
        return;
    Scene& scene = *GetScene();
    const CharactersData* characters = scene.Find<CharactersData>(true);
    // The first one's picture; every one's name.
    if (const Picture* icon =
            characters ? IconOf(characters->FindPlayerObjectByKeyCode(keyCodes.front())) : nullptr)
        SetSprite(SecretWindowPicture, icon);
    const ThatLanguage* language = ThatLanguage::InScene(scene);
    auto translated = [&](const std::string& key) {
        std::string shown = language ? language->FindTranslateByKey(key) : std::string();
        return shown.empty() ? key : shown;
    };
    std::string names;
    for (const std::string& key : keyCodes)
        names += (names.empty() ? "" : ", ") + translated(key + "_name");
    std::string line = translated(SecretJoinedKey);
    std::size_t at = line.find("{0}");
    SetText(SecretWindowText, at == std::string::npos ? names : line.replace(at, 3, names));
}

void EndWindows::CheckLevelConquered() {
    // A battle opened without the level map has no level to report on.
    const LevelToPreSceneDataBox* level = GetScene()->Find<LevelToPreSceneDataBox>(true);
    if (!level)
        return;
    int openedCount = 0;
    for (const std::string& keyCode : level->EnemyCharacterKeyCode) {
        if (saved::ReadCardCount(Store(), keyCode) >= saved::kOpenedCardCount)
            ++openedCount;
    }
    Log::Write("thatLevelOpenedCharsCount " + std::to_string(openedCount));
    if (openedCount >= kLevelConqueredCount && !level->WasLevelOpened)
        QueueReward(NewLevelWindow);
}

// Accepts a null window, and one without an Animator simply appears.
void EndWindows::ShowWindow(Object* window) {
    if (!window)
        return;
    window->SetActive(true);
    if (Animator* animator = window->Get<Animator>())
        animator->SetTrigger("show");
}

void EndWindows::QueueReward(Object* window) {
    if (!window)
        return;
    if (!shownReward_) {
        shownReward_ = window;
        ShowWindow(window);
        return;
    }
    rewardQueue_.push_back(window);
}

void EndWindows::Update() {
    if (!shownReward_ || shownReward_->ActiveSelf())
        return;
    shownReward_ = nullptr;
    if (rewardQueue_.empty())
        return;
    Object* next = rewardQueue_.front();
    rewardQueue_.erase(rewardQueue_.begin());
    QueueReward(next);
}

// Hides the announcement and nothing more: the case was stored when the window was shown. The
// other two close methods work the same way.
void EndWindows::CloseCaseWindow() {
    if (CaseWindow)
        CaseWindow->SetActive(false);
}

void EndWindows::CloseSecretCharOpenedWindow() {
    if (SecretCharOpenedWindow)
        SecretCharOpenedWindow->SetActive(false);
}

void EndWindows::CloseAll() {
    for (Object* window : {WinWindow, LoseWindow, CaseWindow, NewLevelWindow, SecretCharOpenedWindow}) {
        if (window)
            window->SetActive(false);
    }
}

void EndWindows::CloseNewLevelWindow() {
    if (NewLevelWindow)
        NewLevelWindow->SetActive(false);
}

void EndWindows::RemapReferences(const ReferenceMap& map) {
    map.Remap(WinWindow);
    map.Remap(WinWindowCharacter);
    map.Remap(WinWindowAddonCharacterIcon);
    map.Remap(WinWindowMyCharacterIcon);
    map.Remap(WinWindowMyCharacterPlusXPText);
    map.Remap(WinWindowMyCharacterCurrXPText);
    map.Remap(WinWindowMyCharacterXPBar);
    map.Remap(WinWindowMyCharacterLevelText);
    map.Remap(WinWindowMyCharacterLevelImage);
    map.Remap(NewCharText);
    map.Remap(CharOpenedText);
    map.Remap(CaseWindow);
    map.Remap(NewLevelWindow);
    map.Remap(SecretCharOpenedWindow);
    map.Remap(LoseWindow);
    map.Remap(LoseWindowMyCharacterIcon);
    map.Remap(LoseWindowMyCharacterPlusXPText);
    map.Remap(LoseWindowMyCharacterCurrXPText);
    map.Remap(LoseWindowMyCharacterXPBar);
    map.Remap(LoseWindowMyCharacterLevelText);
    map.Remap(LoseWindowMyCharacterLevelImage);
    map.Remap(WinWindowLevelUpBadge);
    map.Remap(LoseWindowLevelUpBadge);
    map.Remap(WinWindowCardCountText);
    map.Remap(WinWindowCardReward);
    map.Remap(SecretWindowPicture);
    map.Remap(SecretWindowText);
    map.Remap(rewardQueue_);
    map.Remap(shownReward_);
}

}  // namespace dh
