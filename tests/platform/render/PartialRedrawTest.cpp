#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/backend/sdl/SdlBackend.h"
#include "platform/core/Scene.h"
#include "platform/support/RenderHarness.h"
#include "platform/support/RenderTestScreen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/world/Camera.h"
#include "platform/world/ParticleEffect.h"
#include "platform/world/SpriteRenderer.h"

namespace dh::test {
namespace {

// The test screen with a battle's world under it and a results window that opens over it.
void BuildBattle(Scene& s, const PictureLibrary& pictures) {
    RenderTestScreen::Build(s, pictures);
    Object& bg = s.NewObject("Arena");
    auto& arena = bg.Add<SpriteRenderer>();
    arena.sprite = pictures.Get("bg_arena_01");
    arena.size = {12.8f, 7.2f};
    arena.sortingOrder = -10;
    bg.localPosition = {1.0f, 0.5f, 50};
    Object& fighter = s.NewObject("Fighter");
    fighter.localPosition = {-2.0f, -2.6f, 0};
    auto& body = fighter.Add<SpriteRenderer>();
    body.sprite = pictures.Get("char01_body");
    body.size = {2.2f, 3.3f};
    body.pivot = {0.5f, 0};
    body.flipX = true;
    auto& hits = s.NewObject("Hits", &fighter).Add<ParticleEffect>();
    hits.sprite = pictures.Get("fx_hit");
    hits.count = 16;
    hits.playOnStart = false;
    // Something the fighter passes in front of and behind.
    Object& banner = s.NewObject("Banner");
    banner.localPosition = {-1.6f, -1.4f, 0};
    auto& flag = banner.Add<SpriteRenderer>();
    flag.sprite = pictures.Get("rank_03");
    flag.size = {1.4f, 1.4f};
    flag.sortingOrder = 2;

    Object& window = s.NewObject("WinWindow");
    window.Add<Canvas>().sortingOrder = 10;
    Object& shade = s.NewObject("Shade", &window);
    shade.Add<RectTransform>().SetRect({0.5f, 0.5f}, {0, 0}, {1280, 720});
    shade.Add<Image>().color = {0, 0, 0, 0.4f};
    Object& panel = s.NewObject("Panel", &window);
    panel.Add<RectTransform>().SetRect({0.5f, 0.5f}, {0, 0}, {520, 380});
    panel.Add<Image>().sprite = pictures.Get("panel");
    Object& title = s.NewObject("Title", &panel);
    title.Add<RectTransform>().Stretch(20, 20, 20, 300);
    Text& t = title.Add<Text>();
    t.text = "Победа! <color=#5cc85a>+11 XP</color>";
    t.fontSize = 30;
    t.alignment = Align::Center;
    window.SetActive(false);
}

// One frame of changes: fills, covers, texts, positions, turns, scales, states, the camera,
// bursts and the window, each on its own beat.
void Change(Scene& s, int f) {
    for (int i = 0; i < 4; ++i) {
        std::string n = std::to_string(i);
        s.FindObject("BarFrame" + n + "/BarFill")->Get<Image>()->fillAmount =
            float(std::fmod(f * 0.013 + i * 0.25, 1.0));
        s.FindObject("Radial" + n + "/Reload")->Get<Image>()->fillAmount =
            1 - float(std::fmod(f / 90.0 + i * 0.2, 1.0));
        s.FindObject("VFill" + n + "/Fill")->Get<Image>()->fillAmount =
            float(std::fmod(f * 0.02 + i * 0.3, 1.0));
    }
    s.FindObject("Hero")->localPosition.x = 2.2f + 0.3f * float(std::sin(f * 0.11));
    Object* fighter = s.FindObject("Fighter");
    if (f < 78 || f > 97)
        fighter->localPosition.y = -2.6f + 0.04f * float(std::sin(f * 0.2));
    s.FindObject("Crate")->localRotation = 12 + 1.5f * float(f);
    s.FindObject("Lock")->localRotation = -15 + float(f % 40);
    // A pop of scale now and then: rasters of a size still settling stand in for a while.
    float pop = f % 50 < 12 ? 1.0f + 0.03f * float(f % 50) : 1.15f;
    s.FindObject("Case")->localScale = {pop, pop, 1};
    if (f % 10 == 0)
        s.FindObject("Literal/Name")->Get<Text>()->text = "Счёт " + std::to_string(f * 37 % 1000);
    s.FindObject("List")->Get<ScrollRect>()->scrollPosition = float(std::fmod(f * 0.01, 1.0));
    s.FindObject("ButtonPlay")->Get<Button>()->SetHeld(f % 50 >= 25);
    s.FindObject("SoundsToggleOn")->Get<Toggle>()->isOn = f % 60 < 30;
    if (f % 40 == 5)
        s.FindObject("Burst")->Get<ParticleEffect>()->Play();
    if (f % 30 == 2)
        s.FindObject("Fighter/Hits")->Get<ParticleEffect>()->Play();
    if (f == 60 || f == 110)
        s.FindObject("WinWindow")->SetActive(f == 60);
    if (f == 70 || f == 90)
        s.FindObject("IconRow")->SetActive(f == 90);
    Object* camera = s.FindObject("Main Camera");
    camera->localPosition = {1.0f + (f >= 40 && f < 52 ? 0.05f * float((f % 3) - 1) : 0.0f), 0.5f, -10};
    // The fighter, standing still, steps in front of the banner and back: only the order of
    // the draws changes.
    fighter->Get<SpriteRenderer>()->sortingOrder = f >= 80 && f < 95 ? 5 : 0;
}

std::string Difference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int width) {
    std::size_t n = 0, first = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            if (n++ == 0)
                first = i;
        }
    }
    if (n == 0)
        return "";
    return std::to_string(n) + " pixels differ, the first at (" + std::to_string(first % std::size_t(width)) +
           ", " + std::to_string(first / std::size_t(width)) + ")";
}

