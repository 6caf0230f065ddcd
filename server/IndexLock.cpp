#include "IndexLock.h"

#include "ThreadName.h"

namespace dh {

namespace {

// How long a waiter spins before it sleeps: longer than the door stays closed and many times the
// longest hold under load (tens of microseconds), far less than a sleeper's wake-up. With one
// processor the holder cannot run while the waiter spins, so there it sleeps at once.
constexpr auto SpinLimit = std::chrono::microseconds(200);

int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class Waiter {
public:
    // Waits a little for `state`, which the caller read and cannot use, to change: spins at first,
    // then marks the word and sleeps until a holder changes it.
    void Wait(std::atomic<uint32_t>& word, uint32_t state, uint32_t sleepers) {
        if (spinning_) {
            CpuRelax();
            if (++spins_ % 64 == 0 && Now() >= until_) {
                spinning_ = false;
            }
            return;
        }
        if ((state & sleepers) == 0 &&
            !word.compare_exchange_weak(state, state | sleepers, std::memory_order_relaxed)) {
            return;  // the word changed: look again
        }
        word.wait(state | sleepers, std::memory_order_relaxed);
    }

private:
    bool spinning_ = MaySpin();
    unsigned spins_ = 0;
    int64_t until_ = Now() + std::chrono::nanoseconds(SpinLimit).count();

    static bool MaySpin() {
        static const bool may = UsableProcessors() > 1;
        return may;
    }
};

constexpr int64_t DoorClosedNs = std::chrono::nanoseconds(IndexLock::DoorClosed).count();

}  // namespace

void IndexLock::LockSlow() {
    Waiter waiter;
    // First close the door to new readers, once no other writer holds or wants the lock.
    for (;;) {
        uint32_t state = state_.load(std::memory_order_relaxed);
        if ((state & Closed) == 0) {
            bool free = (state & Readers) == 0;
            if (!free) {
                closedAt_.store(Now(), std::memory_order_relaxed);
            }
            if (state_.compare_exchange_weak(state, state | (free ? Held : Wanted), std::memory_order_acq_rel,
                                             std::memory_order_relaxed)) {
                if (free) {
                    return;
                }
                break;
            }
            continue;
        }
        waiter.Wait(state_, state, Sleepers);
    }
    // Then wait for the readers inside to leave, closing the door again each time it has been
    // open as long as it was closed.
    for (;;) {
        uint32_t state = state_.load(std::memory_order_relaxed);
        if ((state & Readers) == 0) {
            if (state_.compare_exchange_weak(state, (state & ~Wanted) | Held, std::memory_order_acquire,
                                             std::memory_order_relaxed)) {
                return;
            }
            continue;
        }
        if (int64_t now = Now(); now - closedAt_.load(std::memory_order_relaxed) >= 2 * DoorClosedNs) {
            closedAt_.store(now, std::memory_order_relaxed);
        }
        waiter.Wait(state_, state, Sleepers);
    }
}

void IndexLock::LockSharedSlow() {
    Waiter waiter;
    for (;;) {
        uint32_t state = state_.load(std::memory_order_acquire);
        bool open =
            (state & Closed) == 0 ||
            ((state & Held) == 0 && Now() - closedAt_.load(std::memory_order_relaxed) >= DoorClosedNs);
        if (open) {
            if (state_.compare_exchange_weak(state, state + 1, std::memory_order_acquire,
                                             std::memory_order_relaxed)) {
                return;
            }
            continue;
        }
        waiter.Wait(state_, state, Sleepers);
    }
}

void IndexLock::WakeSleepers() {
    state_.fetch_and(~Sleepers, std::memory_order_relaxed);
    state_.notify_all();
}

}  // namespace dh
