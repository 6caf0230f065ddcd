#include "platform/backend/sdl/SdlBackend.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/backend/sdl/FramePacer.h"
#include "platform/backend/sdl/PngFile.h"
#include "platform/backend/sdl/SdlSceneRenderer.h"
#include "platform/backend/sdl/SdlTextCache.h"
#include "platform/backend/sdl/SvgRasterCache.h"
#include "platform/backend/sdl/WindowManager.h"
#include "platform/backend/sdl/WindowPause.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Letterbox.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/Utf8.h"

namespace dh {

struct SdlBackend::Impl {
    BackendOptions options;
    bool open = false;
    bool videoStarted = false;
    bool ttfStarted = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    // Our own software drawing's picture: offscreen when headless, else copied into the window.
    SDL_Surface* target = nullptr;
    bool windowSurface = false;  // a window drawn by our software drawing (no SDL renderer of its own)
    // The window's own surface is the picture (owned by the window, never freed here): a second
    // full-window copy would cost megabytes and a copy per frame.
    bool targetIsWindow = false;
    // The pixel address at the time the renderer was bound, so that a surface whose buffer moved
    // is noticed even if its pointer and size are the same.
    void* targetPixels = nullptr;
    bool wholePresent = true;  // the shown picture is lost (exposed, resized): present it all
    bool quit = false;
    // `drawn` rises in Render for frames with changed parts, `presented` in Present when there is
    // something to show; Open sets both back.
    FrameCounts counts;
    std::vector<SDL_Rect> rects;
    std::unique_ptr<SvgRasterCache> pictures;
    std::unique_ptr<SdlTextCache> texts;
    std::unique_ptr<SdlSceneRenderer> sceneRenderer;
    PointerInput input;
    // The runtime Render drew last. ReadPixels compares it with the current one before using it,
    // so a pointer to a runtime that is gone is not followed.
    Runtime* lastRuntime = nullptr;

    bool minimised = false;
    bool focused = true;
    bool covered = false;  // SetCovered
    WindowPause pause;
    bool textInputOn = false;
    // Whether the last key handled pressed a control (for the automation driver's answer).
    bool keyPressed = false;
    bool fullscreen = false;
    // Where the window was before it covered the display by itself (no window manager).
    SDL_Rect windowedPlace{0, 0, 0, 0};
    bool coversDisplay = false;
    FramePacer pacer;
    // Seconds on the performance counter.
    static double Now() {
        return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
    }

