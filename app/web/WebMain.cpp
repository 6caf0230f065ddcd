// The game in a browser: the same runtime, scenes and SDL drawing as the desktop program, with
// the browser's storage, fetch() and SVG renderer in place of SQLite, libcurl and librsvg.
// The browser owns the frame loop (one call a display frame); the page's script drives the
// automation commands through dh_run(). Start-up is a chain of short tasks of the page's, one
// step (or a few milliseconds of one) each, so that a slow phone never sees the page stop
// answering for long; the frames take over once the menu is built.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/assets/PictureLibrary.h"
#include "platform/assets/TextFiles.h"
#include "platform/audio/AudioClipLibrary.h"
#include "platform/audio/NullAudioOutput.h"
#include "platform/audio/SoundRecipes.h"
#include "platform/audio/Synth.h"
#include "platform/automation/ScriptDriver.h"
#include "platform/backend/sdl/SdlAudioOutput.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "platform/backend/web/BrowserPictureSource.h"
#include "platform/backend/web/FetchHttpClient.h"
#include "platform/backend/web/WebPreferenceStore.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/system/DeviceLanguage.h"
#include "platform/ui/InputField.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiInput.h"
#include "scenes/SceneList.h"
#include "scenes/content/GameContent.h"

namespace {

constexpr double kFixedStep = 1.0 / 60.0;
// How long a start-up step may hold the page at most, where it can be cut: short enough that a
// phone four times slower than a desktop stays under 50 ms a task.
constexpr double kStepMs = 10;
constexpr const char* kContentDir = "/content";
constexpr const char* kMenuMusic = "music_menu";
// What the frames after start-up may spend on making the sounds not made yet: a frame at 60 Hz
// keeps room for the game's own work on a slow phone.
constexpr double kBackgroundMs = 5;

// clang-format off
EM_JS(char*, dh_page_origin, (), {
    var v = window.location.origin || "";
    var size = lengthBytesUTF8(v) + 1;
    var out = _malloc(size);
    stringToUTF8(v, out, size);
    return out;
});
// clang-format on

// clang-format off
EM_JS(char*, dh_page_language, (), {
    var v = (navigator.languages && navigator.languages[0]) || navigator.language || "";
    var size = lengthBytesUTF8(v) + 1;
    var out = _malloc(size);
    stringToUTF8(v, out, size);
    return out;
});
// clang-format on

// The page's ?seed=N, as the desktop's --seed (a tool that compares the page's screens with the
// desktop's plays the same battle on both); -1 without one.
// clang-format off
EM_JS(int, dh_page_seed, (), {
    var v = new URLSearchParams(window.location.search).get("seed");
    var n = v === null ? NaN : Number(v);
    return Number.isInteger(n) && n >= 0 && n < 2147483647 ? n : -1;
});
// clang-format on

// clang-format off
EM_JS(void, dh_page_ready, (), {
    if (Module.onGameReady) Module.onGameReady();
});
// clang-format on

// What start-up is doing, for the page's loading line: `step` of `steps`.
// clang-format off
EM_JS(void, dh_page_starting, (const char* what, int step, int steps), {
    if (Module.onStarting) Module.onStarting(UTF8ToString(what), step, steps);
});
// clang-format on

// A sound this build made on an earlier visit, kept by the page: `count` samples copied into
// `out`, 1; 0 when the page holds none of that name and length.
// clang-format off
EM_JS(int, dh_page_kept_sound, (const char* name, float* out, int count), {
    var kept = Module.keptSounds && Module.keptSounds[UTF8ToString(name)];
    if (!kept || kept.length !== count) return 0;
    HEAPF32.set(kept, out >> 2);
    delete Module.keptSounds[UTF8ToString(name)];
    return 1;
});
// clang-format on

// A sound made during start-up, for the page to keep for the next start.
// clang-format off
EM_JS(void, dh_page_made_sound, (const char* name, const float* samples, int count), {
    if (Module.onSoundMade) Module.onSoundMade(UTF8ToString(name), HEAPF32.slice(samples >> 2, (samples >> 2) + count));
});
// clang-format on

// The menu's music as an earlier visit made it, if the page kept it whole.
bool TakeKeptSound(const dh::MusicRendering& music, int sampleRate, dh::AudioClip& out) {
    out.name = music.Name();
    out.sampleRate = sampleRate;
    out.samples.assign(music.Length(), 0.0f);
    if (out.samples.empty() ||
        !dh_page_kept_sound(out.name.c_str(), out.samples.data(), int(out.samples.size())))
        return false;
    // Made by this build's code from its own data; still, a sound is never let out of its range.
    for (float s : out.samples) {
        if (!(std::fabs(s) <= 1.0f))
            return false;
    }
    return true;
}

std::string TakeJsString(char* text) {
    std::string s = text ? text : "";
    std::free(text);
    return s;
}

// Everything lives for the life of the page.
struct WebGame {
    dh::Runtime runtime;
    dh::WebPreferenceStore prefs;
    dh::FetchHttpClient http;
    std::unique_ptr<dh::TextFiles> texts;
    dh::PictureLibrary pictures;
    dh::AudioClipLibrary clips;
    dh::SoundRecipes recipes;
    dh::NullAudioOutput silent;
    std::unique_ptr<dh::SdlAudioOutput> sound;
    dh::SdlBackend backend;
    std::ostringstream answers;
    std::unique_ptr<dh::ScriptDriver> driver;
    bool scripted = false;
    bool drawnOnce = false;
    int startupStep = 0;    // the next one; the game runs once all are done
    int framesLacking = 0;  // drawn before the first frame that had every picture
    int framesSinceStorageCheck = 0;
    // Milliseconds each display frame spent on game logic and drawing, newest last.
    std::vector<float> frameMs;
    // The sounds made over the frames: the menu's music during start-up, the rest after it.
    bool soundsListed = false;
    std::shared_ptr<dh::MusicRendering> menuMusic;
    std::vector<std::string> effectsLater;
    std::vector<std::shared_ptr<dh::MusicRendering>> musicLater;
};

WebGame* game = nullptr;

void Resize() {
    double w = 0, h = 0;
    emscripten_get_element_css_size("#canvas", &w, &h);
    if (w >= 1 && h >= 1)
        game->backend.SetSize(int(w), int(h));
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void*) {
    Resize();
    return EM_FALSE;
}

void StartDriver() {
    dh::ScriptDriver::Host host;
    host.stepFrame = [] { game->runtime.Frame(kFixedStep); };
    host.textMetrics = [] { return game->backend.Metrics(); };
    host.screenshot = [](const std::string& path, std::string& error) {
        if (!game->backend.IsOpen()) {
            error = "no renderer";
            return false;
        }
        // A shot shows the screen whole, as the desktop's does: sizes settled, and a large picture
        // drawn over several frames finished.
        game->backend.RenderSettled(game->runtime);
        for (int frames = 0; game->backend.FrameIncomplete() && frames < 30; ++frames)
            game->backend.RenderSettled(game->runtime);
        if (!game->backend.SaveScreenshot(path)) {
            error = "could not write " + path;
            return false;
        }
        return true;
    };
    host.input = [](const dh::DeviceInput& input, std::string& error, bool& pressed) {
        return game->backend.Inject(game->runtime, input, error, &pressed);
    };
    game->driver = std::make_unique<dh::ScriptDriver>(game->runtime, host, game->answers);
}

void OpenScreen() {
    setenv("SDL_VIDEODRIVER", "emscripten", 1);
    dh::BackendOptions options;
    double w = 0, h = 0;
    emscripten_get_element_css_size("#canvas", &w, &h);
    options.width = w >= 1 ? int(w) : 844;
    options.height = h >= 1 ? int(h) : 390;
    options.fontPath = "/fonts/DejaVuSans.ttf";
    options.boldFontPath = "/fonts/DejaVuSans-Bold.ttf";
    // The page draws through WebGL at the device's pixels; a window surface would be the size of
    // the canvas in CSS pixels and blurred on a phone's screen.
    options.gpu = true;
    if (!game->backend.Open(options))
        dh::Log::Write("The screen could not be opened");
    // Leaderboard rows fit server names by drawn width, as in the desktop game.
    game->runtime.SetMetrics(game->backend.Metrics());
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, &OnResize);
    Resize();
}

