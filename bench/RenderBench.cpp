// Drawing costs of the SDL backend, headless at 1280 × 720: the cold start to the first drawn
// frame (window, fonts, art rasterised from SVG), and one drawn frame of a busy battle-like
// screen once its art is cached, as median and 99th percentile over many frames. The measured
// frames change as a battle's do: a hit burst on both fighters every second with the enemy's
// health bar and its label dropping, the mana bar refilling, the skill buttons' reload covers
// counting down and the player swaying, so that a renderer that redraws only what changed
// is measured on a real frame and not on a still screen.
//
// Peak memory of a 60-second headless run of the busy screen:
//   /usr/bin/time -v ./RenderBench --soak=60        (see "Maximum resident set size")
//   /usr/bin/time -v ./RenderBench --soak=60 --gl   (the same through GL on the offscreen driver)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/assets/PictureLibrary.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "platform/world/Camera.h"
#include "platform/world/ParticleEffect.h"
#include "platform/world/SpriteRenderer.h"

namespace {

using namespace dh;

Object& Widget(Scene& s, Object& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size) {
    Object& o = s.NewObject(name, &parent);
    o.Add<RectTransform>().SetRect(anchor, pos, size);
    return o;
}

Text& Label(Scene& s, Object& parent, const std::string& text, float size) {
    Object& o = s.NewObject("Text", &parent);
    o.Add<RectTransform>().Stretch(6, 2, 6, 2);
    Text& t = o.Add<Text>();
    t.text = text;
    t.fontSize = size;
    t.alignment = Align::Center;
    return t;
}

// What the measured frames change.
struct BusyParts {
    Object* player = nullptr;
    Vec3 playerHome;
    std::vector<ParticleEffect*> bursts;
    Image* enemyHealth = nullptr;
    Text* enemyHealthLabel = nullptr;
    Image* mana = nullptr;
    std::vector<Image*> reloads;
};

// A battle with its background, two fighters, bars, action buttons with reload overlays, a hit
// burst, and a results window with a scrolled list of 20 rows over it.
void BuildBusyScreen(Scene& s, const PictureLibrary& lib, BusyParts& parts) {
    parts = {};
    auto pic = [&](const char* n) { return lib.Has(n) ? lib.Get(n) : nullptr; };
    Object& cam = s.NewObject("Main Camera");
    cam.Add<Camera>();
    Object& bg = s.NewObject("Background");
    auto& bgs = bg.Add<SpriteRenderer>();
    bgs.sprite = pic("bg_arena_01");
    bgs.size = {12.8f, 7.2f};
    bg.localPosition = {0, 0, 50};
    for (int i = 0; i < 2; ++i) {
        Object& f = s.NewObject(i ? "Enemy" : "Player");
        f.localPosition = {i ? 2.6f : -2.6f, -3.2f, 0};
        auto& sr = f.Add<SpriteRenderer>();
        sr.sprite = pic(i ? "char02_body" : "char01_body");
        sr.size = {2.6f, 3.9f};
        sr.pivot = {0.5f, 0};
        sr.flipX = i == 1;
        auto& fx = s.NewObject("Hit", &f).Add<ParticleEffect>();
        fx.count = 40;
        fx.lifetime = 1.5f;
        parts.bursts.push_back(&fx);
        if (i == 0) {
            parts.player = &f;
            parts.playerHome = f.localPosition;
        }
    }

    Object& hud = s.NewObject("Canvas");
    hud.Add<Canvas>();
    for (int i = 0; i < 4; ++i) {
        bool right = i % 2 == 1;
        Object& frame = Widget(s, hud, "Bar", {right ? 1.0f : 0.0f, 0},
                               {right ? -230.0f : 230.0f, 40 + 44.0f * float(i / 2)}, {420, 36});
        frame.Add<Image>().sprite = pic("bar_frame");
        Object& fill = Widget(s, frame, "Fill", {0.5f, 0.5f}, {0, 0}, {406, 24});
        Image& img = fill.Add<Image>();
        img.sprite = pic("bar_fill");
        img.color = i < 2 ? Color{0.91f, 0.27f, 0.23f, 1} : Color{0.23f, 0.53f, 0.91f, 1};
        img.type = Image::Type::Filled;
        img.fillAmount = 0.625f;
        Text& label = Label(s, frame, "75 / 120", 20);
        if (i == 1) {
            parts.enemyHealth = &img;
            parts.enemyHealthLabel = &label;
        }
        if (i == 2)
            parts.mana = &img;
    }
    for (int i = 0; i < 2; ++i) {
        Object& avatar = Widget(s, hud, "Avatar", {i ? 1.0f : 0.0f, 0}, {i ? -40.0f : 40.0f, 62}, {64, 64});
        avatar.Add<Image>().sprite = pic(i ? "char02_icon" : "char01_icon");
    }
    Object& row = Widget(s, hud, "Actions", {0.5f, 1}, {0, -70}, {640, 110});
    auto& h = row.Add<HorizontalLayoutGroup>();
    h.spacing = 16;
    h.childAlignment = Align::Center;
    const char* icons[] = {"skill_fireball", "skill_heal", "icon_settings", "icon_music", "star"};
    for (int i = 0; i < 5; ++i) {
        Object& b = Widget(s, row, "SkillButton" + std::to_string(i), {0, 0}, {0, 0}, {104, 104});
        Image& face = b.Add<Image>();
        face.sprite = pic("panel");
        b.Add<Button>().targetGraphic = &face;
        Object& icon = Widget(s, b, "Icon", {0.5f, 0.5f}, {0, 0}, {80, 80});
        icon.Add<Image>().sprite = pic(icons[i]) ? pic(icons[i]) : pic("star");
        Object& reload = Widget(s, b, "Reload", {0.5f, 0.5f}, {0, 0}, {104, 104});
        Image& r = reload.Add<Image>();
        r.color = {0, 0, 0, 0.55f};
        r.type = Image::Type::Filled;
        r.fillMethod = Image::FillMethod::Radial360;
        r.fillAmount = 0.2f * float(i);
        parts.reloads.push_back(&r);
        Label(s, b, std::to_string(i + 1), 18).alignment = Align::BottomRight;
    }

    Object& window = s.NewObject("WinWindow");
    window.Add<Canvas>().sortingOrder = 10;
    Object& shade = Widget(s, window, "Shade", {0.5f, 0.5f}, {0, 0}, {1280, 720});
    shade.Add<Image>().color = {0, 0, 0, 0.4f};
    Object& panel = Widget(s, window, "Panel", {0.5f, 0.5f}, {0, 0}, {620, 520});
    panel.Add<Image>().sprite = pic("panel");
    Label(s, Widget(s, panel, "Title", {0.5f, 0}, {0, 40}, {560, 50}),
          "Победа! <color=#5cc85a>+11 XP</color>", 34);
    Object& view = Widget(s, panel, "List", {0.5f, 0.5f}, {0, 40}, {560, 380});
    view.Add<Image>().color = {0.1f, 0.09f, 0.15f, 1};
    auto& scroll = view.Add<ScrollRect>();
    Object& content = Widget(s, view, "Content", {0, 0}, {0, 0}, {560, 10});
    content.Get<RectTransform>()->anchorMax = {1, 0};
    content.Get<RectTransform>()->sizeDelta.x = 0;
    auto& v = content.Add<VerticalLayoutGroup>();
    v.spacing = 6;
    v.padding = {6, 6, 6, 6};
    v.childControlWidth = true;
    v.fitToContent = true;
    for (int i = 0; i < 20; ++i) {
        Object& slot = Widget(s, content, "Slot", {0, 0}, {0, 0}, {100, 52});
        slot.Add<Image>().sprite = pic("panel_dark");
        Object& av = Widget(s, slot, "Avatar", {0, 0.5f}, {30, 0}, {44, 44});
        char icon[32];
        std::snprintf(icon, sizeof icon, "char%02d_icon", i % 24 + 1);
        av.Add<Image>().sprite = pic(icon);
        char rank[16];
        std::snprintf(rank, sizeof rank, "rank_%02d", i % 10 + 1);
        Object& badge = Widget(s, slot, "Rank", {1, 0.5f}, {-30, 0}, {44, 44});
        badge.Add<Image>().sprite = pic(rank);
        Label(s, slot,
              std::to_string(i + 1) + ". Игрок_" + std::to_string(1000 - i * 37) + "  <color=#ffd23f>" +
                  std::to_string(5000 - i * 120) + "</color>",
              22);
    }
    scroll.content = content.Get<RectTransform>();
    scroll.scrollPosition = 0.3f;
}

struct Session {
    Runtime rt;
    PictureLibrary lib;
    SdlBackend backend;
    BusyParts parts;
    long frame = 0;
    bool ok = false;
    explicit Session(bool software, bool withWindow = true) {
        lib.ScanFolder(std::string(DUELHALL_SOURCE_CONTENT_DIR) + "/art");
        rt.SetPictures(&lib);
        BackendOptions o;
        o.headless = true;
        o.offscreenGl = !software;
        ok = backend.Open(o);
        rt.Scenes().Register("Busy", [this](Scene& s) { BuildBusyScreen(s, lib, parts); });
        rt.Scenes().OpenNow("Busy");
        if (!withWindow)
            rt.Scenes().ActiveScene()->FindObject("WinWindow")->SetActive(false);
    }
    ~Session() { rt.Scenes().CloseAll(); }

