#include "platform/backend/sdl/SdlAudioOutput.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace dh {

namespace {

// Frames of a clip at the device's rate, and each one as a sample (linear between the clip's own
// samples when its rate differs).
std::size_t DeviceFrames(std::size_t samples, double step) {
    return samples == 0 ? 0 : std::size_t(std::floor((samples - 1) / step)) + 1;
}

float DeviceSample(const float* samples, std::size_t count, double step, std::size_t frame) {
    double at = frame * step;
    std::size_t k = std::size_t(at);
    double t = at - double(k);
    float a = samples[k];
    float b = k + 1 < count ? samples[k + 1] : a;
    return float(a + (b - a) * t);
}

// Our mono float clip at the device's rate, ready for the mixer.
std::vector<float> ToDeviceRate(const AudioClip& clip) {
    std::vector<float> out;
    if (clip.samples.empty() || clip.sampleRate <= 0)
        return out;
    const double step = double(clip.sampleRate) / SdlAudioOutput::kSampleRate;
    out.resize(DeviceFrames(clip.samples.size(), step));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = DeviceSample(clip.samples.data(), clip.samples.size(), step, i);
    return out;
}

// Volume changes glide over this long, so that a jump in loudness does not click.
constexpr float kGlideSeconds = 0.02f;
// The loudest the mix may come out, a little below full scale, and how long the limiter takes to
// give back the loudness it took.
constexpr float kCeiling = 0.97f;
constexpr float kRelease = 0.15f;

}  // namespace

struct SdlAudioOutput::Impl {
    struct Converted {
        const float* data = nullptr;
        std::size_t size = 0;
        std::vector<float> pcm;  // mono, at the device's rate
        std::uint64_t used = 0;  // play number
    };
    // An effect sounding on one of the channels.
    struct Voice {
        const Converted* effect = nullptr;  // nullptr: the channel is free
        std::size_t frame = 0;
        float volume = 1;
        std::uint64_t started = 0;
    };

    std::unordered_map<const AudioClip*, Converted> effects;
    std::size_t effectBytes = 0;
    std::uint64_t plays = 0;
    // Shared with the mixer's thread, under `lock`. Music plays straight from its clip's float
    // samples, converted as it is mixed: a track's device copy would be megabytes, and the
    // clips live as long as the game.
    mutable std::mutex lock;
    Voice voices[kEffectChannels];
    bool musicOn = false;
    const float* musicSamples = nullptr;
    std::size_t musicCount = 0;
    double musicStep = 1;         // clip samples per device frame
    std::size_t musicFrames = 0;  // at the device's rate
    const AudioClip* musicClip = nullptr;
    std::size_t musicFrame = 0;
    bool musicLoop = false;
    bool musicEnded = false;
    bool stopping = false;
    float musicVolume = 1;
    float fade = 1;
    float fadeStep = 0;  // per frame; negative while fading out
    float gain = 0;      // what is applied, gliding toward musicVolume * fade
    // The limiter's envelope: the loudest the mix has been lately, falling back over kRelease.
    float envelope = 0;

    bool Sounding(const Converted& c) const {
        for (const Voice& v : voices) {
            if (v.effect == &c)
                return true;
        }
        return false;
    }

    void Forget(Converted& c) {
        effectBytes -= c.pcm.size() * sizeof(float);
        c.pcm = {};
    }

    // Under `lock`: the mixer's thread reads the samples of every sounding effect.
    const Converted* ConvertedFor(const AudioClip& clip) {
        Converted& c = effects[&clip];
        c.used = ++plays;
        // A clip freed and another made at its address must not play the old sound; one still
        // sounding is cut first.
        if (!c.pcm.empty() && (c.data != clip.samples.data() || c.size != clip.samples.size())) {
            for (Voice& v : voices) {
                if (v.effect == &c)
                    v.effect = nullptr;
            }
            Forget(c);
        }
        if (c.pcm.empty()) {
            c.pcm = ToDeviceRate(clip);
            if (c.pcm.empty())
                return nullptr;
            effectBytes += c.pcm.size() * sizeof(float);
            c.data = clip.samples.data();
            c.size = clip.samples.size();
            KeepEffectsWithin(kEffectBudget, &c);
        }
        return &c;
    }

    // Converting an effect again costs microseconds, holding every one ever played megabytes:
    // past the budget the least recently played go, except what sounds now.
    void KeepEffectsWithin(std::size_t budget, const Converted* keep) {
        while (effectBytes > budget) {
            Converted* oldest = nullptr;
            for (auto& [clip, c] : effects) {
                if (c.pcm.empty() || &c == keep || (oldest && oldest->used <= c.used))
                    continue;
                if (!Sounding(c))
                    oldest = &c;
            }
            if (!oldest)
                return;
            Forget(*oldest);
        }
    }

    float NextMusicSample(float glide) {
        if (!musicOn || musicEnded)
            return 0;
        if (musicFrame >= musicFrames) {
            if (!musicLoop || musicFrames == 0) {
                musicEnded = true;
                return 0;
            }
            musicFrame = 0;
        }
        fade = std::clamp(fade + fadeStep, 0.0f, 1.0f);
        float target = musicVolume * fade;
        if (gain < target)
            gain = std::min(target, gain + glide);
        else if (gain > target)
            gain = std::max(target, gain - glide);
        const float pcm = DeviceSample(musicSamples, musicCount, musicStep, musicFrame);
        ++musicFrame;
        if (stopping && fade <= 0 && gain <= 0)
            musicEnded = true;
        return pcm * gain;
    }

