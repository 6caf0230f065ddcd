#include "platform/backend/sdl/SdlBackend.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/backend/sdl/PngFile.h"
#include "platform/backend/sdl/SdlSceneRenderer.h"
#include "platform/backend/sdl/SdlTextCache.h"
#include "platform/backend/sdl/SvgRasterCache.h"
#include "platform/backend/sdl/WindowPause.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Letterbox.h"
#include "platform/ui/PointerInput.h"

namespace dh {

struct SdlBackend::Impl {
    BackendOptions options;
    bool open = false;
    bool videoStarted = false;
    bool ttfStarted = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* target = nullptr;  // the software renderer's canvas when there is no window
    std::unique_ptr<SvgRasterCache> pictures;
    std::unique_ptr<SdlTextCache> texts;
    std::unique_ptr<SdlSceneRenderer> sceneRenderer;
    PointerInput input;
    Runtime* lastRuntime = nullptr;

    bool minimised = false;
    bool focused = true;
    WindowPause pause;
    bool textInputOn = false;
    bool fullscreen = false;
    Uint64 lastTick = 0;
    Uint64 nextFrameDue = 0;

    bool StartVideo(const char* driver);
    bool CreateAccelerated();
    bool CreateSoftware();
    void Destroy();
    Scene* ActiveScene(Runtime& rt) { return rt.Scenes().ActiveScene(); }
    Letterbox Box() const;
    Vec2 WindowToCanvas(float x, float y) const;
    void UpdatePause();
    void DrawFrame(Runtime* runtime);
    bool CaretOn() const;
    // The caches and the scene renderer for the current renderer.
    void MakeDrawing();
};

namespace {
bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}
}  // namespace

SdlBackend::SdlBackend() : impl_(std::make_unique<Impl>()) {}
SdlBackend::~SdlBackend() {
    Close();
}

bool SdlBackend::DisplayAvailable() {
    return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY") || EnvSet("SDL_VIDEODRIVER");
}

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
        SDL_SetWindowMinimumSize(window, 320, 180);
    fullscreen = options.fullscreen && !options.headless;
    return true;
}

