#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/backend/sdl/SdlAudioOutput.h"
#include "platform/support/ScratchDir.h"

namespace dh {
namespace {

// Points SDL's audio at a file for the test and puts the environment back afterwards.
class DiskAudio {
public:
    explicit DiskAudio(const std::string& file) {
        Save("SDL_AUDIODRIVER", driver_);
        Save("SDL_DISKAUDIOFILE", file_);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    }
    ~DiskAudio() {
        Restore("SDL_AUDIODRIVER", driver_);
        Restore("SDL_DISKAUDIOFILE", file_);
    }

private:
    static void Save(const char* name, std::optional<std::string>& into) {
        if (const char* v = std::getenv(name))
            into = v;
    }
    static void Restore(const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    std::optional<std::string> driver_, file_;
};

std::vector<std::int16_t> ReadS16(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> out(bytes.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = std::int16_t(std::uint8_t(bytes[2 * i]) | (std::uint8_t(bytes[2 * i + 1]) << 8));
    }
    return out;
}

// The disk driver writes in real time; waiting for the bytes rather than for a time keeps the test
// sound on a busy machine.
bool WaitForBytes(const std::string& file, std::uintmax_t bytes) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::error_code ec;
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::filesystem::file_size(file, ec) >= bytes && !ec)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

int Loudest(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
    int peak = 0;
    for (std::size_t i = from; i < std::min(to, s.size()); ++i)
        peak = std::max(peak, std::abs(int(s[i])));
    return peak;
}

// A clip holding one level throughout, so that what several of them add up to does not depend on
// how far apart the device happened to start them.
AudioClip Level(const char* name, float level, float seconds) {
    AudioClip clip;
    clip.name = name;
    clip.samples.assign(std::size_t(seconds * SdlAudioOutput::kSampleRate), level);
    return clip;
}

std::size_t FirstSound(const std::vector<std::int16_t>& s) {
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] != 0)
            return i;
    return s.size();
}

TEST(SdlAudioOutputTest, EffectsAndMusicReachTheDeviceAsSixteenBitStereo) {
    test::ScratchDir dir;
    std::string file = (dir / "out.raw").string();
    // The device may mix between any two of the calls below (it runs on its own thread), so the
    // effects are steady levels and every check is timed from the first sound in the file.
    AudioClip effect = Level("beep", 0.5f, 0.15f);
    AudioClip music;
    music.name = "music";
    music.samples.assign(4410, 0.0f);
    for (std::size_t i = 0; i < music.samples.size(); ++i)
        music.samples[i] = i % 100 < 50 ? 0.2f : -0.2f;

    {
        DiskAudio disk(file);
        std::string error;
        auto output = SdlAudioOutput::Open(error);
        if (!output)
            GTEST_SKIP() << "no disk audio device: " << error;
        std::error_code ec;
        std::uintmax_t startedAt = std::filesystem::file_size(file, ec);
        if (ec)
            startedAt = 0;
        output->PlayEffect(effect, 1.0f);
        output->PlayEffect(effect, 0.5f);  // a second effect over the first
        EXPECT_EQ(output->EffectsPlaying(), 2);
        output->PlayMusic(music, true, 1.0f, 0);
        EXPECT_TRUE(output->MusicPlaying());
        EXPECT_EQ(output->MusicClip(), &music);
        const std::uintmax_t bytesPerSecond = 44100 * 4;
        ASSERT_TRUE(WaitForBytes(file, startedAt + bytesPerSecond * 45 / 100));
        EXPECT_EQ(output->EffectsPlaying(), 0);
        output->StopMusic(0.05f);
        EXPECT_FALSE(output->MusicPlaying()) << "a fading-out piece counts as stopped";
        std::uintmax_t stoppedAt = std::filesystem::file_size(file);
        ASSERT_TRUE(WaitForBytes(file, stoppedAt + bytesPerSecond * 15 / 100));
    }

    std::vector<std::int16_t> samples = ReadS16(file);
    const std::size_t frame = 2, second = 44100 * frame;
    const std::size_t onset = FirstSound(samples) / frame * frame;
    ASSERT_GT(samples.size(), onset + second / 2) << "half a second of stereo at least";
    // While the effects sound, both of them and the music add up (0.5 + 0.25 + 0.2), unclipped.
    int together = Loudest(samples, onset, onset + second / 10);
    EXPECT_GT(together, int(0.93 * 32767));
    EXPECT_LT(together, int(0.97 * 32767));
    // Then the music alone, looping: its square wave at 0.2.
    EXPECT_NEAR(Loudest(samples, onset + second * 3 / 10, onset + second * 38 / 100), 0.2 * 32767,
                0.02 * 32767);
    // And after the fade-out, silence.
    EXPECT_LT(Loudest(samples, samples.size() - 2048 * frame, samples.size()), 16);
    for (std::size_t i = onset; i + 1 < std::min<std::size_t>(samples.size(), onset + second); i += 2) {
        ASSERT_EQ(samples[i], samples[i + 1]) << "mono clips play on both sides alike";
    }
}