void OpenSound() {
    std::string why;
    game->sound = dh::SdlAudioOutput::Open(why);
    if (!game->sound)
        dh::Log::Write("No sound: " + why);
    game->runtime.SetAudio(game->sound ? static_cast<dh::AudioOutput*>(game->sound.get()) : &game->silent);
}

// The start-up steps after main(), each a task of its own for the page; true once the game runs.
constexpr int kSteps = 7;
bool StartupStep() {
    dh::Runtime& runtime = game->runtime;
    switch (game->startupStep) {
        case 0:
            OpenScreen();
            break;
        case 1:
            OpenSound();
            break;
        case 2:
            // The pictures load in the browser meanwhile; the first screen waits only for its own.
            dh_page_starting("music", 3, kSteps);
            break;
        case 3: {
            // Only the menu's music is made before the menu, a few milliseconds of it a task. Every
            // other clip is made by the frames after the menu shows (RenderInBackground), or at
            // once should something play it before that.
            if (!game->soundsListed) {
                game->soundsListed = true;
                game->recipes.LoadFolder(std::string(kContentDir) + "/sounds");
                const dh::Synth synth;
                for (const dh::EffectRecipe& effect : game->recipes.Effects()) {
                    game->clips.AddLater(effect.name, [effect, synth] { return synth.Render(effect); });
                    game->effectsLater.push_back(effect.name);
                }
                for (const dh::MusicRecipe& music : game->recipes.Music()) {
                    auto rendering = std::make_shared<dh::MusicRendering>(synth, music);
                    if (music.name == kMenuMusic) {
                        game->menuMusic = rendering;
                        continue;
                    }
                    game->clips.AddLater(music.name, [rendering] { return rendering->Take(); });
                    game->musicLater.push_back(rendering);
                }
            }
            if (game->menuMusic) {
                dh::AudioClip kept;
                if (TakeKeptSound(*game->menuMusic, dh::Synth().SampleRate(), kept)) {
                    game->clips.Add(std::move(kept));
                } else {
                    double end = emscripten_get_now() + kStepMs;
                    if (!game->menuMusic->Continue([end] { return emscripten_get_now() < end; }))
                        return false;
                    const dh::AudioClip* made = game->clips.Add(game->menuMusic->Take());
                    if (!made->samples.empty())
                        dh_page_made_sound(made->name.c_str(), made->samples.data(),
                                           int(made->samples.size()));
                }
                game->menuMusic.reset();
            }
            // Whatever else the recipes hold: made when first played.
            game->recipes.RenderInto(game->clips);
            runtime.SetClips(&game->clips);
            dh_page_starting("content", 4, kSteps);
            break;
        }
        case 4:
            dh::GameContent::Get();
            dh_page_starting("screens", 5, kSteps);
            break;
        case 5:
            dh::RegisterGameScenes(runtime.Scenes());
            runtime.Scenes().OpenNow("MainMenu");
            dh_page_starting("menu", 6, kSteps);
            break;
        case 6:
            // The menu's components start in a frame of their own; its pictures and texts are
            // drawn over the next frames, behind the loading screen.
            runtime.Frame(kFixedStep);
            game->backend.SpreadFirstDrawing(true);
            break;
        default:
            return true;
    }
    ++game->startupStep;
    return false;
}