    bool StartVideo(const char* driver);
    bool CreateAccelerated();
    bool CreateSoftware(int width, int height);
    bool CreateSoftwareWindow();
    // Binds the software renderer to the window's surface itself where our drawing can write it.
    bool DrawIntoWindow(SDL_Surface* shown);
    // The software picture follows the window's size.
    void MatchWindowSurface();
    // Shows the parts of the picture the last draw changed (or all of it after a loss).
    void Present();
    void HandleEvent(const SDL_Event& e, Runtime& runtime);
    void Destroy();
    Scene* ActiveScene(Runtime& rt) { return rt.Scenes().ActiveScene(); }
    Letterbox Box() const;
    Vec2 WindowToCanvas(float x, float y) const;
    Vec2 CanvasToWindow(float x, float y) const;
    // Drawable pixels per window point, across and down.
    Vec2 PixelsPerPoint() const;
    void UpdatePause();
    void DrawFrame(Runtime* runtime);
    bool CaretOn() const;
    // The caches and the scene renderer for the current renderer.
    void MakeDrawing();
    // Desktop fullscreen at the display's size, or back to the window it was.
    void SetFullscreen(bool on);
};

namespace {
constexpr std::size_t kPictureBudget = 4u << 20;
constexpr std::size_t kTextBudget = 2u << 20;
// The smallest control a finger hits without aiming, in window points.
constexpr float kTouchTargetPoints = 44;
// The smallest window the game lets itself be made: three quarters of the reference canvas, at
// which the smallest text of any screen (17 reference pixels) is still drawn at 12 or more. A
// browser's canvas is no window the player sizes: it is the page's size (a phone held sideways is
// smaller than that), and a minimum would make SDL size the canvas past the screen.
void KeepReadableSize(SDL_Window* window) {
#ifdef __EMSCRIPTEN__
    (void)window;
#else
    constexpr int kMinimumWindowWidth = 960;
    constexpr int kMinimumWindowHeight = 540;
    SDL_SetWindowMinimumSize(window, kMinimumWindowWidth, kMinimumWindowHeight);
#endif
}

bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

}  // namespace

void SdlBackend::Impl::SetFullscreen(bool on) {
    if (!window)
        return;
    fullscreen = on;
    if (!coversDisplay && WindowManagerRuns(window)) {
        SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        return;
    }
    // No window manager: the window covers the display itself, borderless, and comes back to
    // where it was. The picture follows the new size as for any resize, letterboxed.
    if (on && !coversDisplay) {
        SDL_GetWindowPosition(window, &windowedPlace.x, &windowedPlace.y);
        SDL_GetWindowSize(window, &windowedPlace.w, &windowedPlace.h);
        SDL_Rect display{0, 0, 0, 0};
        int index = SDL_GetWindowDisplayIndex(window);
        if (SDL_GetDisplayBounds(index < 0 ? 0 : index, &display) != 0 || display.w <= 0 || display.h <= 0) {
            fullscreen = false;
            return;
        }
        SDL_SetWindowBordered(window, SDL_FALSE);
        SDL_SetWindowPosition(window, display.x, display.y);
        SDL_SetWindowSize(window, display.w, display.h);
        coversDisplay = true;
    } else if (!on && coversDisplay) {
        SDL_SetWindowSize(window, windowedPlace.w, windowedPlace.h);
        SDL_SetWindowPosition(window, windowedPlace.x, windowedPlace.y);
        SDL_SetWindowBordered(window, SDL_TRUE);
        coversDisplay = false;
    }
    SDL_RaiseWindow(window);
    wholePresent = true;
}

SdlBackend::SdlBackend() : impl_(std::make_unique<Impl>()) {}
SdlBackend::~SdlBackend() {
    Close();
}

// Naming a video driver is enough by itself, since that driver may need neither an X nor a Wayland
// display.
bool SdlBackend::DisplayAvailable() {
    return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY") || EnvSet("SDL_VIDEODRIVER");
}

// Makes a hidden 16x16 window with an accelerated renderer and asks it for its name. The answer is
// empty when that fails, else the renderer's name, followed under GL by ": " and the name GL gives
// for what draws.
std::string SdlBackend::ProbeGpu() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return "";
    std::string answer;
    SDL_Window* window = SDL_CreateWindow("probe", 0, 0, 16, 16, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    SDL_RendererInfo info{};
    if (renderer && SDL_GetRendererInfo(renderer, &info) == 0 && info.name) {
        answer = info.name;
        // GL names what draws it; other accelerated renderers (Direct3D, Metal) are cards.
        using GetString = const unsigned char* (*)(unsigned int);
        // Looked up at run time, so nothing here links to GL. glGetString answers only with a
        // current context, hence the check first.
        auto getString = SDL_GL_GetCurrentContext()
                             ? reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"))
                             : nullptr;
        const unsigned char* name = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
        if (name)
            answer += std::string(": ") + reinterpret_cast<const char*>(name);
    }
    if (renderer)
        SDL_DestroyRenderer(renderer);
    if (window)
        SDL_DestroyWindow(window);
    // SDL counts the starts of a subsystem, so this undoes only the start above and leaves video
    // running for a backend that is already open.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return answer;
}

// Goes by name alone: "opengl: llvmpipe" contains a listed name and is refused, while a name that
// matches nothing in the list counts as hardware.
bool SdlBackend::IsHardwareGpu(const std::string& probe) {
    if (probe.empty() || probe == "software")
        return false;
    std::string lower;
    // The cast matters: tolower is undefined for a negative char, which a byte above 127 can be.
    for (char c : probe)
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* emulated : {"llvmpipe", "softpipe", "swrast", "software", "swiftshader", "lavapipe"}) {
        if (lower.find(emulated) != std::string::npos)
            return false;
    }
    return true;
}

// A null `driver` leaves the choice to SDL. `videoStarted` is set only on success, so that each
// start is matched by one quit.
bool SdlBackend::Impl::StartVideo(const char* driver) {
    if (driver)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Write(std::string("Video could not start") + (driver ? std::string(" (") + driver + ")" : "") +
                   ": " + SDL_GetError());
        return false;
    }
    videoStarted = true;
    return true;
}

bool SdlBackend::Impl::CreateAccelerated() {
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.headless)
        flags = SDL_WINDOW_HIDDEN;
    else if (options.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              options.width, options.height, flags);
    if (!window) {
        Log::Write(std::string("Window could not be opened: ") + SDL_GetError());
        return false;
    }
    // Presenting waits for the screen's refresh where the driver offers it.
    renderer = SDL_CreateRenderer(
        window, -1, SDL_RENDERER_ACCELERATED | (options.headless ? 0 : SDL_RENDERER_PRESENTVSYNC));
    if (!renderer && !options.headless)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer && !options.headless)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        Log::Write(std::string("Renderer could not be created: ") + SDL_GetError());
        SDL_DestroyWindow(window);
        window = nullptr;
        return false;
    }
    if (!options.headless)
        KeepReadableSize(window);
    fullscreen = options.fullscreen && !options.headless;
    return true;
}

// The surface made here is ours, so `targetIsWindow` stays false and Destroy frees it. If the
// renderer fails, `target` is cleared too, since a non-null one is read elsewhere as software
// drawing.
bool SdlBackend::Impl::CreateSoftware(int width, int height) {
    target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!target) {
        Log::Write(std::string("Offscreen surface could not be made: ") + SDL_GetError());
        return false;
    }
    renderer = SDL_CreateSoftwareRenderer(target);
    if (!renderer) {
        Log::Write(std::string("Software renderer could not be created: ") + SDL_GetError());
        SDL_FreeSurface(target);
        target = nullptr;
        return false;
    }
    return true;
}

