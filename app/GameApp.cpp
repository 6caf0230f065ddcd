#include "app/GameApp.h"

#include <atomic>
#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <thread>

#include "app/RendererChoice.h"
#include "game/autoplay/AttractMode.h"
#include "platform/assets/PictureLibrary.h"
#include "platform/assets/TextFiles.h"
#include "platform/audio/AudioClipLibrary.h"
#include "platform/audio/NullAudioOutput.h"
#include "platform/audio/SoundRecipes.h"
#include "platform/automation/ScriptDriver.h"
#include "platform/backend/curl/CurlHttpClient.h"
#include "platform/backend/sdl/SdlAudioOutput.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "platform/backend/sqlite/SqlitePreferenceStore.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/system/DataPaths.h"
#include "platform/system/DeviceLanguage.h"
#include "platform/system/FileLogSink.h"
#include "scenes/SceneList.h"

namespace dh {

namespace {

std::atomic<bool> stopRequested{false};

void OnStopSignal(int) {
    stopRequested = true;
}

constexpr double kFixedStep = 1.0 / 60.0;

// The attract mode's own lines: what a person watching it needs on the console.
bool ForWatchers(std::string_view line) {
    return line.starts_with("autoplay: ");
}

// The services the runtime hands to the game, alive for the whole run.
struct Services {
    std::unique_ptr<PreferenceStore> prefs;
    CurlHttpClient http;
    std::unique_ptr<TextFiles> texts;
    PictureLibrary pictures;
    AudioClipLibrary clips;

