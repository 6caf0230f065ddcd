/*
 * Measures each secret's feat against the store's counts or the characters' levels, and gives a
 * character whose feat is met a full set of cards if it has none. There are two ways in: the check
 * at the end of a battle, which also records what it opened, and Start on the secrets screen,
 * which runs CheckSecret over the whole list and draws the result. Both write through
 * OpenIfNoCards inside a PreferenceGroup, so running either again leaves an opened character
 * alone.
 */
#include "game/progression/SecretCharsOpenSystem.h"

#include <algorithm>
#include <vector>

#include "game/common/CharactersData.h"
#include "game/common/Fighter.h"
#include "game/common/LevelLoader.h"
#include "game/common/SavedData.h"
#include "game/common/ThatLanguage.h"
#include "game/common/XPLevelLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextFit.h"
#include "platform/world/SpriteRenderer.h"

namespace dh {

namespace {
constexpr Color kLit{1, 1, 1, 1};
constexpr Color kDarkBadge{25 / 255.0f, 25 / 255.0f, 25 / 255.0f, 1};
constexpr Color kSilhouette{0, 0, 0, 1};

PreferenceStore& Store() {
    return Runtime::Current().Prefs();
}

// Opens a secret character only while it holds no card at all; a partly collected one is left
// as it is. True only when the store now holds it opened: a store that refused the write must
// not have the character announced.
bool OpenIfNoCards(const std::string& keyCode) {
    if (saved::ReadCardCount(Store(), keyCode) != 0)
        return false;
    Store().WriteInt(saved::CardCountKey(keyCode), saved::kOpenedCardCount);
    return saved::ReadCardCount(Store(), keyCode) >= saved::kOpenedCardCount;
}

void TintFigure(Object* figure, Color color) {
    if (!figure)
        return;
    std::vector<SpriteRenderer*> sprites;
    figure->GetAllInChildren<SpriteRenderer>(sprites, true);
    for (SpriteRenderer* sprite : sprites)
        sprite->color = color;
}
}  // namespace

// Returns 0 when the scene lacks the characters or the level data, which leaves a level feat unmet
// as long as it needs more than 0.
int SecretCharsOpenSystem::HighestLevel() const {
    Scene* scene = GetScene();
    const CharactersData* characters = scene ? scene->Find<CharactersData>(true) : nullptr;
    const XPLevelLoader* xp = scene ? scene->Find<XPLevelLoader>(true) : nullptr;
    int highest = 0;
    if (!characters || !xp)
        return highest;
    for (const Object* playerTemplate : characters->AllPlayerCharactersPrefabs) {
        const PlayerFighter* player = playerTemplate ? playerTemplate->Get<PlayerFighter>() : nullptr;
        if (player)
            highest = std::max(highest, xp->GetCurrentLevelByKeyCode(player->CharacterKeyCode));
    }
    return highest;
}

// Read afresh on each call, so the counts must be raised before the check: EndWindows adds the
// battle first, and a thirtieth win then meets a feat that needs 30.
int SecretCharsOpenSystem::Progress(const Secret& secret) const {
    switch (secret.feat) {
        case Feat::Wins:
            return saved::ReadCount(Store(), saved::kWinBattlesCount);
        case Feat::Battles:
            return saved::ReadCount(Store(), saved::kAllBattlesCount);
        case Feat::Level:
            return HighestLevel();
    }
    return 0;
}

void SecretCharsOpenSystem::ShowProgress(Text* text, float& authoredSize, const std::string& key, int done,
                                         int needed) {
    if (!text)
        return;
    ThatLanguage* language = ThatLanguage::InScene(*GetScene());
    std::string words = language ? language->FindTranslateByKey(key) : std::string();
    // Replaces the first occurrence only; a translation without the mark stays unchanged.
    auto replace = [&words](const std::string& mark, const std::string& value) {
        if (std::size_t at = words.find(mark); at != std::string::npos)
            words.replace(at, mark.size(), value);
    };
    // With 45 wins towards 30 the text shows 30, not 45. The needed count must not be negative,
    // since std::clamp requires its lower bound not to exceed the upper.
    replace("{0}", std::to_string(std::clamp(done, 0, needed)));
    replace("{1}", std::to_string(needed));
    TextFit::Show(*text, authoredSize, words);
}

bool SecretCharsOpenSystem::GameSceneCharOpenChecker() {
    std::vector<std::string> opened;
    {
        // The inner braces end this group before the counts are read again below. EndWindows calls
        // this within the battle's own group, so it checks the result once more after its wait.
        PreferenceGroup openings(Store());
        for (const Secret& secret : Secrets) {
            if (!FeatMet(secret))
                continue;
            // The count a wins feat finds before it opens, for whoever reads the log.
            if (secret.feat == Feat::Wins)
                Log::Write(std::to_string(saved::ReadCardCount(Store(), secret.KeyCode)));
            // A key code listed twice is reported once: the second pass finds the cards already
            // there.
            if (OpenIfNoCards(secret.KeyCode))
                opened.push_back(secret.KeyCode);
        }
    }
    // Announced only when the saved group holds it: a store may refuse a group as a whole.
    openedByLastCheck_.clear();
    for (const std::string& keyCode : opened) {
        if (saved::IsOpened(saved::ReadCardCount(Store(), keyCode)))
            openedByLastCheck_.push_back(keyCode);
    }
    return !openedByLastCheck_.empty();
}

void SecretCharsOpenSystem::Start() {
    Scene& scene = *GetScene();
    const LevelLoader* loader = scene.Find<LevelLoader>(true);
    // The loader's name for the scene takes precedence; the scene's own name serves when there is
    // no loader.
    std::string sceneName = loader ? loader->GetCurrentSceneName() : scene.Name();
    if (sceneName != "SecretsScene")
        return;
    // Lives until Start returns, so the openings of the whole loop fall into one group.
    PreferenceGroup openings(Store());
    for (std::size_t i = 0; i < Secrets.size(); ++i)
        CheckSecret(i);
}

void SecretCharsOpenSystem::CheckSecret(std::size_t index) {
    if (index >= Secrets.size())
        return;
    // Sized for the whole list before an element is passed by reference below, because a later
    // resize could leave that reference dangling. New entries start at 0, meaning no size has been
    // taken yet.
    if (progressSizes_.size() < Secrets.size())
        progressSizes_.resize(Secrets.size(), 0);
    const Secret& secret = Secrets[index];
    ShowGroup(FeatMet(secret), secret.LevelImage, secret.Figure, secret.KeyCode);
    ShowProgress(secret.ProgressText, progressSizes_[index], secret.ProgressKey, Progress(secret),
                 secret.needed);
}

// Light and silhouette follow the feat alone, not the card count. Both branches set the badge, the
// mark and the figure, so a repeated call corrects whatever an earlier one showed.
void SecretCharsOpenSystem::ShowGroup(bool featMet, Image* badge, Object* figure,
                                      const std::string& keyCode) {
    Object* notYetMark = badge && badge->GetObject().ChildCount() > 0 ? badge->GetObject().Child(0) : nullptr;
    if (featMet) {
        // Comes before the widget checks, so a secret without a badge or figure still opens.
        OpenIfNoCards(keyCode);
        if (badge)
            badge->color = kLit;
        if (notYetMark)
            notYetMark->SetActive(false);
        TintFigure(figure, kLit);
    } else {
        if (badge)
            badge->color = kDarkBadge;
        if (notYetMark)
            notYetMark->SetActive(true);
        TintFigure(figure, kSilhouette);
    }
}

// Covers the object pointers inside each list entry; a pointer added to Secret needs its own line
// here.
void SecretCharsOpenSystem::RemapReferences(const ReferenceMap& map) {
    for (Secret& secret : Secrets) {
        map.Remap(secret.LevelImage);
        map.Remap(secret.Figure);
        map.Remap(secret.ProgressText);
    }
}

}  // namespace dh