// Effects stay converted up to a budget, the least recently played going first but never one
// that sounds; one let go plays again when asked.
TEST(SdlAudioOutputTest, ConvertedEffectsStayWithinTheirBudget) {
    test::ScratchDir dir;
    DiskAudio disk((dir / "out.raw").string());
    std::string error;
    auto output = SdlAudioOutput::Open(error);
    if (!output)
        GTEST_SKIP() << "no disk audio device: " << error;
    const float seconds = 0.1f;
    const std::size_t each = std::size_t(seconds * SdlAudioOutput::kSampleRate) * 2 * sizeof(std::int16_t);
    std::vector<AudioClip> clips;
    for (std::size_t i = 0; i < 2 * SdlAudioOutput::kEffectBudget / each + 1; ++i)
        clips.push_back(Level("effect", 0.1f, seconds));
    for (const AudioClip& clip : clips)
        output->PlayEffect(clip, 1.0f);
    EXPECT_LE(output->ConvertedEffectBytes(),
              SdlAudioOutput::kEffectBudget + SdlAudioOutput::kEffectChannels * each);

    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (output->EffectsPlaying() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(output->EffectsPlaying(), 0);
    output->PlayEffect(clips.front(), 1.0f);  // long since let go
    EXPECT_EQ(output->EffectsPlaying(), 1);
    output->PlayEffect(clips.back(), 1.0f);  // still kept
    EXPECT_EQ(output->EffectsPlaying(), 2);
    EXPECT_LE(output->ConvertedEffectBytes(), SdlAudioOutput::kEffectBudget);
}

// Effects that add up past full scale, over music, are pulled down by the limiter instead of
// clipping: the loudest sample stays a little below full scale, and the mix is still loud.
TEST(SdlAudioOutputTest, ALoudMixIsLimitedBelowFullScale) {
    test::ScratchDir dir;
    std::string file = (dir / "out.raw").string();
    AudioClip hit = Level("hit", 0.7f, 0.2f);
    AudioClip music = Level("music", 0.4f, 0.5f);
    {
        DiskAudio disk(file);
        std::string error;
        auto output = SdlAudioOutput::Open(error);
        if (!output)
            GTEST_SKIP() << "no disk audio device: " << error;
        std::error_code ec;
        std::uintmax_t startedAt = std::filesystem::file_size(file, ec);
        if (ec)
            startedAt = 0;
        output->PlayMusic(music, true, 1.0f, 0);
        for (int i = 0; i < 3; ++i)
            output->PlayEffect(hit, 1.0f);  // 0.4 + 3 × 0.7 = 2.5 of full scale
        ASSERT_TRUE(WaitForBytes(file, startedAt + 44100 * 4 * 4 / 10));
    }
    std::vector<std::int16_t> samples = ReadS16(file);
    int fullScale = 0;
    for (std::int16_t s : samples)
        fullScale += s >= 32767 || s <= -32767;
    EXPECT_EQ(fullScale, 0);
    EXPECT_GT(Loudest(samples, 0, samples.size()), int(0.9 * 32767));
}

}  // namespace
}  // namespace dh