bool SdlBackend::Impl::CreateSoftwareWindow() {
    // The window's own pixels, updated a rectangle at a time (shared memory on X11, a canvas on
    // the web): no GL context, so no emulated GL driver in the process either.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Uint32 flags = SDL_WINDOW_RESIZABLE | (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              options.width, options.height, flags);
    if (!window) {
        Log::Write(std::string("Window could not be opened: ") + SDL_GetError());
        return false;
    }
    SDL_Surface* shown = SDL_GetWindowSurface(window);
    if (!shown) {
        Log::Write(std::string("The window's pixels could not be reached: ") + SDL_GetError());
        SDL_DestroyWindow(window);
        window = nullptr;
        return false;
    }
    if (!DrawIntoWindow(shown) && !CreateSoftware(shown->w, shown->h)) {
        SDL_DestroyWindow(window);
        window = nullptr;
        return false;
    }
    KeepReadableSize(window);
    fullscreen = options.fullscreen;
    windowSurface = true;
    wholePresent = true;
    return true;
}

// Changes no member until the renderer exists, so after a false the caller can go straight on to
// CreateSoftware.
bool SdlBackend::Impl::DrawIntoWindow(SDL_Surface* shown) {
    // Our pixel drawing writes opaque 32-bit pixels, alpha on top, which an X-R-G-B surface takes as is.
    const Uint32 format = shown->format->format;
    // A surface that must be locked is refused: its pixel address holds only between lock and
    // unlock, while `targetPixels` is kept from frame to frame.
    if ((format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888) || SDL_MUSTLOCK(shown))
        return false;
    SDL_Renderer* software = SDL_CreateSoftwareRenderer(shown);
    if (!software)
        return false;
    renderer = software;
    target = shown;
    targetIsWindow = true;
    targetPixels = shown->pixels;
    return true;
}

// Render calls this before drawing, as a rebuild throws away the picture and the caches. With the
// size and surface unchanged it does nothing.
void SdlBackend::Impl::MatchWindowSurface() {
    SDL_Surface* shown = SDL_GetWindowSurface(window);
    // The pointers are compared before the sizes, so an old surface that SDL has already replaced
    // is not read through `target`.
    if (targetIsWindow) {
        // A resize replaces the window's surface: the renderer bound to the old one goes with it.
        if (!shown || (shown == target && shown->pixels == targetPixels && shown->w == target->w &&
                       shown->h == target->h))
            return;
        // The drawing objects were made for this renderer and go first. `target` is only
        // forgotten, not freed, because the window owns it.
        sceneRenderer.reset();
        texts.reset();
        pictures.reset();
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
        target = nullptr;
        targetIsWindow = false;
        // The new surface may have another format, so binding is tried afresh. If it is refused,
        // the window goes on with a separate picture and later resizes take the lower branch.
        if (!DrawIntoWindow(shown) && !CreateSoftware(shown->w, shown->h))
            return;
        // Blending is a setting of the renderer, and a new one starts with it off.
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        MakeDrawing();
        wholePresent = true;
        return;
    }
    if (!shown || (shown->w == target->w && shown->h == target->h))
        return;
    // A new size needs a new picture, and the software renderer is bound to its surface.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, shown->w, shown->h, 32, SDL_PIXELFORMAT_ARGB8888);
    // The new pair is complete before the old one is taken down, so if either part fails the old
    // picture stays in use and the next frame tries again.
    SDL_Renderer* software = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!software) {
        if (surface)
            SDL_FreeSurface(surface);
        return;
    }
    sceneRenderer.reset();
    texts.reset();
    pictures.reset();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
    target = surface;
    renderer = software;
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    MakeDrawing();
    wholePresent = true;
}

// An SDL renderer shows its whole back buffer, while a software window updates just the listed
// rectangles. With no changed parts and the shown picture intact, nothing is sent and nothing is
// counted.
void SdlBackend::Impl::Present() {
    const std::vector<PixelRect>& parts = sceneRenderer->ChangedParts();
    if (parts.empty() && !wholePresent)
        return;
    ++counts.presented;
    if (!windowSurface) {
        SDL_RenderPresent(renderer);
        wholePresent = false;
        return;
    }
    SDL_Surface* shown = SDL_GetWindowSurface(window);
    if (!shown)
        return;
    // A member rather than a local, so that its storage is reused from frame to frame.
    rects.clear();
    if (wholePresent || !sceneRenderer) {
        rects.push_back({0, 0, target->w, target->h});
    } else {
        for (const PixelRect& p : parts)
            rects.push_back({p.x0, p.y0, p.Width(), p.Height()});
    }
    // A separate picture must reach the window's surface before the update. Blending is off so
    // that its pixels are copied as they are instead of mixed with the old ones.
    if (!targetIsWindow) {
        SDL_SetSurfaceBlendMode(target, SDL_BLENDMODE_NONE);
        // SDL_BlitSurface writes the clipped area back into its destination rectangle, so it is
        // given a copy and `rects` stays as listed for the update below.
        for (SDL_Rect r : rects) {
            SDL_Rect to = r;
            SDL_BlitSurface(target, &r, shown, &to);
        }
    }
    SDL_UpdateWindowSurfaceRects(window, rects.data(), int(rects.size()));
    wholePresent = false;
}