// Makes the clips start-up left for later, within `budgetMs`: the effects first (a tap plays
// them), then the music a few steps at a time. A clip played before its turn was made when asked.
void RenderInBackground(double budgetMs) {
    const double end = emscripten_get_now() + budgetMs;
    auto more = [end] { return emscripten_get_now() < end; };
    while (more()) {
        if (!game->effectsLater.empty()) {
            game->clips.Get(game->effectsLater.back());
            game->effectsLater.pop_back();
        } else if (!game->musicLater.empty()) {
            dh::MusicRendering& music = *game->musicLater.back();
            if (game->clips.Made(music.Name()) || music.Continue(more))
                game->musicLater.pop_back();
        } else {
            return;
        }
    }
}

// Start-up runs from tasks of its own, one after the other without waiting for a display frame:
// the page still draws and answers between them.
void StartupTask(void*) {
    if (!StartupStep())
        emscripten_async_call(&StartupTask, nullptr, 0);
}

void Tick() {
    if (game->startupStep < kSteps)
        return;
    if (!game->driver)
        StartDriver();
    double start = emscripten_get_now();
    game->backend.ProcessEvents(game->runtime);
    double delta = game->backend.TakeFrameDelta();
    // While a script runs, it alone moves game time, at the fixed step.
    if (!game->scripted && !game->backend.Paused()) {
        game->runtime.SetWindowPaused(false);
        game->runtime.Frame(delta);
    } else if (!game->scripted && !game->runtime.WindowPaused()) {
        // One frame at no time, for the scene to show that it is paused (a hidden tab).
        game->runtime.SetWindowPaused(true);
        game->runtime.Frame(0);
    }
    game->backend.Render(game->runtime);
    game->frameMs.push_back(float(emscripten_get_now() - start));
    if (game->drawnOnce)
        RenderInBackground(kBackgroundMs);
    // The site's storage may be cleared under the game: said on screen once found, not only at the
    // next write.
    if (++game->framesSinceStorageCheck >= 60) {
        game->framesSinceStorageCheck = 0;
        game->prefs.StillStored();
    }
    if (game->frameMs.size() > 4096)
        game->frameMs.erase(game->frameMs.begin(), game->frameMs.begin() + 2048);
    // The page shows the game once a frame has every picture and text (or after some ten seconds of
    // frames whatever they lack: a start-up must never hang).
    if (!game->drawnOnce && (!game->backend.FrameIncomplete() || ++game->framesLacking > 600)) {
        game->drawnOnce = true;
        game->backend.SpreadFirstDrawing(false);
        dh_page_ready();
    }
}

}  // namespace

