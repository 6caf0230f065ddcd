/*
 * Fills and opens the windows that follow a battle. SetXPLevelInWindows writes the player's
 * experience into both outcome windows, while WinWindowOpen adds the defeated opponent's card
 * state and starts WinSequence; LoseWindowOpen just starts LoseSequence. Each sequence raises the
 * stored battle counters, waits, and then shows its window along with the announcements that
 * apply. The counters come first because the secret-character check reads them back from the
 * preference store after the wait.
 */
#include "game/progression/EndWindows.h"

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
// Opened characters a level needs before it counts as conquered.
constexpr int kLevelConqueredCount = 3;

PreferenceStore& Store() {
    return Runtime::Current().Prefs();
}

void AddOne(const char* key) {
    Store().WriteInt(key, Store().ReadInt(key) + 1);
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

// Both windows are filled whatever the outcome, so the call does not need to know who won. It
// changes no experience itself; the amount gained is used for display alone, 25 becoming "+ 25xp".
void EndWindows::SetXPLevelInWindows(const std::string& myCharKeyCode, int myCharAddXP) {
    Scene& scene = *GetScene();
    const CharactersData* characters = scene.Find<CharactersData>(true);
    const XPLevelLoader* xp = scene.Find<XPLevelLoader>(true);
    const ThatLanguage* language = ThatLanguage::InScene(scene);

    const Picture* icon = characters ? IconOf(characters->FindPlayerObjectByKeyCode(myCharKeyCode)) : nullptr;
    std::string plusText = "+ " + std::to_string(myCharAddXP) + "xp";
    // The translated label comes first and the numbers are appended, as in label, then "40 / 100".
    // Without an XPLevelLoader the label stands alone.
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
    for (const CharacterWidgets& w : windows) {
        SetSprite(w.icon, icon);
        SetText(w.plusXP, plusText);
        SetText(w.currXP, xpText);
        // Bar, rank and level come from the XPLevelLoader, so without one they keep what they
        // already show.
        if (!xp)
            continue;
        if (w.bar)
            w.bar->fillAmount = xp->GetXPBarFillAmountByKeyCode(myCharKeyCode);
        SetSprite(w.rank, xp->GetLevelRankSpriteByKeyCode(myCharKeyCode));
        SetText(w.level, std::to_string(xp->GetCurrentLevelByKeyCode(myCharKeyCode)));
    }
}

// Refreshes the opponent's widgets on each call, but starts the sequence once per component, as
// the flag is not cleared again.
void EndWindows::WinWindowOpen(const std::string& enemyKeyCode) {
    Scene& scene = *GetScene();
    const CharactersData* characters = scene.Find<CharactersData>(true);
    const Picture* icon = characters ? IconOf(characters->FindEnemyObjectByKeyCode(enemyKeyCode)) : nullptr;
    Image* cover = CoverOf(WinWindowCharacter);
    SetSprite(WinWindowCharacter, icon);
    SetSprite(cover, icon);
    SetSprite(WinWindowAddonCharacterIcon, icon);

    // The opponent arrives as an enemy key code, while its cards are stored under the matching
    // player key.
    int cardCount = Store().ReadInt(saved::CardCountKey(saved::PlayerKeyOf(enemyKeyCode)));
    // Each card held uncovers another kCoverPerCard of the icon, starting from a full cover at
    // zero cards.
    if (cover)
        cover->fillAmount = 1.0f - saved::kCoverPerCard * float(cardCount);
    bool stillClosed = cardCount < saved::kOpenedCardCount;
    // Exactly one of the two captions is shown: the count either falls short of the opened
    // threshold or reaches it.
    SetShown(NewCharText, stillClosed);
    SetShown(CharOpenedText, !stillClosed);

    if (WinWindow && !WinWindow->ActiveSelf() && !winSequenceStarted_) {
        winSequenceStarted_ = true;
        StartSequence(WinSequence());
    }
}

// Has a flag of its own, so a started win sequence does not hold this one back.
void EndWindows::LoseWindowOpen() {
    if (LoseWindow && !LoseWindow->ActiveSelf() && !loseSequenceStarted_) {
        loseSequenceStarted_ = true;
        StartSequence(LoseSequence());
    }
}

Sequence EndWindows::WinSequence() {
    // Both counters rise before the wait, so the later feat check includes this battle: a stored
    // 29 wins becomes 30 and meets a feat that needs 30.
    AddOne(saved::kAllBattlesCount);
    AddOne(saved::kWinBattlesCount);
    co_await WaitSeconds(kWindowDelay);

    PlayAD();
    if (SoundManager* sounds = GetScene()->Find<SoundManager>())
        sounds->PlayEndWindowSFX();
    ShowWindow(WinWindow);
    // One of the five values 0 to 4 grants a case, so about one win in five does.
    if (Random::Range(0, 5) == 0) {
        ShowWindow(CaseWindow);
        // The case is only stored here; it is spent on the case screen.
        AddOne(saved::kCaseCount);
    } else if (CaseWindow) {
        CaseWindow->SetActive(false);
    }
    ShowSecretWindowIfOpened();
    CheckLevelConquered();
}

// A defeat raises the total but not the wins, and it grants no case and checks no level. Secret
// characters are still checked, because the battle total counts defeats as well.
Sequence EndWindows::LoseSequence() {
    AddOne(saved::kAllBattlesCount);
    co_await WaitSeconds(kWindowDelay);

    ShowSecretWindowIfOpened();
    PlayAD();
    if (SoundManager* sounds = GetScene()->Find<SoundManager>())
        sounds->PlayEndWindowSFX();
    ShowWindow(LoseWindow);
}

void EndWindows::PlayAD() {
    if (BattleEndPing* ping = GetScene()->Find<BattleEndPing>(true))
        ping->StartBattleEndPing();
}

// The checker opens characters as well as reporting them, and returns true just for the call that
// did so. An extra call beforehand would use up that answer and the window would stay hidden.
void EndWindows::ShowSecretWindowIfOpened() {
    SecretCharsOpenSystem* secrets = GetScene()->Find<SecretCharsOpenSystem>(true);
    if (secrets && secrets->GameSceneCharOpenChecker())
        ShowWindow(SecretCharOpenedWindow);
}

void EndWindows::CheckLevelConquered() {
    // A battle opened without the level map has no level to report on.
    const LevelToPreSceneDataBox* level = GetScene()->Find<LevelToPreSceneDataBox>(true);
    if (!level)
        return;
    // The level's key codes are used as they stand, without PlayerKeyOf, so they must be the codes
    // under which the cards are counted.
    int openedCount = 0;
    for (const std::string& keyCode : level->EnemyCharacterKeyCode) {
        if (Store().ReadInt(saved::CardCountKey(keyCode)) >= saved::kOpenedCardCount)
            ++openedCount;
    }
    Log::Write("thatLevelOpenedCharsCount " + std::to_string(openedCount));
    // Three opened characters are enough, and more than three also pass. A level already marked as
    // opened is not announced again.
    if (openedCount >= kLevelConqueredCount && !level->WasLevelOpened)
        ShowWindow(NewLevelWindow);
}

// Accepts a null window, and one without an Animator simply appears.
void EndWindows::ShowWindow(Object* window) {
    if (!window)
        return;
    window->SetActive(true);
    if (Animator* animator = window->Get<Animator>())
        animator->SetTrigger("show");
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

void EndWindows::CloseNewLevelWindow() {
    if (NewLevelWindow)
        NewLevelWindow->SetActive(false);
}

// Lists every object pointer of the class, so a new pointer field needs its own line here. The two
// sequence flags hold no references and stay out.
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
}

}  // namespace dh
