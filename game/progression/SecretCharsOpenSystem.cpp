#include "game/progression/SecretCharsOpenSystem.h"

#include <vector>

#include "game/common/CharactersData.h"
#include "game/common/Fighter.h"
#include "game/common/LevelLoader.h"
#include "game/common/SavedData.h"
#include "game/common/XPLevelLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Image.h"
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
// as it is.
bool OpenIfNoCards(const std::string& keyCode) {
    if (Store().ReadInt(saved::CardCountKey(keyCode)) != 0)
        return false;
    Store().WriteInt(saved::CardCountKey(keyCode), saved::kOpenedCardCount);
    return true;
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
    return Store().ReadInt(saved::kWinBattlesCount) >= kWinsNeeded;
}

bool SecretCharsOpenSystem::BattlesFeatMet() const {
    return Store().ReadInt(saved::kAllBattlesCount) >= kBattlesNeeded;
}

bool SecretCharsOpenSystem::LevelFeatMet() const {
    Scene* scene = GetScene();
    const CharactersData* characters = scene ? scene->Find<CharactersData>(true) : nullptr;
    const XPLevelLoader* xp = scene ? scene->Find<XPLevelLoader>(true) : nullptr;
    if (!characters || !xp)
        return false;
    for (const Object* playerTemplate : characters->AllPlayerCharactersPrefabs) {
        const PlayerFighter* player = playerTemplate ? playerTemplate->Get<PlayerFighter>() : nullptr;
        if (player && xp->GetCurrentLevelByKeyCode(player->CharacterKeyCode) >= kLevelNeeded)
            return true;
    }
    return false;
}

bool SecretCharsOpenSystem::GameSceneCharOpenChecker() {
    bool opened = false;
    if (BattlesFeatMet() && OpenIfNoCards(Char03KeyCode))
        opened = true;
    if (LevelFeatMet() && OpenIfNoCards(Char02KeyCode))
        opened = true;
    if (WinsFeatMet()) {
        Log::Write(std::to_string(Store().ReadInt(saved::CardCountKey(Char01KeyCode))));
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
    CheckChar01();
    CheckChar02();
    CheckChar03();
}

void SecretCharsOpenSystem::CheckChar01() {
    ShowGroup(WinsFeatMet(), Char01LevelImage, Char01Object, Char01KeyCode);
}

void SecretCharsOpenSystem::CheckChar02() {
    ShowGroup(LevelFeatMet(), Char02LevelImage, Char02Object, Char02KeyCode);
}

void SecretCharsOpenSystem::CheckChar03() {
    ShowGroup(BattlesFeatMet(), Char03LevelImage, Char03Object, Char03KeyCode);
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
}

}  // namespace dh
