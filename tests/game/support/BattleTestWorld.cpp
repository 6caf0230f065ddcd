/*
 * Builds a self-contained battle for tests. The constructor plugs the store, audio and clips into
 * the runtime, creates the fighter and particle templates, then registers "Battle" with a builder.
 * Opening that scene runs the builder, which hands the templates and skills to the game's own
 * scene code and then overwrites the scene's data with the values of the setup. The accessors look
 * their object up in the active scene on each call and do not check for a missing one, so the
 * scene must be open before they are used. Time moves only when a test asks for frames.
 */
#include "game/support/BattleTestWorld.h"

#include <cmath>

#include "game/battle/AttackButton.h"
#include "game/battle/DataBoxCollect.h"
#include "game/battle/EnemyController.h"
#include "game/battle/EnemySkillsFiller.h"
#include "game/battle/PlayerController.h"
#include "game/battle/SkillPlayer.h"
#include "game/battle/SkillsFiller.h"
#include "game/battle/SkillsManager.h"
#include "game/battle/ValueBar.h"
#include "game/common/CameraShake.h"
#include "game/common/CharacterAvatarFiller.h"
#include "game/common/CharactersData.h"
#include "game/common/DataBox.h"
#include "game/common/LevelToPreSceneDataBox.h"
#include "game/common/SoundManager.h"
#include "game/common/XPLevelLoader.h"
#include "platform/anim/Animator.h"
#include "platform/assets/PictureLibrary.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/world/ParticleEffect.h"
#include "scenes/GameScene.h"

