#pragma once
// The game's battle scene (its own builder) around small content of the tests' own: one player
// template and one opponent template with round numbers and a few test skills on both sides, and
// one clip per sound effect. The runtime uses an in-memory store and a silent audio output that
// records what played; frames run at the game's fixed step of 1/60 s.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClipLibrary.h"
#include "platform/audio/NullAudioOutput.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/MemoryPreferenceStore.h"

namespace dh {
class AttackButton;
class Button;
class CameraShake;
class EnemyController;
class Image;
class PlayerController;
class SkillPlayer;
class Text;
}  // namespace dh

namespace dh::test {

struct BattleFighterStats {
    int health = 100;
    int mana = 50;
    int weaponMin = 5;
    int weaponMax = 8;
    int addMana = 5;
    int healMin = 10;
    int healMax = 20;
    int healPrice = 20;
};

struct BattleTestSkill {
    std::string key;
    int damageMin = 10;
    int damageMax = 11;
    int reload = 4;
    int price = 10;
    float waitToPlay = 0.2f;
    float waitToHit = 0.5f;
    float particlesTime = 0.4f;
    float shake = 0.3f;
    bool particles = true;
};

struct BattleSetup {
    std::string playerKey = "hero_player";
    std::string enemyKey = "foe_enemy";
    BattleFighterStats player;
    // An opponent that only swings its weapon: its heal and skills cost more than it can hold.
    BattleFighterStats enemy{100, 50, 5, 8, 5, 10, 20, 1000};
    std::vector<BattleTestSkill> skills = {{"skill_a", 10, 11, 4, 10, 0.2f, 0.5f, 0.4f, 0.3f, true},
                                           {"skill_b", 20, 21, 6, 30, 0.1f, 0.6f, 0.3f, 0.2f, false},
                                           {"skill_c", 7, 8, 3, 15, 0.0f, 0.3f, 0.2f, 0.1f, true}};
    // Prices the opponent's skills out of reach unless a test lowers it.
    int enemySkillPriceExtra = 1000;
    std::vector<std::string> playerSkills = {"skill_a", "skill_b", "skill_c"};
    int enemyLevel = 0;
    float attackReload = 0.7f;
    float healReload = 8.0f;
    // Sound effects on ("_soundsIsOn" = 1) unless a test says otherwise.
    bool soundsOn = true;
    // Runs on the scene after it is authored and before it starts.
    std::function<void(Scene&)> author;
};

class BattleTestWorld {
public:
    explicit BattleTestWorld(BattleSetup setup = {});
    ~BattleTestWorld();

    MemoryPreferenceStore prefs;
    NullAudioOutput audio;
    AudioClipLibrary clips;
    Runtime rt;

    // Opens the battle scene; the constructor does not, so a test can write the store first.
    Scene& Open();
    Scene& GetScene() const { return *const_cast<Runtime&>(rt).Scenes().ActiveScene(); }
    PlayerController& Player() const;
    EnemyController& Enemy() const;
    AttackButton& Action(const std::string& buttonName) const;
    bool Press(const std::string& buttonName) const;
    CameraShake& Shake() const;
    SkillPlayer& PlayerSkill(const std::string& key) const;
    SkillPlayer& EnemySkill(const std::string& key) const;
    Image& ImageOn(const std::string& objectName) const;
    std::string TextOf(const std::string& objectName) const;

    void Frames(int count);
    // Frames of 1/60 s until `seconds` of game time have passed.
    void Advance(double seconds);
    // How many effect clips whose name starts with `prefix` have played so far.
    int Played(const std::string& prefix) const;
    std::vector<double> PlayTimes(const std::string& prefix) const;
    int CountObjects(const std::string& name) const;

    const BattleSetup& Setup() const { return setup_; }

private:
    void BuildTemplates();
    void Author(Scene& scene);
    std::vector<Object*> CreateSkills(Scene& scene, Object& manager);

    BattleSetup setup_;
    Object* playerTemplate_ = nullptr;
    Object* enemyTemplate_ = nullptr;
    std::vector<Object*> particleTemplates_;
};

// Runs frames of `world` until `done` holds or `maxSeconds` pass; returns the seconds it took.
double RunUntil(BattleTestWorld& world, const std::function<bool()>& done, double maxSeconds);

}  // namespace dh::test
