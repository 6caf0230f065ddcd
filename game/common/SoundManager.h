#pragma once
// Plays the game's nine sound effects, each drawn at random from its own list of clips and
// played over whatever its source already plays. The sound switch is read from the store at
// every call, so turning effects off in the settings silences the very next one.
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"

namespace dh {

class SoundManager : public Component {
public:
    AudioSource* BaseAttackAudioSource = nullptr;
    std::vector<const AudioClip*> BaseAttackSFX;
    AudioSource* LastHitAudioSource = nullptr;
    std::vector<const AudioClip*> LastHitSFX;
    AudioSource* HealAudioSource = nullptr;
    std::vector<const AudioClip*> HealSFX;
    AudioSource* SkillAudioSource = nullptr;
    std::vector<const AudioClip*> SkillSFX;
    AudioSource* EndWindowAudioSource = nullptr;
    std::vector<const AudioClip*> EndWindowSFX;
    AudioSource* RollSuccessAudioSource = nullptr;
    std::vector<const AudioClip*> RollSuccessSFX;
    AudioSource* RollAudioSource = nullptr;
    std::vector<const AudioClip*> RollSFX;
    AudioSource* ClickAudioSource = nullptr;
    std::vector<const AudioClip*> ClickSFX;
    AudioSource* HeavyDamageAudioSource = nullptr;
    std::vector<const AudioClip*> HeavyDamageSFX;

    void PlayBasicAttackSFX() { PlayFrom(BaseAttackAudioSource, BaseAttackSFX); }
    void PlayLastHitSFX() { PlayFrom(LastHitAudioSource, LastHitSFX); }
    void PlayHealSFX() { PlayFrom(HealAudioSource, HealSFX); }
    void PlaySkillSFX() { PlayFrom(SkillAudioSource, SkillSFX); }
    void PlayEndWindowSFX() { PlayFrom(EndWindowAudioSource, EndWindowSFX); }
    void PlayRollSuccessSFX() { PlayFrom(RollSuccessAudioSource, RollSuccessSFX); }
    void PlayRollSFX() { PlayFrom(RollAudioSource, RollSFX); }
    void PlayClickSFX() { PlayFrom(ClickAudioSource, ClickSFX); }
    void PlayHeavyDamageSFX() { PlayFrom(HeavyDamageAudioSource, HeavyDamageSFX); }

    void RemapReferences(const ReferenceMap& map) override;

private:
    // An empty list plays nothing rather than drawing from nothing.
    static void PlayFrom(AudioSource* source, const std::vector<const AudioClip*>& clips);
};

}  // namespace dh
