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
    t.wait = SequenceTask::Wait::Seconds;
    t.wakeTime = s.Now() + seconds;
    t.suspendFrame = s.Frame();
}

void SuspendForFrames(Sequence::Handle h, std::uint64_t frames) {
    SequenceTask& t = TaskOf(h);
    SequenceScheduler& s = *t.scheduler;
    t.wait = SequenceTask::Wait::Frames;
    t.wakeFrame = s.Frame() + frames;
    t.suspendFrame = s.Frame();
}

void SuspendUntil(Sequence::Handle h, std::function<bool()> condition) {
    SequenceTask& t = TaskOf(h);
    SequenceScheduler& s = *t.scheduler;
    t.wait = SequenceTask::Wait::Condition;
    t.condition = std::move(condition);
    t.suspendFrame = s.Frame();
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
    tasks_.push_back(std::move(task));
    Resume(ref);
}

void SequenceScheduler::Resume(SequenceTask& task) {
    task.wait = SequenceTask::Wait::None;
    task.condition = nullptr;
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
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        SequenceTask& t = *tasks_[i];
        if (t.cancelled || t.running || t.suspendFrame >= frame) continue;
        bool due = false;
        switch (t.wait) {
            case SequenceTask::Wait::Seconds: due = now + 1e-7 >= t.wakeTime; break;
            case SequenceTask::Wait::Frames: due = frame >= t.wakeFrame; break;
            case SequenceTask::Wait::Condition: due = !t.condition || t.condition(); break;
            case SequenceTask::Wait::None: due = false; break;
        }
        if (due) Resume(*tasks_[i]);
    }
    if (resumeDepth_ == 0) Compact();
}

void SequenceScheduler::CancelOwner(Component* owner) {
    for (auto& t : tasks_) {
        if (t->owner != owner || t->cancelled) continue;
        t->cancelled = true;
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
    tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(),
                                [](const std::unique_ptr<SequenceTask>& t) { return t->cancelled && !t->running; }),
                 tasks_.end());
}

int SequenceScheduler::Count() const {
    int n = 0;
    for (const auto& t : tasks_) n += t->cancelled ? 0 : 1;
    return n;
}

}  // namespace dh
