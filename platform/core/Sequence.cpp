/*
 * Runs coroutines as timed sequences and recycles their frames through per-thread free lists.
 * `Start` takes the handle out of a `Sequence`, wraps it in a task and runs its first step; each
 * wait then records a wake-up that `ResumeDue` tests once a pass. `tasks_` and `wakes_` are
 * parallel lists joined by `slot`. Ended or cancelled tasks are only marked at first, and
 * `Compact` removes them when no sequence is being resumed.
 */
#include "platform/core/Sequence.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SequenceScheduler.h"

namespace dh {

namespace {

// Free frames by size class (64 bytes apart); larger frames go straight to the heap.
constexpr std::size_t kFrameClass = 64;
// Classes 1 to 15 are pooled, which covers frames of up to 960 bytes.
constexpr std::size_t kFrameClasses = 16;
// The limit holds for each class on each thread; a frame released to a full list goes back to the
// heap.
constexpr std::size_t kFramesKept = 64;

thread_local bool framePoolGone = false;  // frames ended after the thread's pool use the heap

struct FramePool {
    std::vector<void*> free[kFrameClasses];
    ~FramePool() {
        framePoolGone = true;
        for (auto& list : free) {
            for (void* frame : list)
                ::operator delete(frame);
        }
    }
};

thread_local FramePool framePool;

// Rounds up: 100 bytes give class 2, a block of 128 bytes, and 1000 bytes give class 16, which is
// not pooled.
std::size_t FrameClassOf(std::size_t size) {
    return (size + kFrameClass - 1) / kFrameClass;
}

}  // namespace

// Pooled classes allocate the full class size, not `size`, so that a recycled frame fits every
// request of its class.
void* Sequence::promise_type::operator new(std::size_t size) {
    std::size_t k = FrameClassOf(size);
    if (k < kFrameClasses && !framePoolGone) {
        std::vector<void*>& list = framePool.free[k];
        if (!list.empty()) {
            void* frame = list.back();
            list.pop_back();
            return frame;
        }
        return ::operator new(k* kFrameClass);
    }
    return ::operator new(k < kFrameClasses ? k * kFrameClass : size);
}

// The size must lead to the same class as at allocation. The frame joins the list of the thread
// that releases it.
void Sequence::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    std::size_t k = FrameClassOf(size);
    if (k < kFrameClasses && !framePoolGone && framePool.free[k].size() < kFramesKept) {
        framePool.free[k].push_back(frame);
        return;
    }
    ::operator delete(frame);
}

// Rethrows to learn the exception's type. Returning normally takes the coroutine to its final
// suspend point, so `Resume` sees it as done and finishes it like any other.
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
        if (handle_)
            handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Sequence::~Sequence() {
    if (handle_)
        handle_.destroy();
}

namespace detail {

void SuspendUntil(Sequence::Handle h, std::function<bool()> condition) {
    SequenceTask& t = *h.promise().task;
    SequenceScheduler& s = *t.scheduler;
    t.condition = std::move(condition);
    // The next frame is the earliest check, even if the condition already holds.
    s.SetWake(t, SequenceTask::Wait::Condition, s.Frame() + 1);
}

}  // namespace detail

SequenceScheduler::~SequenceScheduler() {
    for (auto& t : tasks_) {
        if (t->handle)
            t->handle.destroy();
    }
}

void SequenceScheduler::Resume(SequenceTask& task) {
    task.wait = SequenceTask::Wait::None;
    // The old wake-up and condition are cleared before the coroutine runs, because its next wait
    // stores new ones during `resume()`; clearing afterwards would erase them.
    wakes_[task.slot].Clear();
    if (task.condition)
        task.condition = nullptr;
    // Tells `CancelOwner` not to destroy a frame that is executing. The depth is a counter because
    // a step may start another sequence, which is resumed inside this one.
    task.running = true;
    ++resumeDepth_;
    task.handle.resume();
    --resumeDepth_;
    task.running = false;
    // A sequence cancelled during its own step is destroyed here, once it has suspended.
    if (task.handle.done() || task.cancelled) [[unlikely]]
        Finish(task);
}

