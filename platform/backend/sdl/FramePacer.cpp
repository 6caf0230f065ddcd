#include "platform/backend/sdl/FramePacer.h"

#include <algorithm>

namespace dh {

void FramePacer::Start(double now) {
    last_ = now;
    due_ = -1;
    stillSince_ = -1;
}

double FramePacer::TakeDelta(double now, bool paused) {
    double delta = now - last_;
    last_ = now;
    if (paused)
        return 0;
    return std::clamp(delta, 0.0, MaxDelta);
}

void FramePacer::Drawn(bool changed, double now) {
    if (changed)
        stillSince_ = -1;
    else if (stillSince_ < 0)
        stillSince_ = now;
}

bool FramePacer::Still(double now, bool paused) const {
    return paused || (stillSince_ >= 0 && now - stillSince_ >= StillAfter);
}

double FramePacer::NextDue(double now, int targetRate, bool paused) {
    int rate = targetRate > 0 ? targetRate : 60;
    if (Still(now, paused))
        rate = std::min(rate, StillRate);
    const double period = 1.0 / double(rate);
    // The schedule keeps its step (a frame that starts a little early or late does not shift
    // the next ones) unless it has fallen a whole frame behind.
    if (due_ < 0 || now > due_ + period)
        due_ = now;
    due_ += period;
    return due_;
}

void FramePacer::Wake(double now) {
    due_ = now;
    stillSince_ = -1;
}

}  // namespace dh
