/*
 * Runs coroutine sequences inside a real Runtime and checks the exact frame in which each wait
 * lets go. The fixture opens a scene with one component; a test starts a sequence on it and steps
 * the runtime by hand, and the sequence leaves marks carrying the number of the frame it woke in.
 * Since frames advance only when a test asks, the results do not depend on the machine's speed.
 * Further tests check the bounds of random draws and how a fixed-step scene turns uneven frames
 * into whole steps.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

namespace dh {
namespace {

constexpr double kStep = 1.0 / 60;

// Stands in for a request. It notifies nobody when done changes, so whoever awaits it has to ask
// again.
struct Flag {
    bool done = false;
    bool IsDone() const { return done; }
};

class Steps : public Component {
public:
    std::vector<std::pair<int, std::uint64_t>> marks;  // (step, frame)
    // Mark 0 is left before the first wait, so it shows whether starting the sequence already runs
    // its body; marks 1 and 2 date the two wake-ups.
    Sequence Timeline(double wait) {
        marks.push_back({0, Time::FrameCount()});
        co_await WaitSeconds(wait);
        marks.push_back({1, Time::FrameCount()});
        co_await NextFrame();
        marks.push_back({2, Time::FrameCount()});
    }
    Sequence Awaiting(std::shared_ptr<Flag> flag) {
        co_await flag;
        marks.push_back({9, Time::FrameCount()});
    }
    Sequence Forever() {
        for (;;) {
            co_await NextFrame();
            marks.push_back({5, Time::FrameCount()});
        }
    }
};

struct SequenceTest : ::testing::Test {
    Runtime rt;
    Steps* steps = nullptr;
    Object* holder = nullptr;
    void SetUp() override {
        // The builder runs at each opening of "S", so both pointers move on to the newest scene's
        // objects.
        rt.Scenes().Register("S", [this](Scene& s) {
            holder = &s.NewObject("h");
            steps = &holder->Add<Steps>();
        });
        rt.Scenes().OpenNow("S");
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            rt.Frame(kStep);
    }
};

TEST_F(SequenceTest, FirstStepRunsAtOnceAndWaitResumesInFirstFrameThatReachedIt) {
    Frames(1);  // frame 1, t = 1/60
    steps->StartSequence(steps->Timeline(0.225));
    ASSERT_EQ(steps->marks.size(), 1u);
    EXPECT_EQ(steps->marks[0].second, 1u);
    // 0.225 s at 1/60 s is 13.5 frames: the wait is over in frame 1 + 14.
    Frames(13);
    // Only 13/60 = 0.2167 s have passed here; the next frame makes it 0.2333 s.
    EXPECT_EQ(steps->marks.size(), 1u);
    Frames(1);
    ASSERT_EQ(steps->marks.size(), 2u);
    EXPECT_EQ(steps->marks[1].second, 15u);
    Frames(1);
    ASSERT_EQ(steps->marks.size(), 3u);
    EXPECT_EQ(steps->marks[2].second, 16u);
    EXPECT_EQ(rt.Sequences().Count(), 0);
}

TEST_F(SequenceTest, ExactMultipleOfTheStepResumesOnThatFrame) {
    // 0.5 s is 30 steps, but 1/60 has no exact double, so thirty of them need not add up to
    // precisely 0.5. The wait must still end in frame 30 and not slip to 31.
    steps->StartSequence(steps->Timeline(0.5));
    Frames(29);
    EXPECT_EQ(steps->marks.size(), 1u);
    Frames(1);
    EXPECT_EQ(steps->marks.size(), 2u);
}

TEST_F(SequenceTest, ZeroWaitResumesNextFrameNotTheSameOne) {
    steps->StartSequence(steps->Timeline(0));
    EXPECT_EQ(steps->marks.size(), 1u);
    Frames(1);
    EXPECT_EQ(steps->marks.size(), 2u);
}

TEST_F(SequenceTest, AwaitingARequestResumesWhenItIsDone) {
    auto flag = std::make_shared<Flag>();
    steps->StartSequence(steps->Awaiting(flag));
    Frames(5);
    // Nothing is marked before the await, so an empty list means the sequence is still held.
    EXPECT_TRUE(steps->marks.empty());
    flag->done = true;
    Frames(1);
    ASSERT_EQ(steps->marks.size(), 1u);
    EXPECT_EQ(steps->marks[0].first, 9);
}

TEST_F(SequenceTest, SequencesEndWithTheirComponent) {
    steps->StartSequence(steps->Forever());
    // Ten seconds are 600 frames, so neither sequence can finish by itself here and only the
    // destruction explains a count of 0.
    steps->StartSequence(steps->Timeline(10));
    Frames(3);
    EXPECT_EQ(rt.Sequences().Count(), 2);
    EXPECT_EQ(steps->RunningSequences(), 2);
    // From here on steps and holder must not be followed; the checks below go through rt alone.
    rt.Scenes().ActiveScene()->Destroy(holder);
    Frames(1);
    EXPECT_EQ(rt.Sequences().Count(), 0);
    Frames(3);  // nothing touches the destroyed component
}

TEST_F(SequenceTest, StopAllEndsSequencesAndSceneSwitchEndsThem) {
    steps->StartSequence(steps->Forever());
    Frames(2);
    steps->StopAllSequences();
    // Forever() leaves a mark in each frame it wakes, so an unchanged count shows that it stopped.
    std::size_t before = steps->marks.size();
    Frames(2);
    EXPECT_EQ(steps->marks.size(), before);
    steps->StartSequence(steps->Forever());
    rt.Scenes().LoadScene("S");
    Frames(1);
    EXPECT_EQ(rt.Sequences().Count(), 0);
}

// Whole-number ranges leave out the upper bound, float ranges may reach it. With 20000 draws over
// five values both 20 and 24 are bound to turn up, and the fixed seed repeats the same draws on
// each run.
TEST(RandomTest, DrawsStayInTheirBounds) {
    RandomGenerator g(7);
    bool sawLow = false, sawHighMinusOne = false;
    for (int i = 0; i < 20000; ++i) {
        int v = g.Range(20, 25);
        ASSERT_GE(v, 20);
        ASSERT_LT(v, 25);
        sawLow |= v == 20;
        sawHighMinusOne |= v == 24;
        float f = g.Range(0.6f, 0.75f);
        ASSERT_GE(f, 0.6f);
        ASSERT_LE(f, 0.75f);
        Vec3 p = g.InsideUnitSphere();
        ASSERT_LE(p.x * p.x + p.y * p.y + p.z * p.z, 1.0f);
    }
    EXPECT_TRUE(sawLow && sawHighMinusOne);
    // A range with equal bounds gives that bound.
    EXPECT_EQ(g.Range(5, 5), 5);
    EXPECT_EQ(g.Range(2.0f, 2.0f), 2.0f);
    RandomGenerator a(99), b(99);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
}

}  // namespace
}  // namespace dh

namespace dh {
namespace {

// A fixed-step scene's game time moves only in whole steps, however the frames fall, so that a
// count of frames means the same time on every display.
TEST(FixedStepTest, FramesOfAnyLengthAdvanceTheSceneInWholeSteps) {
    struct Case {
        std::vector<double> deltas;
        // Steps expected over all the deltas together: 2.5 steps run two and keep a half, and the
        // half frame after it completes the third.
        std::uint64_t steps;
        const char* why;
    } cases[] = {
        {{kStep, kStep, kStep}, 3, "one step a frame when the frame is the step"},
        {{kStep * (1 - 1e-7)}, 1, "a frame a hair short still makes its step"},
        {{kStep / 2, kStep / 2, kStep / 2}, 1, "short frames add up to a step"},
        {{kStep * 2.5, kStep / 2}, 3, "a long frame runs several steps, the rest is owed"},
        {{10.0}, std::uint64_t(Runtime::kMostFixedSteps), "a stall is not caught up"},
    };
    for (const Case& c : cases) {
        Runtime rt;
        rt.Scenes().Register("Fixed", [](Scene& s) { s.SetFixedStep(kStep); });
        rt.Scenes().OpenNow("Fixed");
        // Taken after the scene is open, so only the frames below are counted.
        const std::uint64_t before = rt.Clock().Frame();
        for (double delta : c.deltas)
            rt.Frame(delta);
        EXPECT_EQ(rt.Clock().Frame() - before, c.steps) << c.why;
        EXPECT_DOUBLE_EQ(rt.Clock().DeltaTime(), kStep) << c.why;
    }
}

TEST_F(SequenceTest, AWaitInFramesAndTheMomentOfAPress) {
    std::vector<std::uint64_t> at;
    struct Waiter : Component {
        // A local class cannot use the test's own local variables, so the list is handed in by
        // pointer.
        std::vector<std::uint64_t>* at = nullptr;
        Sequence Run() {
            co_await WaitFrames(3);
            at->push_back(Time::FrameCount());
            co_await WaitFrames(0);
            at->push_back(Time::FrameCount());
        }
    };
    Waiter& w = holder->Add<Waiter>();
    w.at = &at;
    const std::uint64_t start = Time::FrameCount();
    w.StartSequence(w.Run());
    for (int i = 0; i < 5; ++i)
        rt.Frame(0.5);  // frames, not seconds, count
    // A wait of 0 frames still lets one frame pass, hence start + 4. The fifth frame must add
    // nothing.
    EXPECT_EQ(at, (std::vector<std::uint64_t>{start + 3, start + 4}));
    // A component's Update() comes before the frame's sequences; between frames is after them.
    EXPECT_FALSE(rt.InSceneUpdate());
    struct Looks : Component {
        // Starts false, so the check below also fails if Update() never ran.
        bool sawUpdate = false;
        void Update() override { sawUpdate = Runtime::Current().InSceneUpdate(); }
    };
    Looks& looks = holder->Add<Looks>();
    rt.Frame(kStep);
    EXPECT_TRUE(looks.sawUpdate);
}

}  // namespace
}  // namespace dh
