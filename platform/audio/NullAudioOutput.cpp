/*
 * Keeps a history of what was played and works out from the game clock whether music still runs.
 * Nothing is updated as time passes: MusicClip compares the clock with the stored end.
 */
#include "platform/audio/NullAudioOutput.h"

#include <limits>

#include "platform/core/Runtime.h"

namespace dh {

namespace {
// Without a runtime the time stands at 0.
double NowOrZero() {
    Runtime* rt = Runtime::CurrentOrNull();
    return rt ? rt->Clock().Now() : 0.0;
}
}  // namespace

void NullAudioOutput::PlayEffect(const AudioClip& clip, float volume) {
    history_.push_back({clip.name, false, NowOrZero(), volume});
}

void NullAudioOutput::PlayMusic(const AudioClip& clip, bool loop, float volume, float) {
    musicClip_ = &clip;
    musicEndsAt_ = loop ? std::numeric_limits<double>::infinity() : NowOrZero() + clip.Duration();
    musicVolume_ = volume;
    history_.push_back({clip.name, true, NowOrZero(), volume});
}

void NullAudioOutput::StopMusic(float) {
    musicClip_ = nullptr;
}

const AudioClip* NullAudioOutput::MusicClip() const {
    return NowOrZero() < musicEndsAt_ ? musicClip_ : nullptr;
}

}  // namespace dh
