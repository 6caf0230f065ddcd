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

// Frames of a clip at the device's rate, and each one as a 16-bit sample (linear between the
// clip's own samples when its rate differs).
std::size_t DeviceFrames(std::size_t samples, double step) {
    return samples == 0 ? 0 : std::size_t(std::floor((samples - 1) / step)) + 1;
}

std::int16_t DeviceSample(const float* samples, std::size_t count, double step, std::size_t frame) {
    double at = frame * step;
    std::size_t k = std::size_t(at);
    double t = at - double(k);
    float a = samples[k];
    float b = k + 1 < count ? samples[k + 1] : a;
    float v = std::clamp(float(a + (b - a) * t), -1.0f, 1.0f);
    return std::int16_t(std::lround(v * 32767.0f));
}

// Our mono float clip as 16-bit stereo frames at the device's rate, for the mixer's chunks.
std::vector<std::int16_t> ToDeviceFormat(const AudioClip& clip) {
    std::vector<std::int16_t> out;
    if (clip.samples.empty() || clip.sampleRate <= 0)
        return out;
    const double step = double(clip.sampleRate) / SdlAudioOutput::kSampleRate;
    const std::size_t frames = DeviceFrames(clip.samples.size(), step);
    out.resize(frames * 2);
    for (std::size_t i = 0; i < frames; ++i)
        out[2 * i] = out[2 * i + 1] = DeviceSample(clip.samples.data(), clip.samples.size(), step, i);
    return out;
}

int MixerVolume(float volume) {
    return int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// Volume changes glide over this long, so that a jump in loudness does not click.
constexpr float kGlideSeconds = 0.02f;

}  // namespace

struct SdlAudioOutput::Impl {
    struct Converted {
        const float* data = nullptr;
        std::size_t size = 0;
        std::vector<std::int16_t> pcm;
        Mix_Chunk* chunk = nullptr;
        std::uint64_t used = 0;  // play number
    };

    std::unordered_map<const AudioClip*, Converted> effects;
    std::size_t effectBytes = 0;
    std::uint64_t plays = 0;
    // Shared with the mixer's thread, under `lock`. Music plays straight from its clip's float
    // samples, converted as it is mixed: a track's device copy would be megabytes, and the
    // clips live as long as the game.
    std::mutex lock;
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

    ~Impl() {
        for (auto& [clip, c] : effects) {
            if (c.chunk)
                Mix_FreeChunk(c.chunk);
        }
    }

    void Forget(Converted& c) {
        if (c.chunk)
            Mix_FreeChunk(c.chunk);
        c.chunk = nullptr;
        effectBytes -= c.pcm.size() * sizeof(std::int16_t);
        c.pcm = {};
    }

    Mix_Chunk* ChunkFor(const AudioClip& clip) {
        Converted& c = effects[&clip];
        c.used = ++plays;
        // A clip freed and another made at its address must not play the old sound.
        if (c.chunk && (c.data != clip.samples.data() || c.size != clip.samples.size()))
            Forget(c);
        if (!c.chunk) {
            c.pcm = ToDeviceFormat(clip);
            if (c.pcm.empty())
                return nullptr;
            effectBytes += c.pcm.size() * sizeof(std::int16_t);
            c.data = clip.samples.data();
            c.size = clip.samples.size();
            c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c.pcm.data()),
                                        Uint32(c.pcm.size() * sizeof(std::int16_t)));
            KeepEffectsWithin(kEffectBudget, c.chunk);
        }
        return c.chunk;
    }

    // Converting an effect again costs microseconds, holding every one ever played megabytes:
    // past the budget the least recently played go, except what sounds now.
    void KeepEffectsWithin(std::size_t budget, const Mix_Chunk* keep) {
        while (effectBytes > budget) {
            Converted* oldest = nullptr;
            for (auto& [clip, c] : effects) {
                if (!c.chunk || c.chunk == keep || (oldest && oldest->used <= c.used))
                    continue;
                bool sounding = false;
                for (int ch = 0; ch < kEffectChannels && !sounding; ++ch)
                    sounding = Mix_Playing(ch) && Mix_GetChunk(ch) == c.chunk;
                if (!sounding)
                    oldest = &c;
            }
            if (!oldest)
                return;
            Forget(*oldest);
        }
    }

    // Runs on the mixer's thread before the effect channels are mixed over the buffer.
    static void MixMusic(void* self, Uint8* stream, int bytes) {
        auto& impl = *static_cast<Impl*>(self);
        auto* out = reinterpret_cast<std::int16_t*>(stream);
        const int frames = bytes / int(2 * sizeof(std::int16_t));
        std::lock_guard<std::mutex> guard(impl.lock);
        if (!impl.musicOn || impl.musicEnded)
            return;
        const std::size_t total = impl.musicFrames;
        const float glide = 1.0f / (kGlideSeconds * kSampleRate);
        for (int i = 0; i < frames; ++i) {
            if (impl.musicFrame >= total) {
                if (!impl.musicLoop || total == 0) {
                    impl.musicEnded = true;
                    break;
                }
                impl.musicFrame = 0;
            }
            impl.fade = std::clamp(impl.fade + impl.fadeStep, 0.0f, 1.0f);
            float target = impl.musicVolume * impl.fade;
            if (impl.gain < target)
                impl.gain = std::min(target, impl.gain + glide);
            else if (impl.gain > target)
                impl.gain = std::max(target, impl.gain - glide);
            const std::int16_t pcm =
                DeviceSample(impl.musicSamples, impl.musicCount, impl.musicStep, impl.musicFrame);
            const int sample = int(std::lround(pcm * impl.gain));
            for (int ch = 0; ch < 2; ++ch) {
                int mixed = out[2 * i + ch] + sample;
                out[2 * i + ch] = std::int16_t(std::clamp(mixed, -32768, 32767));
            }
            ++impl.musicFrame;
            if (impl.stopping && impl.fade <= 0 && impl.gain <= 0) {
                impl.musicEnded = true;
                break;
            }
        }
    }
};

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("audio could not start: ") + SDL_GetError();
        return nullptr;
    }
    // No format changes allowed: SDL converts for the device, and our buffers stay 16-bit stereo.
    if (Mix_OpenAudioDevice(kSampleRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
        error = std::string("the audio device could not be opened: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kEffectChannels);
    auto impl = std::make_unique<Impl>();
    Mix_HookMusic(&Impl::MixMusic, impl.get());
    return std::unique_ptr<SdlAudioOutput>(new SdlAudioOutput(std::move(impl)));
}

SdlAudioOutput::SdlAudioOutput(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SdlAudioOutput::~SdlAudioOutput() {
    Mix_HookMusic(nullptr, nullptr);
    Mix_HaltChannel(-1);
    impl_.reset();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::PlayEffect(const AudioClip& clip, float volume) {
    Mix_Chunk* chunk = impl_->ChunkFor(clip);
    if (!chunk)
        return;
    int channel = -1;
    for (int ch = 0; ch < kEffectChannels; ++ch) {
        if (!Mix_Playing(ch)) {
            channel = ch;
            break;
        }
    }
    if (channel < 0) {
        channel = Mix_GroupOldest(-1);
        if (channel < 0)
            channel = 0;
        Mix_HaltChannel(channel);
    }
    // The volume is set before the channel starts, so no part of the sound plays at the last
    // effect's loudness.
    Mix_Volume(channel, MixerVolume(volume));
    Mix_PlayChannel(channel, chunk, 0);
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
    return Mix_Playing(-1);
}

std::size_t SdlAudioOutput::ConvertedEffectBytes() const {
    return impl_->effectBytes;
}

}  // namespace dh
