/*
 * Turns a character entry into fighter templates in the TemplateStore. BuildPlayer and BuildEnemy
 * make a root, add the controller, avatar filler and action animator, let BuildRig hang the
 * pictures beneath, then copy the stats and point the controller at those parts. BuildRig returns
 * the body because the controller needs both the object and its Animator. BuildHitParticles is
 * static, so the burst can be made before a builder exists; the constructor takes a pointer to it,
 * and both build methods pass that pointer on to their fighter.
 */
#include "scenes/content/CharacterTemplateBuilder.h"

#include "game/battle/EnemyController.h"
#include "game/battle/PlayerController.h"
#include "game/common/CharacterAvatarFiller.h"
#include "platform/anim/Animator.h"
#include "platform/assets/PictureLibrary.h"
#include "platform/core/TemplateStore.h"
#include "platform/world/ParticleEffect.h"
#include "platform/world/SpriteRenderer.h"
#include "scenes/content/BattleStage.h"

namespace dh {

namespace {
// Has is asked first because Get logs a missing picture; here it just leaves the sprite null. The
// warning about a character's missing body or icon comes from ContentLoader::CheckPictures.
const Picture* PictureOrNull(const PictureLibrary& pictures, const std::string& name) {
    return pictures.Has(name) ? pictures.Get(name) : nullptr;
}
}  // namespace

Object& CharacterTemplateBuilder::BuildHitParticles(TemplateStore& templates,
                                                    const PictureLibrary& pictures) {
    Object& root = templates.NewTemplate("battle_hit_particles");
    ParticleEffect& burst = root.Add<ParticleEffect>();
    burst.sprite = PictureOrNull(pictures, "fx_hit");
    burst.count = 10;
    burst.startColor = {1, 0.86f, 0.55f, 1};
    // The end colour has no alpha and the end size is a fraction of the first, so the sparks fade
    // and shrink away instead of vanishing at full strength.
    burst.endColor = {0.91f, 0.27f, 0.23f, 0};
    burst.speedMin = 2;
    burst.speedMax = 5;
    burst.gravity = 7;
    burst.lifetime = 0.55f;
    burst.startSize = 0.32f;
    burst.endSize = 0.06f;
    // Well above the fighter's own layers, which use 5 to 7.
    burst.sortingOrder = 60;
    return root;
}

Object& CharacterTemplateBuilder::BuildRig(Object& root, const CharacterDefinition& character, bool mirrored,
                                           std::shared_ptr<const AnimatorController> bodyController) {
    // The pictures hang under a child of the root, so an action can move them while the root keeps
    // its place on the stage. Their layers come from sortingOrder and not from the order of
    // creation: body 5, aura 6, glow 7.
    Object& rig = root.AddChild("Rig");

    Object& glow = rig.AddChild("Glow");
    // The root stands at the feet, so 1.8 up is the middle of the 3.6 high body. With the feet at
    // -2.0 the centre lies at -0.2 and the head reaches 1.6.
    glow.localPosition = {0, BattleStage::BodyCentreAboveFeet, 0};
    SpriteRenderer& glowSprite = glow.Add<SpriteRenderer>();
    glowSprite.sprite = PictureOrNull(pictures_, "fx_heal");
    glowSprite.size = {3.2f, 3.2f};
    glowSprite.color = {0.36f, 0.78f, 0.35f, 0};
    // In front of the body (and of the arcane aura): a heal seen only around the edges of the
    // fighter was missed.
    glowSprite.sortingOrder = 7;
    // The glow is hidden twice, by being inactive and by an alpha of 0, so whatever shows it has
    // to change both. The aura below starts the same way.
    glow.SetActive(false);

    Object& body = rig.AddChild("Body");
    body.localPosition = {0, BattleStage::BodyCentreAboveFeet, 0};
    SpriteRenderer& bodySprite = body.Add<SpriteRenderer>();
    bodySprite.sprite = PictureOrNull(pictures_, character.BodyPicture());
    bodySprite.size = BattleStage::BodySize;
    // Both fighters use the same body picture; the opponent's is mirrored.
    bodySprite.flipX = mirrored;
    bodySprite.sortingOrder = 5;
    // The body has an Animator of its own beside the one on the root, which keeps hit reactions
    // apart from the actions that move the rig.
    body.Add<Animator>(std::move(bodyController));

    Object& aura = rig.AddChild("Aura");
    aura.localPosition = {0, BattleStage::BodyCentreAboveFeet, 0};
    SpriteRenderer& auraSprite = aura.Add<SpriteRenderer>();
    auraSprite.sprite = PictureOrNull(pictures_, "fx_arcane");
    auraSprite.size = {2.8f, 2.8f};
    auraSprite.color = {0.56f, 0.36f, 0.84f, 0};
    auraSprite.sortingOrder = 6;
    aura.SetActive(false);
    return body;
}

Object& CharacterTemplateBuilder::BuildPlayer(const CharacterDefinition& character) {
    Object& root = templates_.NewTemplate(character.PlayerKeyCode());
    root.localPosition = {-BattleStage::FighterX, BattleStage::FeetY, 0};
    PlayerController& fighter = root.Add<PlayerController>();
    root.Add<CharacterAvatarFiller>().CharacterIconSprite = PictureOrNull(pictures_, character.IconPicture());
    Animator& actions = root.Add<Animator>(controllers_.playerActions);
    Object& body = BuildRig(root, character, false, controllers_.playerBody);

    // The key code is also the template's name: for "char07" both are "char07_player".
    fighter.CharacterKeyCode = character.PlayerKeyCode();
    fighter.Body = &body;
    fighter.PlayerAnimator = &actions;
    fighter.BodyAnimator = body.Get<Animator>();
    fighter.PlayerHealth = character.health;
    fighter.BaseWeaponDamageMin = character.weaponDamageMin;
    // Upper bounds are copied as they stand and remain exclusive: 10 and 15 mean 10 to 14.
    fighter.BaseWeaponDamageMax = character.weaponDamageMax;
    fighter.BaseWeaponAddMana = character.weaponAddMana;
    fighter.HealDamageMin = character.healMin;
    fighter.HealDamageMax = character.healMax;
    fighter.HealManaPrice = character.healManaPrice;
    fighter.HitParticles = hitParticles_;
    fighter.PlayerMana = character.mana;
    // The skill list and the secret flag are set for the player alone; BuildEnemy passes on
    // neither.
    fighter.CharacterSkills = character.skills;
    fighter.IsSecretChar = character.secret;
    return root;
}

Object& CharacterTemplateBuilder::BuildEnemy(const CharacterDefinition& character) {
    Object& root = templates_.NewTemplate(character.EnemyKeyCode());
    // The same ground line as the player, at +3.4 instead of -3.4.
    root.localPosition = {BattleStage::FighterX, BattleStage::FeetY, 0};
    EnemyController& fighter = root.Add<EnemyController>();
    root.Add<CharacterAvatarFiller>().CharacterIconSprite = PictureOrNull(pictures_, character.IconPicture());
    Animator& actions = root.Add<Animator>(controllers_.enemyActions);
    Object& body = BuildRig(root, character, true, controllers_.enemyBody);

    fighter.CharacterKeyCode = character.EnemyKeyCode();
    fighter.EnemyBodyAnimator = body.Get<Animator>();
    fighter.HitParticles = hitParticles_;
    fighter.Body = &body;
    fighter.PlayerHealth = character.health;
    fighter.PlayerAnimator = &actions;
    fighter.BaseWeaponDamageMin = character.weaponDamageMin;
    fighter.BaseWeaponDamageMax = character.weaponDamageMax;
    fighter.BaseWeaponAddMana = character.weaponAddMana;
    fighter.HealDamageMin = character.healMin;
    fighter.HealDamageMax = character.healMax;
    fighter.HealManaPrice = character.healManaPrice;
    fighter.PlayerMana = character.mana;
    return root;
}

}  // namespace dh