    // One frame of the battle going on, then drawn; returns the seconds the drawing took.
    double Step() {
        ++frame;
        double t = double(frame) / 60;
        if (frame % 60 == 0) {
            // A hit: bursts on both fighters, the enemy loses health.
            for (ParticleEffect* fx : parts.bursts)
                fx->Play();
            int health = 120 - int((frame / 60) % 12) * 9;
            parts.enemyHealth->fillAmount = float(health) / 120;
            parts.enemyHealthLabel->text = std::to_string(health) + " / 120";
        }
        parts.mana->fillAmount = float(std::fmod(t * 0.1, 1.0));
        for (std::size_t i = 0; i < parts.reloads.size(); ++i) {
            // A three-second reload each, started at different times.
            parts.reloads[i]->fillAmount = 1 - float(std::fmod(t / 3 + 0.2 * double(i), 1.0));
        }
        Vec3 p = parts.playerHome;
        p.y += 0.04f * float(std::sin(t * 2 * 3.14159265358979));
        parts.player->localPosition = p;
        rt.Frame(1.0 / 60);
        auto t0 = std::chrono::steady_clock::now();
        backend.Render(rt);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
};

// Arg 1: software renderer; 0: GL through EGL where it works.
void BM_ColdStartToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        Session session(state.range(0) == 1);
        if (!session.ok) {
            state.SkipWithError("backend did not open");
            return;
        }
        session.rt.Frame(1.0 / 60);
        session.backend.Render(session.rt);
        state.SetLabel(session.backend.RendererName());
    }
}
BENCHMARK(BM_ColdStartToFirstFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5);