extern "C" {

// Runs automation commands (one per line, as --script) and returns their answer lines, the
// game's log lines among them as "log …". The caller frees the text.
EMSCRIPTEN_KEEPALIVE char* dh_run(const char* text) {
    std::string answer;
    if (game && game->driver) {
        game->scripted = true;
        std::istringstream script(text ? text : "");
        game->driver->Run(script);
        answer = game->answers.str();
        game->answers.str("");
        game->answers.clear();
    } else {
        answer = "error run the game has not started\n";
    }
    char* out = static_cast<char*>(std::malloc(answer.size() + 1));
    std::memcpy(out, answer.c_str(), answer.size() + 1);
    return out;
}

// Hands game time back to the display frames once a script is over.
EMSCRIPTEN_KEEPALIVE void dh_script_done() {
    if (game)
        game->scripted = false;
}

EMSCRIPTEN_KEEPALIVE int dh_pending_requests() {
    return game ? game->http.Pending() : 0;
}

// A phone shows its keyboard only for a text element of the page focused during the tap itself,
// before the game has seen the tap: the page asks whether a tap lands on a text input (x, y in
// CSS pixels from the canvas's corner), focuses a hidden element of its own if so, and hands
// what is typed into it to the focused input.
EMSCRIPTEN_KEEPALIVE int dh_text_input_at(float x, float y) {
    dh::Scene* scene = game ? game->runtime.Scenes().ActiveScene() : nullptr;
    if (!scene)
        return 0;
    dh::UiHit hit = dh::UiInput::HitTest(*scene, game->backend.WindowToCanvas(x, y));
    return hit.inputField && hit.inputField->interactable ? 1 : 0;
}

// The focused input's text, or null while none is focused. The caller frees the text.
EMSCRIPTEN_KEEPALIVE char* dh_text_input_text() {
    dh::Scene* scene = game ? game->runtime.Scenes().ActiveScene() : nullptr;
    dh::InputField* field = scene ? game->backend.Input().Focused(*scene) : nullptr;
    if (!field)
        return nullptr;
    char* out = static_cast<char*>(std::malloc(field->text.size() + 1));
    std::memcpy(out, field->text.c_str(), field->text.size() + 1);
    return out;
}

// Where the focused input is, as "left top width height" in CSS pixels from the canvas's corner,
// or null while none is focused: the page keeps it above a phone's keyboard. The caller frees it.
EMSCRIPTEN_KEEPALIVE char* dh_text_input_rect() {
    dh::Scene* scene = game ? game->runtime.Scenes().ActiveScene() : nullptr;
    dh::InputField* field = scene ? game->backend.Input().Focused(*scene) : nullptr;
    const dh::RectTransform* rt = field ? field->GetObject().Get<dh::RectTransform>() : nullptr;
    if (!rt)
        return nullptr;
    dh::UiRect r = rt->Rect();
    dh::Vec2 a = game->backend.CanvasToWindow(r.x, r.y);
    dh::Vec2 b = game->backend.CanvasToWindow(r.x + r.w, r.y + r.h);
    std::string text = std::to_string(a.x) + " " + std::to_string(a.y) + " " + std::to_string(b.x - a.x) +
                       " " + std::to_string(b.y - a.y);
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

// An edit of the focused input's end: `erased` letters taken away, then `typed` added.
EMSCRIPTEN_KEEPALIVE void dh_text_input_edit(int erased, const char* typed) {
    dh::Scene* scene = game ? game->runtime.Scenes().ActiveScene() : nullptr;
    if (!scene || game->backend.Paused())
        return;
    for (int i = 0; i < erased; ++i)
        game->backend.Input().Backspace(*scene);
    if (typed && *typed)
        game->backend.Input().TypeText(*scene, typed);
}

// The page covers the game (its notice to turn an upright phone): the game pauses as for a hidden
// tab, and resumes when uncovered.
EMSCRIPTEN_KEEPALIVE void dh_page_covered(int covered) {
    if (game)
        game->backend.SetCovered(covered != 0);
}

// Enter on the phone's keyboard.
EMSCRIPTEN_KEEPALIVE void dh_text_input_submit() {
    if (dh::Scene* scene = game ? game->runtime.Scenes().ActiveScene() : nullptr)
        game->backend.Input().Submit(*scene);
}

// The recorded frame times as text, one number a line, and forgets them.
EMSCRIPTEN_KEEPALIVE char* dh_take_frame_times() {
    std::string text;
    if (game) {
        for (float ms : game->frameMs)
            text += std::to_string(ms) + "\n";
        game->frameMs.clear();
    }
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

}  // extern "C"

int main() {
    game = new WebGame();
    dh::Log::AddSink([](std::string_view line) {
        if (game->scripted)
            game->answers << "log " << dh::Log::OneLine(line) << "\n";
        else
            emscripten_log(EM_LOG_CONSOLE, "%s", std::string(line).c_str());
    });
    dh::Runtime& runtime = game->runtime;
    runtime.SetPrefs(&game->prefs);
    runtime.SetHttp(&game->http);
    game->texts = std::make_unique<dh::TextFiles>(kContentDir);
    runtime.SetTexts(game->texts.get());
    dh::BrowserPictureSource::Prepare(std::string(kContentDir) + "/art");
    game->pictures.ScanFolder(std::string(kContentDir) + "/art");
    runtime.SetPictures(&game->pictures);
    runtime.SetSystemLanguage(dh::DeviceLanguage::FromCode(TakeJsString(dh_page_language())));
    // The page's own server is the leaderboard: a self-hosted server is where its players play.
    runtime.SetLeaderboardUrl(TakeJsString(dh_page_origin()));
    int seed = dh_page_seed();
    runtime.Rng().Seed(seed >= 0 ? std::uint64_t(seed) : std::uint64_t(std::random_device{}()));

    // The rest of start-up runs in tasks of its own (StartupTask), then the frames take over.
    emscripten_set_main_loop(&Tick, 0, 0);
    emscripten_async_call(&StartupTask, nullptr, 0);
    return 0;
}
