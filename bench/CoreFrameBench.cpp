// One frame of a scene with 1,000 objects and 200 running sequences: the cost the runtime adds to
// every frame before anything is drawn.
#include <benchmark/benchmark.h>

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

namespace {

class Spinner : public dh::Component {
public:
    void Update() override { angle += 1.0f; }
    float angle = 0;
};

class Pulse : public dh::Component {
public:
    dh::Sequence Beat() {
        // The loop has no exit, so a started sequence stays alive and the count of 200 holds for
        // the whole run. Waits of 0.05 to 0.5 s span about 3 to 30 frames at the 1/60 s step,
        // which spreads the wake-ups out.
        for (;;) {
            co_await dh::WaitSeconds(dh::Random::Range(0.05f, 0.5f));
            ++beats;
        }
    }
    int beats = 0;
};

void BM_FrameWith1000ObjectsAnd200Sequences(benchmark::State& state) {
    dh::Runtime rt;
    rt.Scenes().Register("Bench", [](dh::Scene& s) {
        // One parent and nine children per group make 100 × 10 = 1,000 objects. Items 0, 3 and 6
        // of each group spin, so 300 components update per frame.
        for (int group = 0; group < 100; ++group) {
            dh::Object& parent = s.NewObject("group" + std::to_string(group));
            for (int i = 0; i < 9; ++i) {
                dh::Object& child = parent.AddChild("item" + std::to_string(i));
                if (i % 3 == 0)
                    child.Add<Spinner>();
            }
            parent.Add<Pulse>();
            parent.Add<Pulse>();
        }
    });
    rt.Scenes().OpenNow("Bench");
    for (Pulse* p : rt.Scenes().ActiveScene()->FindAll<Pulse>())
        p->StartSequence(p->Beat());
    // Two Pulse components on each of 100 parents give 200 sequences; any other size would make
    // the timings incomparable, so the run stops.
    if (rt.Sequences().Count() != 200 || rt.Scenes().ActiveScene()->ObjectCount() != 1000) {
        state.SkipWithError("scene is not the expected size");
        return;
    }
    for (auto _ : state) {
        rt.Frame(1.0 / 60);
    }
    state.counters["objects"] = double(rt.Scenes().ActiveScene()->ObjectCount());
}
BENCHMARK(BM_FrameWith1000ObjectsAnd200Sequences)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
