/*
 * Loads a content folder's characters, skills, secrets, languages and fighter animations and gives
 * scenes the templates, icons and badges made from them. Get looks for a holder in the runtime's
 * template store and, finding none, calls Load, whose Build fills the lists. Build's order
 * matters: pictures are scanned before definitions are checked against them, and characters are
 * read before the secrets and templates that need them. Problems join one list of warnings and do
 * not stop the load.
 */
#include "scenes/content/GameContent.h"

#include <cstdio>

#include "game/battle/BattleRecorder.h"
#include "game/common/CharactersData.h"
#include "game/common/Languages.h"
#include "game/common/SkillData.h"
#include "platform/anim/AnimationLibrary.h"
#include "platform/assets/TextFiles.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/TemplateStore.h"
#include "scenes/GameScene.h"
#include "scenes/MainMenu.h"

namespace dh {

namespace {
constexpr const char* kHolderName = "GameContent";
constexpr const char* kFighterAnimations = "animations/battle_fighters.json";

// Keeps the content alive in the runtime's template store: it goes when the templates it built
// go, and a test's new runtime starts without it.
class ContentHolder : public Component {
public:
    std::shared_ptr<GameContent> content;
};
}  // namespace

// The holder is added only after Load returns, so code reached from Load must not call Get: it
// would find no holder and start a second load.
const GameContent& GameContent::Get() {
    Runtime& runtime = Runtime::Current();
    if (Object* holder = runtime.Templates().Find(kHolderName)) {
        if (ContentHolder* held = holder->Get<ContentHolder>(); held && held->content)
            return *held->content;
    }
    std::shared_ptr<GameContent> content = Load(runtime, runtime.Texts().ContentDir());
    Object& holder = runtime.Templates().NewTemplate(kHolderName);
    holder.Add<ContentHolder>().content = content;
    return *content;
}

// An empty string means "not worked out yet", so the battle scene is built on the first call and
// later calls return the stored text.
const std::string& GameContent::BattleContentVersion() const {
    if (battleContentVersion_.empty()) {
        Scene battle("BattleContentVersion", -1);
        BuildGameScene(battle);
        battleContentVersion_ = BattleRecorder::VersionOf(battle);
    }
    return battleContentVersion_;
}

// Does not register the result: each call builds its own templates, and only Get shares one
// content between callers.
std::shared_ptr<GameContent> GameContent::Load(Runtime& runtime, const std::filesystem::path& contentDir) {
    std::shared_ptr<GameContent> content(new GameContent(runtime.Templates(), runtime.Pictures()));
    content->Build(runtime, contentDir);
    return content;
}

FighterControllers GameContent::LoadFighterAnimations(const std::filesystem::path& contentDir) {
    AnimationLibrary library;
    library.LoadFile(contentDir / kFighterAnimations);
    for (const std::string& problem : library.Problems())
        warnings_.push_back(problem);
    FighterControllers controllers;
    controllers.playerActions = library.Controller("battle_player_actions");
    controllers.playerBody = library.Controller("battle_player_body");
    controllers.enemyActions = library.Controller("battle_enemy_actions");
    controllers.enemyBody = library.Controller("battle_enemy_body");
    // A missing controller is reported but still returned empty, so one bad animation does not
    // keep the characters from loading.
    for (const auto* controller : {&controllers.playerActions, &controllers.playerBody,
                                   &controllers.enemyActions, &controllers.enemyBody}) {
        if (!*controller)
            warnings_.push_back(std::string(kFighterAnimations) + ":0: a fighter controller is missing");
    }
    return controllers;
}

void GameContent::Build(Runtime& runtime, const std::filesystem::path& contentDir) {
    PictureLibrary& pictures = runtime.Pictures();
    // The app scans the art at start; a test's runtime has not, and a second scan adds nothing.
    pictures.ScanFolder((contentDir / "art").string());
    loader_.LoadFolder(contentDir);
    loader_.CheckPictures(pictures);
    // This assignment replaces the whole list, so it has to come before the steps below that
    // append to it.
    warnings_ = loader_.Warnings();
    SecretsLoader secrets(loader_.Characters(), &pictures);
    secrets.LoadFolder(contentDir);
    secrets_ = secrets.Secrets();
    warnings_.insert(warnings_.end(), secrets.Warnings().begin(), secrets.Warnings().end());
    // Codes past the menu's room are refused in the order given: with room for three, a fourth
    // code gets a warning instead of a button.
    for (const std::string& code : Languages::Codes(TextFiles(contentDir))) {
        if (int(languages_.size()) < MainMenuLanguageRoom) {
            languages_.push_back(code);
            continue;
        }
        std::string warning = Languages::kFilePrefix + code + ":1: the main menu has room for " +
                              std::to_string(MainMenuLanguageRoom) + " languages; this one is left out";
        Log::Write(warning);
        warnings_.push_back(std::move(warning));
    }
    FighterControllers controllers = LoadFighterAnimations(contentDir);

    TemplateStore& templates = runtime.Templates();
    Object& hitParticles = CharacterTemplateBuilder::BuildHitParticles(templates, pictures);
    CharacterTemplateBuilder characters(templates, pictures, controllers, &hitParticles);
    // The two lists do not share indexes: for A, secret B and C, C is at 2 among the players but
    // at 1 among the enemies.
    for (const CharacterDefinition& character : loader_.Characters()) {
        playerTemplates_.push_back(&characters.BuildPlayer(character));
        if (!character.secret)
            enemyTemplates_.push_back(&characters.BuildEnemy(character));
    }
    // The builder's prepared entries point at these definitions, so the loader's skill list must
    // not change afterwards.
    skillBuilder_.Prepare(loader_.Skills());
    // A skill without an icon picture is skipped, so a place in this list need not match the place
    // in the catalogue.
    for (const SkillDefinition& skill : loader_.Skills()) {
        if (pictures.Has(skill.key))
            skillIcons_.push_back(pictures.Get(skill.key));
    }
    // Stops at the first gap: with rank_01, rank_02 and rank_04 present, two badges are kept, and
    // the badge of a level is at level - 1.
    for (int level = 1;; ++level) {
        char name[16];
        std::snprintf(name, sizeof name, "rank_%02d", level);
        if (!pictures.Has(name))
            break;
        rankBadges_.push_back(pictures.Get(name));
    }
}

CharactersData& GameContent::AddCharactersData(Object& host) const {
    CharactersData& data = host.Add<CharactersData>();
    data.AllEnemyCharactersPrefabs = enemyTemplates_;
    data.AllPlayerCharactersPrefabs = playerTemplates_;
    return data;
}

SkillData& GameContent::AddSkillData(Object& host) const {
    SkillData& data = host.Add<SkillData>();
    data.AllSkillIcons = skillIcons_;
    return data;
}

std::vector<Object*> GameContent::CreateSkillObjects(Scene& scene, Object& parent) const {
    return skillBuilder_.CreateSkillObjects(scene, parent);
}

}  // namespace dh
