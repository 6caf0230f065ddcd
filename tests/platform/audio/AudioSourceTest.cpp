/*
 * Drives AudioSource inside a real Runtime and reads the results from NullAudioOutput, which
 * records what was started instead of sounding it. The fixture opens a scene with one source for
 * effects and one for music, and the tests then change fields, call methods and step frames by
 * hand. Time moves only through those frames, so lengths and fades are checked by counting them at
 * 60 a second. Effects may overlap, while music has a single channel that sources take from one
 * another.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/anim/Animator.h"
#include "platform/anim/ClipBuilder.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/NullAudioOutput.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

namespace dh {
namespace {

// The sample count comes from the clip's own rate, so the clip lasts the given time. The level is
// constant because these tests look at names, lengths and volumes, not at the waveform.
AudioClip Clip(std::string name, double seconds) {
    AudioClip clip;
    clip.name = std::move(name);
    clip.samples.assign(std::size_t(seconds * clip.sampleRate), 0.25f);
    return clip;
}

struct AudioSourceTest : ::testing::Test {
    NullAudioOutput out;  // outlives the runtime's scenes, as the game's output does
    Runtime rt;
    AudioClip hit = Clip("hit", 0.3);
    AudioClip ding = Clip("ding", 0.5);
    AudioClip menu = Clip("menu", 10);
    AudioClip battle = Clip("battle", 10);
    // These point into the open scene and are filled in by the function registered in SetUp. They
    // must not be used once that scene has been replaced.
    AudioSource* effects = nullptr;
    AudioSource* music = nullptr;
    Object* musicObject = nullptr;

    void SetUp() override {
        rt.SetAudio(&out);
        rt.Scenes().Register("S", [this](Scene& s) {
            effects = &s.NewObject("Effects").Add<AudioSource>();
            effects->volume = 0.8f;
            musicObject = &s.NewObject("Music");
            music = &musicObject->Add<AudioSource>();
            music->isMusic = true;
            music->loop = true;
            music->clip = &menu;
            music->volume = 0.6f;
        });
        // Opening the scene runs the function above, so the pointers are set from here on.
        rt.Scenes().OpenNow("S");
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            rt.Frame(1.0 / 60);
    }
};

TEST_F(AudioSourceTest, OneShotsPlayOverEachOtherAtTheSourcesVolume) {
    effects->PlayOneShot(&hit);
    effects->PlayOneShot(&ding, 0.5f);
    effects->PlayOneShot(&hit);
    ASSERT_EQ(out.History().size(), 3u);
    EXPECT_EQ(out.History()[0].clip, "hit");
    EXPECT_FLOAT_EQ(out.History()[0].volume, 0.8f);
    EXPECT_EQ(out.History()[1].clip, "ding");
    // The volume given with the call scales the source's own: 0.8 times 0.5 is 0.4.
    EXPECT_FLOAT_EQ(out.History()[1].volume, 0.4f);
    EXPECT_EQ(out.History()[2].clip, "hit");
    EXPECT_TRUE(effects->IsPlaying());
    // 29 frames are about 0.48 s, just short of the ding's 0.5 s; the two frames after that bring
    // it to about 0.52 s. The shorter hits have ended by then, so the ding alone keeps the source
    // playing.
    Frames(29);
    EXPECT_TRUE(effects->IsPlaying()) << "the half-second ding is still sounding";
    Frames(2);
    EXPECT_FALSE(effects->IsPlaying());
}

TEST_F(AudioSourceTest, MutedSwitchedOffOrHiddenSourcesAndNullClipsPlayNothing) {
    effects->PlayOneShot(nullptr);
    // Each switch is put back before the next is tried, so a silent call has a single cause.
    effects->mute = true;
    effects->PlayOneShot(&hit);
    effects->mute = false;
    effects->SetEnabled(false);
    effects->PlayOneShot(&hit);
    effects->SetEnabled(true);
    effects->GetObject().SetActive(false);
    effects->PlayOneShot(&hit);
    EXPECT_TRUE(out.History().empty());
    EXPECT_FALSE(effects->IsPlaying());
}

TEST_F(AudioSourceTest, MusicPlaysOnTheMusicChannelAndFollowsVolumeAndMute) {
    music->fadeInSeconds = 1.5f;
    music->Play();
    ASSERT_EQ(out.History().size(), 1u);
    EXPECT_TRUE(out.History()[0].music);
    EXPECT_EQ(out.MusicClip(), &menu);
    // The output reports the volume asked for at once, even though a fade-in of 1.5 s has just
    // begun.
    EXPECT_FLOAT_EQ(out.MusicVolume(), 0.6f);
    EXPECT_TRUE(music->IsPlaying());

    music->volume = 0.3f;
    // The new volume is carried to the output by a frame, so one has to pass before the check.
    Frames(1);
    EXPECT_FLOAT_EQ(out.MusicVolume(), 0.3f);
    music->mute = true;
    Frames(1);
    EXPECT_FLOAT_EQ(out.MusicVolume(), 0.0f);
    EXPECT_TRUE(music->IsPlaying()) << "muted music keeps its place";
    music->mute = false;
    // The fade runs from the present 0.3 to 0.9 over 30 frames. After 15 it is halfway, 0.3 + 0.6
    // / 2 = 0.6, and 30 more frames take it past the end, where it must hold at 0.9.
    music->FadeVolume(0.9f, 0.5f);
    Frames(15);
    EXPECT_NEAR(out.MusicVolume(), 0.6f, 0.01f);
    Frames(30);
    EXPECT_FLOAT_EQ(out.MusicVolume(), 0.9f);

    music->Stop();
    EXPECT_FALSE(out.MusicPlaying());
    EXPECT_FALSE(music->IsPlaying());
}

TEST_F(AudioSourceTest, OtherMusicTakesTheChannelAndANonLoopingPieceEnds) {
    music->Play();
    AudioSource& other = musicObject->AddChild("Other").Add<AudioSource>();
    other.isMusic = true;
    other.clip = &battle;
    other.Play();
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_TRUE(other.IsPlaying());
    music->Stop();
    EXPECT_EQ(out.MusicClip(), &battle)
        << "stopping a source whose music no longer plays leaves the music alone";

    // Half a second is 30 frames: the piece still plays after 25 and has ended after 35.
    AudioClip jingle = Clip("jingle", 0.5);
    other.clip = &jingle;
    other.loop = false;
    other.Play();
    Frames(25);
    EXPECT_TRUE(other.IsPlaying());
    Frames(10);
    EXPECT_FALSE(other.IsPlaying());
}

TEST_F(AudioSourceTest, AnAnimationCanFadeTheMusicInAndOut) {
    // The music-transition object's way: triggers play clips that move the source's volume.
    auto fadeIn = ClipBuilder("fadeIn", 1).Volume({{0, 0}, {1, 1}}).Build();
    auto fadeOut = ClipBuilder("fadeOut", 1).Volume({{0, 1}, {1, 0}}).Build();
    auto controller = std::make_shared<AnimatorController>();
    // Idle has no clip, so it leaves the volume to the source. The fades do not loop, so the last
    // value stays in force after a fade has run out.
    controller->AddState("Idle", nullptr)
        .AddState("FadeIn", fadeIn, {.loop = false})
        .AddState("FadeOut", fadeOut, {.loop = false})
        .OnTrigger("fadeIn", "FadeIn")
        .OnTrigger("fadeOut", "FadeOut");
    Animator& animator = musicObject->Add<Animator>(controller);
    Frames(1);
    music->volume = 1;
    music->Play();

    animator.SetTrigger("fadeOut");
    // 31 frames put the clip at about 0.517 s and the volume at about 0.483. A source one frame
    // behind reads 0.5, and the tolerance of 0.02 admits both. The next 40 frames go well past the
    // clip's one second.
    Frames(31);
    EXPECT_NEAR(out.MusicVolume(), 0.5f, 0.02f);
    Frames(40);
    EXPECT_FLOAT_EQ(out.MusicVolume(), 0.0f);
    animator.SetTrigger("fadeIn");
    Frames(62);  // the source may pass its frame before the animator does: a frame behind at most
    EXPECT_FLOAT_EQ(out.MusicVolume(), 1.0f);
    EXPECT_TRUE(music->IsPlaying());
}

TEST_F(AudioSourceTest, MusicStopsWhenItsSourceGoesWithItsScene) {
    music->Play();
    ASSERT_TRUE(out.MusicPlaying());
    rt.Scenes().Register("Next", [](Scene&) {});
    rt.Scenes().LoadScene("Next");
    // The requested scene change is carried out during this frame, and the old source is destroyed
    // with its scene.
    Frames(1);
    EXPECT_FALSE(out.MusicPlaying());
}

TEST_F(AudioSourceTest, CopiesKeepTheAuthoredFieldsButPlayNothing) {
    music->Play();
    Object& copy = rt.Scenes().ActiveScene()->Create(*musicObject);
    AudioSource* copied = copy.Get<AudioSource>();
    EXPECT_EQ(copied->clip, &menu);
    EXPECT_TRUE(copied->isMusic);
    EXPECT_FLOAT_EQ(copied->volume, 0.6f);
    // Both sources point to the same clip, so whether one is playing must depend on which of them
    // started the music, not on which clip sounds.
    EXPECT_FALSE(copied->IsPlaying());
    rt.Scenes().ActiveScene()->Destroy(&copy);
    Frames(1);
    EXPECT_TRUE(music->IsPlaying()) << "the copy going does not stop the original's music";
}

}  // namespace
}  // namespace dh