void SequenceScheduler::Finish(SequenceTask& task) {
    task.cancelled = true;
    // The owner is already null if `CancelOwner` got here first, so its count drops only once.
    if (task.owner) {
        --task.owner->runningSequences_;
        task.owner = nullptr;
    }
    task.handle.destroy();
    task.handle = {};
    needsCompact_ = true;
}

void SequenceScheduler::Start(Component* owner, Sequence sequence) {
    Sequence::Handle h = sequence.Release();
    if (!h)
        return;
    std::unique_ptr<SequenceTask> task;
    if (spareTasks_.empty()) {
        task = std::make_unique<SequenceTask>();
    } else {
        task = std::move(spareTasks_.back());
        spareTasks_.pop_back();
        *task = SequenceTask{};
    }
    task->handle = h;
    task->owner = owner;
    task->scheduler = this;
    // Must be set before the first step, since a wait finds its task and scheduler through the
    // promise.
    h.promise().task = task.get();
    if (owner)
        ++owner->runningSequences_;
    // The task lives on the heap, so this reference survives the move and any growth of `tasks_`
    // during the first step.
    SequenceTask& ref = *task;
    ref.slot = tasks_.size();
    tasks_.push_back(std::move(task));
    wakes_.emplace_back();
    Resume(ref);
}

void SequenceScheduler::ResumeDue(double now, std::uint64_t frame) {
    now_ = now;
    frame_ = frame;
    // Sequences started during this pass are appended; they have already run their first step
    // and are not due before the next frame.
    for (std::size_t i = 0; i < wakes_.size(); ++i) {
        // `w` is read only before the condition or the coroutine runs, as a sequence started there
        // may reallocate `wakes_`.
        const Wake& w = wakes_[i];
        // Both frame and time must be reached. The small margin absorbs rounding: a wake-up at 1.0
        // passes when `now` is 0.99999995.
        if (!((frame >= w.frame) & (now + 1e-7 >= w.time)))
            continue;
        SequenceTask& t = *tasks_[i];
        if (t.cancelled || t.running)
            continue;
        // A false condition leaves the wake-up in place, so it is asked again on the next pass.
        if (t.wait == SequenceTask::Wait::Condition && t.condition && !t.condition())
            continue;
        Resume(t);
    }
    // Compacting shifts slots, so it waits until no outer `Resume` is still on the stack.
    if (resumeDepth_ == 0)
        Compact();
}

void SequenceScheduler::CancelOwner(Component* owner) {
    for (auto& t : tasks_) {
        if (t->owner != owner || t->cancelled)
            continue;
        t->cancelled = true;
        wakes_[t->slot].Clear();
        --owner->runningSequences_;
        t->owner = nullptr;
        // A suspended sequence is destroyed at once; a running one is left for `Resume` to finish.
        if (!t->running) {
            t->handle.destroy();
            t->handle = {};
        }
        needsCompact_ = true;
    }
    if (resumeDepth_ == 0)
        Compact();
}

void SequenceScheduler::Compact() {
    if (!needsCompact_)
        return;
    needsCompact_ = false;
    std::size_t kept = 0;
    // Slides the survivors down in order: if slot 1 of three is finished, the task in slot 2 moves
    // to 1 together with its wake-up, and its `slot` is updated to match.
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        if (tasks_[i]->cancelled && !tasks_[i]->running) {
            if (spareTasks_.size() < 64)
                spareTasks_.push_back(std::move(tasks_[i]));
            continue;
        }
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
    // Cancelled tasks can linger in the list until the next compaction, so they are not counted.
    for (const auto& t : tasks_)
        n += t->cancelled ? 0 : 1;
    return n;
}

}  // namespace dh