namespace dh::test {

namespace {
constexpr double kStep = 1.0 / 60.0;

// A controller that holds the rest pose: parameters and triggers stay readable by the tests.
std::shared_ptr<const AnimatorController> RestOnly() {
    auto controller = std::make_shared<AnimatorController>();
    controller->AddState("Idle", nullptr);
    return controller;
}

// A template because both controllers are filled through the same field names. Skills are not part
// of the stats: the player's list is set apart, in BuildTemplates.
template <class Fighter>
void Fill(Fighter& f, const BattleFighterStats& s) {
    f.PlayerHealth = s.health;
    f.PlayerMana = s.mana;
    f.BaseWeaponDamageMin = s.weaponMin;
    f.BaseWeaponDamageMax = s.weaponMax;
    f.BaseWeaponAddMana = s.addMana;
    f.HealDamageMin = s.healMin;
    f.HealDamageMax = s.healMax;
    f.HealManaPrice = s.healPrice;
}
}  // namespace

BattleTestWorld::BattleTestWorld(BattleSetup setup) : setup_(std::move(setup)) {
    rt.SetPrefs(&prefs);
    rt.SetAudio(&audio);
    rt.SetClips(&clips);
    // A fixed seed gives the random rolls the same sequence in each new world, so a test can be
    // repeated.
    rt.Rng().Seed(7);
    rt.Clock().SetTargetFrameRate(60);
    // With sounds off the key is not written at all, rather than set to 0, so the battle then
    // starts from a store without it.
    if (setup_.soundsOn)
        prefs.WriteInt("_soundsIsOn", 1);
    // The samples are all zero because tests look only at which clip played and when. The names
    // matter: "sfx_attack_1" is what a search for the prefix "sfx_attack" finds.
    for (const char* name : {"sfx_attack_1", "sfx_lasthit_1", "sfx_heal_1", "sfx_skill_1", "sfx_endwindow_1",
                             "sfx_rollsuccess_1", "sfx_roll_1", "sfx_click_1", "sfx_heavy_1"}) {
        AudioClip clip;
        clip.name = name;
        clip.samples.assign(441, 0.0f);
        clips.Add(clip);
    }
    // The templates come before any opening of the scene, since Author passes their pointers on.
    // The registered builder holds this world's address, so the world must stay where it is.
    BuildTemplates();
    rt.Scenes().Register("Battle", [this](Scene& scene) { Author(scene); });
}

BattleTestWorld::~BattleTestWorld() {
    // Closes the scenes while the setup and the template pointers still exist. Members die in
    // reverse order of declaration, so by the time the runtime itself is destroyed those are
    // already gone.
    rt.Scenes().CloseAll();
}

Scene& BattleTestWorld::Open() {
    rt.Scenes().OpenNow("Battle");
    return GetScene();
}

void BattleTestWorld::BuildTemplates() {
    TemplateStore& templates = rt.Templates();
    PictureLibrary& pictures = rt.Pictures();
    // Made first because both fighters below keep a pointer to this one template.
    Object& hit = templates.NewTemplate("HitParticles");
    hit.Add<ParticleEffect>().count = 4;

    Object& player = templates.NewTemplate(setup_.playerKey);
    player.localPosition = {-3, -2, 0};
    PlayerController& pc = player.Add<PlayerController>();
    player.Add<CharacterAvatarFiller>().CharacterIconSprite = pictures.Define("hero_icon");
    pc.PlayerAnimator = &player.Add<Animator>(RestOnly());
    Object& playerBody = player.AddChild("Body");
    playerBody.localPosition = {0, 1.5f, 0};
    pc.BodyAnimator = &playerBody.Add<Animator>(RestOnly());
    pc.Body = &playerBody;
    pc.CharacterKeyCode = setup_.playerKey;
    pc.HitParticles = &hit;
    pc.CharacterSkills = setup_.playerSkills;
    Fill(pc, setup_.player);
    playerTemplate_ = &player;

    Object& enemy = templates.NewTemplate(setup_.enemyKey);
    enemy.localPosition = {3, -2, 0};
    EnemyController& ec = enemy.Add<EnemyController>();
    enemy.Add<CharacterAvatarFiller>().CharacterIconSprite = pictures.Define("foe_icon");
    ec.PlayerAnimator = &enemy.Add<Animator>(RestOnly());
    Object& enemyBody = enemy.AddChild("Body");
    enemyBody.localPosition = {0, 1.5f, 0};
    ec.EnemyBodyAnimator = &enemyBody.Add<Animator>(RestOnly());
    ec.Body = &enemyBody;
    ec.CharacterKeyCode = setup_.enemyKey;
    ec.HitParticles = &hit;
    Fill(ec, setup_.enemy);
    enemyTemplate_ = &enemy;

    // One template per skill, even for a skill without particles, so that index i here is the same
    // skill as index i in the setup. CreateSkills relies on that match.
    for (const BattleTestSkill& skill : setup_.skills) {
        Object& fx = templates.NewTemplate(skill.key + "_fx");
        fx.localPosition = {2, 1, 5};
        fx.Add<ParticleEffect>().count = 3;
        particleTemplates_.push_back(&fx);
    }
}

// Makes one side's skill objects as children of its manager, in the order of the setup. Both sides
// use the same object names, so only the manager's name tells the copies apart.
std::vector<Object*> BattleTestWorld::CreateSkills(Scene& scene, Object& manager) {
    // The opponent's copies are priced out of reach unless the test lowers the extra.
    bool enemySide = manager.name == "EnemySM";
    std::vector<Object*> objects;
    for (std::size_t i = 0; i < setup_.skills.size(); ++i) {
        const BattleTestSkill& s = setup_.skills[i];
        Object& o = scene.NewObject(s.key, &manager);
        SkillPlayer& skill = o.Add<SkillPlayer>();
        skill.SkillKeyCode = s.key;
        skill.SkillDamageMin = s.damageMin;
        skill.SkillDamageMax = s.damageMax;
        skill.SkillReloadTime = s.reload;
        // With the default extra of 1000, skill_a costs the player 10 and the opponent 1010,
        // against a default mana of 50.
        skill.SkillManaPrice = s.price + (enemySide ? setup_.enemySkillPriceExtra : 0);
        skill.WaitToPlaySkillTime = s.waitToPlay;
        skill.WaitToHitDamage = s.waitToHit;
        skill.ParticlesSpawnTime = s.particlesTime;
        skill.CameraShakeDuration = s.shake;
        skill.SkillIconImage = rt.Pictures().Define(s.key);
        if (s.particles)
            skill.SkillParticles = {particleTemplates_[i]};
        o.Add<Animator>(RestOnly());
        objects.push_back(&o);
    }
    return objects;
}

void BattleTestWorld::Author(Scene& scene) {
    // The game's own battle scene, around this world's characters and skills.
    BattleSceneContent content;
    // The lists hold exactly the two templates of this world, whose key codes are the ones written
    // into the DataBox below.
    content.addCharactersData = [this](Object& host) {
        CharactersData& characters = host.Add<CharactersData>();
        characters.AllPlayerCharactersPrefabs = {playerTemplate_};
        characters.AllEnemyCharactersPrefabs = {enemyTemplate_};
    };
    content.createSkillObjects = [this](Scene& s, Object& manager) { return CreateSkills(s, manager); };
    // Has to come before the lookups that follow, which expect the objects it creates.
    BuildBattleScene(scene, content);

    DataBox& data = *scene.Find<DataBox>(true);
    data.PlayerCharacterKeyCode = setup_.playerKey;
    data.EnemyCharacterKeyCode = setup_.enemyKey;
    data.BGSprite = rt.Pictures().Define("bg_test");
    LevelToPreSceneDataBox& level = *scene.Find<LevelToPreSceneDataBox>(true);
    level.EnemyMultiCoefLevel = setup_.enemyLevel;
    // The fighters and the background are given through the DataBox above; of the level data only
    // the strength is filled, and the rest is emptied.
    level.EnemyCharacterKeyCode = {};
    level.BGSprites = {};
    scene.FindObject("AttackButton")->Get<AttackButton>()->ButtonReloadTime = setup_.attackReload;
    scene.FindObject("HealButton")->Get<AttackButton>()->ButtonReloadTime = setup_.healReload;
    // Runs last so that a test can override anything set above, such as the reload times.
    if (setup_.author)
        setup_.author(scene);
}

// The reference belongs to the scene that is active now; fetch it again after opening another one.
PlayerController& BattleTestWorld::Player() const {
    return *GetScene().Find<PlayerController>();
}
EnemyController& BattleTestWorld::Enemy() const {
    return *GetScene().Find<EnemyController>();
}

// The heal button carries the same component type, so this serves both "AttackButton" and
// "HealButton".
AttackButton& BattleTestWorld::Action(const std::string& buttonName) const {
    return *GetScene().FindObject(buttonName)->Get<AttackButton>();
}

bool BattleTestWorld::Press(const std::string& buttonName) const {
    return GetScene().FindObject(buttonName)->Get<Button>()->Press();
}

CameraShake& BattleTestWorld::Shake() const {
    return *GetScene().Find<CameraShake>();
}

// The path through the manager selects the player's copy; the bare key would fit the opponent's
// object just as well.
SkillPlayer& BattleTestWorld::PlayerSkill(const std::string& key) const {
    return *GetScene().FindObject("PlayerSM/" + key)->Get<SkillPlayer>();
}

SkillPlayer& BattleTestWorld::EnemySkill(const std::string& key) const {
    return *GetScene().FindObject("EnemySM/" + key)->Get<SkillPlayer>();
}

Image& BattleTestWorld::ImageOn(const std::string& objectName) const {
    return *GetScene().FindObject(objectName)->Get<Image>();
}

std::string BattleTestWorld::TextOf(const std::string& objectName) const {
    return GetScene().FindObject(objectName)->GetInChildren<Text>(true)->text;
}

void BattleTestWorld::Frames(int count) {
    for (int i = 0; i < count; ++i)
        rt.Frame(kStep);
}

void BattleTestWorld::Advance(double seconds) {
    // The small slack absorbs rounding in the summed frame times, which could otherwise cost one
    // frame too many. Whole frames are run, so asking for 0.01 s still moves the clock by a full
    // step, while 0 runs none.
    double until = rt.Clock().Now() + seconds - 1e-9;
    while (rt.Clock().Now() < until)
        rt.Frame(kStep);
}

int BattleTestWorld::Played(const std::string& prefix) const {
    return int(PlayTimes(prefix).size());
}

std::vector<double> BattleTestWorld::PlayTimes(const std::string& prefix) const {
    std::vector<double> times;
    for (const NullAudioOutput::Played& p : audio.History()) {
        // A search that may match only at position 0 is a test for "starts with". Music is left
        // out, and an empty prefix matches every effect.
        if (!p.music && p.clip.rfind(prefix, 0) == 0)
            times.push_back(p.time);
    }
    return times;
}

int BattleTestWorld::CountObjects(const std::string& name) const {
    int count = 0;
    // Adds 1 for each match; objects already marked destroyed but still visited do not count.
    GetScene().ForEachObject([&](Object& o) { count += o.name == name && !o.IsDestroyed(); });
    return count;
}

// The condition is tested before the first frame, so the result is 0 if it already holds. The
// result does not tell success from running out of time; a caller that needs to know must test the
// condition again.
double RunUntil(BattleTestWorld& world, const std::function<bool()>& done, double maxSeconds) {
    double start = world.rt.Clock().Now();
    while (!done() && world.rt.Clock().Now() - start < maxSeconds)
        world.Frames(1);
    return world.rt.Clock().Now() - start;
}

}  // namespace dh::test
