/*
 * Passes one source's requests on to the runtime's audio output. Effects are started and
 * forgotten, apart from the game time at which the last of them ends. Music has to be followed:
 * Play marks it as started, and Update then moves a running fade on and sends the volume when it
 * differs from the one sent last. The music channel is shared, so the source counts music as its
 * own while the output's current clip is its `clip`.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/audio/AudioOutput.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Time.h"

namespace dh {

AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip(other.clip),
      volume(other.volume),
      loop(other.loop),
      mute(other.mute),
      isMusic(other.isMusic),
      fadeInSeconds(other.fadeInSeconds),
      fadeOutSeconds(other.fadeOutSeconds) {}

AudioSource::~AudioSource() {
    if (!playingMusic_)
        return;
    Runtime* runtime = Runtime::CurrentOrNull();
    if (runtime && clip && runtime->Audio().MusicClip() == clip)
        runtime->Audio().StopMusic(fadeOutSeconds);
}

bool AudioSource::CanPlay() const {
    return Enabled() && (!ObjectPtr() || ObjectPtr()->ActiveInHierarchy());
}

void AudioSource::PlayOneShot(const AudioClip* oneShot, float volumeScale) {
    if (!oneShot || mute || !CanPlay())
        return;
    Runtime::Current().Audio().PlayEffect(*oneShot, std::clamp(volume * volumeScale, 0.0f, 1.0f));
    // A short clip must not bring the end forward: if one clip ends at 5.0 and a later one at 3.2,
    // the source plays until 5.0.
    effectsEndAt_ = std::max(effectsEndAt_, Time::Now() + oneShot->Duration());
}

void AudioSource::Play() {
    if (!clip || !CanPlay())
        return;
    if (!isMusic) {
        PlayOneShot(clip);
        return;
    }
    float v = std::clamp(EffectiveVolume(), 0.0f, 1.0f);
    Runtime::Current().Audio().PlayMusic(*clip, loop, v, fadeInSeconds);
    playingMusic_ = true;
    sentVolume_ = v;
    SetUpdating(true);
}

void AudioSource::Stop() {
    if (!isMusic) {
        effectsEndAt_ = -1;
        return;
    }
    AudioOutput& out = Runtime::Current().Audio();
    if (playingMusic_ && clip && out.MusicClip() == clip)
        out.StopMusic(fadeOutSeconds);
    playingMusic_ = false;
}

bool AudioSource::IsPlaying() const {
    if (!isMusic)
        return Time::Now() < effectsEndAt_;
    return playingMusic_ && clip && Runtime::Current().Audio().MusicClip() == clip;
}

void AudioSource::FadeVolume(float target, float seconds) {
    if (seconds <= 0) {
        volume = target;
        fading_ = false;
        return;
    }
    // Starting from the present volume lets a new fade take over from a running one without a
    // jump.
    fadeFrom_ = volume;
    fadeTo_ = target;
    fadeLength_ = seconds;
    fadeElapsed_ = 0;
    fading_ = true;
    SetUpdating(true);
}

void AudioSource::Update() {
    // The fade moves before the volume is compared below, so its new value goes out in the same
    // update.
    if (fading_) {
        fadeElapsed_ += Time::DeltaTime();
        float t = std::min(1.0f, fadeElapsed_ / fadeLength_);
        volume = fadeFrom_ + (fadeTo_ - fadeFrom_) * t;
        if (t >= 1)
            fading_ = false;
    }
    if (!playingMusic_) {
        // Nothing to follow until music plays or a fade starts.
        if (!fading_)
            SetUpdating(false);
        return;
    }
    AudioOutput& out = Runtime::Current().Audio();
    if (out.MusicClip() != clip) {
        playingMusic_ = false;  // other music took the channel, or ours ended
        return;
    }
    float v = std::clamp(EffectiveVolume(), 0.0f, 1.0f);
    if (v != sentVolume_) {
        out.SetMusicVolume(v);
        sentVolume_ = v;
    }
}

}  // namespace dh
