/*
 * Checks three small parts of the battle's presentation, each on a bare runtime without a whole
 * battle: the health and mana bars, the camera's shake, and the sound manager with its on/off
 * preference. The bars are driven by direct calls. The shake and sound fixtures register a scene
 * "S" whose builder stores pointers to what it makes, so those pointers can be used only once
 * SetUp() has opened the scene. Sounds are judged by the history of a silent audio output.
 */
#include <gtest/gtest.h>

#include "game/battle/ValueBar.h"
#include "game/common/CameraShake.h"
#include "game/common/SoundManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/NullAudioOutput.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace dh {
namespace {

// Each test of this suite runs once for HealthBar and once for ManaBar, so both must offer the
// same members.
template <class Bar>
struct BarTest : ::testing::Test {};
using BarTypes = ::testing::Types<HealthBar, ManaBar>;
TYPED_TEST_SUITE(BarTest, BarTypes);

TYPED_TEST(BarTest, ShowsCurrentOverMaximum) {
    Runtime rt;
    Object o("Bar");
    Image& image = o.Add<Image>();
    Text& text = o.Add<Text>();
    TypeParam& bar = o.Add<TypeParam>();
    bar.BarSprite = &image;
    bar.BarValueText = &text;
    // The maximum comes first, then the current value: 75 / 120 = 0.625.
    bar.ChangeBarFill(120, 75);
    EXPECT_FLOAT_EQ(image.fillAmount, 0.625f);
    EXPECT_EQ(text.text, "75 / 120");
    bar.ChangeBarFill(1, 0);
    EXPECT_FLOAT_EQ(image.fillAmount, 0.0f);
    EXPECT_EQ(text.text, "0 / 1");
    // A template authored with no mana: an empty bar, not a division by zero.
    bar.ChangeBarFill(0, 0);
    EXPECT_FLOAT_EQ(image.fillAmount, 0.0f);
    EXPECT_EQ(text.text, "0 / 0");
}

struct CameraShakeTest : ::testing::Test {
    Runtime rt;
    Scene* scene = nullptr;
    CameraShake* shake = nullptr;
    Object* camera = nullptr;
    void SetUp() override {
        rt.Scenes().Register("S", [&](Scene& s) {
            camera = &s.NewObject("Camera");
            camera->localPosition = {1, 2, -10};
            shake = &camera->Add<CameraShake>();
        });
        rt.Scenes().OpenNow("S");
    }
};

TEST_F(CameraShakeTest, TakesItsOwnTransformAndRestPosition) {
    EXPECT_EQ(shake->camTransform, camera);
    EXPECT_EQ(shake->originalPos, Vec3(1, 2, -10));
    EXPECT_FLOAT_EQ(shake->shakeAmount, 0.7f);
    EXPECT_FLOAT_EQ(shake->decreaseFactor, 1.0f);
}

// The limit is checked against the time left before adding, not against the sum: 1.45 + 2.0 gives
// 3.45, and from there, or from exactly 1.5, a further call adds nothing.
TEST_F(CameraShakeTest, GrowsOnlyWhileLessThanOneAndAHalfSecondsRemain) {
    for (int i = 0; i < 3; ++i)
        shake->AddShakeDuration(0.1f);
    EXPECT_NEAR(shake->shakeDuration, 0.3f, 1e-6);
    shake->shakeDuration = 1.45f;
    shake->AddShakeDuration(2.0f);
    EXPECT_NEAR(shake->shakeDuration, 3.45f, 1e-6);
    shake->AddShakeDuration(0.1f);
    EXPECT_NEAR(shake->shakeDuration, 3.45f, 1e-6);
    shake->shakeDuration = 1.5f;
    shake->AddShakeDuration(0.1f);
    EXPECT_NEAR(shake->shakeDuration, 1.5f, 1e-6);
}

// The first frame starts with 0.05 s left, so it still moves the camera although it lasts 0.1 s.
// The second finds no time left and puts the camera back, compared exactly so that no drift can
// remain.
TEST_F(CameraShakeTest, TremblesWithinItsRadiusThenReturnsExactlyToRest) {
    shake->shakeDuration = 0.05f;
    rt.Frame(0.1);
    Vec3 moved = camera->localPosition - shake->originalPos;
    EXPECT_GT(moved.Length(), 0.0f);
    EXPECT_LE(moved.Length(), shake->shakeAmount + 1e-5f);
    rt.Frame(0.1);
    EXPECT_EQ(camera->localPosition, shake->originalPos);
    EXPECT_EQ(shake->shakeDuration, 0.0f);
}

// The background on its canvas goes the way the world appears to go while the camera shakes, and
// comes back to rest with it.
TEST_F(CameraShakeTest, PicturesBehindTheWorldShakeWithIt) {
    Object& background = scene ? scene->NewObject("BG") : rt.Scenes().ActiveScene()->NewObject("BG");
    shake->alsoShaken.push_back(&background);
    shake->pixelsPerUnit = 100;
    shake->shakeDuration = 0.05f;
    rt.Frame(0.1);
    Vec3 moved = camera->localPosition - shake->originalPos;
    ASSERT_GT(moved.Length(), 0.0f);
    // Sideways the picture goes against the camera, up and down with it, scaled to pixels: a
    // camera moved by (0.2, 0.1) puts it at (-20, 10).
    EXPECT_NEAR(background.localPosition.x, -moved.x * 100, 1e-3f);
    EXPECT_NEAR(background.localPosition.y, moved.y * 100, 1e-3f);
    rt.Frame(0.1);
    EXPECT_EQ(background.localPosition, Vec3(0, 0, 0));
}

// The preferences and the audio output are declared before the runtime, which is given their
// addresses, so they are destroyed after it.
struct SoundManagerTest : ::testing::Test {
    MemoryPreferenceStore prefs;
    NullAudioOutput audio;
    Runtime rt;
    SoundManager* sounds = nullptr;
    AudioClip one, two;
    void SetUp() override {
        one.name = "one";
        two.name = "two";
        rt.SetPrefs(&prefs);
        rt.SetAudio(&audio);
        rt.Scenes().Register("S", [&](Scene& s) {
            Object& o = s.NewObject("Sounds");
            sounds = &o.Add<SoundManager>();
            sounds->HealAudioSource = &s.NewObject("Heal", &o).Add<AudioSource>();
            sounds->HealSFX = {&one, &two};
            sounds->SkillAudioSource = &s.NewObject("Skill", &o).Add<AudioSource>();
        });
        rt.Scenes().OpenNow("S");
    }
};

// The absent key and the values 0, 2 and -1 all count as off. The preference is changed between
// calls with no reload or frame, so the two sounds in the history show that it is read at each
// play.
TEST_F(SoundManagerTest, PlaysOnlyWhileTheSwitchReadsExactlyOneAtThatCall) {
    sounds->PlayHealSFX();  // absent key
    for (int value : {0, 2, -1}) {
        prefs.WriteInt("_soundsIsOn", value);
        sounds->PlayHealSFX();
    }
    EXPECT_TRUE(audio.History().empty());
    prefs.WriteInt("_soundsIsOn", 1);
    sounds->PlayHealSFX();
    sounds->PlayHealSFX();
    prefs.WriteInt("_soundsIsOn", 0);
    sounds->PlayHealSFX();
    EXPECT_EQ(audio.History().size(), 2u);
}

TEST_F(SoundManagerTest, DrawsEveryClipOfTheListAndAnEmptyListPlaysNothing) {
    prefs.WriteInt("_soundsIsOn", 1);
    sounds->PlaySkillSFX();  // its list is empty
    EXPECT_TRUE(audio.History().empty());
    std::set<std::string> heard;
    // Were both clips equally likely, 60 draws would miss one of them with a chance of 2 in 2^60,
    // so the test does not depend on a seed.
    for (int i = 0; i < 60; ++i)
        sounds->PlayHealSFX();
    for (const auto& p : audio.History())
        heard.insert(p.clip);
    EXPECT_EQ(audio.History().size(), 60u);
    EXPECT_EQ(heard, (std::set<std::string>{"one", "two"}));
}

}  // namespace
}  // namespace dh
