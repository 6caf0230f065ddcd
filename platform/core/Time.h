#pragma once
// Game time as the frame loop gives it. Nothing in the game reads a wall clock: the loop
// advances this clock once per frame (a fixed step when headless).
#include <cstdint>

namespace dh {

class GameClock {
public:
    // A frame of `delta` wall seconds: game time moves by that much times the scale. A frame of
    // no time (at scale 0, or of length 0) does not count either, so that waits counted in
    // frames (the battle's) hold too.
    void Advance(double delta) {
        delta_ = delta * scale_;
        now_ += delta_;
        if (delta_ > 0)
            ++frame_;
    }
    // 0 holds game time still (a paused battle) while the frame loop goes on, so that the screen
    // still answers presses; 1 is the normal pace. A new scene starts at 1 again.
    void SetScale(double scale) { scale_ = scale < 0 ? 0 : scale; }
    double Scale() const { return scale_; }
    double Now() const { return now_; }
    double DeltaTime() const { return delta_; }
    std::uint64_t Frame() const { return frame_; }
    int TargetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

private:
    double now_ = 0;
    double delta_ = 0;
    double scale_ = 1;
    std::uint64_t frame_ = 0;
    int targetFrameRate_ = -1;
};

// Static access to the running game's clock.
class Time {
public:
    // Seconds of game time since the game started.
    static double Now() { return Clock().Now(); }
    // Duration of the last frame in seconds.
    static float DeltaTime() { return float(Clock().DeltaTime()); }
    static std::uint64_t FrameCount() { return Clock().Frame(); }
    static int TargetFrameRate() { return Clock().TargetFrameRate(); }
    static void SetTargetFrameRate(int fps) { Clock().SetTargetFrameRate(fps); }

    // Used by Runtime: makes `clock` the one read here and returns the one it replaces.
    static GameClock* Install(GameClock* clock) {
        GameClock* previous = current_;
        current_ = clock;
        return previous;
    }

private:
    static GameClock& Clock() {
        if (!current_)
            NoClock();
        return *current_;
    }
    [[noreturn]] static void NoClock();
    // Per thread, as the runtime that installs it.
    static inline thread_local GameClock* current_ = nullptr;
};

}  // namespace dh
