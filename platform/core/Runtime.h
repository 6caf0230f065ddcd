#pragma once
// The runtime the game runs in: the frame loop's clock, the random generator, the sequences,
// the build list and open scene, the templates, and the services a component may reach (store,
// HTTP, audio, pictures, text files, text metrics, system). One runtime is current at a time in
// each thread; components reach it through the static accessors, which is the one service
// locator the game has. Runtimes in different threads never meet (a server replays battles in
// several threads at once, each with a runtime of its own); a runtime is made, used and
// destroyed in one thread. A service that was never installed answers as a null service (an in-memory store,
// a network that fails every request, silent audio, no text metrics).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SequenceScheduler.h"
#include "platform/core/TemplateStore.h"
#include "platform/core/Time.h"

namespace dh {

class PreferenceStore;
class HttpClient;
class AudioOutput;
class AudioClipLibrary;
class PictureLibrary;
class TextFiles;
struct TextMetrics;

class Runtime {
public:
    Runtime();
    // A runtime that is current only inside its Scopes (one among others in a thread: a
    // replay's, beside the game's or a test's).
    struct Aside {};
    explicit Runtime(Aside);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime the static accessors use: the newest live runtime of this thread.
    static Runtime& Current() {
        if (!current_)
            NoRuntime();
        return *current_;
    }
    static Runtime* CurrentOrNull() { return current_; }

    // Makes a runtime the current one of this thread for its scope, and the one before it again
    // afterwards: for a runtime that lives on below a newer one, or that a thread other than
    // its maker's uses while its maker does not.
    class Scope {
    public:
        explicit Scope(Runtime& runtime)
            : previous_(current_), previousClock_(Time::Install(&runtime.clock_)) {
            current_ = &runtime;
        }
        ~Scope() {
            current_ = previous_;
            Time::Install(previousClock_);
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Runtime* previous_;
        GameClock* previousClock_;
    };

    GameClock& Clock() { return clock_; }
    RandomGenerator& Rng() { return rng_; }
    SequenceScheduler& Sequences() { return sequences_; }
    SceneManager& Scenes() { return scenes_; }
    TemplateStore& Templates() { return templates_; }

    // Services; the runtime does not own what is installed here.
    PreferenceStore& Prefs();
    void SetPrefs(PreferenceStore* prefs) { prefs_ = prefs; }
    HttpClient& Http();
    void SetHttp(HttpClient* http) { http_ = http; }
    AudioOutput& Audio();
    void SetAudio(AudioOutput* audio) { audio_ = audio; }
    AudioClipLibrary& Clips();
    void SetClips(AudioClipLibrary* clips) { clips_ = clips; }
    PictureLibrary& Pictures();
    void SetPictures(PictureLibrary* pictures) { pictures_ = pictures; }
    TextFiles& Texts();
    void SetTexts(TextFiles* texts) { texts_ = texts; }
    // What the font backend tells about its fonts, for widgets that fit their texts by drawn
    // width; without a font backend its functions are empty (TextMetrics::Usable() is false).
    const TextMetrics& Metrics() const;
    void SetMetrics(const TextMetrics& metrics);
    // The device language as the system reports it (e.g. "English", "Russian").
    const std::string& SystemLanguage() const { return systemLanguage_; }
    void SetSystemLanguage(std::string language) { systemLanguage_ = std::move(language); }
    // The leaderboard server's base address.
    const std::string& LeaderboardUrl() const { return leaderboardUrl_; }
    void SetLeaderboardUrl(std::string url) { leaderboardUrl_ = std::move(url); }

    // Whether the window stands still because it is minimised, hidden or out of focus. The frame
    // loop sets it and runs one frame at no time when it turns on, so that the scene can show
    // that it is paused.
    bool WindowPaused() const { return windowPaused_; }
    void SetWindowPaused(bool paused) { windowPaused_ = paused; }

    // Whether the player's last press was a touch on the screen rather than the mouse or a key.
    // The backend sets it as input arrives, so that a screen can leave out what only a keyboard
    // has (the keys' names in the first battle's notes).
    bool TouchInput() const { return touchInput_; }
    void SetTouchInput(bool touch) { touchInput_ = touch; }

    // Hooks the frame loop runs after the scene's updates and sequences (animation, particles,
    // input-independent per-frame work of the platform).
    void AddFrameHook(std::function<void()> hook) { frameHooks_.push_back(std::move(hook)); }

    // One frame of the game: advances the clock by `delta`, polls the network, updates the open
    // scene, resumes due sequences, then ends the frame (destroys, scene switch). While the open
    // scene has a fixed step (Scene::SetFixedStep) that is done once for every whole step that
    // `delta` completes, with the step as the frame's length: none in a short frame, several in
    // a long one (at most kMostFixedSteps; a longer stall is not caught up).
    void Frame(double delta);
    static constexpr int kMostFixedSteps = 15;
    // True while the open scene's components run their Update(): what they do comes before the
    // frame's sequences, where a tap between frames comes after them.
    bool InSceneUpdate() const { return inSceneUpdate_; }

private:
    GameClock clock_;
    RandomGenerator rng_;
    SequenceScheduler sequences_;
    TemplateStore templates_;
    SceneManager scenes_;
    PreferenceStore* prefs_ = nullptr;
    bool windowPaused_ = false;
    bool touchInput_ = false;
    HttpClient* http_ = nullptr;
    AudioOutput* audio_ = nullptr;
    AudioClipLibrary* clips_ = nullptr;
    PictureLibrary* pictures_ = nullptr;
    TextFiles* texts_ = nullptr;
    std::unique_ptr<PreferenceStore> nullPrefs_;
    std::shared_ptr<HttpClient> nullHttp_;
    std::unique_ptr<AudioOutput> nullAudio_;
    std::unique_ptr<AudioClipLibrary> nullClips_;
    std::unique_ptr<PictureLibrary> nullPictures_;
    std::unique_ptr<TextFiles> nullTexts_;
    std::unique_ptr<TextMetrics> metrics_;
    std::string systemLanguage_ = "English";
    std::string leaderboardUrl_;
    std::vector<std::function<void()>> frameHooks_;
    // Wall time owed to a fixed-step scene, less than one step after each frame.
    double fixedOwed_ = 0;
    bool inSceneUpdate_ = false;
    void Step(double delta);
    [[noreturn]] static void NoRuntime();
    static inline thread_local Runtime* current_ = nullptr;
    Runtime* previous_ = nullptr;
    GameClock* previousClock_ = nullptr;
    bool aside_ = false;
};

}  // namespace dh