// Frames drawn by redrawing only what changed match, pixel for pixel, a second backend that
// draws the same scene whole every frame — through moves, bursts, fills, texts, a window
// opening and closing, things hidden and shown, a shaking camera and a change of window size.
TEST(PartialRedraw, EveryFrameMatchesAWholeRedraw) {
    RenderHarness h;
    ASSERT_TRUE(h.Opened());
    SdlBackend whole;
    BackendOptions options;
    options.headless = true;
    options.redrawEverything = true;
    ASSERT_TRUE(whole.Open(options));
    Scene& s = h.Open([&](Scene& scene) { BuildBattle(scene, h.Pictures()); });

    std::vector<std::uint32_t> partial, full;
    int w = 0, hgt = 0, w2 = 0, h2 = 0;
    long long redrawn = 0, shown = 0;
    int frames = 0;
    for (int f = 0; f < 150; ++f) {
        if (f == 120) {
            // Another window size: bars round the canvas, everything drawn again.
            h.Backend().SetSize(1000, 620);
            whole.SetSize(1000, 620);
        }
        Change(s, f);
        h.Rt().Frame(1.0 / 60);
        h.Backend().Render(h.Rt());
        whole.Render(h.Rt());
        if (f > 0 && f != 120) {
            redrawn += h.Backend().RedrawnPixels();
            shown += (long long)h.Backend().OutputWidth() * h.Backend().OutputHeight();
            ++frames;
        }
        ASSERT_TRUE(h.Backend().ReadPixels(partial, w, hgt));
        ASSERT_TRUE(whole.ReadPixels(full, w2, h2));
        ASSERT_EQ(w, w2);
        ASSERT_EQ(hgt, h2);
        ASSERT_EQ(Difference(partial, full, w), "") << "frame " << f;
    }
    // And it did redraw only parts: this screen changes a lot every frame, yet much less than
    // all of it.
    EXPECT_LT(redrawn, shown / 2) << "over " << frames << " frames";
    // A frame with nothing changed draws nothing.
    h.Backend().Render(h.Rt());
    EXPECT_EQ(h.Backend().RedrawnPixels(), 0);
}

}  // namespace
}  // namespace dh::test
