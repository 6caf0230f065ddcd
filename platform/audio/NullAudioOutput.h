#pragma once
// An audio output with no sound card: it records what was played, for tests and headless runs.
#include <string>
#include <vector>

#include "platform/audio/AudioOutput.h"

namespace dh {

class NullAudioOutput : public AudioOutput {
public:
    struct Played {
        std::string clip;
        bool music;
        double time;  // game time of the call
        float volume;
    };

    void PlayEffect(const AudioClip& clip, float volume) override;
    void PlayMusic(const AudioClip& clip, bool loop, float volume, float fadeInSeconds) override;
    void StopMusic(float fadeOutSeconds) override;
    void SetMusicVolume(float volume) override { musicVolume_ = volume; }
    bool MusicPlaying() const override { return MusicClip() != nullptr; }
    // Music that does not loop ends by game time.
    const AudioClip* MusicClip() const override;

    const std::vector<Played>& History() const { return history_; }
    void ClearHistory() { history_.clear(); }
    float MusicVolume() const { return musicVolume_; }

private:
    std::vector<Played> history_;
    const AudioClip* musicClip_ = nullptr;
    double musicEndsAt_ = 0;  // game time; infinite for a loop
    float musicVolume_ = 1;
};

}  // namespace dh
