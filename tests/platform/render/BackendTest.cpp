/*
 * Checks the SDL backend through its public calls: when it takes a display as present, how it
 * opens with and without one, when it draws and presents, and what size a window ends up with.
 * Tests that depend on the environment start with an EnvGuard; as the first local it is destroyed
 * last, so the variables change back only after the backends are gone. RenderHarness brings a
 * runtime and a backend together, and the two window size tests draw that runtime through a second
 * backend of their own. Results are read from counters, pixels and captured log lines after Render
 * or ProcessEvents has run.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/backend/sdl/SdlBackend.h"
#include "platform/backend/sdl/WindowPause.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/support/CapturedLog.h"
#include "platform/support/RenderHarness.h"
#include "platform/support/RenderTestScreen.h"
#include "platform/support/ScratchDir.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace dh::test {
namespace {

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
public:
    // A null value removes the variable, which is not the same as setting it to an empty string.
    void Set(const char* name, const char* value) {
        // Only the first Set of a name saves the old value. The display test sets DISPLAY five
        // times; saving on each call would leave the value of its fourth case to be restored
        // instead of the one from before the test.
        if (!saved_.count(name)) {
            // getenv points into the environment itself, and a later setenv may change what it
            // points to, so the text is copied into a string before anything is set.
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvGuard() {
        for (auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    // The value each variable had before its first Set; nullopt means it did not exist, so the
    // destructor unsets it rather than leaving it empty.
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(Backend, DisplayIsAvailableWhenAnyOfTheThreeIsSet) {
    EnvGuard env;
    struct Case {
        // nullptr stands for a variable that is not set. The last case sets all three to empty
        // strings, which must count as no display too.
        const char *display, *wayland, *driver;
        bool available;
    } cases[] = {{nullptr, nullptr, nullptr, false},
                 {":0", nullptr, nullptr, true},
                 {nullptr, "wayland-0", nullptr, true},
                 {nullptr, nullptr, "offscreen", true},
                 {"", "", "", false}};
    for (const Case& c : cases) {
        env.Set("DISPLAY", c.display);
        env.Set("WAYLAND_DISPLAY", c.wayland);
        env.Set("SDL_VIDEODRIVER", c.driver);
        EXPECT_EQ(SdlBackend::DisplayAvailable(), c.available);
    }
}

TEST(Backend, WindowPauseLogsEachChangeOnce) {
    CapturedLog log;
    WindowPause pause;
    struct Step {
        // The first two are the input, the last two the expected result. The game is paused while
        // the window is minimised or lacks focus, so steps two to four stay paused although the
        // cause moves from lost focus to both and then to minimised alone; only steps two and five
        // are changes.
        bool minimised, focused, paused, changed;
    } steps[] = {{false, true, false, false}, {false, false, true, true}, {true, false, true, false},
                 {true, true, true, false},   {false, true, false, true}, {false, true, false, false}};
    for (const Step& s : steps) {
        EXPECT_EQ(pause.Update(s.minimised, s.focused), s.changed);
        EXPECT_EQ(pause.Paused(), s.paused);
    }
    // Six updates hold two changes, so exactly two lines are logged.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Game paused", "Game resumed"}));
}

TEST(Backend, HeadlessNeedsNoDisplayAndRunsFixedFrames) {
    EnvGuard env;
    // All three variables are removed, so neither a real display nor a chosen video driver can
    // help the headless open along.
    env.Set("DISPLAY", nullptr);
    env.Set("WAYLAND_DISPLAY", nullptr);
    env.Set("SDL_VIDEODRIVER", nullptr);
    RenderHarness h(640, 360);
    ASSERT_TRUE(h.Opened());
    EXPECT_EQ(h.Backend().RendererName(), "software");
    // The first delta is exactly a sixtieth of a second although no time was measured, so headless
    // runs don't depend on the speed of the machine.
    EXPECT_DOUBLE_EQ(h.Backend().TakeFrameDelta(), 1.0 / 60);
    EXPECT_TRUE(h.Backend().ProcessEvents(h.Rt()));
    EXPECT_FALSE(h.Backend().Paused());

    // Drawing with no open scene shows an empty screen; a screenshot of it is still a PNG.
    h.Render();
    EXPECT_EQ(h.Width(), 640);
    ScratchDir dir;
    EXPECT_TRUE(h.Backend().SaveScreenshot((dir / "empty.png").string()));
    EXPECT_TRUE(std::filesystem::file_size(dir / "empty.png") > 0);
    // Capturing starts after the successful screenshot and lasts to the end of the test, so it
    // also catches the message of the windowed open below.
    CapturedLog log;
    EXPECT_FALSE(h.Backend().SaveScreenshot((dir / "no/such/folder/x.png").string()));
    EXPECT_TRUE(log.Has({"Screenshot could not be written"}));

    // A windowed open without a display says why instead of failing somewhere inside SDL.
    SdlBackend windowed;
    BackendOptions options;
    EXPECT_FALSE(windowed.Open(options));
    EXPECT_TRUE(log.Has({"No display"}));
}

TEST(Backend, TapsReachTheSceneThroughTheBackendsInput) {
    RenderHarness h;
    ASSERT_TRUE(h.Opened());
    int presses = 0;
    Scene& scene = h.Open([&](Scene& s) {
        Object& root = s.NewObject("Canvas");
        root.Add<Canvas>();
        Object& b = s.NewObject("PlayButton", &root);
        b.Add<RectTransform>().SetRect({0.5f, 0.5f}, {0, 0}, {200, 100});
        b.Add<Image>();
        b.Add<Button>().AddListener(Action::Of([&] { ++presses; }));
    });
    // The press and release at one point make one click. No frame is run before the check, so the
    // listener must have been called by the time Up returns.
    h.Backend().Input().Down(scene, 0, {640, 360});
    h.Backend().Input().Up(scene, 0, {640, 360});
    EXPECT_EQ(presses, 1);
}

TEST(Backend, OnlyARealGraphicsCardCountsAsOne) {
    struct Case {
        // The name after the API decides. "LLVM" alone must not count as software drawing: the
        // llvmpipe and the Radeon strings both contain it, yet only the second is a card. An empty
        // probe counts as no card.
        const char* probe;
        bool card;
    } cases[] = {{"opengl: llvmpipe (LLVM 15.0.6, 256 bits)", false},
                 {"opengles2: softpipe", false},
                 {"opengl: Software Rasterizer", false},
                 {"opengl: swrast", false},
                 {"opengl: Google SwiftShader", false},
                 {"software", false},
                 {"", false},
                 {"opengl: AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", true},
                 {"opengl: Mesa Intel(R) UHD Graphics 620 (KBL GT2)", true},
                 {"direct3d11", true}};
    for (const Case& c : cases)
        EXPECT_EQ(SdlBackend::IsHardwareGpu(c.probe), c.card) << c.probe;
}

TEST(Backend, AFrameWithNoChangePresentsNothing) {
    EnvGuard env;
    env.Set("SDL_VIDEODRIVER", "offscreen");
    // The window drawn by our software drawing (into the window's pixels, here the offscreen
    // video driver's), the graphics card's renderer in a window, and the headless target.
    struct Case {
        const char* name;
        bool headless, gpu;
    } cases[] = {{"software window", false, false}, {"gpu window", false, true}, {"headless", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
#ifdef __SANITIZE_ADDRESS__
        // The GL driver keeps allocations for the life of the process; the optimised suite
        // covers this case.
        if (c.gpu)
            continue;
#endif
        Runtime runtime;
        PictureLibrary pictures;
        pictures.ScanFolder(RenderTestScreen::ArtDir());
        runtime.SetPictures(&pictures);
        // Each case gets a new backend, because the checks below compare its running totals with
        // exact numbers.
        SdlBackend backend;
        BackendOptions options;
        options.headless = c.headless;
        options.gpu = c.gpu;
        options.width = 640;
        options.height = 360;
        ASSERT_TRUE(backend.Open(options));
        // Asking for the card is only a wish, and Open succeeds without it. Going on would test
        // the software window a second time under the name of the gpu window.
        if (c.gpu && backend.RendererName() == "software")
            continue;  // no accelerated renderer on this machine: it fell back to software
        // A still screen: a picture, a bar and a text on a canvas.
        runtime.Scenes().Register("Screen", [&](Scene& s) {
            Object& root = s.NewObject("Canvas");
            root.Add<Canvas>();
            Object& panel = s.NewObject("Panel", &root);
            panel.Add<RectTransform>().SetRect({0.5f, 0.5f}, {0, 0}, {500, 300});
            panel.Add<Image>().sprite = pictures.Get("panel");
            Object& bar = s.NewObject("Bar", &panel);
            bar.Add<RectTransform>().SetRect({0.5f, 0.3f}, {0, 0}, {400, 30});
            Image& fill = bar.Add<Image>();
            // A filled image can change its look through fillAmount alone, which the later part of
            // the test uses: no object moves or changes size.
            fill.type = Image::Type::Filled;
            fill.fillAmount = 0.8f;
            Object& title = s.NewObject("Title", &panel);
            title.Add<RectTransform>().SetRect({0.5f, 0.7f}, {0, 0}, {400, 60});
            title.Add<Text>().text = "Still";
        });
        runtime.Scenes().OpenNow("Screen");
        // The scene is used straight away, so it has to be open when OpenNow returns, not at the
        // next frame.
        Scene& scene = *runtime.Scenes().ActiveScene();

        backend.Render(runtime);
        SdlBackend::FrameCounts first = backend.Counts();
        EXPECT_EQ(first.drawn, 1);
        EXPECT_EQ(first.presented, 1);
        EXPECT_GT(backend.RedrawnPixels(), 0);
        // Counts adds up over the life of the backend, while RedrawnPixels tells of the latest
        // Render only. After these three still frames the totals are therefore still 1 and the
        // pixel count has gone back to 0.
        for (int i = 0; i < 3; ++i) {
            runtime.Frame(1.0 / 60);
            backend.Render(runtime);
        }
        EXPECT_EQ(backend.Counts().drawn, 1);
        EXPECT_EQ(backend.Counts().presented, 1);
        EXPECT_EQ(backend.RedrawnPixels(), 0);

        // A change is drawn and presented once, then the screen is still again.
        scene.FindObject("Bar")->Get<Image>()->fillAmount = 0.37f;
        // No runtime frame runs after the fill changes, so Render has to notice the new value by
        // itself. The first call draws it and the second finds nothing new, which takes the totals
        // from 1 to 2 and not to 3.
        backend.Render(runtime);
        backend.Render(runtime);
        EXPECT_EQ(backend.Counts().drawn, 2);
        EXPECT_EQ(backend.Counts().presented, 2);
        // Closes the scenes while the pictures their images point to still exist: locals go in
        // reverse order, so pictures is destroyed before runtime.
        runtime.Scenes().CloseAll();
    }
}

TEST(Backend, TheSoftwareWindowFollowsItsSize) {
    EnvGuard env;
    env.Set("SDL_VIDEODRIVER", "offscreen");
    RenderHarness h(640, 360);  // for the scene and its pictures
    ASSERT_TRUE(h.Opened());
    h.Open([&](Scene& s) {
        Object& root = s.NewObject("Canvas");
        root.Add<Canvas>();
        Object& panel = s.NewObject("Panel", &root);
        panel.Add<RectTransform>().SetRect({0.5f, 0.5f}, {0, 0}, {500, 300});
        panel.Add<Image>().sprite = h.Pictures().Get("panel");
    });
    // Sizes above the window's minimum, which SDL would otherwise hold it to.
    SdlBackend window;
    BackendOptions options;
    options.width = 1024;
    options.height = 576;
    ASSERT_TRUE(window.Open(options));
    window.Render(h.Rt());
    EXPECT_EQ(window.OutputWidth(), 1024);
    // SDL reports a change of size through events, so they are processed between SetSize and the
    // next Render.
    window.SetSize(1280, 720);
    EXPECT_TRUE(window.ProcessEvents(h.Rt()));
    window.Render(h.Rt());
    EXPECT_EQ(window.OutputWidth(), 1280);
    EXPECT_EQ(window.OutputHeight(), 720);
    EXPECT_EQ(window.RedrawnPixels(), 1280 * 720);  // a new size is drawn whole
    // One for the first size and one for the second, as both renders had something to draw.
    EXPECT_EQ(window.Counts().presented, 2);
    std::vector<std::uint32_t> pixels;
    int w = 0, hgt = 0;
    // The pixels come row by row, so the middle of the window, (640, 360), is at 360 * 1280 + 640
    // = 461440. That index only holds for a width of 1280. Pixel 0 is the corner, outside the
    // panel.
    ASSERT_TRUE(window.ReadPixels(pixels, w, hgt));
    EXPECT_EQ(w, 1280);
    // The panel sits in the middle of the new size.
    EXPECT_NE(pixels[std::size_t(360) * 1280 + 640], pixels[0]);
}

// A window is never made smaller than the size at which every text still reads.
TEST(Backend, TheWindowKeepsItsMinimumSize) {
    EnvGuard env;
    env.Set("SDL_VIDEODRIVER", "offscreen");
    RenderHarness h(640, 360);
    ASSERT_TRUE(h.Opened());
    h.Open([&](Scene& s) { s.NewObject("Canvas").Add<Canvas>(); });
    SdlBackend window;
    BackendOptions options;
    ASSERT_TRUE(window.Open(options));
    // Below the minimum in both directions. The window ends up at 960 x 540, which has the same
    // 16:9 shape as the 400 x 225 asked for.
    window.SetSize(400, 225);
    EXPECT_TRUE(window.ProcessEvents(h.Rt()));
    window.Render(h.Rt());
    EXPECT_EQ(window.OutputWidth(), 960);
    EXPECT_EQ(window.OutputHeight(), 540);
}

}  // namespace
}  // namespace dh::test
