/*
 * Shows which character a case holds and opens the case on a click. LoadCaseNewCharacter makes the
 * choice when the scene starts, and OpenCaseButtonClicked spends a case on that choice without
 * drawing again. MainCaseObject and progressNumber_ carry it from one to the other; the number is
 * set only while a real case was drawn, so a picture picked for display cannot be opened. The
 * click saves first, then updates the widgets and starts the scene reload and the sound.
 */
#include "game/progression/CaseOpenSystem.h"

#include <algorithm>
#include <string>
#include <vector>

#include "game/common/BattleRecordQueue.h"
#include "game/common/CharacterAvatarFiller.h"
#include "game/common/CharactersData.h"
#include "game/common/Fighter.h"
#include "game/common/LevelLoader.h"
#include "game/common/ProgressEvent.h"
#include "game/common/SavedData.h"
#include "game/common/SoundManager.h"
#include "game/common/ThatLanguage.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace dh {

namespace {
constexpr float kReloadAfter = 3.25f;
constexpr double kSoundAfter = 0.65;

PreferenceStore& Store() {
    return Runtime::Current().Prefs();
}

// Empty for a null template or one without a Fighter; the list of closed characters leaves such
// templates out.
std::string EnemyKeyCodeOf(const Object* enemyTemplate) {
    const Fighter* enemy = enemyTemplate ? enemyTemplate->Get<Fighter>() : nullptr;
    return enemy ? enemy->CharacterKeyCode : std::string();
}

// The cover is the icon's first child, so the order of the children matters. Null when there is no
// icon or no child.
Image* CoverOf(const Image* icon) {
    if (!icon || icon->GetObject().ChildCount() == 0)
        return nullptr;
    return icon->GetObject().Child(0)->Get<Image>();
}

void SetShown(Component* widget, bool shown) {
    if (widget)
        widget->GetObject().SetActive(shown);
}
}  // namespace

// Picks among the characters that still lack cards and returns a player key, or "" when none is
// left. The result depends on the generator's state, the stored card counts and the order of
// `enemies`; changing that order changes what a given seed draws.
std::string CaseOpenSystem::DrawCaseCharacter(RandomGenerator& draws, PreferenceStore& store,
                                              const std::vector<std::string>& enemies) {
    std::vector<std::string> closed;
    for (const std::string& enemy : enemies) {
        std::string keyCode = saved::PlayerKeyOf(enemy);
        if (!keyCode.empty() && saved::ReadCardCount(store, keyCode) < saved::kOpenedCardCount)
            closed.push_back(std::move(keyCode));
    }
    if (closed.empty())
        return {};
    // The upper bound must stay exclusive, as the result is an index: three closed characters give
    // 0, 1 or 2.
    return closed[std::size_t(draws.Range(0, int(closed.size())))];
}

// Returns false and writes nothing when no case is stored. An empty key still spends the case but
// adds no card.
bool CaseOpenSystem::OpenCase(PreferenceStore& store, const std::string& playerKey) {
    int caseCount = saved::ReadCount(store, saved::kCaseCount);
    if (caseCount < 1)
        return false;
    // The case and its card change together: a kill between them must not lose the case.
    PreferenceGroup opening(store);
    store.WriteInt(saved::kCaseCount, caseCount - 1);
    if (!playerKey.empty())
        saved::AddToCount(store, saved::CardCountKey(playerKey), 1);
    return true;
}

void CaseOpenSystem::Start() {
    LoadCaseNewCharacter();
}

void CaseOpenSystem::LoadCaseNewCharacter() {
    ResetCasesCountText();
    // Cleared first, so that leaving early below leaves nothing a click could open.
    progressNumber_.reset();
    const CharactersData* characters = GetScene()->Find<CharactersData>(true);
    std::vector<Object*> closed;
    // The same test DrawCaseCharacter makes, but it keeps the templates: they decide whether
    // anything is left to win and supply the picture when no case is drawn.
    if (characters) {
        for (Object* enemyTemplate : characters->AllEnemyCharactersPrefabs) {
            std::string keyCode = EnemyKeyCodeOf(enemyTemplate);
            if (!keyCode.empty() &&
                saved::ReadCardCount(Store(), saved::PlayerKeyOf(keyCode)) < saved::kOpenedCardCount)
                closed.push_back(enemyTemplate);
        }
    }
    // Shown only when a character can still be won and no case is there to win it with.
    if (NoCaseNotice)
        NoCaseNotice->SetActive(!closed.empty() && Store().ReadInt(saved::kCaseCount) <= 0);
    // Every character has its cards, so there is nothing to draw: both buttons go and the picture
    // for the full collection takes their place.
    if (closed.empty()) {
        MainCaseObject = nullptr;
        SetShown(CaseOpenButton, false);
        SetShown(AdCaseOpenButton, false);
        if (AllCharsImage)
            AllCharsImage->SetActive(true);
        return;
    }
    bool hasCase = saved::ReadCount(Store(), saved::kCaseCount) > 0;
    if (CaseOpenButton)
        CaseOpenButton->interactable = hasCase;
    if (AdCaseOpenButton)
        AdCaseOpenButton->interactable = hasCase;
    if (hasCase && characters) {
        // The case's character is progress: drawn from the seed of a number of its own.
        progressNumber_ = TakeProgressNumber(Store(), characters->PlayerKeyCodes());
        // The number that seeds this draw is kept and goes into the progress event on the click,
        // so the event names the number its character was drawn from.
        RandomGenerator draws(ProgressSeedOfSave(Store(), *progressNumber_));
        std::string drawn = DrawCaseCharacter(draws, Store(), characters->EnemyKeyCodes());
        MainCaseObject = characters->FindEnemyObjectByKeyCode(saved::EnemyKeyOf(drawn));
    }
    // A draw that leads to no template ends here too. Dropping the number then keeps the click
    // from spending a case on a character picked only for display.
    if (!MainCaseObject) {
        // No case to open: the picture only shows what a case may hold.
        progressNumber_.reset();
        // The display pick uses the general random source, not the seeded one. `closed` cannot be
        // empty here, since that case returned above.
        MainCaseObject = closed[Random::Range(0, int(closed.size()))];
    }
    const CharacterAvatarFiller* filler = MainCaseObject->Get<CharacterAvatarFiller>();
    const Picture* icon = filler ? filler->CharacterIconSprite : nullptr;
    if (NewCharacterIcon)
        NewCharacterIcon->sprite = icon;
    // The cover gets the same picture as the icon, and its fill is changed when a card is added.
    if (Image* cover = CoverOf(NewCharacterIcon))
        cover->sprite = icon;
}