    void Wire(Runtime& runtime, const CommandLine& options, const std::filesystem::path& dataDir,
              const std::string& argv0) {
        prefs = SqlitePreferenceStore::Open(dataDir);
        runtime.SetPrefs(prefs.get());
        // A self-hosted server may sign with its own authority, trusted on top of the system's.
        std::string leaderboardCa = options.leaderboardCa;
        if (leaderboardCa.empty()) {
            if (const char* env = std::getenv("DUELHALL_LEADERBOARD_CA"))
                leaderboardCa = env;
        }
        if (!leaderboardCa.empty())
            http.SetExtraCaFile(leaderboardCa);
        runtime.SetHttp(&http);

        std::filesystem::path contentDir = TextFiles::FindContentDir(argv0.c_str());
        texts = std::make_unique<TextFiles>(contentDir);
        runtime.SetTexts(texts.get());
        pictures.ScanFolder((contentDir / "art").string());
        runtime.SetPictures(&pictures);
        SoundRecipes recipes;
        recipes.LoadFolder(contentDir / "sounds");
        recipes.RenderInto(clips);
        runtime.SetClips(&clips);

        runtime.SetSystemLanguage(options.systemLanguage.empty()
                                      ? DeviceLanguage::FromEnvironment()
                                      : DeviceLanguage::FromCode(options.systemLanguage));
        std::string leaderboard = options.leaderboardUrl;
        if (leaderboard.empty()) {
            if (const char* env = std::getenv("DUELHALL_LEADERBOARD_URL"))
                leaderboard = env;
        }
        runtime.SetLeaderboardUrl(leaderboard);
        runtime.Rng().Seed(options.seed ? *options.seed : std::random_device{}());
    }
};

}  // namespace

struct GameApp::Sound {
    NullAudioOutput silent;
    std::unique_ptr<SdlAudioOutput> device;
};

GameApp::GameApp(CommandLine options, std::string argv0)
    : options_(std::move(options)), argv0_(std::move(argv0)) {}

int GameApp::RefuseToStart() const {
    if (options_.headless && !Scripted() && !options_.autoplay) {
        std::cout << "duelhall: --headless needs --script FILE or --autoplay (see --help)\n";
        return 2;
    }
    if (!options_.headless && !Scripted() && !SdlBackend::DisplayAvailable()) {
        std::cout << "duelhall: no display found, so there is no window to open.\n"
                  << "Play it headless instead, driven by a script of automation commands:\n"
                  << "  duelhall --headless --script FILE   (or --script - to type commands)\n"
                  << "or watch it play itself:\n"
                  << "  duelhall --headless --autoplay\n"
                  << "See the README for the commands; `duelhall --help` lists the options.\n";
        return 0;
    }
    return -1;
}

int GameApp::AddConsoleLog() const {
    // Every line goes to duelhall.log. The console gets the log as "log ..." answers under a
    // script, everything with --verbose, and otherwise only the attract mode's own lines.
    const bool scripted = Scripted(), verbose = options_.verbose, headless = Headless();
    return Log::AddSink([scripted, verbose, headless](std::string_view line) {
        if (scripted)
            std::cout << "log " << Log::OneLine(line) << "\n";
        else if (!verbose && !ForWatchers(line))
            return;
        else if (headless)
            std::cout << line << std::endl;
        else
            std::cerr << line << "\n";
    });
}

void GameApp::OpenScreen(SdlBackend& backend, Runtime& runtime) {
    BackendOptions backendOptions;
    backendOptions.headless = Headless();
    if (!backendOptions.headless) {
        RendererChoice choice = ChooseRenderer(options_.renderer);
        Log::Write(choice.why);
        backendOptions.gpu = choice.gpu;
    }
    if (!backend.Open(backendOptions)) {
        Log::Write("The screen could not be opened; running without drawing");
        if (!backendOptions.headless)  // a player waiting for a window needs to know
            std::cerr
                << "duelhall: the window could not be opened (see duelhall.log, or run with --verbose)\n";
    }
    // Leaderboard rows fit server names by drawn width; the scenes close before the backend goes.
    runtime.SetMetrics(backend.Metrics());
    sound_ = std::make_shared<Sound>();
    if (!backendOptions.headless) {
        std::string why;
        sound_->device = SdlAudioOutput::Open(why);
        if (!sound_->device)
            Log::Write("No sound: " + why);
    }
    runtime.SetAudio(sound_->device ? static_cast<AudioOutput*>(sound_->device.get()) : &sound_->silent);
}

int GameApp::RunScript(Runtime& runtime, SdlBackend& backend, CurlHttpClient& http) {
    ScriptDriver::Host host;
    // Scripted frames run as fast as they can, but a server answers in real time: while a
    // transfer is under way, a frame waits for it up to a frame's length, as a player's paced
    // frame loop does. So a script's waits in game time leave the server as long to answer in
    // real time, also on a loaded machine.
    host.stepFrame = [&] {
        runtime.Frame(kFixedStep);
        if (http.InFlight() > 0)
            http.WaitForActivity(std::chrono::milliseconds(static_cast<int>(kFixedStep * 1000)));
    };
    host.screenshot = [&](const std::string& path, std::string& error) {
        if (!backend.IsOpen()) {
            error = "no renderer";
            return false;
        }
        backend.RenderSettled(runtime);
        if (!backend.SaveScreenshot(path)) {
            error = "could not write " + path;
            return false;
        }
        return true;
    };
    host.textMetrics = [&] { return backend.Metrics(); };
    host.input = [&](const DeviceInput& input, std::string& error, bool& pressed) {
        if (!backend.IsOpen()) {
            error = "no backend is open";
            return false;
        }
        return backend.Inject(runtime, input, error, &pressed);
    };
    ScriptDriver driver(runtime, host, std::cout);
    int errors = 0;
    if (*options_.script == "-") {
        errors = driver.Run(std::cin);
    } else {
        std::ifstream file(*options_.script);
        if (!file) {
            std::cout << "error script cannot read " << *options_.script << "\n";
            errors = 1;
        } else {
            errors = driver.Run(file);
        }
    }
    return errors > 0 ? 1 : 0;
}

void GameApp::RunWindow(Runtime& runtime, SdlBackend& backend) {
    const auto started = std::chrono::steady_clock::now();
    long long run = 0;
    const Scene* shown = nullptr;
    auto openedAt = started;
    bool settledTrim = true;
    while (!stopRequested && backend.ProcessEvents(runtime)) {
        if (!backend.Paused()) {
            runtime.SetWindowPaused(false);
            runtime.Frame(backend.TakeFrameDelta());
            ++run;
        } else if (!runtime.WindowPaused()) {
            // One frame at no time, for the scene to show that it is paused.
            runtime.SetWindowPaused(true);
            runtime.Frame(0);
        }
#ifdef __GLIBC__
        // What the closed scene freed goes back to the system, so that each new screen starts
        // from the same size rather than from the last one's high-water mark; and once more
        // when the new screen has opened, for what drawing its pictures needed only meanwhile.
        if (const Scene* open = runtime.Scenes().ActiveScene(); open != shown) {
            shown = open;
            malloc_trim(0);
            openedAt = std::chrono::steady_clock::now();
            settledTrim = false;
        } else if (!settledTrim && std::chrono::steady_clock::now() - openedAt > std::chrono::seconds(2)) {
            malloc_trim(0);
            settledTrim = true;
        }
#endif
        backend.Render(runtime);
        backend.WaitForNextFrame(runtime);
    }
    // What the loop cost, for the window benchmark and for a player's report.
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    SdlBackend::FrameCounts counts = backend.Counts();
    char line[160];
    std::snprintf(line, sizeof line, "frame stats: %.1f s, %lld run, %lld drawn, %lld presented", seconds,
                  run, counts.drawn, counts.presented);
    Log::Write(line);
}

void GameApp::RunHeadless(Runtime& runtime) {
    // At real speed a person can follow it; --fast runs it as fast as the machine allows.
    using Clock = std::chrono::steady_clock;
    const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFixedStep));
    auto due = Clock::now();
    while (!stopRequested) {
        runtime.Frame(kFixedStep);
        if (options_.fast)
            continue;
        due += step;
        auto now = Clock::now();
        if (now > due + 10 * step)
            due = now;  // fell far behind (a slow machine, a stopped process): do not race to catch up
        else if (due > now)
            std::this_thread::sleep_until(due);
    }
}

