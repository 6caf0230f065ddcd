#pragma once
// Timed sequences: C++20 coroutines owned by a component. The first step runs at once when the
// sequence is started; `co_await WaitSeconds(s)` resumes in the first frame whose game time has
// reached the wait, `co_await NextFrame()` in the next frame, `co_await WaitUntil(pred)` in the
// first later frame where the predicate holds, and `co_await request` (anything with IsDone())
// once that has finished. A sequence never resumes in the frame in which it was suspended.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/core/Coroutine.h"

namespace dh {

struct SequenceTask;

class Sequence {
public:
    struct promise_type {
        SequenceTask* task = nullptr;
        // Frames come from small per-thread free lists: a battle starts and ends hundreds of
        // short sequences.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Sequence& operator=(Sequence&& other) noexcept;
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence();

    Handle Release() { return std::exchange(handle_, {}); }

private:
    explicit Sequence(Handle h) : handle_(h) {}
    Handle handle_;
};

// One running sequence as the scheduler sees it.
struct SequenceTask {
    enum class Wait { None, Seconds, Frames, Condition };
    Sequence::Handle handle;
    class Component* owner = nullptr;
    class SequenceScheduler* scheduler = nullptr;
    Wait wait = Wait::None;
    std::size_t slot = 0;  // place in the scheduler's list, and of its wake-up in the list beside it
    std::function<bool()> condition;
    bool cancelled = false;
    bool running = false;
};

namespace detail {
// The two common waits are defined with the scheduler (SequenceScheduler.h, included below).
inline void SuspendForSeconds(Sequence::Handle h, double seconds);
inline void SuspendForFrames(Sequence::Handle h, std::uint64_t frames);
void SuspendUntil(Sequence::Handle h, std::function<bool()> condition);
}  // namespace detail

struct WaitSeconds {
    double seconds;
    explicit WaitSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const { detail::SuspendForSeconds(h, seconds); }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const { detail::SuspendForFrames(h, 1); }
    void await_resume() const noexcept {}
};

// Resumes `frames` frames later (at least one). A wait counted in frames of a fixed-step scene
// does not depend on the game time's rounding, which a wait in seconds compares against.
struct WaitFrames {
    std::uint64_t frames;
    explicit WaitFrames(std::uint64_t n) : frames(n) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const { detail::SuspendForFrames(h, frames); }
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> condition;
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const { return false; }
    void await_suspend(Sequence::Handle h) { detail::SuspendUntil(h, std::move(condition)); }
    void await_resume() const noexcept {}
};

// Awaiting a shared request (an HTTP request, say) resumes once it reports IsDone().
template <class T>
requires requires(const T& t) {
    { t.IsDone() } -> std::convertible_to<bool>;
}
auto operator co_await(const std::shared_ptr<T>& request) {
    struct Awaiter {
        std::shared_ptr<T> request;
        bool await_ready() const { return !request || request->IsDone(); }
        void await_suspend(Sequence::Handle h) {
            std::shared_ptr<T> r = request;
            detail::SuspendUntil(h, [r] { return r->IsDone(); });
        }
        void await_resume() const noexcept {}
    };
    return Awaiter{request};
}

}  // namespace dh

// Defines the scheduler and the inline waits above.
#include "platform/core/SequenceScheduler.h"