void CaseOpenSystem::OpenCaseButtonClicked() {
    int caseCount = saved::ReadCount(Store(), saved::kCaseCount);
    // Nothing drawn means nothing to open: the case stays stored.
    if (caseCount < 1 || !MainCaseObject || !progressNumber_)
        return;
    std::string keyCode = saved::CardCountKey(saved::PlayerKeyOf(EnemyKeyCodeOf(MainCaseObject)));
    {
        // The case, its card and its progress event change together.
        PreferenceGroup opening(Store());
        // The event is added only when a case was really taken. The block ends the group before
        // the card count is read back below.
        if (OpenCase(Store(), keyCode))
            BattleRecordQueue(Store()).Append(
                ProgressEvent::CaseNow(*progressNumber_, ContentVersion, keyCode));
    }
    // The number is used up: another click before the scene reloads stops at the check above and
    // cannot spend a second case on the same draw.
    progressNumber_.reset();
    if (Animator* animator = GetObject().Get<Animator>())
        animator->SetTrigger("open");
    // Shown as the saved group holds it: a store that refused it shows the card as it was.
    int cardCount = keyCode.empty() ? 0 : saved::ReadCount(Store(), keyCode);
    // With no card the cover is full at 1, and each card takes kCoverPerCard off it.
    if (Image* cover = CoverOf(NewCharacterIcon))
        cover->fillAmount = 1.0f - saved::kCoverPerCard * float(cardCount);
    if (CaseOpenButton)
        CaseOpenButton->interactable = false;
    if (AdCaseOpenButton)
        AdCaseOpenButton->interactable = false;
    ResetCasesCountText();
    if (NewCharacterNameText) {
        ThatLanguage* language = ThatLanguage::InScene(*GetScene());
        NewCharacterNameText->text =
            language ? language->FindTranslateByKey(keyCode + "_name") : std::string();
    }
    if (NewCharacterCardCountText) {
        // The count is capped, so a character with more cards than needed shows the full count on
        // both sides of the slash.
        NewCharacterCardCountText->text = std::to_string(std::min(cardCount, saved::kOpenedCardCount)) +
                                          " / " + std::to_string(saved::kOpenedCardCount);
    }
    Log::Write(keyCode);

    // The reload runs as a sequence of the loader, while the sound below runs on this component;
    // neither waits for the other.
    if (LevelLoader* loader = GetScene()->Find<LevelLoader>(true))
        loader->StartSequence(loader->LoadSceneOwnTime("CasesScene", kReloadAfter));
    StartSequence(PlayOpenSoundLater());
}

void CaseOpenSystem::ResetCasesCountText() {
    if (CaseCountText)
        CaseCountText->text = std::to_string(saved::ReadCount(Store(), saved::kCaseCount));
}

Sequence CaseOpenSystem::PlayOpenSoundLater() {
    // The sound manager is looked up after the wait, so no pointer to it is held while time
    // passes.
    co_await WaitSeconds(kSoundAfter);
    if (SoundManager* sounds = GetScene()->Find<SoundManager>())
        sounds->PlayEndWindowSFX();
}

void CaseOpenSystem::RemapReferences(const ReferenceMap& map) {
    map.Remap(AllCharsImage);
    map.Remap(CaseOpenButton);
    map.Remap(AdCaseOpenButton);
    map.Remap(NewCharacterIcon);
    map.Remap(MainCaseObject);
    map.Remap(CaseCountText);
    map.Remap(NoCaseNotice);
    map.Remap(NewCharacterNameText);
    map.Remap(NewCharacterCardCountText);
}

}  // namespace dh
