#pragma once
// When a window's frames come and how much game time each one runs, on any clock (seconds).
// Frames come at the target rate while the picture changes; once nothing has changed for
// StillAfter seconds, or while the game is paused, they come only StillRate times a second, and
// input brings the next one at once. Each frame's game time is the wall time since the previous
// frame, whatever the rate, so game time and timed sequences keep to the clock; only a stall
// longer than MaxDelta (a debugger, a dragged window) is cut short, and paused time never counts.
namespace dh {

class FramePacer {
public:
    static constexpr double MaxDelta = 0.25;
    static constexpr double StillAfter = 0.5;
    static constexpr int StillRate = 10;

    void Start(double now);
    // The game time the frame starting now runs; 0 while paused.
    double TakeDelta(double now, bool paused);
    // The game resumed: the time it stood still does not count.
    void Resume(double now) { last_ = now; }
    // After a frame was drawn: whether it changed the picture.
    void Drawn(bool changed, double now);
    // Whether frames come at the still rate now.
    bool Still(double now, bool paused) const;
    // When the frame after the one just drawn is due; `targetRate` <= 0 means 60.
    double NextDue(double now, int targetRate, bool paused);
    // Input came: the next frame is due now, at the full rate.
    void Wake(double now);

private:
    double last_ = 0;
    double due_ = -1;
    double stillSince_ = -1;  // time of the first frame of a run with no change; < 0: changing
};

}  // namespace dh
