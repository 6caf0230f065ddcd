#pragma once
// The game's characters and skills as the scenes use them: read and checked from content/ once
// per run, with the character templates built into the runtime's template store. Any scene that
// deals with characters puts a CharactersData (and a SkillData) filled from here into itself;
// the battle also takes its skill objects from here. The content lives as long as the runtime's
// templates, so a new runtime (a test's) loads its own.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/PictureLibrary.h"
#include "scenes/content/CharacterTemplateBuilder.h"
#include "scenes/content/ContentLoader.h"
#include "scenes/content/SecretsLoader.h"
#include "scenes/content/SkillObjectBuilder.h"

namespace dh {

class CharactersData;
class Object;
class Runtime;
class Scene;
class SkillData;

class GameContent {
public:
    // The content of the current runtime, loaded from its content folder on first use.
    static const GameContent& Get();
    // Loads `contentDir` into `runtime` (its pictures, its templates). Warnings() says what was
    // wrong; whatever was sound is usable.
    static std::shared_ptr<GameContent> Load(Runtime& runtime, const std::filesystem::path& contentDir);

    const ContentLoader& Definitions() const { return loader_; }
    // Every problem of the character, skill, secret and battle animation files,
    // "file:line: message".
    const std::vector<std::string>& Warnings() const { return warnings_; }

    // In avatar-number order; secret characters have no opponent template.
    const std::vector<Object*>& PlayerTemplates() const { return playerTemplates_; }
    const std::vector<Object*>& EnemyTemplates() const { return enemyTemplates_; }
    // The codes of the language files the game offers, sorted: as many as the main menu has
    // buttons for (the rest are refused with a warning).
    const std::vector<std::string>& Languages() const { return languages_; }
    // The secret characters and their feats, in the order of secrets.json.
    const std::vector<SecretDefinition>& Secrets() const { return secrets_; }
    // The rank badges rank_01, rank_02, … as far as they exist.
    const std::vector<const Picture*>& RankBadges() const { return rankBadges_; }

    // The content version a battle fought with this content records (BattleRecorder::VersionOf
    // of the battle scene), which every progress event carries: found once, from a battle scene
    // built aside and never opened.
    const std::string& BattleContentVersion() const;

    CharactersData& AddCharactersData(Object& host) const;
    SkillData& AddSkillData(Object& host) const;
    // One object for every skill of the catalogue, as children of `parent`.
    std::vector<Object*> CreateSkillObjects(Scene& scene, Object& parent) const;

private:
    GameContent(TemplateStore& templates, const PictureLibrary& pictures)
        : skillBuilder_(templates, pictures) {}
    void Build(Runtime& runtime, const std::filesystem::path& contentDir);
    FighterControllers LoadFighterAnimations(const std::filesystem::path& contentDir);

    ContentLoader loader_;
    std::vector<std::string> warnings_;
    std::vector<Object*> playerTemplates_;
    std::vector<Object*> enemyTemplates_;
    std::vector<const Picture*> rankBadges_;
    std::vector<SecretDefinition> secrets_;
    std::vector<std::string> languages_;
    std::vector<const Picture*> skillIcons_;
    SkillObjectBuilder skillBuilder_;
    mutable std::string battleContentVersion_;
};

}  // namespace dh