// Ends an earlier session first. The order matters: hints before video starts, the renderer before
// MakeDrawing, and SDL_ttf before the text cache is made. A failure after video has started goes
// through Destroy, so a false leaves nothing half open.
bool SdlBackend::Open(const BackendOptions& options) {
    Close();
    Impl& d = *impl_;
    d.options = options;
    // At least one pixel each way, so a zero or negative size does not reach SDL.
    d.options.width = std::max(1, options.width);
    d.options.height = std::max(1, options.height);
    // Otherwise SDL would also report each touch as a mouse event, and one tap would arrive twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");

    bool ok = false;
    if (options.headless) {
        if (options.offscreenGl && d.StartVideo("offscreen"))
            ok = d.CreateAccelerated();
        if (!ok) {
            // Video has to be shut down before "dummy" is asked for: starting a subsystem that
            // already runs only raises its count and keeps the old driver.
            if (d.videoStarted) {
                SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
                d.videoStarted = false;
            }
            ok = d.StartVideo("dummy") && d.CreateSoftware(d.options.width, d.options.height);
        }
    } else {
        if (!DisplayAvailable()) {
            Log::Write("No display: set DISPLAY or WAYLAND_DISPLAY, or run headless");
            return false;
        }
        ok = d.StartVideo(nullptr);
        if (ok && options.gpu) {
            ok = d.CreateAccelerated();
            if (!ok)
                Log::Write("The graphics card's renderer could not start; drawing in software");
        }
        // Reached when the graphics card was not asked for or gave no window. If video itself did
        // not start, `ok` stays false.
        if (d.videoStarted && !d.window)
            ok = d.CreateSoftwareWindow();
    }
    if (!ok) {
        d.Destroy();
        return false;
    }
    // SDL_ttf may already be running for someone else; `ttfStarted` records that this session
    // started it, and only then does Destroy quit it.
    if (!TTF_WasInit()) {
        if (TTF_Init() != 0) {
            Log::Write(std::string("Text rendering could not start: ") + TTF_GetError());
            d.Destroy();
            return false;
        }
        d.ttfStarted = true;
    }
    // SDL may switch text input on along with video. It is turned off to agree with `textInputOn`,
    // until ProcessEvents finds a focused field.
    SDL_StopTextInput();
    SDL_SetRenderDrawBlendMode(d.renderer, SDL_BLENDMODE_BLEND);
    d.MakeDrawing();
    // A missing font is only logged: the backend still opens and draws everything but texts.
    if (!d.texts->FontsAvailable())
        Log::Write("Texts will not show: no font at " + options.fontPath);
    d.open = true;
    // Taken last, so the time spent on making the window and loading fonts lies before the pacer's
    // start.
    d.pacer.Start(Impl::Now());
    d.counts = {};
    d.quit = false;
    d.wholePresent = true;
    return true;
}

void SdlBackend::Impl::MakeDrawing() {
    // The software target copies rasters and texts itself: they stay pixels.
    bool keepPixels = target != nullptr;
    // A screen's pictures and texts take well under these; what another screen used goes
    // first, so that the game stays small however long it runs.
    pictures = std::make_unique<SvgRasterCache>(renderer, kPictureBudget, keepPixels);
    pictures->ScaleNearSizes(!keepPixels);
    texts = std::make_unique<SdlTextCache>(renderer, options.fontPath, options.boldFontPath, kTextBudget,
                                           keepPixels);
    sceneRenderer =
        std::make_unique<SdlSceneRenderer>(renderer, *pictures, *texts, target, options.redrawEverything);
}