bool SdlBackend::Impl::CreateSoftware() {
    target = SDL_CreateRGBSurfaceWithFormat(0, options.width, options.height, 32, SDL_PIXELFORMAT_ARGB8888);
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

bool SdlBackend::Open(const BackendOptions& options) {
    Close();
    Impl& d = *impl_;
    d.options = options;
    d.options.width = std::max(1, options.width);
    d.options.height = std::max(1, options.height);
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");

    bool ok = false;
    if (options.headless) {
        if (options.offscreenGl && d.StartVideo("offscreen"))
            ok = d.CreateAccelerated();
        if (!ok) {
            if (d.videoStarted) {
                SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
                d.videoStarted = false;
            }
            ok = d.StartVideo("dummy") && d.CreateSoftware();
        }
    } else {
        if (!DisplayAvailable()) {
            Log::Write("No display: set DISPLAY or WAYLAND_DISPLAY, or run headless");
            return false;
        }
        ok = d.StartVideo(nullptr) && d.CreateAccelerated();
    }
    if (!ok) {
        d.Destroy();
        return false;
    }
    if (!TTF_WasInit()) {
        if (TTF_Init() != 0) {
            Log::Write(std::string("Text rendering could not start: ") + TTF_GetError());
            d.Destroy();
            return false;
        }
        d.ttfStarted = true;
    }
    SDL_StopTextInput();
    SDL_SetRenderDrawBlendMode(d.renderer, SDL_BLENDMODE_BLEND);
    d.MakeDrawing();
    if (!d.texts->FontsAvailable())
        Log::Write("Texts will not show: no font at " + options.fontPath);
    d.open = true;
    d.lastTick = SDL_GetPerformanceCounter();
    d.nextFrameDue = 0;
    return true;
}

void SdlBackend::Impl::MakeDrawing() {
    // The software target copies rasters and texts itself: they stay pixels.
    bool keepPixels = target != nullptr;
    pictures = std::make_unique<SvgRasterCache>(renderer, 64u << 20, keepPixels);
    texts = std::make_unique<SdlTextCache>(renderer, options.fontPath, options.boldFontPath, 24u << 20,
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
    if (target)
        SDL_FreeSurface(target);
    target = nullptr;
    if (window)
        SDL_DestroyWindow(window);
    window = nullptr;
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
bool SdlBackend::Paused() const {
    return impl_->pause.Paused();
}
bool SdlBackend::Headless() const {
    return impl_->options.headless;
}
PointerInput& SdlBackend::Input() {
    return impl_->input;
}

TextMetrics SdlBackend::Metrics() {
    TextMetrics metrics;
    if (!impl_->texts)
        return metrics;
    // Asked while the backend is open; the cache lives as long as it does.
    Impl* impl = impl_.get();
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

Letterbox SdlBackend::Impl::Box() const {
    int w = options.width, h = options.height;
    if (renderer)
        SDL_GetRendererOutputSize(renderer, &w, &h);
    return Letterbox(Canvas::ReferenceSize(), float(w), float(h));
}

Vec2 SdlBackend::Impl::WindowToCanvas(float x, float y) const {
    // Mouse positions come in window points; on a high-density screen the drawable has more
    // pixels than the window has points.
    float sx = 1, sy = 1;
    if (window && renderer) {
        int ww = 0, wh = 0, ow = 0, oh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GetRendererOutputSize(renderer, &ow, &oh);
        if (ww > 0 && wh > 0)
            sx = float(ow) / float(ww), sy = float(oh) / float(wh);
    }
    return Box().ToCanvas({x * sx, y * sy});
}

void SdlBackend::Impl::UpdatePause() {
    if (options.headless)
        return;
    if (pause.Update(minimised, focused) && !pause.Paused())
        lastTick = SDL_GetPerformanceCounter();
}

bool SdlBackend::ProcessEvents(Runtime& runtime) {
    Impl& d = *impl_;
    if (!d.open)
        return false;
    bool keepRunning = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        Scene* scene = d.ActiveScene(runtime);
        switch (e.type) {
            case SDL_QUIT:
                keepRunning = false;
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
                    case SDL_WINDOWEVENT_CLOSE:
                        keepRunning = false;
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
                std::int64_t id = std::int64_t(e.tfinger.fingerId) + 1;
                if (id == 0)
                    id = -2;  // 0 stands for the mouse
                if (e.type == SDL_FINGERDOWN)
                    d.input.Down(*scene, id, p);
                else if (e.type == SDL_FINGERMOTION)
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
                    d.fullscreen = !d.fullscreen;
                    SDL_SetWindowFullscreen(d.window, d.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                    break;
                }
                if (!scene || d.pause.Paused())
                    break;
                if (d.input.Focused(*scene)) {
                    if (key == SDLK_BACKSPACE)
                        d.input.Backspace(*scene);
                    else if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE)
                        d.input.Submit(*scene);
                    break;
                }
                if (e.key.repeat)
                    break;
                char digit[2] = {0, 0};
                if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
                    digit[0] = char('1' + (key - SDLK_KP_1));
                else if (key == SDLK_KP_0)
                    digit[0] = '0';
                d.input.PressKey(*scene, digit[0] ? digit : SDL_GetKeyName(key));
                break;
            }
            default:
                break;
        }
    }
    Scene* scene = d.ActiveScene(runtime);
    bool wantText = scene && d.input.Focused(*scene);
    if (wantText != d.textInputOn) {
        d.textInputOn = wantText;
        if (wantText)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
    return keepRunning;
}

double SdlBackend::TakeFrameDelta() {
    Impl& d = *impl_;
    if (d.options.headless)
        return 1.0 / 60.0;
    Uint64 now = SDL_GetPerformanceCounter();
    double delta = double(now - d.lastTick) / double(SDL_GetPerformanceFrequency());
    d.lastTick = now;
    if (d.pause.Paused())
        return 0;
    return std::clamp(delta, 0.0, 0.1);
}

bool SdlBackend::Impl::CaretOn() const {
    // Headless frames blink on game time so that screenshots repeat; a window blinks on the
    // wall clock so the caret keeps blinking while game time stands still.
    double t =
        options.headless ? (Runtime::CurrentOrNull() ? Time::Now() : 0.0) : double(SDL_GetTicks64()) / 1000.0;
    return std::fmod(t, 1.0) < 0.5;
}

void SdlBackend::Impl::DrawFrame(Runtime* runtime) {
    int w = options.width, h = options.height;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    Scene* scene = runtime ? runtime->Scenes().ActiveScene() : nullptr;
    sceneRenderer->Draw(scene, w, h, CaretOn());
}

void SdlBackend::Render(Runtime& runtime) {
    Impl& d = *impl_;
    if (!d.open)
        return;
    d.lastRuntime = &runtime;
    d.DrawFrame(&runtime);
    SDL_RenderPresent(d.renderer);
    if (d.options.headless && d.window) {
        // Nothing paces an offscreen GL context: without waiting for each frame, the driver
        // queues frames as fast as they are sent and holds gigabytes of them. Reading one pixel
        // back waits for the frame to be finished.
        Uint32 pixel = 0;
        SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(d.renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    }
}

bool SdlBackend::ReadPixels(std::vector<std::uint32_t>& pixels, int& width, int& height) {
    Impl& d = *impl_;
    if (!d.open)
        return false;
    // What the screen shows is the last frame; draw it again so that it can be read back
    // before it is presented (after presenting, a GL back buffer's content is undefined).
    Runtime* runtime = d.lastRuntime && d.lastRuntime == Runtime::CurrentOrNull() ? d.lastRuntime : nullptr;
    d.DrawFrame(runtime);
    SDL_GetRendererOutputSize(d.renderer, &width, &height);
    pixels.assign(std::size_t(width) * std::size_t(height), 0);
    bool ok =
        SDL_RenderReadPixels(d.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4) == 0;
    if (!ok)
        Log::Write(std::string("Screen could not be read: ") + SDL_GetError());
    SDL_RenderPresent(d.renderer);
    for (std::uint32_t& p : pixels)
        p |= 0xFF000000u;
    return ok;
}

bool SdlBackend::SaveScreenshot(const std::string& path) {
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    if (!ReadPixels(pixels, w, h))
        return false;
    if (!PngFile::Save(path, pixels, w, h)) {
        Log::Write("Screenshot could not be written: " + path);
        return false;
    }
    return true;
}

void SdlBackend::WaitForNextFrame() {
    Impl& d = *impl_;
    if (!d.open || d.options.headless)
        return;
    int fps = Runtime::CurrentOrNull() ? Time::TargetFrameRate() : 60;
    if (fps <= 0)
        fps = 60;
    Uint64 freq = SDL_GetPerformanceFrequency();
    Uint64 period = freq / Uint64(fps);
    if (d.pause.Paused())
        period = std::max(period, freq / 20);  // nothing moves; spare the machine
    Uint64 now = SDL_GetPerformanceCounter();
    if (d.nextFrameDue == 0 || now > d.nextFrameDue + period)
        d.nextFrameDue = now;
    d.nextFrameDue += period;
    for (;;) {
        now = SDL_GetPerformanceCounter();
        if (now >= d.nextFrameDue)
            break;
        double remainingMs = double(d.nextFrameDue - now) * 1000.0 / double(freq);
        if (remainingMs > 2)
            SDL_Delay(Uint32(remainingMs - 1.5));
        else
            SDL_Delay(0);
    }
}

}  // namespace dh
