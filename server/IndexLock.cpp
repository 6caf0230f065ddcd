#include "IndexLock.h"

#include <cstdint>
#include <thread>

#include "ThreadName.h"

namespace dh {

namespace {

// How long a waiter spins before it sleeps: longer than the door stays closed and many times the
// longest hold under load (tens of microseconds), far less than a sleeper's wake-up. With one
// processor the holder cannot run while the waiter spins, so there it sleeps at once.
constexpr auto SpinLimit = std::chrono::microseconds(200);

// Tells the processor that the caller is spinning on a value another thread will change.
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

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
        if (Spin()) {
            return;
        }
        if ((state & sleepers) == 0 &&
            !word.compare_exchange_weak(state, state | sleepers, std::memory_order_relaxed)) {
            return;  // the word changed: look again
        }
        word.wait(state | sleepers, std::memory_order_relaxed);
    }

    // Spins once; false once the waiter has spun long enough.
    bool Spin() {
        if (!spinning_) {
            return false;
        }
        CpuRelax();
        if (++spins_ % 64 == 0 && Now() >= until_) {
            spinning_ = false;
        }
        return true;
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
// The door's closing time once the writer has shut it until it is in.
constexpr int64_t Shut = INT64_MAX;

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
    // open as long as it was closed. Readers that come in through the open door may never all be
    // out at once, so while the door opens again the writer watches and naps rather than sleeps
    // until woken; once it has waited its patience it shuts the door for good, and the last
    // reader out wakes it.
    const int64_t since = Now();
    for (;;) {
        uint32_t state = state_.load(std::memory_order_relaxed);
        if ((state & Readers) == 0) {
            if (state_.compare_exchange_weak(state, (state & ~Wanted) | Held, std::memory_order_acquire,
                                             std::memory_order_relaxed)) {
                return;
            }
            continue;
        }
        int64_t now = Now();
        int64_t closedAt = closedAt_.load(std::memory_order_relaxed);
        if (closedAt == Shut) {
            waiter.Wait(state_, state, Sleepers);
            continue;
        }
        if (now - since >= patience_) {
            closedAt_.store(Shut, std::memory_order_relaxed);
            continue;
        }
        if (now - closedAt >= 2 * DoorClosedNs) {
            closedAt = now;
            closedAt_.store(now, std::memory_order_relaxed);
        }
        if (!waiter.Spin()) {
            if (now - closedAt < DoorClosedNs) {
                std::this_thread::yield();
            } else {
                std::this_thread::sleep_for(IndexLock::DoorClosed);
            }
        }
    }
}

void IndexLock::LockSharedSlow() {
    Waiter waiter;
    for (;;) {
        uint32_t state = state_.load(std::memory_order_acquire);
        if ((state & Held) == 0) {
            if ((state & Wanted) == 0 || Now() - closedAt_.load(std::memory_order_relaxed) >= DoorClosedNs) {
                if (state_.compare_exchange_weak(state, state + 1, std::memory_order_acquire,
                                                 std::memory_order_relaxed)) {
                    return;
                }
                continue;
            }
            // The door opens again in a moment, or the writer gets in; neither wakes a sleeper.
            if (!waiter.Spin()) {
                std::this_thread::sleep_for(IndexLock::DoorClosed);
            }
            continue;
        }
        // A writer holds the lock, and wakes sleepers when it lets go.
        waiter.Wait(state_, state, Sleepers);
    }
}

void IndexLock::WakeSleepers() {
    state_.fetch_and(~Sleepers, std::memory_order_relaxed);
    state_.notify_all();
}

}  // namespace dh