int GameApp::Run() {
    if (int refused = RefuseToStart(); refused >= 0)
        return refused;
#ifdef __GLIBC__
    // Pictures and texts are rasters of hundreds of kilobytes to megabytes, made when a screen
    // opens and freed when it is left. Left to itself, the allocator raises its threshold for
    // mapping a block on its own to the largest block freed so far, after which such rasters
    // land in the shared heap, whose holes a closed screen leaves behind. A fixed threshold keeps
    // every large block mapped alone, handed back to the system the moment it is freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif

    int consoleSink = AddConsoleLog();
    Runtime runtime;
    std::filesystem::path dataDir = DataPaths::UserDataDir(options_.dataDir);
    int fileSink = FileLogSink::Install(dataDir);
    Services services;
    services.Wire(runtime, options_, dataDir, argv0_);

    SdlBackend backend;
    OpenScreen(backend, runtime);

    RegisterGameScenes(runtime.Scenes());
    std::string first = options_.scene.empty() ? "MainMenu" : options_.scene;
    int status = 0;
    if (runtime.Scenes().IndexOf(first) < 0) {
        std::cerr << "duelhall: there is no scene named " << first << "\n";
        status = 1;
    } else {
        runtime.Scenes().OpenNow(first);
        if (options_.autoplay)
            runtime.Scenes().ActiveScene()->NewObject("AttractMode").Add<AttractMode>();
        std::signal(SIGINT, OnStopSignal);
        std::signal(SIGTERM, OnStopSignal);
        if (Scripted())
            status = RunScript(runtime, backend, services.http);
        else if (Headless())
            RunHeadless(runtime);
        else
            RunWindow(runtime, backend);
    }

    services.http.CancelAll();
    runtime.Scenes().CloseAll();
    sound_.reset();
    std::cout.flush();
    if (fileSink)
        Log::RemoveSink(fileSink);
    Log::RemoveSink(consoleSink);
    return status;
}

}  // namespace dh
