/*
 * Sets up a runtime with in-memory services and character templates, then lets a test open scenes
 * on it and step time. The constructor installs the stores and the log sink before it builds the
 * templates, so they are in place from the start. Scene builders handed to Register can call
 * AddCatalogue and AddSounds, which read the template lists, translations and clips at that
 * moment; a test that changes them does so before Open. Frames and Advance then move the clock,
 * while LogCount and PlayTimes read back what was gathered on the way.
 */
#include "game/support/RoadTestWorld.h"

#include <stdexcept>

#include "game/battle/EnemyController.h"
#include "game/battle/PlayerController.h"
#include "game/common/CharacterAvatarFiller.h"
#include "game/common/CharactersData.h"
#include "game/common/SkillData.h"
#include "game/common/SoundManager.h"
#include "game/common/ThatLanguage.h"
#include "game/common/XPLevelLoader.h"
#include "platform/assets/PictureLibrary.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/TemplateStore.h"

namespace dh::test {

namespace {
constexpr double kStep = 1.0 / 60.0;

// The sample count is cut to a whole number; 0.1 s gives a tenth of the clip's sample rate, all
// zeros, so the clip has a length but no sound.
AudioClip Silence(const std::string& name, double seconds) {
    AudioClip clip;
    clip.name = name;
    clip.samples.assign(std::size_t(seconds * clip.sampleRate), 0.0f);
    return clip;
}
}  // namespace

std::vector<RoadCharacter> RoadTestWorld::DefaultRoster() {
    std::vector<RoadCharacter> roster = {{"char42"}};
    for (const char* stem : {"char01", "char02", "char03", "char04", "char05"})
        roster.push_back({stem});
    return roster;
}

RoadTestWorld::RoadTestWorld(std::vector<RoadCharacter> roster) {
    rt.SetPrefs(&prefs);
    rt.SetAudio(&audio);
    for (const char* name : {"sfx_roll_1", "sfx_rollsuccess_1", "sfx_click_1"})
        clips.Add(Silence(name, 0.1));
    rt.SetClips(&clips);
    // The sink holds `this` and appends to `log`, so the world must stay at one address; the
    // deleted copy operations see to that.
    sink_ = Log::AddSink([this](std::string_view line) { log.emplace_back(line); });

    for (const RoadCharacter& c : roster) {
        Object& player = rt.Templates().NewTemplate(PlayerKey(c.stem));
        PlayerController& fighter = player.Add<PlayerController>();
        fighter.CharacterKeyCode = PlayerKey(c.stem);
        fighter.PlayerHealth = c.health;
        fighter.PlayerMana = c.mana;
        fighter.BaseWeaponDamageMin = c.weaponMin;
        fighter.BaseWeaponDamageMax = c.weaponMax;
        fighter.CharacterSkills = c.skills;
        fighter.IsSecretChar = c.secret;
        player.Add<CharacterAvatarFiller>().CharacterIconSprite = IconOf(c.stem);
        playerTemplates.push_back(&player);
        // Skipping the opponent shifts the lists against each other: with a secret character
        // second of three, the third is playerTemplates[2] but enemyTemplates[1]. Match them by
        // key code, not by index.
        if (c.secret)
            continue;
        Object& enemy = rt.Templates().NewTemplate(EnemyKey(c.stem));
        EnemyController& opponent = enemy.Add<EnemyController>();
        opponent.CharacterKeyCode = EnemyKey(c.stem);
        opponent.PlayerHealth = c.health;
        enemy.Add<CharacterAvatarFiller>().CharacterIconSprite = IconOf(c.stem);
        enemyTemplates.push_back(&enemy);
    }
}

RoadTestWorld::~RoadTestWorld() {
    // The scenes go before the services and the log they may still use.
    rt.Scenes().CloseAll();
    // `log` is declared after `rt` and so is destroyed before it. With the sink still attached, a
    // line logged during the runtime's own teardown would be written into a dead vector.
    Log::RemoveSink(sink_);
}

const Picture* RoadTestWorld::Art(const std::string& name) {
    return rt.Pictures().Define(name);
}

void RoadTestWorld::AddCatalogue(Scene& scene) {
    Object& data = scene.NewObject("GameData");
    CharactersData& characters = data.Add<CharactersData>();
    characters.AllPlayerCharactersPrefabs = playerTemplates;
    characters.AllEnemyCharactersPrefabs = enemyTemplates;
    data.Add<SkillData>().AllSkillIcons = {Art("skill_a"), Art("skill_b"), Art("skill_c"), Art("skill_d")};
    data.Add<XPLevelLoader>().LevelsRankSprites = {Art("rank_01"), Art("rank_02"), Art("rank_03")};
    // LoadMe takes two parallel lists, so the pairs are split in order: keys[0]
    // "global_xp_bar_text" belongs to texts[0] "XP: ".
    std::vector<std::string> keys, texts;
    for (const auto& [key, text] : translations) {
        keys.push_back(key);
        texts.push_back(text);
    }
    scene.NewObject("ThatLanguage").Add<ThatLanguage>().LoadMe(keys, texts);
}

SoundManager& RoadTestWorld::AddSounds(Scene& scene) {
    Object& host = scene.NewObject("SoundManager");
    SoundManager& sounds = host.Add<SoundManager>();
    sounds.RollAudioSource = &host.AddChild("RollAudioSource").Add<AudioSource>();
    // The names must be among those the constructor put into `clips`.
    sounds.RollSFX = {clips.Get("sfx_roll_1")};
    sounds.RollSuccessAudioSource = &host.AddChild("RollSuccessAudioSource").Add<AudioSource>();
    sounds.RollSuccessSFX = {clips.Get("sfx_rollsuccess_1")};
    sounds.ClickAudioSource = &host.AddChild("ClickAudioSource").Add<AudioSource>();
    sounds.ClickSFX = {clips.Get("sfx_click_1")};
    return sounds;
}

void RoadTestWorld::Register(const std::string& name, std::function<void(Scene&)> builder) {
    rt.Scenes().Register(name, std::move(builder));
}

Scene& RoadTestWorld::Open(const std::string& name) {
    rt.Scenes().OpenNow(name);
    return Active();
}

// Needs an open scene, since the pointer is dereferenced directly. The cast lets const queries go
// through the runtime's accessors.
Scene& RoadTestWorld::Active() const {
    return *const_cast<Runtime&>(rt).Scenes().ActiveScene();
}

std::string RoadTestWorld::ActiveName() const {
    return const_cast<Runtime&>(rt).Scenes().ActiveSceneName();
}

Object& RoadTestWorld::Find(const std::string& name) const {
    Object* o = Active().FindObject(name);
    // Throwing ends the test with the object and scene named, instead of a null dereference
    // further on.
    if (!o)
        throw std::runtime_error("no object " + name + " in " + ActiveName());
    return *o;
}

void RoadTestWorld::Frames(int count) {
    for (int i = 0; i < count; ++i)
        rt.Frame(kStep);
}

void RoadTestWorld::Advance(double seconds) {
    // The small slack absorbs the rounding of summed 1/60 steps, which could otherwise cost one
    // frame too many. Advance(0.5) runs 30 frames, Advance(0.51) runs 31 and Advance(0) none.
    double until = Now() + seconds - 1e-9;
    while (Now() < until)
        rt.Frame(kStep);
}

double RoadTestWorld::Now() const {
    return const_cast<Runtime&>(rt).Clock().Now();
}

int RoadTestWorld::LogCount(const std::string& line) const {
    int n = 0;
    for (const std::string& l : log)
        n += l == line ? 1 : 0;
    return n;
}

std::vector<double> RoadTestWorld::PlayTimes(const std::string& prefix) const {
    std::vector<double> times;
    for (const auto& played : audio.History()) {
        // Only the start of the name is compared: "sfx_roll" matches both "sfx_roll_1" and
        // "sfx_rollsuccess_1", while "sfx_roll_" picks out the plain roll.
        if (!played.music && played.clip.rfind(prefix, 0) == 0)
            times.push_back(played.time);
    }
    return times;
}

}  // namespace dh::test
