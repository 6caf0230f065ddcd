#include "platform/core/Sequence.h"

#include <algorithm>
#include <exception>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SequenceScheduler.h"

namespace dh {

void Sequence::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Write(std::string("A timed sequence failed: ") + e.what());
    } catch (...) {
        Log::Write("A timed sequence failed");
    }
}

Sequence& Sequence::operator=(Sequence&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Sequence::~Sequence() {
    if (handle_) handle_.destroy();
}

namespace detail {

SequenceTask& TaskOf(Sequence::Handle h) { return *h.promise().task; }

void SuspendForSeconds(Sequence::Handle h, double seconds) {
    SequenceTask& t = TaskOf(h);
    SequenceScheduler& s = *t.scheduler;
    s.SetWake(t, SequenceTask::Wait::Seconds, s.Frame() + 1, s.Now() + seconds);
}

void SuspendForFrames(Sequence::Handle h, std::uint64_t frames) {
    SequenceTask& t = TaskOf(h);
    SequenceScheduler& s = *t.scheduler;
    // Never in the frame it suspended in, even for a wait of no frames.
    s.SetWake(t, SequenceTask::Wait::Frames, s.Frame() + std::max<std::uint64_t>(frames, 1));
}

void SuspendUntil(Sequence::Handle h, std::function<bool()> condition) {
    SequenceTask& t = TaskOf(h);
    SequenceScheduler& s = *t.scheduler;
    t.condition = std::move(condition);
    s.SetWake(t, SequenceTask::Wait::Condition, s.Frame() + 1);
}

}  // namespace detail

SequenceScheduler::~SequenceScheduler() {
    for (auto& t : tasks_) {
        if (t->handle) t->handle.destroy();
    }
}

void SequenceScheduler::Start(Component* owner, Sequence sequence) {
    Sequence::Handle h = sequence.Release();
    if (!h) return;
    auto task = std::make_unique<SequenceTask>();
    task->handle = h;
    task->owner = owner;
    task->scheduler = this;
    h.promise().task = task.get();
    if (owner) ++owner->runningSequences_;
    SequenceTask& ref = *task;
    ref.slot = tasks_.size();
    tasks_.push_back(std::move(task));
    wakes_.emplace_back();
    Resume(ref);
}

void SequenceScheduler::SetWake(SequenceTask& task, SequenceTask::Wait wait, std::uint64_t fromFrame, double time) {
    task.wait = wait;
    Wake& w = wakes_[task.slot];
    w.wait = wait;
    w.frame = fromFrame;
    w.time = time;
}

void SequenceScheduler::Resume(SequenceTask& task) {
    task.wait = SequenceTask::Wait::None;
    wakes_[task.slot].wait = SequenceTask::Wait::None;
    if (task.condition) task.condition = nullptr;
    task.running = true;
    ++resumeDepth_;
    task.handle.resume();
    --resumeDepth_;
    task.running = false;
    if (task.handle.done() || task.cancelled) {
        task.cancelled = true;
        if (task.owner) {
            --task.owner->runningSequences_;
            task.owner = nullptr;
        }
        task.handle.destroy();
        task.handle = {};
        needsCompact_ = true;
    }
}

void SequenceScheduler::ResumeDue(double now, std::uint64_t frame) {
    now_ = now;
    frame_ = frame;
    // Sequences started during this pass are appended; they have already run their first step
    // and are not due before the next frame.
    for (std::size_t i = 0; i < wakes_.size(); ++i) {
        const Wake& w = wakes_[i];
        if (w.wait == SequenceTask::Wait::None || frame < w.frame) continue;
        if (w.wait == SequenceTask::Wait::Seconds && now + 1e-7 < w.time) continue;
        SequenceTask& t = *tasks_[i];
        if (t.cancelled || t.running) continue;
        if (w.wait == SequenceTask::Wait::Condition && t.condition && !t.condition()) continue;
        Resume(t);
    }
    if (resumeDepth_ == 0) Compact();
}

void SequenceScheduler::CancelOwner(Component* owner) {
    for (auto& t : tasks_) {
        if (t->owner != owner || t->cancelled) continue;
        t->cancelled = true;
        wakes_[t->slot].wait = SequenceTask::Wait::None;
        --owner->runningSequences_;
        t->owner = nullptr;
        if (!t->running) {
            t->handle.destroy();
            t->handle = {};
        }
        needsCompact_ = true;
    }
    if (resumeDepth_ == 0) Compact();
}

void SequenceScheduler::Compact() {
    if (!needsCompact_) return;
    needsCompact_ = false;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        if (tasks_[i]->cancelled && !tasks_[i]->running) continue;
        if (kept != i) {
            tasks_[kept] = std::move(tasks_[i]);
            wakes_[kept] = wakes_[i];
        }
        tasks_[kept]->slot = kept;
        ++kept;
    }
    tasks_.resize(kept);
    wakes_.resize(kept);
}

int SequenceScheduler::Count() const {
    int n = 0;
    for (const auto& t : tasks_) n += t->cancelled ? 0 : 1;
    return n;
}

}  // namespace dh
