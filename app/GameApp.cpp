#include "app/GameApp.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>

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

}  // namespace

GameApp::GameApp(CommandLine options, std::string argv0)
    : options_(std::move(options)), argv0_(std::move(argv0)) {}

int GameApp::Run() {
    const bool scripted = options_.script.has_value();
    if (options_.headless && !scripted && !options_.autoplay) {
        std::cout << "duelhall: --headless needs --script FILE or --autoplay (see --help)\n";
        return 2;
    }
    if (!options_.headless && !scripted && !SdlBackend::DisplayAvailable()) {
        std::cout << "duelhall: no display found, so there is no window to open.\n"
                  << "Play it headless instead, driven by a script of automation commands:\n"
                  << "  duelhall --headless --script FILE   (or --script - to type commands)\n"
                  << "or watch it play itself:\n"
                  << "  duelhall --headless --autoplay\n"
                  << "See the README for the commands; `duelhall --help` lists the options.\n";
        return 0;
    }

    // Log lines go to the terminal (as "log ..." answers under a script) and to the log file.
    const bool headless = options_.headless || scripted;
    int consoleSink = Log::AddSink([scripted, headless](std::string_view line) {
        if (scripted) {
            // One answer a line: line breaks inside a log line are shown escaped.
            std::string flat;
            for (char c : line) {
                if (c == '\n')
                    flat += "\\n";
                else if (c == '\r')
                    flat += "\\r";
                else
                    flat += c;
            }
            std::cout << "log " << flat << "\n";
        } else if (headless)
            std::cout << line << std::endl;
        else
            std::cerr << line << "\n";
    });

    Runtime runtime;
    std::filesystem::path dataDir = DataPaths::UserDataDir(options_.dataDir);
    int fileSink = FileLogSink::Install(dataDir);

    std::unique_ptr<PreferenceStore> prefs = SqlitePreferenceStore::Open(dataDir);
    runtime.SetPrefs(prefs.get());
    CurlHttpClient http;
    std::string leaderboardCa = options_.leaderboardCa;
    if (leaderboardCa.empty()) {
        if (const char* env = std::getenv("DUELHALL_LEADERBOARD_CA"))
            leaderboardCa = env;
    }
    if (!leaderboardCa.empty())
        http.SetExtraCaFile(leaderboardCa);
    runtime.SetHttp(&http);

    std::filesystem::path contentDir = TextFiles::FindContentDir(argv0_.c_str());
    TextFiles texts(contentDir);
    runtime.SetTexts(&texts);
    PictureLibrary pictures;
    pictures.ScanFolder((contentDir / "art").string());
    runtime.SetPictures(&pictures);
    AudioClipLibrary clips;
    {
        SoundRecipes recipes;
        recipes.LoadFolder(contentDir / "sounds");
        recipes.RenderInto(clips);
    }
    runtime.SetClips(&clips);

    runtime.SetSystemLanguage(options_.systemLanguage.empty()
                                  ? DeviceLanguage::FromEnvironment()
                                  : DeviceLanguage::FromCode(options_.systemLanguage));
    std::string leaderboard = options_.leaderboardUrl;
    if (leaderboard.empty()) {
        if (const char* env = std::getenv("DUELHALL_LEADERBOARD_URL"))
            leaderboard = env;
    }
    runtime.SetLeaderboardUrl(leaderboard);
    runtime.Rng().Seed(options_.seed ? *options_.seed : std::random_device{}());

    SdlBackend backend;
    BackendOptions backendOptions;
    backendOptions.headless = headless;
    if (!backend.Open(backendOptions)) {
        Log::Write("The screen could not be opened; running without drawing");
    }
    // Leaderboard rows fit server names by drawn width; the scenes close before the backend goes.
    runtime.SetMetrics(backend.Metrics());
    NullAudioOutput silent;
    std::unique_ptr<SdlAudioOutput> sound;
    if (!backendOptions.headless) {
        std::string why;
        sound = SdlAudioOutput::Open(why);
        if (!sound)
            Log::Write("No sound: " + why);
    }
    runtime.SetAudio(sound ? static_cast<AudioOutput*>(sound.get()) : &silent);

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

        if (scripted) {
            ScriptDriver::Host host;
            host.stepFrame = [&] { runtime.Frame(kFixedStep); };
            host.screenshot = [&](const std::string& path, std::string& error) {
                if (!backend.IsOpen()) {
                    error = "no renderer";
                    return false;
                }
                backend.Render(runtime);
                if (!backend.SaveScreenshot(path)) {
                    error = "could not write " + path;
                    return false;
                }
                return true;
            };
            host.textMetrics = [&] { return backend.Metrics(); };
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
            status = errors > 0 ? 1 : 0;
        } else {
            const bool windowed = !backendOptions.headless;
            while (!stopRequested && (!windowed || backend.ProcessEvents(runtime))) {
                if (windowed) {
                    if (!backend.Paused())
                        runtime.Frame(backend.TakeFrameDelta());
                    backend.Render(runtime);
                    backend.WaitForNextFrame();
                } else {
                    // Headless runs as fast as the machine allows, at the fixed step.
                    runtime.Frame(kFixedStep);
                }
            }
        }
    }

    http.CancelAll();
    runtime.Scenes().CloseAll();
    std::cout.flush();
    if (fileSink)
        Log::RemoveSink(fileSink);
    Log::RemoveSink(consoleSink);
    return status;
}

}  // namespace dh
