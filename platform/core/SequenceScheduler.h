#pragma once
// Runs the timed sequences of every component from the frame loop. Sequences due in the same
// frame run in the order they were started; callers must not rely on that order.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Sequence.h"

namespace dh {

class Component;

class SequenceScheduler {
public:
    SequenceScheduler() = default;
    ~SequenceScheduler();
    SequenceScheduler(const SequenceScheduler&) = delete;
    SequenceScheduler& operator=(const SequenceScheduler&) = delete;

    // Takes the sequence, runs its first step at once.
    void Start(Component* owner, Sequence sequence);
    // Resumes every sequence whose wait is over at this frame's time.
    void ResumeDue(double now, std::uint64_t frame);
    // Ends every sequence of `owner` (its component is going away or stops them).
    void CancelOwner(Component* owner);
    int Count() const;

    // Used by the awaiters: the time and frame of the frame being run.
    double Now() const { return now_; }
    std::uint64_t Frame() const { return frame_; }
    void SetClock(double now, std::uint64_t frame) {
        now_ = now;
        frame_ = frame;
    }

    // Used by the awaiters: when a suspended sequence wants to go on. Not before `fromFrame`; for
    // a wait in seconds also not before game time `time`.
    void SetWake(SequenceTask& task, SequenceTask::Wait wait, std::uint64_t fromFrame, double time = 0) {
        task.wait = wait;
        Wake& w = wakes_[task.slot];
        w.frame = fromFrame;
        w.time = wait == SequenceTask::Wait::Seconds ? time : -kNever;
    }

private:
    // A suspended sequence's wake-up, kept in one array so the frame's check reads little memory:
    // due once both the frame and the game time have come (a sequence not waiting never is).
    static constexpr double kNever = 1e300;
    struct Wake {
        double time = kNever;
        std::uint64_t frame = UINT64_MAX;
        void Clear() {
            time = kNever;
            frame = UINT64_MAX;
        }
    };

    // Runs the sequence to its next wait; inlined into the frame's pass, the hottest loop there is.
    [[gnu::always_inline]] inline void Resume(SequenceTask& task);
    // Ends a sequence that finished or was cancelled while it ran.
    void Finish(SequenceTask& task);
    void Compact();

    std::vector<std::unique_ptr<SequenceTask>> tasks_;
    std::vector<Wake> wakes_;                                // beside tasks_
    std::vector<std::unique_ptr<SequenceTask>> spareTasks_;  // ended, kept for the next start
    double now_ = 0;
    std::uint64_t frame_ = 0;
    int resumeDepth_ = 0;
    bool needsCompact_ = false;
};

namespace detail {

inline void SuspendForSeconds(Sequence::Handle h, double seconds) {
    SequenceTask& t = *h.promise().task;
    SequenceScheduler& s = *t.scheduler;
    s.SetWake(t, SequenceTask::Wait::Seconds, s.Frame() + 1, s.Now() + seconds);
}

inline void SuspendForFrames(Sequence::Handle h, std::uint64_t frames) {
    SequenceTask& t = *h.promise().task;
    SequenceScheduler& s = *t.scheduler;
    // Never in the frame it suspended in, even for a wait of no frames.
    s.SetWake(t, SequenceTask::Wait::Frames, s.Frame() + (frames > 0 ? frames : 1));
}

}  // namespace detail

}  // namespace dh
