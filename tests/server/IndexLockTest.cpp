// The index's lock keeps a writer alone and lets readers share; a writer is not starved by a
// steady stream of readers; a reader whose thread stalls inside does not hold every other reader
// off behind the writer that waits for it, until that writer has waited its patience.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

#include "IndexLock.h"

namespace dh {
namespace {

using Clock = std::chrono::steady_clock;

void BusyFor(std::chrono::microseconds span) {
    for (auto until = Clock::now() + span; Clock::now() < until;) {
    }
}

// Waits up to `limit` for `done`; true when it came.
template <class Done>
bool WaitFor(Done done, std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    for (auto until = Clock::now() + limit; !done();) {
        if (Clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

TEST(IndexLockTest, AWriterIsAloneAndReadersSeeOnlyWholeChanges) {
    IndexLock lock;
    // Two halves a writer changes one after the other: a reader that sees them differ came in
    // during a write.
    uint64_t first = 0;
    uint64_t second = 0;
    std::atomic<int> writersInside{0};
    std::atomic<int> readersInside{0};
    std::atomic<int> faults{0};
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> reads{0};
    std::atomic<uint64_t> writes{0};

    std::vector<std::thread> threads;
    for (int w = 0; w < 2; ++w) {
        threads.emplace_back([&, w] {
            for (int i = 0; !stop.load(); ++i) {
                std::unique_lock hold(lock);
                if (writersInside.fetch_add(1) != 0 || readersInside.load() != 0) {
                    faults.fetch_add(1);
                }
                ++first;
                // Now and then a hold long enough that the waiters stop spinning and sleep.
                if ((i + w) % 50 == 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                } else {
                    BusyFor(std::chrono::microseconds(5));
                }
                ++second;
                writersInside.fetch_sub(1);
                writes.fetch_add(1);
            }
        });
    }
    for (int r = 0; r < 4; ++r) {
        threads.emplace_back([&] {
            while (!stop.load()) {
                std::shared_lock hold(lock);
                readersInside.fetch_add(1);
                if (writersInside.load() != 0 || first != second) {
                    faults.fetch_add(1);
                }
                readersInside.fetch_sub(1);
                reads.fetch_add(1);
            }
        });
    }
    // Until both kinds have been in many times, long holds (where waiters sleep) among them.
    EXPECT_TRUE(WaitFor([&] { return writes.load() >= 200 && reads.load() >= 2000; }));
    stop = true;
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(faults.load(), 0);
    EXPECT_GT(first, 0u);
    EXPECT_GT(reads.load(), 0u);
    EXPECT_EQ(first, second);
}

TEST(IndexLockTest, AWriterGetsInWhileReadersNeverStop) {
    IndexLock lock;
    // Six readers whose holds overlap all the time: there is hardly a moment without one inside.
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (int r = 0; r < 6; ++r) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                std::shared_lock hold(lock);
                BusyFor(std::chrono::microseconds(30));
            }
        });
    }
    std::atomic<int> writes{0};
    std::thread writer([&] {
        for (int i = 0; i < 200; ++i) {
            std::unique_lock hold(lock);
            writes.fetch_add(1);
        }
    });
    bool done = WaitFor([&] { return writes.load() == 200; }, std::chrono::milliseconds(20000));
    stop = true;
    writer.join();
    for (auto& reader : readers) {
        reader.join();
    }
    EXPECT_TRUE(done) << "the writer got in " << writes.load() << " times of 200";
}

// A reader that stalls inside (in a server: a thread preempted while it reads) and stays until
// `leave` says so, or five seconds.
class StalledReader {
public:
    explicit StalledReader(IndexLock& lock)
        : thread_([this, &lock] {
              std::shared_lock hold(lock);
              inside_ = true;
              WaitFor([this] { return leave_.load(); });
              left_ = true;
          }) {
        WaitFor([this] { return inside_.load(); });
    }
    ~StalledReader() {
        Leave();
        thread_.join();
    }
    void Leave() { leave_ = true; }
    bool Left() const { return left_.load(); }

private:
    std::atomic<bool> inside_{false};
    std::atomic<bool> leave_{false};
    std::atomic<bool> left_{false};
    std::thread thread_;
};

TEST(IndexLockTest, AStalledReaderDoesNotHoldOtherReadersOff) {
    IndexLock lock(std::chrono::seconds(60));
    StalledReader stalled(lock);

    // A writer that comes next waits for the stalled reader...
    std::atomic<bool> written{false};
    std::thread writer([&] {
        std::unique_lock hold(lock);
        written = true;
    });
    EXPECT_TRUE(WaitFor([&] { return lock.WriterWaits(); })) << "the writer never came to wait";
    EXPECT_FALSE(written.load());

    // ...and a reader after it still gets in, instead of waiting behind the writer for the stall.
    bool beforeTheStallEnded = false;
    std::thread second([&] {
        std::shared_lock hold(lock);
        beforeTheStallEnded = !stalled.Left();
        stalled.Leave();
    });
    second.join();
    writer.join();
    EXPECT_TRUE(beforeTheStallEnded) << "the second reader got in only after the stalled one left";
    EXPECT_TRUE(written.load());
}

TEST(IndexLockTest, AWriterThatHasWaitedItsPatienceGoesFirst) {
    IndexLock lock(std::chrono::milliseconds(20));
    auto stalled = std::make_unique<StalledReader>(lock);
    std::atomic<int> order{0};
    int writerWas = 0;
    int readerWas = 0;
    std::thread writer([&] {
        std::unique_lock hold(lock);
        writerWas = ++order;
    });
    // From when it is first seen waiting, its patience (20 ms) and a margin.
    ASSERT_TRUE(WaitFor([&] { return lock.WriterWaits(); })) << "the writer never came to wait";
    auto waiting = Clock::now();
    EXPECT_TRUE(WaitFor([&] { return Clock::now() - waiting > std::chrono::milliseconds(60); }));
    std::atomic<bool> lateCame{false};
    std::thread late([&] {
        lateCame = true;
        std::shared_lock hold(lock);
        readerWas = ++order;
    });
    EXPECT_TRUE(WaitFor([&] { return lateCame.load(); }));
    // Nobody gets in while the stalled reader stays; watched for a while.
    for (auto until = Clock::now() + std::chrono::milliseconds(20);
         Clock::now() < until && order.load() == 0;) {
        std::this_thread::yield();
    }
    EXPECT_EQ(order.load(), 0) << "the late reader got in past the writer";
    stalled.reset();
    writer.join();
    late.join();
    EXPECT_EQ(writerWas, 1);
    EXPECT_EQ(readerWas, 2);
}

}  // namespace
}  // namespace dh