// Arg 1: software renderer, 0: GL. Second arg 1: the results window (full-screen shade, panel,
// list) is shown over the battle; 0: the battle alone.
void BM_BusyFrame(benchmark::State& state) {
    Session session(state.range(0) == 1, state.range(1) == 1);
    if (!session.ok) {
        state.SkipWithError("backend did not open");
        return;
    }
    // Two seconds first: every picture and label the loop shows is cached by then.
    for (int i = 0; i < 120; ++i)
        session.Step();
    std::vector<double> ms;
    double redrawn = 0;
    for (auto _ : state) {
        double seconds = session.Step();
        state.SetIterationTime(seconds);
        ms.push_back(seconds * 1000);
        redrawn += double(session.backend.RedrawnPixels());
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    // How much of the screen a frame drew again, on average (1: all of it).
    state.counters["redrawn"] = redrawn / double(ms.size()) /
                                (double(session.backend.OutputWidth()) * session.backend.OutputHeight());
    state.SetLabel(session.backend.RendererName());
}
BENCHMARK(BM_BusyFrame)
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({0, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2000);

// 60 seconds of game time at 60 frames a second, every frame drawn, changing as in BM_BusyFrame.
int Soak(int seconds, bool software) {
    Session session(software);
    if (!session.ok)
        return 1;
    for (int frame = 0; frame < seconds * 60; ++frame)
        session.Step();
    std::printf("soak: %d frames drawn with %s\n", seconds * 60, session.backend.RendererName().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--soak=", 7) == 0) {
            bool gl = false;
            for (int k = 1; k < argc; ++k)
                gl |= std::strcmp(argv[k], "--gl") == 0;
            return Soak(std::atoi(argv[i] + 7), !gl);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
