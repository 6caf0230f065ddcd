#pragma once
// Sound through SDL2_mixer's device. Everything is mixed by a hook of our own, in floating point:
// effects on 32 channels, so that many can sound over each other (when all are busy the oldest
// gives way), and music that loops without a seam and fades and changes volume smoothly; a
// limiter then keeps the sum below full scale, so a busy battle never clips. Each effect is
// converted to the device's rate and kept, up to a budget; music is converted as it plays, from
// its clip. With no sound card, set SDL_AUDIODRIVER to "disk" (raw S16LE stereo 44.1 kHz written
// to SDL_DISKAUDIOFILE) or "dummy".
#include <cstddef>
#include <memory>
#include <string>

#include "platform/audio/AudioOutput.h"

namespace dh {

class SdlAudioOutput : public AudioOutput {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kEffectChannels = 32;

    // Opens the audio device; nullptr and `error` set when no device can be opened. The mixer is
    // one per process, so there is one output at a time.
    static std::unique_ptr<SdlAudioOutput> Open(std::string& error);
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    void PlayEffect(const AudioClip& clip, float volume) override;
    void PlayMusic(const AudioClip& clip, bool loop, float volume, float fadeInSeconds) override;
    void StopMusic(float fadeOutSeconds) override;
    void SetMusicVolume(float volume) override;
    bool MusicPlaying() const override;
    const AudioClip* MusicClip() const override;

    // Effects sounding right now (for tests and the automation driver).
    int EffectsPlaying() const;
    // Bytes of effects kept converted for the mixer: at most kEffectBudget beyond what sounds
    // now, the least recently played going first.
    std::size_t ConvertedEffectBytes() const;
    static constexpr std::size_t kEffectBudget = 1u << 20;

private:
    struct Impl;
    explicit SdlAudioOutput(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace dh
