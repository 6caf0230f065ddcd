#pragma once
// The game's window on the desktop: opens the SDL window and renderer (or renders offscreen
// when headless), turns mouse, touch and keyboard events into presses, drags and typing on the
// open scene, draws the scene each frame (in a window either with our own software drawing,
// which draws and presents only what changed, or with the graphics card's renderer), paces
// frames to the target frame rate and sleeps while nothing is due, stops game time while the
// window is minimised or unfocused, and saves screenshots as PNG. This header
// stays free of SDL so that the app can include it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/DeviceInput.h"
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
    // Window only: draw with the graphics card's renderer (GL, vsync where offered) instead of
    // our own software drawing into the window's pixels. Without a real graphics card GL is
    // emulated on the processor and redraws the whole window each frame, which costs far more
    // than drawing only what changed; see ProbeGpu() for telling the two apart.
    bool gpu = false;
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
    // Opens a hidden window with the accelerated renderer and answers what draws it, e.g.
    // "opengl: llvmpipe (LLVM 15.0.6, 256 bits)" or "opengl: AMD Radeon …"; "" when there is
    // none. Loads the graphics driver into the process for good: run it in a process of its own.
    static std::string ProbeGpu();
    // Whether a ProbeGpu() answer names a real graphics card rather than GL emulated on the
    // processor (llvmpipe, softpipe, swrast, …).
    static bool IsHardwareGpu(const std::string& probe);

    // Opens the window (or the offscreen target). False, with a log line, when it cannot.
    bool Open(const BackendOptions& options);
    void Close();
    bool IsOpen() const;

    // Handles the pending events. False once the player has closed the window.
    bool ProcessEvents(Runtime& runtime);
    // Minimised, unfocused or covered: the app runs no game frames meanwhile.
    bool Paused() const;
    // Whether the host covers the whole game with something of its own (a page's notice to turn
    // the phone): paused as when minimised, until uncovered.
    void SetCovered(bool covered);
    // While on, a frame draws at most about one reference canvas's worth of new picture rasters
    // and a few new text blocks, and leaves the rest to the next frames (a host without threads
    // spreads a screen's first drawing over several frames so that none holds it long); a picture
    // as large as the screen is drawn small first, and sharp once this is off.
    // FrameIncomplete(): the last frame left some undrawn.
    void SpreadFirstDrawing(bool on);
    bool FrameIncomplete() const;
    // Seconds of game time for the next frame: 1/60 when headless, else the wall time since the
    // last call at whatever rate frames come (see FramePacer), never counting time paused.
    double TakeFrameDelta();

    // Lays out and draws the open scene and shows what changed; a frame that looks like the
    // one before draws and presents nothing.
    void Render(Runtime& runtime);
    // Renders until the pictures have settled (a size that just changed is first drawn with a
    // stand-in raster for a few frames), without running game frames; for screenshots.
    void RenderSettled(Runtime& runtime);
    // Saves what the screen shows now (the last rendered scene) as PNG.
    bool SaveScreenshot(const std::string& path);
    // What the screen shows now, as 0xAARRGGBB rows (alpha 255).
    bool ReadPixels(std::vector<std::uint32_t>& pixels, int& width, int& height);
    // Sleeps until the next frame is due at Time::TargetFrameRate() (60 when unset), handling
    // the events that come meanwhile. A still screen (nothing changed for a while) or a paused
    // game has few frames a second, and input ends its wait at once (see FramePacer). Does not
    // sleep when headless.
    void WaitForNextFrame(Runtime& runtime);

    // Frames drawn (something changed) and presented since the backend opened.
    struct FrameCounts {
        long long drawn = 0, presented = 0;
    };
    FrameCounts Counts() const;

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
    // Hands the backend what a device would do as the SDL events the device would make, through
    // the handling every event takes (touch for a finger, the mouse for finger 0). False, with
    // the reason, for a key SDL has no name for. `pressed` (when given) tells whether a key
    // pressed a control.
    bool Inject(Runtime& runtime, const DeviceInput& input, std::string& error, bool* pressed = nullptr);
    // Where a point of the window (in window points, as mouse events give it) is on the
    // reference canvas.
    Vec2 WindowToCanvas(float x, float y) const;
    // The inverse: where a point of the reference canvas is in the window, in window points.
    Vec2 CanvasToWindow(float x, float y) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace dh
