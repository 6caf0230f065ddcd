/*
 * Gives tests a runtime whose scenes they register themselves, with helpers that step time and
 * query the captured log and the store. The constructor connects the services and starts
 * capturing; a test then registers a builder, opens the scene by name and runs frames.
 */
#include "game/support/FlowTestWorld.h"

#include "platform/core/Log.h"

namespace dh::test {

namespace {
constexpr double kStep = 1.0 / 60.0;

AudioClip Silence(const std::string& name, double seconds) {
    AudioClip clip;
    clip.name = name;
    // The length follows from the clip's own sample rate, so 2.0 s means twice that many zero
    // samples.
    clip.samples.assign(std::size_t(seconds * clip.sampleRate), 0.0f);
    return clip;
}
}  // namespace

FlowTestWorld::FlowTestWorld() {
    rt.SetPrefs(&prefs);
    rt.SetAudio(&audio);
    for (const char* name : {"music_menu", "music_battle"})
        clips.Add(Silence(name, 2.0));
    for (const char* name : {"sfx_click_1", "sfx_click_2", "sfx_click_3"})
        clips.Add(Silence(name, 0.1));
    rt.SetClips(&clips);
    // Each line is copied into a string, since the view need not outlive the call.
    sink_ = Log::AddSink([this](std::string_view line) { log.emplace_back(line); });
}

FlowTestWorld::~FlowTestWorld() {
    // The scenes go before the services and the log they may still use.
    rt.Scenes().CloseAll();
    // The sink captures this world, so it must not stay registered once the log is gone.
    Log::RemoveSink(sink_);
}

void FlowTestWorld::Register(const std::string& name, std::function<void(Scene&)> builder) {
    rt.Scenes().Register(name, std::move(builder));
}

Scene& FlowTestWorld::Open(const std::string& name) {
    rt.Scenes().OpenNow(name);
    return Active();
}

Scene& FlowTestWorld::Active() const {
    return *const_cast<Runtime&>(rt).Scenes().ActiveScene();
}

std::string FlowTestWorld::ActiveName() const {
    return const_cast<Runtime&>(rt).Scenes().ActiveSceneName();
}

void FlowTestWorld::Frames(int count) {
    for (int i = 0; i < count; ++i)
        rt.Frame(kStep);
}

void FlowTestWorld::Advance(double seconds) {
    // The slack keeps rounding in the summed steps from adding a frame.
    double until = Now() + seconds - 1e-9;
    while (Now() < until)
        rt.Frame(kStep);
}

// Returns 0 without a frame if the condition already holds. The limit is tested between frames, so
// the last one may end slightly past it.
double FlowTestWorld::RunUntil(const std::function<bool()>& done, double maxSeconds) {
    double start = Now();
    while (!done()) {
        if (Now() - start > maxSeconds)
            return -1;
        rt.Frame(kStep);
    }
    return Now() - start;
}

double FlowTestWorld::Now() const {
    return const_cast<Runtime&>(rt).Clock().Now();
}

int FlowTestWorld::LogCount(const std::string& line) const {
    int n = 0;
    for (const std::string& l : log)
        n += l == line ? 1 : 0;
    return n;
}

std::vector<std::string> FlowTestWorld::LogStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& l : log) {
        if (l.rfind(prefix, 0) == 0)
            out.push_back(l);
    }
    return out;
}

std::vector<std::string> FlowTestWorld::StoredKeys() {
    std::vector<std::string> keys;
    for (const PreferenceStore::Entry& e : prefs.All())
        keys.push_back(e.key);
    return keys;
}

}  // namespace dh::test