    // The whole mix is made here, in floating point, on the mixer's thread: the music, every
    // sounding effect, then a limiter. Added up as 16-bit samples (as the mixer's own channels
    // are), a battle's hits over its music clipped; the limiter keeps every peak below
    // kCeiling, pulling the mix down at once where it would go over and letting it back up
    // over kRelease.
    static void Mix(void* self, Uint8* stream, int bytes) {
        auto& impl = *static_cast<Impl*>(self);
        auto* out = reinterpret_cast<std::int16_t*>(stream);
        const int frames = bytes / int(2 * sizeof(std::int16_t));
        std::lock_guard<std::mutex> guard(impl.lock);
        const float glide = 1.0f / (kGlideSeconds * kSampleRate);
        const float release = std::exp(-1.0f / (kRelease * kSampleRate));
        for (int i = 0; i < frames; ++i) {
            float sum = impl.NextMusicSample(glide);
            for (Voice& v : impl.voices) {
                if (!v.effect)
                    continue;
                sum += v.effect->pcm[v.frame] * v.volume;
                if (++v.frame >= v.effect->pcm.size())
                    v.effect = nullptr;
            }
            impl.envelope = std::max(std::fabs(sum), impl.envelope * release);
            if (impl.envelope > kCeiling)
                sum *= kCeiling / impl.envelope;
            const auto sample = std::int16_t(std::lround(std::clamp(sum, -1.0f, 1.0f) * 32767.0f));
            out[2 * i] = out[2 * i + 1] = sample;
        }
    }
};

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("audio could not start: ") + SDL_GetError();
        return nullptr;
    }
    // No format changes allowed: SDL converts for the device, and the mix stays 16-bit stereo.
    if (Mix_OpenAudioDevice(kSampleRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
        error = std::string("the audio device could not be opened: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // The mixer's own channels would add effects up as 16-bit samples after the hook: every
    // sound goes through the hook instead, and the mixer keeps no channel of its own.
    Mix_AllocateChannels(0);
    auto impl = std::make_unique<Impl>();
    Mix_HookMusic(&Impl::Mix, impl.get());
    return std::unique_ptr<SdlAudioOutput>(new SdlAudioOutput(std::move(impl)));
}

SdlAudioOutput::SdlAudioOutput(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SdlAudioOutput::~SdlAudioOutput() {
    Mix_HookMusic(nullptr, nullptr);
    impl_.reset();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::PlayEffect(const AudioClip& clip, float volume) {
    std::lock_guard<std::mutex> guard(impl_->lock);
    const Impl::Converted* effect = impl_->ConvertedFor(clip);
    if (!effect)
        return;
    // A free channel, or else the one that has sounded longest gives way.
    Impl::Voice* voice = nullptr;
    for (Impl::Voice& v : impl_->voices) {
        if (!v.effect) {
            voice = &v;
            break;
        }
        if (!voice || v.started < voice->started)
            voice = &v;
    }
    *voice = {effect, 0, std::clamp(volume, 0.0f, 1.0f), impl_->plays};
}

void SdlAudioOutput::PlayMusic(const AudioClip& clip, bool loop, float volume, float fadeInSeconds) {
    const bool playable = !clip.samples.empty() && clip.sampleRate > 0;
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->musicOn = true;
    impl_->musicSamples = clip.samples.data();
    impl_->musicCount = clip.samples.size();
    impl_->musicStep = playable ? double(clip.sampleRate) / kSampleRate : 1.0;
    impl_->musicFrames = playable ? DeviceFrames(clip.samples.size(), impl_->musicStep) : 0;
    impl_->musicClip = &clip;
    impl_->musicFrame = 0;
    impl_->musicLoop = loop;
    impl_->musicEnded = false;
    impl_->stopping = false;
    impl_->musicVolume = std::clamp(volume, 0.0f, 1.0f);
    impl_->fade = fadeInSeconds > 0 ? 0.0f : 1.0f;
    impl_->fadeStep = fadeInSeconds > 0 ? 1.0f / (fadeInSeconds * kSampleRate) : 0.0f;
    impl_->gain = impl_->musicVolume * impl_->fade;
}

void SdlAudioOutput::StopMusic(float fadeOutSeconds) {
    std::lock_guard<std::mutex> guard(impl_->lock);
    if (!impl_->musicOn || impl_->musicEnded)
        return;
    impl_->stopping = true;
    // Even a stop "at once" takes a few milliseconds, or the cut would click.
    impl_->fadeStep = -1.0f / (std::max(fadeOutSeconds, 0.01f) * kSampleRate);
}

void SdlAudioOutput::SetMusicVolume(float volume) {
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->musicVolume = std::clamp(volume, 0.0f, 1.0f);
}

bool SdlAudioOutput::MusicPlaying() const {
    return MusicClip() != nullptr;
}

const AudioClip* SdlAudioOutput::MusicClip() const {
    std::lock_guard<std::mutex> guard(impl_->lock);
    if (!impl_->musicOn || impl_->musicEnded || impl_->stopping)
        return nullptr;
    return impl_->musicClip;
}

int SdlAudioOutput::EffectsPlaying() const {
    std::lock_guard<std::mutex> guard(impl_->lock);
    int sounding = 0;
    for (const Impl::Voice& v : impl_->voices)
        sounding += v.effect != nullptr;
    return sounding;
}

std::size_t SdlAudioOutput::ConvertedEffectBytes() const {
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->effectBytes;
}

}  // namespace dh
