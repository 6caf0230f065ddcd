#include "platform/core/Runtime.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "platform/assets/PictureLibrary.h"
#include "platform/assets/TextFiles.h"
#include "platform/audio/AudioClipLibrary.h"
#include "platform/audio/NullAudioOutput.h"
#include "platform/core/Log.h"
#include "platform/net/NullHttpClient.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/ui/TextFit.h"

namespace dh {

// Runtimes nest like a stack: destroy them in reverse order of making, or an outdated previous_
// becomes current.
Runtime::Runtime() : previous_(current_), previousClock_(Time::Install(&clock_)) {
    current_ = this;
}

// Leaves the current runtime and the installed clock alone, so its destructor has neither to
// restore.
Runtime::Runtime(Aside) : aside_(true) {}

Runtime::~Runtime() {
    if (aside_) {
        // Current while its scenes and templates go, then whichever was before.
        Scope current(*this);
        scenes_.CloseAll();
        templates_.Clear();
        return;
    }
    // Scenes and templates go before the services their components may still call.
    scenes_.CloseAll();
    templates_.Clear();
    current_ = previous_;
    Time::Install(previousClock_);
}

void Runtime::NoRuntime() {
    Log::Write("No runtime is running");
    std::abort();
}

const TextMetrics& Runtime::Metrics() const {
    static const TextMetrics none;
    return metrics_ ? *metrics_ : none;
}

void Runtime::SetMetrics(const TextMetrics& metrics) {
    // Replaces the earlier copy, so a reference Metrics() gave to that copy dangles from here on.
    metrics_ = std::make_unique<TextMetrics>(metrics);
}

PreferenceStore& Runtime::Prefs() {
    if (prefs_)
        return *prefs_;
    if (!nullPrefs_)
        nullPrefs_ = std::make_unique<MemoryPreferenceStore>();
    return *nullPrefs_;
}

HttpClient& Runtime::Http() {
    if (http_)
        return *http_;
    if (!nullHttp_)
        nullHttp_ = std::make_shared<NullHttpClient>();
    return *nullHttp_;
}

AudioOutput& Runtime::Audio() {
    if (audio_)
        return *audio_;
    if (!nullAudio_)
        nullAudio_ = std::make_unique<NullAudioOutput>();
    return *nullAudio_;
}

AudioClipLibrary& Runtime::Clips() {
    if (clips_)
        return *clips_;
    if (!nullClips_)
        nullClips_ = std::make_unique<AudioClipLibrary>();
    return *nullClips_;
}

PictureLibrary& Runtime::Pictures() {
    if (pictures_)
        return *pictures_;
    if (!nullPictures_)
        nullPictures_ = std::make_unique<PictureLibrary>();
    return *nullPictures_;
}

TextFiles& Runtime::Texts() {
    if (texts_)
        return *texts_;
    if (!nullTexts_)
        nullTexts_ = std::make_unique<TextFiles>(DUELHALL_SOURCE_CONTENT_DIR);
    return *nullTexts_;
}

void Runtime::Frame(double delta) {
    Scene* scene = scenes_.ActiveScene();
    const double step = scene ? scene->FixedStep() : 0;
    // A frame of no time (the window has just stopped) still lets the scene look once.
    if (step <= 0 || delta <= 0) {
        fixedOwed_ = 0;
        Step(delta);
        return;
    }
    // Time beyond the cap is dropped, so a long stall is not replayed as a flood of steps.
    fixedOwed_ = std::min(fixedOwed_ + delta, kMostFixedSteps * step);
    // The step length was read from the scene active now; once a step opens another, the loop ends
    // and the next frame reads it afresh.
    const std::uint64_t openings = scenes_.Openings();
    // A frame a hair shorter than the step (a display's timing jitters) still makes one.
    while (fixedOwed_ >= step * (1 - 1e-6)) {
        // With a step of 0.02, a delta of 0.05 runs two steps and carries 0.01 over. The clamp is
        // for a step taken slightly early, which would leave a negative remainder.
        fixedOwed_ = std::max(0.0, fixedOwed_ - step);
        Step(step);
        if (scenes_.Openings() != openings) {
            fixedOwed_ = 0;
            break;
        }
    }
}

void Runtime::Step(double delta) {
    clock_.Advance(delta);
    sequences_.SetClock(clock_.Now(), clock_.Frame());
    Http().Poll();
    Scene* scene = scenes_.ActiveScene();
    if (scene) {
        inSceneUpdate_ = true;
        scene->Update();
        inSceneUpdate_ = false;
    }
    sequences_.ResumeDue(clock_.Now(), clock_.Frame());
    for (auto& hook : frameHooks_)
        hook();
    // Fetched again because a resumed sequence or a hook may have changed the active scene.
    scene = scenes_.ActiveScene();
    if (scene)
        scene->EndOfFrame(clock_.Now());
    // A time scale belongs to the scene that set it.
    if (scenes_.ApplyPendingSwitch())
        clock_.SetScale(1);
}

}  // namespace dh
