/*
 * Draws small scenes and compares pixels read back from the finished frame with values worked out
 * by hand. A test opens a RenderHarness, builds its scene in the function passed to Open, calls
 * Render and then reads Pixel; changes made to widgets or the camera afterwards show up in the
 * next Render. CanvasIn and Box set up most of the scenes in canvas pixels, 1280 by 720 with y
 * growing downwards, so in a window of that size canvas and window coordinates are the same.
 * Sample points lie well inside or outside a shape, and tolerances absorb rounding and softened
 * edges.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "platform/core/Scene.h"
#include "platform/support/CapturedLog.h"
#include "platform/support/RenderHarness.h"
#include "platform/support/ScratchDir.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/world/Camera.h"
#include "platform/world/SpriteRenderer.h"

namespace dh::test {
namespace {

// With no red or green in the background, a half-transparent red over it is easy to tell apart:
// red comes out at 128 and blue drops from 128 to 64.
const Color kBackground{0, 0, 0.5f, 1};  // the camera clears to (0, 0, 128)

// Adds a camera as well as a canvas, so call it once per scene; a second canvas is added by hand,
// as the world test does. The camera's object name matters too, since that test finds it by
// "Camera".
Object& CanvasIn(Scene& s, int order = 0) {
    Object& cam = s.NewObject("Camera");
    cam.Add<Camera>().backgroundColor = kBackground;
    Object& root = s.NewObject("Canvas");
    root.Add<Canvas>().sortingOrder = order;
    return root;
}

// Zeroing the pivot makes r.x and r.y the box's top left corner, measured from that of its parent:
// {100, 300, 400, 40} directly under the canvas covers x 100 to 499 and y 300 to 339. The rect
// transform is added and placed before the image that draws in it.
Image& Box(Scene& s, Object& parent, UiRect r, Color c, const char* name = "box") {
    Object& o = s.NewObject(name, &parent);
    auto& rt = o.Add<RectTransform>();
    rt.pivot = {0, 0};
    rt.SetRect({0, 0}, {r.x, r.y}, {r.w, r.h});
    Image& img = o.Add<Image>();
    img.color = c;
    return img;
}

// The tolerance of 60 accepts a slightly softened edge but not a half-covered pixel, whose red
// would be near 128, nor the background, which has no red at all.
bool IsRed(std::uint32_t p) {
    return RenderHarness::Near(p, 255, 0, 0, 60);
}

// Mesa's GL allocates for good inside the libraries SDL unloads again, which leak checking cannot
// tell apart from our own leaks, so builds with the address sanitizer try only the software path.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kTryGl = false;
#else
constexpr bool kTryGl = true;
#endif

// Five eighths of the 400 pixel bar is 250 pixels, so red should run from x = 100 to 349. Both
// renderers must agree on that, as the same scene is built anew for each.
TEST(RenderPixels, BarFilledTo0625CoversThatShareOfItsWidth) {
    for (bool software : {true, false}) {
        if (!software && !kTryGl)
            continue;
        RenderHarness h(1280, 720, software);
        ASSERT_TRUE(h.Opened());
        h.Open([](Scene& s) {
            Object& root = CanvasIn(s);
            Image& bar = Box(s, root, {100, 300, 400, 40}, {1, 0, 0, 1});
            bar.type = Image::Type::Filled;
            bar.fillAmount = 0.625f;
        });
        h.Render();
        // Row 320 runs through the middle of the bar, which spans y 300 to 339, so its top and
        // bottom edges cannot affect the count.
        int row = 320, red = 0;
        for (int x = 0; x < h.Width(); ++x)
            red += IsRed(h.Pixel(x, row)) ? 1 : 0;
        // One pixel of slack is left for rounding at the cut. The samples at 348 and 352 then pin
        // the end from both sides of x = 350, which the count alone would not do if the red were
        // shifted.
        EXPECT_NEAR(red, 250, 1) << h.Backend().RendererName();
        EXPECT_TRUE(IsRed(h.Pixel(100, row)));
        EXPECT_TRUE(IsRed(h.Pixel(348, row)));
        EXPECT_FALSE(IsRed(h.Pixel(352, row)));
        EXPECT_TRUE(RenderHarness::Near(h.Pixel(450, row), 0, 0, 128)) << "the rest shows the background";
    }
}

// The box is centred on (500, 300), so a quarter of it is 100 by 100 pixels. The slack of 250
// covers the pixels along the two straight cuts, about 100 each.
TEST(RenderPixels, RadialFillAtAQuarterCoversTheTopRightQuarter) {
    RenderHarness h;
    ASSERT_TRUE(h.Opened());
    h.Open([](Scene& s) {
        Object& root = CanvasIn(s);
        Image& cover = Box(s, root, {400, 200, 200, 200}, {1, 0, 0, 1});
        cover.type = Image::Type::Filled;
        cover.fillMethod = Image::FillMethod::Radial360;
        cover.fillAmount = 0.25f;
    });
    h.Render();
    int quadrant[4] = {0, 0, 0, 0};  // top-right, bottom-right, bottom-left, top-left
    for (int y = 200; y < 400; ++y) {
        for (int x = 400; x < 600; ++x) {
            if (!IsRed(h.Pixel(x, y)))
                continue;
            // Numbers the quarters clockwise from the top right: the pixel (550, 250) is right and
            // top and goes to 0, while (450, 350) is neither and goes to 2.
            bool right = x >= 500, top = y < 300;
            ++quadrant[top ? (right ? 0 : 3) : (right ? 1 : 2)];
        }
    }
    int total = quadrant[0] + quadrant[1] + quadrant[2] + quadrant[3];
    // The total alone would pass for a quarter in the wrong place, so the top right must hold
    // nearly all of it and the other three together almost nothing.
    EXPECT_NEAR(total, 100 * 100, 250);
    EXPECT_GT(quadrant[0], 100 * 100 - 250);
    EXPECT_LT(quadrant[1] + quadrant[2] + quadrant[3], 250);
}

TEST(RenderPixels, TranslucentOverlaysBlendWhateverTheirShape) {
    // Reload overlays are half-transparent: a radial one (drawn as triangles) must blend just as
    // a full one (drawn as a rectangle) does.
    RenderHarness h;
    ASSERT_TRUE(h.Opened());
    h.Open([](Scene& s) {
        Object& root = CanvasIn(s);
        for (int i = 0; i < 2; ++i) {
            // The boxes start at x = 100 and 400. The first is half filled and covers its right
            // half, x 200 to 299, so the sample at 250 falls inside the fill; the one at 550 is in
            // the full overlay.
            Image& overlay = Box(s, root, {100 + 300.0f * float(i), 100, 200, 200}, {1, 0, 0, 0.5f});
            overlay.type = Image::Type::Filled;
            overlay.fillMethod = Image::FillMethod::Radial360;
            overlay.fillAmount = i == 0 ? 0.5f : 1.0f;
        }
    });
    h.Render();
    for (int x : {250, 550}) {
        std::uint32_t p = h.Pixel(x, 200);
        // Half of 255 red gives 128 and half of the background's 128 blue gives 64. A pixel
        // blended twice, as where triangles overlap, would show about 191 and 32 instead.
        EXPECT_NEAR(RenderHarness::Red(p), 128, 3) << x;
        EXPECT_NEAR(RenderHarness::Blue(p), 64, 3) << x;
    }
}

// The canvas keeps its shape and is centred. In a 1600 by 720 window it stays at full scale with
// bars of (1600 - 1280) / 2 = 160 pixels, so its top left box begins at x = 160 and the sample at
// 165 hits it.
TEST(RenderPixels, LetterboxedWindowShowsBarsAndTheCanvasInTheMiddle) {
    RenderHarness h(1600, 720);
    ASSERT_TRUE(h.Opened());
    h.Open([](Scene& s) {
        Object& root = CanvasIn(s);
        Box(s, root, {0, 0, 10, 10}, {1, 0, 0, 1});       // top-left corner of the canvas
        Box(s, root, {1270, 710, 10, 10}, {0, 1, 0, 1});  // bottom-right corner
    });
    h.Render();
    EXPECT_TRUE(RenderHarness::Near(h.Pixel(80, 360), 0, 0, 0, 2)) << "left bar";
    EXPECT_TRUE(RenderHarness::Near(h.Pixel(1520, 360), 0, 0, 0, 2)) << "right bar";
    EXPECT_TRUE(IsRed(h.Pixel(165, 5)));
    EXPECT_TRUE(RenderHarness::Near(h.Pixel(1600 - 165, 715), 0, 255, 0, 60));
    EXPECT_TRUE(RenderHarness::Near(h.Pixel(800, 360), 0, 0, 128));

    // A window half the size draws the same canvas at half scale.
    h.Backend().SetSize(640, 480);
    h.Render();
    EXPECT_EQ(h.Height(), 480);
    // At 640 by 480 the scale is one half: the canvas takes 640 by 360 and leaves bars of 60 above
    // and below. The red corner box shrinks to 5 by 5 pixels starting at (0, 60).
    EXPECT_TRUE(RenderHarness::Near(h.Pixel(2, 60 + 2), 255, 0, 0, 60));
    EXPECT_TRUE(RenderHarness::Near(h.Pixel(320, 30), 0, 0, 0, 2)) << "top bar";
}

// The widget pointers are filled in while the scene is built and used between renders, so the
// scene must stay open until the last check.
TEST(RenderPixels, WidgetStatesChangeWhatIsDrawn) {
    RenderHarness h;
    ASSERT_TRUE(h.Opened());
    Button* button = nullptr;
    Toggle* toggle = nullptr;
    ScrollRect* scroll = nullptr;
    h.Open([&](Scene& s) {
        Object& root = CanvasIn(s);
        Image& face = Box(s, root, {100, 100, 100, 50}, {1, 1, 1, 1}, "Button");
        button = &face.GetObject().Add<Button>();
        button->targetGraphic = &face;
        Image& track = Box(s, root, {300, 100, 100, 50}, {0.2f, 0.2f, 0.2f, 1}, "Toggle");
        // The knob is a child of the track and placed relative to it, so it covers x 350 to 399.
        // The sample at 375 sees the knob while on and the bare track while off.
        Image& knob = Box(s, track.GetObject(), {50, 0, 50, 50}, {0, 1, 0, 1}, "Knob");
        toggle = &track.GetObject().Add<Toggle>();
        toggle->graphic = &knob;
        toggle->isOn = true;
        // A list whose second item lies below its viewport.
        Image& view = Box(s, root, {500, 100, 100, 50}, {0.1f, 0.1f, 0.1f, 1}, "List");
        scroll = &view.GetObject().Add<ScrollRect>();
        // The content is 100 high in a viewport of 50, which leaves 50 pixels to scroll. Its own
        // colour has zero alpha, so just the items show.
        Image& content = Box(s, view.GetObject(), {0, 0, 100, 100}, {0, 0, 0, 0}, "Content");
        scroll->content = content.GetObject().Get<RectTransform>();
        Box(s, content.GetObject(), {0, 0, 100, 50}, {1, 1, 0, 1}, "Item1");
        Box(s, content.GetObject(), {0, 50, 100, 50}, {1, 0, 1, 1}, "Item2");
    });
    h.Render();
    EXPECT_TRUE(RenderHarness::Near(h.Pixel(150, 125), 255, 255, 255));
    EXPECT_TRUE(RenderHarness::Near(h.Pixel(375, 125), 0, 255, 0));
    EXPECT_TRUE(RenderHarness::Near(h.Pixel(550, 125), 255, 255, 0));
    EXPECT_TRUE(RenderHarness::Near(h.Pixel(550, 175), 0, 0, 128)) << "clipped below the viewport";

    button->SetHeld(true);
    toggle->isOn = false;
    // Position 1 is the far end: the content moves up by 50 pixels, bringing the second item to y
    // 100 to 149 and the first to 50 to 99, where the sample at y = 90 must find it clipped.
    scroll->scrollPosition = 1;
    h.Render();
    int held = RenderHarness::Red(h.Pixel(150, 125));
    // The face is white, so the tint can be read straight from the pixel.
    EXPECT_NEAR(held, int(255 * button->pressedColor.r), 2);
    EXPECT_TRUE(RenderHarness::Near(h.Pixel(375, 125), 51, 51, 51)) << "the knob hides while off";
    EXPECT_TRUE(RenderHarness::Near(h.Pixel(550, 125), 255, 0, 255)) << "scrolled to the second item";
    EXPECT_TRUE(RenderHarness::Near(h.Pixel(550, 90), 0, 0, 128)) << "the first item is clipped above";

    button->SetHeld(false);
    button->interactable = false;
    h.Render();
    // Disabled: grey at 60 % over the dark blue background.
    Color d = button->disabledColor;
    // The background has no red, so red is the tint times its alpha; blue also gets the
    // background's 128 times what the alpha leaves.
    EXPECT_NEAR(RenderHarness::Red(h.Pixel(150, 125)), int(255 * d.r * d.a), 3);
    EXPECT_NEAR(RenderHarness::Blue(h.Pixel(150, 125)), int(255 * d.b * d.a + 128 * (1 - d.a)), 3);
}

// The order under test is canvas -1, then the world, then canvas 0. The sprite sits at the origin,
// which is the screen's centre, and covers x 540 to 739 and y 260 to 459.
TEST(RenderPixels, WorldDrawsBetweenBackgroundAndForegroundCanvases) {
    RenderHarness h;
    ASSERT_TRUE(h.Opened());
    Object* cameraObject = nullptr;
    h.Open([&](Scene& s) {
        Object& front = CanvasIn(s, 0);
        cameraObject = s.FindObject("Camera");
        Box(s, front, {600, 300, 40, 40}, {1, 0, 0, 1});  // over the sprite's middle
        Object& back = s.NewObject("Background");
        back.Add<Canvas>().sortingOrder = -1;
        Box(s, back, {0, 0, 1280, 720}, {0.5f, 0.5f, 0.5f, 1});
        Object& sprite = s.NewObject("Fighter");
        auto& sr = sprite.Add<SpriteRenderer>();
        sr.color = {0, 1, 0, 1};
        sr.size = {2, 2};  // 200 × 200 canvas pixels at the default camera
    });
    h.Render();
    EXPECT_TRUE(RenderHarness::Near(h.Pixel(620, 320), 255, 0, 0)) << "UI above the world";
    EXPECT_TRUE(RenderHarness::Near(h.Pixel(560, 300), 0, 255, 0)) << "world above the background canvas";
    EXPECT_TRUE(RenderHarness::Near(h.Pixel(100, 100), 128, 128, 128));
    // Moving the camera right by one unit moves the world left by 100 pixels.
    cameraObject->localPosition = {1, 0, 0};
    h.Render();
    // The sprite now covers x 440 to 639, so 460 has become green and 700, green before the move,
    // shows the grey canvas behind.
    EXPECT_TRUE(RenderHarness::Near(h.Pixel(460, 300), 0, 255, 0));
    EXPECT_TRUE(RenderHarness::Near(h.Pixel(700, 300), 128, 128, 128));
}

TEST(RenderPixels, TextsShowInTheirColoursInBothScripts) {
    RenderHarness h;
    ASSERT_TRUE(h.Opened());
    h.Open([](Scene& s) {
        Object& root = CanvasIn(s);
        for (int i = 0; i < 2; ++i) {
            Object& o = s.NewObject("Text", &root);
            auto& rt = o.Add<RectTransform>();
            rt.pivot = {0, 0};
            rt.SetRect({0, 0}, {100, 100 + 100.0f * float(i)}, {600, 60});
            Text& t = o.Add<Text>();
            t.fontSize = 40;
            t.text = i == 0 ? "Win <color=#00ff00>GREEN</color>" : "Победа <color=#00ff00>ЗЕЛЁНЫЙ</color>";
        }
    });
    h.Render();
    for (int i = 0; i < 2; ++i) {
        // The narrow tolerance of 20 leaves out softened glyph edges, so what is counted is solid
        // stroke. Needing both colours on both lines shows that the markup works and that letters
        // of each script are drawn.
        int white = 0, green = 0;
        for (int y = 100 + 100 * i; y < 160 + 100 * i; ++y) {
            for (int x = 100; x < 700; ++x) {
                std::uint32_t p = h.Pixel(x, y);
                if (RenderHarness::Near(p, 255, 255, 255, 20))
                    ++white;
                if (RenderHarness::Near(p, 0, 255, 0, 20))
                    ++green;
            }
        }
        EXPECT_GT(white, 300) << "line " << i;
        EXPECT_GT(green, 300) << "line " << i;
    }
}

TEST(RenderPixels, TranslucentMarkupShowsAtItsOwnAlpha) {
    // White at half alpha over black: the glyphs' solid middles come out half bright, as a half
    // transparent white text does, and not darker.
    RenderHarness h;
    ASSERT_TRUE(h.Opened());
    h.Open([](Scene& s) {
        // Built by hand rather than with CanvasIn because the background must be black: a pixel's
        // red is then simply how much of the white text reached it.
        Object& cam = s.NewObject("Camera");
        cam.Add<Camera>().backgroundColor = {0, 0, 0, 1};
        Object& root = s.NewObject("Canvas");
        root.Add<Canvas>();
        for (int i = 0; i < 2; ++i) {
            Object& o = s.NewObject("Text", &root);
            auto& rt = o.Add<RectTransform>();
            rt.pivot = {0, 0};
            rt.SetRect({0, 0}, {100, 100 + 100.0f * float(i)}, {600, 80});
            Text& t = o.Add<Text>();
            t.fontSize = 60;
            t.bold = true;
            // The same look two ways: markup with alpha, and the text's own colour.
            t.text = i == 0 ? "<color=#ffffff80>HIHI</color>" : "HIHI";
            if (i == 1)
                t.color = {1, 1, 1, 128.0f / 255};
        }
    });
    h.Render();
    for (int i = 0; i < 2; ++i) {
        int brightest = 0;
        // Softened edges over black are darker than the strokes' middles, so the maximum finds a
        // fully covered pixel. The large bold type makes sure there is one. Alpha applied twice
        // would give about 64 instead of 128.
        for (int y = 100 + 100 * i; y < 180 + 100 * i; ++y)
            for (int x = 100; x < 700; ++x)
                brightest = std::max(brightest, RenderHarness::Red(h.Pixel(x, y)));
        EXPECT_NEAR(brightest, 128, 3) << (i == 0 ? "markup" : "text colour");
    }
}

TEST(RenderPixels, VectorArtBlendsWithStraightAlpha) {
    // cairo hands back premultiplied pixels; drawn as they are, a half transparent red would
    // come out at a quarter of its brightness.
    ScratchDir dir;
    std::ofstream(dir / "half_red.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">)"
        << R"(<rect width="64" height="64" fill="#ff0000" fill-opacity="0.5"/></svg>)";
    RenderHarness h;
    ASSERT_TRUE(h.Opened());
    h.Pictures().ScanFolder(dir.Path().string());
    h.Open([&](Scene& s) {
        Object& root = CanvasIn(s);
        // The picture is looked up by its file name without the extension, so the folder has to be
        // scanned before the scene is built.
        Box(s, root, {200, 200, 128, 128}, {1, 1, 1, 1}).sprite = h.Pictures().Get("half_red");
        Box(s, root, {400, 200, 128, 128}, {1, 1, 1, 0.5f}).sprite = h.Pictures().Get("panel_light");
    });
    h.Render();
    std::uint32_t p = h.Pixel(264, 264);
    EXPECT_NEAR(RenderHarness::Red(p), 128, 3);
    EXPECT_NEAR(RenderHarness::Blue(p), 64, 3);
    // An opaque picture tinted to half alpha shows half over the background.
    p = h.Pixel(464, 250);  // the light face, #fbf7ef
    // Half of 251 over no red gives 125, and blue is the mean of 239 and the background's 128,
    // which is 183.
    EXPECT_NEAR(RenderHarness::Red(p), 0xfb / 2, 3);
    EXPECT_NEAR(RenderHarness::Blue(p), (0xef + 128) / 2, 3);
}

TEST(RenderPixels, MirroredSpriteShowsItsPictureTheOtherWayRound) {
    // The opponent is its character's picture flipped; a flip must never lose the picture.
    ScratchDir dir;
    std::ofstream(dir / "left_red.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">)"
        << R"(<rect width="32" height="64" fill="#ff0000"/><rect x="32" width="32" height="64" fill="#0000ff"/></svg>)";
    RenderHarness h;
    ASSERT_TRUE(h.Opened());
    h.Pictures().ScanFolder(dir.Path().string());
    for (bool flip : {false, true}) {
        h.Open([&](Scene& s) {
            CanvasIn(s);
            auto& sr = s.NewObject("Fighter").Add<SpriteRenderer>();
            sr.sprite = h.Pictures().Get("left_red");
            sr.size = {2, 2};  // 200 × 200 pixels around the centre of the screen
            sr.flipX = flip;
        });
        for (int frame = 0; frame < 4; ++frame)
            h.Render();  // past the settling of a new size
        // The sprite spans x 540 to 739 around the centre at 640, so these two points lie in the
        // middle of its left and right halves. Red is on the left unflipped and must change sides
        // when flipped.
        std::uint32_t left = h.Pixel(590, 360), right = h.Pixel(690, 360);
        EXPECT_TRUE(RenderHarness::Near(left, flip ? 0 : 255, 0, flip ? 255 : 0)) << "flip " << flip;
        EXPECT_TRUE(RenderHarness::Near(right, flip ? 255 : 0, 0, flip ? 0 : 255)) << "flip " << flip;
    }
}

TEST(RenderPixels, PicturesAFrameLacksAreDrawnTogetherAndAnUnreadableOneShowsItsColour) {
    // Six pictures new to the first frame (drawn on worker threads) and one broken file.
    ScratchDir dir;
    // Same order as the rows of expected below; the loop index ties a file, its box and its colour
    // together.
    const char* fills[] = {"#ff0000", "#00ff00", "#0000ff", "#ffff00", "#00ffff", "#ff00ff"};
    for (int i = 0; i < 6; ++i) {
        std::ofstream(dir / ("swatch" + std::to_string(i) + ".svg"))
            << R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">)"
            << R"(<rect width="10" height="10" fill=")" << fills[i] << R"("/></svg>)";
    }
    std::ofstream(dir / "broken.svg") << "<svg this is not";
    RenderHarness h;
    ASSERT_TRUE(h.Opened());
    h.Pictures().ScanFolder(dir.Path().string());
    CapturedLog log;
    h.Open([&](Scene& s) {
        Object& root = CanvasIn(s);
        for (int i = 0; i < 6; ++i)
            Box(s, root, {100 + 100.0f * float(i), 100, 80, 80}, {1, 1, 1, 1}).sprite =
                h.Pictures().Get("swatch" + std::to_string(i));
        Box(s, root, {100, 300, 80, 80}, {0.5f, 0.5f, 0.5f, 1}).sprite = h.Pictures().Get("broken");
    });
    // Several frames are needed for the log check: a report repeated on each frame would be
    // counted three times.
    for (int frame = 0; frame < 3; ++frame)
        h.Render();
    const int expected[6][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(RenderHarness::Near(h.Pixel(140 + 100 * i, 140), expected[i][0], expected[i][1],
                                        expected[i][2], 2))
            << "swatch " << i;
    }
    EXPECT_TRUE(RenderHarness::Near(h.Pixel(140, 340), 128, 128, 128, 2)) << "the broken picture's colour";
    int reports = 0;
    for (const std::string& line : log.Lines())
        reports += line.find("broken.svg") != std::string::npos;
    EXPECT_EQ(reports, 1) << "told once, not every frame";
}

}  // namespace
}  // namespace dh::test
