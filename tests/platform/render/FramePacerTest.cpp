#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/backend/sdl/FramePacer.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace dh {
namespace {

constexpr double kWaits[] = {0.2, 0.9, 0.05, 1.3};

// Notes the game time at which its timed steps come.
class Timeline : public Component {
public:
    std::vector<double> at;
    Sequence Run() {
        for (double wait : kWaits) {
            co_await WaitSeconds(wait);
            at.push_back(Time::Now());
        }
    }
};

// The loop of a window on a clock of our own: each frame runs the pacer's delta, "draws" (the
// picture changes while `changing` says so) and waits until the next frame is due, waking a
// little late as a real sleep does.
struct Loop {
    Runtime rt;
    FramePacer pacer;
    Timeline* timeline = nullptr;
    double clock = 100.0, started = 100.0;
    std::vector<double> gaps;    // wall time between frames
    std::vector<double> frames;  // game time of each frame
    Loop() {
        rt.Scenes().Register("S", [this](Scene& s) { timeline = &s.NewObject("t").Add<Timeline>(); });
        rt.Scenes().OpenNow("S");
        pacer.Start(clock);
    }
    void Frame(bool changing, bool paused = false) {
        rt.Frame(pacer.TakeDelta(clock, paused));
        frames.push_back(Time::Now());
        pacer.Drawn(changing, clock);
        double due = pacer.NextDue(clock, 60, paused);
        double woke = due + 0.0007 * std::fabs(std::sin(clock * 7919.0));  // oversleeping
        gaps.push_back(woke - clock);
        clock = woke;
    }
};

TEST(FramePacer, GameTimeKeepsToTheClockAcrossAChangeOfFrameRate) {
    Loop loop;
    loop.timeline->StartSequence(loop.timeline->Run());
    // Moving for 0.3 s, then still for 2.5 s, moving again for 0.4 s.
    while (loop.clock - loop.started < 0.3)
        loop.Frame(true);
    std::size_t stillFrom = loop.gaps.size();
    while (loop.clock - loop.started < 2.8)
        loop.Frame(false);
    std::size_t movingAgain = loop.gaps.size();
    while (loop.clock - loop.started < 3.2)
        loop.Frame(true);

    // The frame rate did change: full rate while moving, the still rate once still a while.
    EXPECT_NEAR(loop.gaps[2], 1.0 / 60, 0.001);
    EXPECT_NEAR(loop.gaps[movingAgain - 2], 1.0 / FramePacer::StillRate, 0.001);
    EXPECT_NEAR(loop.gaps.back(), 1.0 / 60, 0.001);
    EXPECT_GT(movingAgain - stillFrom, 20u);
    EXPECT_LT(movingAgain - stillFrom, 60u);  // 2.5 s at 60 frames a second would be 150

    // Game time is the wall time of the frames run: no jump, no stall.
    double lastFrameWall = loop.clock - loop.gaps.back();
    EXPECT_NEAR(Time::Now(), lastFrameWall - loop.started, 1e-9);
    // Every timed step came in the first frame whose game time had reached it, at most one
    // frame of the rate of the time late.
    ASSERT_EQ(loop.timeline->at.size(), 4u);
    double from = 0;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        double due = from + kWaits[i], at = loop.timeline->at[i];
        EXPECT_GE(at + 1e-9, due);
        EXPECT_LE(at - due, 1.0 / FramePacer::StillRate + 0.002);
        auto frame = std::find(loop.frames.begin(), loop.frames.end(), at);
        ASSERT_NE(frame, loop.frames.end());
        ASSERT_NE(frame, loop.frames.begin());
        EXPECT_LT(*(frame - 1), due);
        from = at;
    }
}

TEST(FramePacer, InputWakesAStillScreenAndPausedTimeDoesNotCount) {
    Loop loop;
    for (int i = 0; i < 60; ++i)
        loop.Frame(false);
    ASSERT_TRUE(loop.pacer.Still(loop.clock, false));
    // Input: the next frame is due at once and at the full rate after it.
    loop.clock += 0.03;
    loop.pacer.Wake(loop.clock);
    EXPECT_FALSE(loop.pacer.Still(loop.clock, false));
    EXPECT_DOUBLE_EQ(loop.pacer.NextDue(loop.clock, 60, false), loop.clock + 1.0 / 60);

    // Paused: frames at the still rate, no game time; on resuming the pause is not counted.
    double before = Time::Now();
    loop.pacer.Wake(loop.clock);
    for (int i = 0; i < 20; ++i)
        loop.Frame(true, true);
    EXPECT_DOUBLE_EQ(Time::Now(), before);
    EXPECT_NEAR(loop.gaps.back(), 1.0 / FramePacer::StillRate, 0.001);
    loop.clock += 5;
    loop.pacer.Resume(loop.clock);
    loop.clock += 0.016;
    EXPECT_NEAR(loop.pacer.TakeDelta(loop.clock, false), 0.016, 1e-9);
    // A stall (a debugger) is cut short rather than jumping the game ahead.
    loop.clock += 3;
    EXPECT_DOUBLE_EQ(loop.pacer.TakeDelta(loop.clock, false), FramePacer::MaxDelta);
}

}  // namespace
}  // namespace dh
