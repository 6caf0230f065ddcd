#pragma once
// The game's window on the desktop: opens the SDL window and renderer (or renders offscreen
// when headless), turns mouse, touch and keyboard events into presses, drags and typing on the
// open scene, draws the scene each frame, paces frames to the target frame rate, stops game
// time while the window is minimised or unfocused, and saves screenshots as PNG. This header
// stays free of SDL so that the app can include it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TextFit.h"

namespace dh {

class Runtime;
class PointerInput;

struct BackendOptions {
    bool headless = false;  // no window: offscreen rendering, fixed 1/60 s frames
    int width = 1280;       // window (or offscreen) size in pixels
    int height = 720;
    std::string title = "Duelhall";
    bool fullscreen = false;
    // Headless only: draw with GL through EGL on SDL's offscreen driver instead of the software
    // renderer on the dummy driver (falling back to it when GL cannot start). Without a graphics
    // card GL is emulated on the processor and is slower, bigger and slower to start than the
    // software renderer, whose pixels are also the same on every machine.
    bool offscreenGl = false;
    // The software renderer keeps the last frame and draws again only what changed; this
    // draws every frame whole instead (for comparing the two).
    bool redrawEverything = false;
    // Fonts for regular and bold text.
    std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string boldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
};

class SdlBackend {
public:
    SdlBackend();
    ~SdlBackend();
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // False when neither DISPLAY nor WAYLAND_DISPLAY is set and no SDL_VIDEODRIVER is forced.
    static bool DisplayAvailable();

    // Opens the window (or the offscreen target). False, with a log line, when it cannot.
    bool Open(const BackendOptions& options);
    void Close();
    bool IsOpen() const;

    // Handles the pending events. False once the player has closed the window.
    bool ProcessEvents(Runtime& runtime);
    // Minimised or unfocused: the app runs no game frames meanwhile.
    bool Paused() const;
    // Seconds of game time for the next frame: 1/60 when headless, else the time since the last
    // call (at most 0.1 s), never counting time spent paused.
    double TakeFrameDelta();

    // Lays out and draws the open scene and shows it.
    void Render(Runtime& runtime);
    // Saves what the screen shows now (the last rendered scene) as PNG.
    bool SaveScreenshot(const std::string& path);
    // What the screen shows now, as 0xAARRGGBB rows (alpha 255).
    bool ReadPixels(std::vector<std::uint32_t>& pixels, int& width, int& height);
    // Sleeps until the next frame is due at Time::TargetFrameRate() (60 when unset). Does not
    // sleep when headless.
    void WaitForNextFrame();

    // The fonts texts are drawn with, for measuring how much room a text needs; unusable while
    // the backend is closed.
    TextMetrics Metrics();

    // Drawable size in pixels.
    int OutputWidth() const;
    int OutputHeight() const;
    // "opengl", "software", …
    std::string RendererName() const;
    // Pixels the last drawn frame drew again: the whole output, or on the software renderer only
    // the parts that changed.
    long long RedrawnPixels() const;
    bool Headless() const;
    // Resizes the window (or the offscreen target).
    void SetSize(int width, int height);

    // The pointer and keyboard state, for tests that feed input by hand.
    PointerInput& Input();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace dh
