#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace dh {

// A reader-writer lock for the in-memory index that lets a waiting writer in first, and that
// waits by spinning for the short holds it sees. Usable with std::shared_lock and
// std::unique_lock. Not recursive: a thread that holds it shared must not take it again.
//
// Writer first, for a while: a default read-write lock lets new readers pass a waiting writer, so
// under a steady stream of top-list and own-rank requests the thread that applies committed
// uploads could wait without bound, and so would every upload waiting for its answer. But a
// writer that holds every new reader off until the readers inside are done makes all reads wait
// for the slowest of those, and a reader whose thread was preempted inside is slow for a whole
// time slice. So a waiting writer closes the door to new readers for DoorClosed at a time and
// then leaves it open as long again: readers wait for it that long, and it gets in as soon as
// the readers of one closed stretch have left. Only if that has not happened within its patience
// (a few milliseconds) does it keep the door shut until it is in.
//
// Spinning: every hold is a few microseconds (a read, a stretch of applied uploads, a stretch of
// a fold's copies), while a thread put to sleep on a lock is woken a scheduler tick or, in a
// virtual machine whose idle processor has halted, up to a millisecond later. A read that waited
// behind the writer, which itself slept until the readers before it were done, paid that twice.
// So a waiter spins for a while and only then sleeps, which it does when a holder was preempted.
class IndexLock {
public:
    static constexpr std::chrono::microseconds DoorClosed{50};

    // How long a waiting writer lets readers in now and then by default: longer than a reader
    // preempted inside is usually away (a time slice, a few milliseconds), far shorter than an
    // upload may wait.
    static constexpr std::chrono::milliseconds DefaultPatience{5};

    explicit IndexLock(std::chrono::nanoseconds patience = DefaultPatience) : patience_(patience.count()) {}
    IndexLock(const IndexLock&) = delete;
    IndexLock& operator=(const IndexLock&) = delete;

    void lock() {
        uint32_t free = 0;
        if (!state_.compare_exchange_strong(free, Held, std::memory_order_acquire,
                                            std::memory_order_relaxed)) {
            LockSlow();
        }
    }
    void unlock() {
        uint32_t before = state_.fetch_and(~(Held | Sleepers), std::memory_order_release);
        if ((before & Sleepers) != 0) {
            state_.notify_all();
        }
    }
    void lock_shared() {
        uint32_t state = state_.load(std::memory_order_relaxed);
        if ((state & Closed) != 0 ||
            !state_.compare_exchange_weak(state, state + 1, std::memory_order_acquire,
                                          std::memory_order_relaxed)) {
            LockSharedSlow();
        }
    }
    void unlock_shared() {
        uint32_t before = state_.fetch_sub(1, std::memory_order_release);
        // The last reader out wakes a writer that went to sleep waiting for it.
        if ((before & Sleepers) != 0 && (before & Readers) == 1) {
            WakeSleepers();
        }
    }

    // Whether a writer waits with the door closed to new readers right now (it opens it now and
    // then until its patience is over): for tests and diagnostics, which have no other way to
    // see that a writer is waiting rather than not yet come.
    bool WriterWaits() const { return (state_.load(std::memory_order_relaxed) & Wanted) != 0; }

private:
    // The state word: a writer holds it; a writer wants it (no new reader enters); some thread
    // sleeps on the word (whoever changes what it waits for wakes it); and the count of readers.
    static constexpr uint32_t Held = uint32_t{1} << 31;
    static constexpr uint32_t Wanted = uint32_t{1} << 30;
    static constexpr uint32_t Sleepers = uint32_t{1} << 29;
    static constexpr uint32_t Readers = Sleepers - 1;
    static constexpr uint32_t Closed = Held | Wanted;

    void LockSlow();
    void LockSharedSlow();
    void WakeSleepers();

    std::atomic<uint32_t> state_{0};
    // When the waiting writer last closed the door (steady clock, nanoseconds).
    std::atomic<int64_t> closedAt_{0};
    const int64_t patience_;
};

}  // namespace dh
