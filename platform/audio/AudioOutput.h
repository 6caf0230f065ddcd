#pragma once
// Where sound goes: the sound card through the SDL backend, or a recorder in tests and headless
// runs. Effects play over each other; music plays on a channel of its own.
#include <string>

#include "platform/audio/AudioClip.h"

namespace dh {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Plays the clip once, mixed over whatever already plays.
    virtual void PlayEffect(const AudioClip& clip, float volume) = 0;
    // Starts music (replacing the current music), fading in over `fadeInSeconds`. The clip may
    // be read for as long as it plays: it stays alive and unchanged until other music starts or
    // the output closes (the game's clips live as long as the game).
    virtual void PlayMusic(const AudioClip& clip, bool loop, float volume, float fadeInSeconds) = 0;
    // Fades the music out over `fadeOutSeconds` and stops it.
    virtual void StopMusic(float fadeOutSeconds) = 0;
    // The music's loudness from now on, 0..1 (a fade in or out in progress scales it further).
    virtual void SetMusicVolume(float volume) = 0;
    // Music has been started and not stopped; a fade-out in progress counts as stopped.
    virtual bool MusicPlaying() const = 0;
    // The clip MusicPlaying() refers to, or nullptr.
    virtual const AudioClip* MusicClip() const = 0;
};

}  // namespace dh
