#pragma once
// A runtime for the tests of the road to a battle (level map, pre-battle screen, collection): an
// in-memory store, a silent audio output that records what played, the roll and click sounds, a
// small roster of characters with player and opponent templates sharing an icon, the game's log
// captured line by line, and frames at the game's fixed step of 1/60 s. Tests register the scenes
// they author; AddCatalogue puts the shared components of such a scene into it.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/AudioClipLibrary.h"
#include "platform/audio/NullAudioOutput.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/MemoryPreferenceStore.h"

namespace dh {
class SoundManager;
struct Picture;
}  // namespace dh

namespace dh::test {

struct RoadCharacter {
    std::string stem;  // "char07": key codes "char07_player" and "char07_enemy", icon "char07_icon"
    int health = 100;
    int mana = 50;
    int weaponMin = 5;
    int weaponMax = 8;
    std::vector<std::string> skills = {"skill_a", "skill_b", "skill_c"};
    bool secret = false;  // secret characters have no opponent template
};

class RoadTestWorld {
public:
    // char42 (the starting one) and char01 … char05, all ordinary.
    static std::vector<RoadCharacter> DefaultRoster();

    explicit RoadTestWorld(std::vector<RoadCharacter> roster = DefaultRoster());
    ~RoadTestWorld();
    RoadTestWorld(const RoadTestWorld&) = delete;
    RoadTestWorld& operator=(const RoadTestWorld&) = delete;

    MemoryPreferenceStore prefs;
    NullAudioOutput audio;
    AudioClipLibrary clips;
    Runtime rt;
    std::vector<std::string> log;
    std::vector<Object*> playerTemplates;
    std::vector<Object*> enemyTemplates;
    // Key and translation pairs the scenes' language store holds.
    std::vector<std::pair<std::string, std::string>> translations = {
        {"global_xp_bar_text", "XP: "},
        {"3_characters_count_window_main_text_1", "Opened:"},
        {"3_characters_count_window_main_text_2", "of"}};

    // A picture without a file; the same name gives the same picture.
    const Picture* Art(const std::string& name);
    const Picture* IconOf(const std::string& stem) { return Art(stem + "_icon"); }
    static std::string PlayerKey(const std::string& stem) { return stem + "_player"; }
    static std::string EnemyKey(const std::string& stem) { return stem + "_enemy"; }
    void SetCards(const std::string& stem, int count) { prefs.WriteInt(PlayerKey(stem), count); }

    // "GameData" with the catalogue, the skill icons and the experience component, and
    // "ThatLanguage" with the translations.
    void AddCatalogue(Scene& scene);
    // "SoundManager" with one roll, one roll-success and one click sound; effects play only while
    // "_soundsIsOn" is 1.
    SoundManager& AddSounds(Scene& scene);

    void Register(const std::string& name, std::function<void(Scene&)> builder);
    Scene& Open(const std::string& name);
    Scene& Active() const;
    std::string ActiveName() const;
    Object& Find(const std::string& name) const;

    void Frames(int count);
    void Advance(double seconds);
    double Now() const;

    int LogCount(const std::string& line) const;
    // Game times at which effect clips whose name starts with `prefix` were played.
    std::vector<double> PlayTimes(const std::string& prefix) const;

private:
    int sink_ = 0;
};

}  // namespace dh::test
