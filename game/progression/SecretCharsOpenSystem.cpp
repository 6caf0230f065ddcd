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
constexpr int kWinsNeeded = 30;
constexpr int kBattlesNeeded = 150;
constexpr int kLevelNeeded = 5;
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

bool SecretCharsOpenSystem::WinsFeatMet() const {
    return saved::ReadCount(Store(), saved::kWinBattlesCount) >= kWinsNeeded;
}

bool SecretCharsOpenSystem::BattlesFeatMet() const {
    return saved::ReadCount(Store(), saved::kAllBattlesCount) >= kBattlesNeeded;
}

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

bool SecretCharsOpenSystem::LevelFeatMet() const {
    return HighestLevel() >= kLevelNeeded;
}

void SecretCharsOpenSystem::ShowProgress(Text* text, float& authoredSize, const std::string& key, int done,
                                         int needed) {
    if (!text)
        return;
    ThatLanguage* language = ThatLanguage::InScene(*GetScene());
    std::string words = language ? language->FindTranslateByKey(key) : std::string();
    auto replace = [&words](const std::string& mark, const std::string& value) {
        if (std::size_t at = words.find(mark); at != std::string::npos)
            words.replace(at, mark.size(), value);
    };
    replace("{0}", std::to_string(std::clamp(done, 0, needed)));
    replace("{1}", std::to_string(needed));
    TextFit::Show(*text, authoredSize, words);
}

bool SecretCharsOpenSystem::GameSceneCharOpenChecker() {
    PreferenceGroup openings(Store());
    bool opened = false;
    if (BattlesFeatMet() && OpenIfNoCards(Char03KeyCode))
        opened = true;
    if (LevelFeatMet() && OpenIfNoCards(Char02KeyCode))
        opened = true;
    if (WinsFeatMet()) {
        Log::Write(std::to_string(saved::ReadCardCount(Store(), Char01KeyCode)));
        if (OpenIfNoCards(Char01KeyCode))
            return true;
    }
    return opened;
}

void SecretCharsOpenSystem::Start() {
    Scene& scene = *GetScene();
    const LevelLoader* loader = scene.Find<LevelLoader>(true);
    std::string sceneName = loader ? loader->GetCurrentSceneName() : scene.Name();
    if (sceneName != "SecretsScene")
        return;
    PreferenceGroup openings(Store());
    CheckChar01();
    CheckChar02();
    CheckChar03();
}

void SecretCharsOpenSystem::CheckChar01() {
    ShowGroup(WinsFeatMet(), Char01LevelImage, Char01Object, Char01KeyCode);
    ShowProgress(Char01ProgressText, char01ProgressSize_, Char01ProgressKey,
                 saved::ReadCount(Store(), saved::kWinBattlesCount), kWinsNeeded);
}

void SecretCharsOpenSystem::CheckChar02() {
    ShowGroup(LevelFeatMet(), Char02LevelImage, Char02Object, Char02KeyCode);
    ShowProgress(Char02ProgressText, char02ProgressSize_, Char02ProgressKey, HighestLevel(), kLevelNeeded);
}

void SecretCharsOpenSystem::CheckChar03() {
    ShowGroup(BattlesFeatMet(), Char03LevelImage, Char03Object, Char03KeyCode);
    ShowProgress(Char03ProgressText, char03ProgressSize_, Char03ProgressKey,
                 saved::ReadCount(Store(), saved::kAllBattlesCount), kBattlesNeeded);
}

void SecretCharsOpenSystem::ShowGroup(bool featMet, Image* badge, Object* figure,
                                      const std::string& keyCode) {
    Object* notYetMark = badge && badge->GetObject().ChildCount() > 0 ? badge->GetObject().Child(0) : nullptr;
    if (featMet) {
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

void SecretCharsOpenSystem::RemapReferences(const ReferenceMap& map) {
    map.Remap(Char01LevelImage);
    map.Remap(Char01Object);
    map.Remap(Char02LevelImage);
    map.Remap(Char02Object);
    map.Remap(Char03LevelImage);
    map.Remap(Char03Object);
    map.Remap(Char01ProgressText);
    map.Remap(Char02ProgressText);
    map.Remap(Char03ProgressText);
}

}  // namespace dh
