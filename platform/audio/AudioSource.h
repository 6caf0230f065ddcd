#pragma once
// A player of sound on an object. An effect source plays clips once each, over whatever it
// already plays (PlayOneShot, or Play for its own `clip`); a music source (`isMusic`) plays its
// `clip` on the output's music channel, looping when `loop` is set, and follows changes of
// `volume` and `mute` while it plays, so an animation or a fade can drive the music's loudness.
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace dh {

class AudioSource : public Component {
public:
    AudioSource() = default;
    // Copies the authored fields; the copy plays nothing yet.
    AudioSource(const AudioSource& other);
    // A music source that is playing stops its music (with its fade-out) when it goes, as a
    // player that is gone cannot go on playing. The audio output must outlive the scenes.
    ~AudioSource() override;

    const AudioClip* clip = nullptr;
    float volume = 1;  // 0..1
    bool loop = false;
    bool mute = false;
    bool isMusic = false;
    // Music only: the fade used by Play() and Stop().
    float fadeInSeconds = 0;
    float fadeOutSeconds = 0;

    // Plays `oneShot` once at this source's volume (times `volumeScale`), without stopping what
    // already plays. Nothing plays while muted, switched off or on an inactive object, or for a
    // null clip.
    void PlayOneShot(const AudioClip* oneShot, float volumeScale = 1);
    // Music: starts `clip` on the music channel (replacing the music that plays). Effect: plays
    // `clip` once.
    void Play();
    // Music: fades out over `fadeOutSeconds` and stops, if this source's music is the one playing.
    // Effect: forgets what it played (clips already started finish).
    void Stop();
    // Music: this source's music is playing (and not fading out). Effect: some clip this source
    // started has not reached its end yet, by game time.
    bool IsPlaying() const;
    // Moves `volume` to `target` over `seconds` of game time (music follows it while playing).
    void FadeVolume(float target, float seconds);

    void Update() override;

private:
    float EffectiveVolume() const { return mute ? 0.0f : volume; }
    bool CanPlay() const;

    bool playingMusic_ = false;
    float sentVolume_ = -1;
    double effectsEndAt_ = -1;
    float fadeFrom_ = 0, fadeTo_ = 0, fadeLength_ = 0, fadeElapsed_ = 0;
    bool fading_ = false;
};

}  // namespace dh