void SdlBackend::Impl::Destroy() {
    sceneRenderer.reset();
    texts.reset();
    pictures.reset();
    if (renderer)
        SDL_DestroyRenderer(renderer);
    renderer = nullptr;
    if (target && !targetIsWindow)
        SDL_FreeSurface(target);
    target = nullptr;
    targetIsWindow = false;
    targetPixels = nullptr;
    if (window)
        SDL_DestroyWindow(window);
    window = nullptr;
    windowSurface = false;
    if (ttfStarted)
        TTF_Quit();
    ttfStarted = false;
    if (videoStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoStarted = false;
    open = false;
    lastRuntime = nullptr;
    minimised = false;
    focused = true;
    covered = false;
    pause.Reset();
    textInputOn = false;
}

void SdlBackend::Close() {
    if (impl_)
        impl_->Destroy();
}

bool SdlBackend::IsOpen() const {
    return impl_->open;
}
void SdlBackend::SetCovered(bool covered) {
    impl_->covered = covered;
    impl_->UpdatePause();
}

void SdlBackend::SpreadFirstDrawing(bool on) {
    if (impl_->pictures) {
        impl_->pictures->CapDeferredPixels(on ? std::size_t(1280 * 720) : 0);
        // A background as large as the screen shows first at a third of its size; its sharp
        // raster follows once the screen is up.
        impl_->pictures->DraftLarge(on ? std::size_t(1000 * 1000) : 0);
    }
    if (impl_->texts)
        impl_->texts->CapNewBlocks(on ? 4 : 0);
}

bool SdlBackend::FrameIncomplete() const {
    return (impl_->pictures && impl_->pictures->Lacking() > 0) ||
           (impl_->texts && impl_->texts->Lacking() > 0);
}

bool SdlBackend::Paused() const {
    return impl_->pause.Paused();
}
bool SdlBackend::Headless() const {
    return impl_->options.headless;
}
PointerInput& SdlBackend::Input() {
    return impl_->input;
}

Vec2 SdlBackend::WindowToCanvas(float x, float y) const {
    return impl_->WindowToCanvas(x, y);
}

Vec2 SdlBackend::CanvasToWindow(float x, float y) const {
    return impl_->CanvasToWindow(x, y);
}

TextMetrics SdlBackend::Metrics() {
    TextMetrics metrics;
    // While closed, the result is returned as constructed, with none of the functions below set.
    if (!impl_->texts)
        return metrics;
    // Asked while the backend is open; the cache lives as long as it does.
    Impl* impl = impl_.get();
    // The functions hold the Impl and not the cache, because a resize replaces the cache; each
    // call looks up the present one and gives 0 after Close. They must not be called once the
    // backend itself is destroyed.
    metrics.measure = [impl](std::string_view text, bool bold, int pixelSize) {
        return impl->texts ? impl->texts->Measure(text, bold, pixelSize) : 0.0f;
    };
    metrics.lineSkip = [impl](int pixelSize) {
        return impl->texts ? impl->texts->LineSkip(pixelSize) : 0.0f;
    };
    metrics.lineHeight = [impl](int pixelSize) {
        return impl->texts ? impl->texts->FontHeight(pixelSize) : 0.0f;
    };
    return metrics;
}

int SdlBackend::OutputWidth() const {
    // The requested width stands in while there is no renderer to ask.
    int w = impl_->options.width, h = 0;
    if (impl_->renderer)
        SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
    return w;
}

int SdlBackend::OutputHeight() const {
    int w = 0, h = impl_->options.height;
    if (impl_->renderer)
        SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
    return h;
}

std::string SdlBackend::RendererName() const {
    SDL_RendererInfo info{};
    if (!impl_->renderer || SDL_GetRendererInfo(impl_->renderer, &info) != 0)
        return "";
    return info.name ? info.name : "";
}

long long SdlBackend::RedrawnPixels() const {
    return impl_->sceneRenderer ? impl_->sceneRenderer->RedrawnPixels() : 0;
}

// A window is only asked to change; its drawing follows through the size event and, in software,
// the surface check in Render. Without a window the offscreen picture is replaced here.
void SdlBackend::SetSize(int width, int height) {
    Impl& d = *impl_;
    width = std::max(1, width);
    height = std::max(1, height);
    d.options.width = width;
    d.options.height = height;
    if (d.window) {
        SDL_SetWindowSize(d.window, width, height);
    } else if (d.target) {
        // The software renderer draws into its surface; a new size needs a new pair.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        // Checked before anything is torn down, so a failed allocation leaves the old picture in
        // place.
        if (!surface)
            return;
        d.sceneRenderer.reset();
        d.texts.reset();
        d.pictures.reset();
        SDL_DestroyRenderer(d.renderer);
        SDL_FreeSurface(d.target);
        d.target = surface;
        d.renderer = SDL_CreateSoftwareRenderer(surface);
        d.MakeDrawing();
    }
}

// Worked out anew on each call from the current output size, so there is no stored box to update
// after a resize.
Letterbox SdlBackend::Impl::Box() const {
    int w = options.width, h = options.height;
    if (renderer)
        SDL_GetRendererOutputSize(renderer, &w, &h);
    return Letterbox(Canvas::ReferenceSize(), float(w), float(h));
}

Vec2 SdlBackend::Impl::PixelsPerPoint() const {
    // Mouse positions come in window points; on a high-density screen the drawable has more
    // pixels than the window has points.
    Vec2 scale{1, 1};
    // An 800-point window with a 1600-pixel drawable gives 2. Sizes of zero are skipped and leave
    // the scale at 1, so CanvasToWindow does not divide by zero.
    if (window && renderer) {
        int ww = 0, wh = 0, ow = 0, oh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GetRendererOutputSize(renderer, &ow, &oh);
        if (ww > 0 && wh > 0 && ow > 0 && oh > 0)
            scale = {float(ow) / float(ww), float(oh) / float(wh)};
    }
    return scale;
}

// The letterbox is measured in drawable pixels, so points are scaled first: at scale 2, x = 100
// enters it as 200.
Vec2 SdlBackend::Impl::WindowToCanvas(float x, float y) const {
    Vec2 s = PixelsPerPoint();
    return Box().ToCanvas({x * s.x, y * s.y});
}

// The reverse order of WindowToCanvas: out of the letterbox in pixels first, then divided down to
// window points.
Vec2 SdlBackend::Impl::CanvasToWindow(float x, float y) const {
    Vec2 s = PixelsPerPoint();
    Vec2 p = Box().ToWindow({x, y});
    return {p.x / s.x, p.y / s.y};
}

void SdlBackend::Impl::UpdatePause() {
    if (options.headless)
        return;
    if (pause.Update(minimised || covered, focused) && !pause.Paused())
        pacer.Resume(Now());
}

bool SdlBackend::Inject(Runtime& runtime, const DeviceInput& input, std::string& error, bool* pressed) {
    Impl& d = *impl_;
    d.keyPressed = false;
    SDL_Event e{};
    const Uint32 now = SDL_GetTicks();
    const Uint32 windowId = d.window ? SDL_GetWindowID(d.window) : 0;
    switch (input.kind) {
        case DeviceInput::Kind::Down:
        case DeviceInput::Kind::Move:
        case DeviceInput::Kind::Up: {
            if (input.finger == 0) {
                // The mouse: window points, as SDL gives them.
                Vec2 p = d.CanvasToWindow(input.at.x, input.at.y);
                int x = int(std::lround(p.x)), y = int(std::lround(p.y));
                if (input.kind == DeviceInput::Kind::Move) {
                    e.type = SDL_MOUSEMOTION;
                    e.motion = SDL_MouseMotionEvent{SDL_MOUSEMOTION, now, windowId, 0, 0, x, y, 0, 0};
                } else {
                    e.type = input.kind == DeviceInput::Kind::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                    e.button.type = e.type;
                    e.button.timestamp = now;
                    e.button.windowID = windowId;
                    e.button.button = SDL_BUTTON_LEFT;
                    e.button.state = e.type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
                    e.button.clicks = 1;
                    e.button.x = x;
                    e.button.y = y;
                }
                break;
            }
            // A finger: 0..1 of the drawable, as SDL gives touches.
            Letterbox box = d.Box();
            int ow = d.options.width, oh = d.options.height;
            if (d.renderer)
                SDL_GetRendererOutputSize(d.renderer, &ow, &oh);
            Vec2 p = box.ToWindow(input.at);
            e.type = input.kind == DeviceInput::Kind::Down   ? SDL_FINGERDOWN
                     : input.kind == DeviceInput::Kind::Move ? SDL_FINGERMOTION
                                                             : SDL_FINGERUP;
            e.tfinger.type = e.type;
            e.tfinger.timestamp = now;
            e.tfinger.touchId = 1;
            e.tfinger.fingerId = SDL_FingerID(input.finger - 1);
            e.tfinger.x = ow > 0 ? p.x / float(ow) : 0;
            e.tfinger.y = oh > 0 ? p.y / float(oh) : 0;
            e.tfinger.pressure = input.kind == DeviceInput::Kind::Up ? 0.0f : 1.0f;
            e.tfinger.windowID = windowId;
            break;
        }
        case DeviceInput::Kind::Key: {
            SDL_Keycode key = SDL_GetKeyFromName(input.text.c_str());
            if (key == SDLK_UNKNOWN) {
                error = "SDL knows no key named \"" + input.text + "\"";
                return false;
            }
            e.type = SDL_KEYDOWN;
            e.key.timestamp = now;
            e.key.windowID = windowId;
            e.key.state = SDL_PRESSED;
            e.key.keysym.sym = key;
            e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
            d.HandleEvent(e, runtime);
            if (pressed)
                *pressed = d.keyPressed;
            e.type = SDL_KEYUP;
            e.key.state = SDL_RELEASED;
            break;
        }
        case DeviceInput::Kind::Text: {
            // An event holds at most 31 bytes; longer text comes as several, cut between code
            // points as a system's input method cuts it.
            constexpr std::size_t kMaxBytes = sizeof(e.text.text) - 1;
            for (std::size_t at = 0; at < input.text.size();) {
                std::size_t end = at;
                while (end < input.text.size()) {
                    std::size_t next = end + Utf8::SequenceLength(input.text, end);
                    if (next - at > kMaxBytes)
                        break;
                    end = next;
                }
                SDL_Event chunk{};
                chunk.type = SDL_TEXTINPUT;
                chunk.text.timestamp = now;
                chunk.text.windowID = windowId;
                std::memcpy(chunk.text.text, input.text.data() + at, end - at);
                chunk.text.text[end - at] = 0;
                d.HandleEvent(chunk, runtime);
                at = end;
            }
            return true;
        }
    }
    d.HandleEvent(e, runtime);
    return true;
}

// Empties SDL's queue into HandleEvent. False means closed or asked to quit; `quit` stays set
// until the next Open, so a quit that arrived in WaitForNextFrame is reported here too.
bool SdlBackend::ProcessEvents(Runtime& runtime) {
    Impl& d = *impl_;
    if (!d.open)
        return false;
    SDL_Event e;
    while (SDL_PollEvent(&e))
        d.HandleEvent(e, runtime);
    // Done once after the whole queue, as any of the events may have moved the focus or changed
    // the scene.
    Scene* scene = d.ActiveScene(runtime);
    bool wantText = scene && d.input.Focused(*scene);
    if (wantText != d.textInputOn) {
        d.textInputOn = wantText;
        if (wantText)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
    return !d.quit;
}

void SdlBackend::Impl::HandleEvent(const SDL_Event& e, Runtime& runtime) {
    Impl& d = *this;
    {
        Scene* scene = d.ActiveScene(runtime);
        switch (e.type) {
            case SDL_QUIT:
                d.quit = true;
                break;
            case SDL_WINDOWEVENT:
                if (!d.window || e.window.windowID != SDL_GetWindowID(d.window))
                    break;
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        d.minimised = true;
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        d.minimised = false;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        d.focused = false;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        d.focused = true;
                        d.minimised = false;
                        break;
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        // The window system did not keep the picture: show it whole again.
                        d.wholePresent = true;
                        if (!d.windowSurface && d.sceneRenderer)
                            d.sceneRenderer->Invalidate();
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        d.quit = true;
                        break;
                    default:
                        break;
                }
                d.UpdatePause();
                if (d.pause.Paused())
                    d.input.CancelAll(scene);
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (scene && !d.pause.Paused() && e.button.which != SDL_TOUCH_MOUSEID &&
                    e.button.button == SDL_BUTTON_LEFT) {
                    runtime.SetTouchInput(false);
                    d.input.Down(*scene, 0, d.WindowToCanvas(float(e.button.x), float(e.button.y)));
                }
                break;
            case SDL_MOUSEMOTION:
                if (scene && !d.pause.Paused() && e.motion.which != SDL_TOUCH_MOUSEID) {
                    d.input.Move(*scene, 0, d.WindowToCanvas(float(e.motion.x), float(e.motion.y)));
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (scene && !d.pause.Paused() && e.button.which != SDL_TOUCH_MOUSEID &&
                    e.button.button == SDL_BUTTON_LEFT) {
                    d.input.Up(*scene, 0, d.WindowToCanvas(float(e.button.x), float(e.button.y)));
                }
                break;
            case SDL_MOUSEWHEEL:
                if (scene && !d.pause.Paused() && e.wheel.which != SDL_TOUCH_MOUSEID) {
                    int mx = 0, my = 0;
                    SDL_GetMouseState(&mx, &my);
                    float notches = e.wheel.preciseY;
                    if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
                        notches = -notches;
                    d.input.Wheel(*scene, d.WindowToCanvas(float(mx), float(my)), notches);
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                if (!scene || d.pause.Paused())
                    break;
                // Touch positions are 0..1 of the window; the drawable is what the canvas fills.
                Letterbox box = d.Box();
                int ow = d.options.width, oh = d.options.height;
                SDL_GetRendererOutputSize(d.renderer, &ow, &oh);
                Vec2 p = box.ToCanvas({e.tfinger.x * float(ow), e.tfinger.y * float(oh)});
                // A fingertip's width, 44 window points (CSS pixels in a browser), on the canvas.
                d.input.SetTouchTarget(d.WindowToCanvas(kTouchTargetPoints, 0).x - d.WindowToCanvas(0, 0).x);
                std::int64_t id = std::int64_t(e.tfinger.fingerId) + 1;
                if (id == 0)
                    id = -2;  // 0 stands for the mouse
                if (e.type == SDL_FINGERDOWN) {
                    runtime.SetTouchInput(true);
                    d.input.Down(*scene, id, p);
                } else if (e.type == SDL_FINGERMOTION)
                    d.input.Move(*scene, id, p);
                else
                    d.input.Up(*scene, id, p);
                break;
            }
            case SDL_TEXTINPUT:
                if (scene && !d.pause.Paused())
                    d.input.TypeText(*scene, e.text.text);
                break;
            case SDL_KEYDOWN: {
                SDL_Keycode key = e.key.keysym.sym;
                if (key == SDLK_F11 && !e.key.repeat && d.window) {
                    d.SetFullscreen(!d.fullscreen);
                    break;
                }
                if (!scene || d.pause.Paused())
                    break;
                runtime.SetTouchInput(false);
                if (d.input.Focused(*scene)) {
                    if (key == SDLK_BACKSPACE)
                        d.input.Backspace(*scene);
                    else if (key == SDLK_RETURN || key == SDLK_KP_ENTER)
                        d.input.Submit(*scene);
                    else if (key == SDLK_ESCAPE)
                        d.input.EndEdit(*scene);
                    break;
                }
                if (e.key.repeat)
                    break;
                char digit[2] = {0, 0};
                if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
                    digit[0] = char('1' + (key - SDLK_KP_1));
                else if (key == SDLK_KP_0)
                    digit[0] = '0';
                d.keyPressed = d.input.PressKey(*scene, digit[0] ? digit : SDL_GetKeyName(key));
                break;
            }
            default:
                break;
        }
    }
}

// Headless time moves by a fixed sixtieth of a second per frame however long the frame took, so
// runs repeat. A window gets the pacer's measured step.
double SdlBackend::TakeFrameDelta() {
    Impl& d = *impl_;
    if (d.options.headless)
        return 1.0 / 60.0;
    return d.pacer.TakeDelta(Impl::Now(), d.pause.Paused());
}

bool SdlBackend::Impl::CaretOn() const {
    // Headless frames blink on game time so that screenshots repeat; a window blinks on the
    // wall clock so the caret keeps blinking while game time stands still.
    double t =
        options.headless ? (Runtime::CurrentOrNull() ? Time::Now() : 0.0) : double(SDL_GetTicks64()) / 1000.0;
    // On for the first half of each second: 12.3 shows the caret, 12.7 hides it.
    return std::fmod(t, 1.0) < 0.5;
}

void SdlBackend::Impl::DrawFrame(Runtime* runtime) {
    int w = options.width, h = options.height;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    // The budgets are for the reference canvas's pixels; a larger output (a phone's three device
    // pixels to a point) draws every picture and text at more pixels and keeps as many of them.
    double more = std::max(1.0, double(w) * double(h) / (1280.0 * 720.0));
    pictures->SetBudget(std::size_t(double(kPictureBudget) * more));
    texts->SetBudget(std::size_t(double(kTextBudget) * more));
    Scene* scene = runtime ? runtime->Scenes().ActiveScene() : nullptr;
    sceneRenderer->Draw(scene, w, h, CaretOn());
}

void SdlBackend::Render(Runtime& runtime) {
    Impl& d = *impl_;
    if (!d.open)
        return;
    d.lastRuntime = &runtime;
    // Has to come before drawing, since a resized window may need a new renderer, and what was
    // drawn with the old one would be lost.
    if (d.windowSurface)
        d.MatchWindowSurface();
    d.DrawFrame(&runtime);
    bool changed = !d.sceneRenderer->ChangedParts().empty();
    if (changed)
        ++d.counts.drawn;
    // Told of unchanged frames as well; WaitForNextFrame later asks the pacer whether the screen
    // is still.
    d.pacer.Drawn(changed, Impl::Now());
    d.Present();
    // Headless with a window is the offscreen GL case; the headless software picture has no
    // window.
    if (changed && d.options.headless && d.window) {
        // Nothing paces an offscreen GL context: without waiting for each frame, the driver
        // queues frames as fast as they are sent and holds gigabytes of them. Reading one pixel
        // back waits for the frame to be finished.
        Uint32 pixel = 0;
        SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(d.renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    }
}

void SdlBackend::RenderSettled(Runtime& runtime) {
    Impl& d = *impl_;
    if (!d.open)
        return;
    // Each drawn frame brings a settling size one frame nearer to its own raster.
    for (int i = 0; i <= SvgRasterCache::SettleFrames + 1; ++i) {
        Render(runtime);
        if (d.pictures->StandIns() == 0)
            break;
    }
}

// Draws the last runtime's scene again, reads it back and then presents it. If that runtime is no
// longer the current one, a null scene is drawn instead.
bool SdlBackend::ReadPixels(std::vector<std::uint32_t>& pixels, int& width, int& height) {
    Impl& d = *impl_;
    if (!d.open)
        return false;
    // What the screen shows is the last frame; draw it again so that it can be read back
    // before it is presented (after presenting, a GL back buffer's content is undefined).
    Runtime* runtime = d.lastRuntime && d.lastRuntime == Runtime::CurrentOrNull() ? d.lastRuntime : nullptr;
    // A renderer keeps no copy of what it showed; our software picture is the copy.
    if (!d.target)
        d.sceneRenderer->Invalidate();
    d.DrawFrame(runtime);
    // Asked after the draw, so that the buffer fits what the renderer really put out, not the
    // requested size.
    SDL_GetRendererOutputSize(d.renderer, &width, &height);
    pixels.assign(std::size_t(width) * std::size_t(height), 0);
    bool ok =
        SDL_RenderReadPixels(d.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4) == 0;
    if (!ok)
        Log::Write(std::string("Screen could not be read: ") + SDL_GetError());
    // Runs even after a failed read: the draw above may have changed parts, and the next draw
    // would no longer list them.
    d.Present();
    // Makes each pixel opaque, so 0x00336699 becomes 0xFF336699 and PngFile::Save can copy it
    // without premultiplying.
    for (std::uint32_t& p : pixels)
        p |= 0xFF000000u;
    return ok;
}

bool SdlBackend::SaveScreenshot(const std::string& path) {
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    // A failed read is logged by ReadPixels, so only a failed write is logged here.
    if (!ReadPixels(pixels, w, h))
        return false;
    if (!PngFile::Save(path, pixels, w, h)) {
        Log::Write("Screenshot could not be written: " + path);
        return false;
    }
    return true;
}

namespace {
// Input that a sleeping still screen answers at once.
bool IsInput(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
        case SDL_KEYDOWN:
        case SDL_TEXTINPUT:
        case SDL_QUIT:
        // Window events count too, so a still screen that was uncovered or resized is shown again
        // without sitting out its wait.
        case SDL_WINDOWEVENT:
            return true;
        default:
            return false;
    }
}
}  // namespace

// Waits inside SDL's event queue instead of sleeping blindly, so events are handled as they come.
// Headless runs do not wait at all.
void SdlBackend::WaitForNextFrame(Runtime& runtime) {
    Impl& d = *impl_;
    if (!d.open || d.options.headless)
        return;
    const bool paused = d.pause.Paused();
    // `still` and `due` are settled once on entry; events handled during the wait do not move the
    // deadline.
    const bool still = d.pacer.Still(Impl::Now(), paused);
    const double due =
        d.pacer.NextDue(Impl::Now(), Runtime::CurrentOrNull() ? Time::TargetFrameRate() : 60, paused);
    for (;;) {
        // Less than a millisecond to go is not worth a sleep: the frame starts that much early
        // and its delta says so; the schedule keeps its step.
        int ms = int((due - Impl::Now()) * 1000.0);
        // With 16.7 ms to go the wait is 16 ms; the 0.7 left then truncates to 0 and the frame
        // starts.
        if (ms < 1)
            return;
        SDL_Event e;
        // A timeout goes back to the clock instead of returning, in case the wait ended a little
        // early.
        if (SDL_WaitEventTimeout(&e, ms) == 0)
            continue;
        d.HandleEvent(e, runtime);
        // On a moving screen an event is handled and the wait goes on to its due time. On a still
        // one, input ends the wait at once and the pacer is told when. Quitting ends it in both
        // cases.
        if (d.quit || (still && IsInput(e))) {
            d.pacer.Wake(Impl::Now());
            return;
        }
    }
}

SdlBackend::FrameCounts SdlBackend::Counts() const {
    return impl_->counts;
}

}  // namespace dh
