#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ProgressJudge.h"

namespace dh {

// The threads that replay progress events. A replay costs about a millisecond of one processor,
// so it never runs on a connection thread or on a worker that waits for the store: jobs queue here
// and each thread takes the next with a judge of its own (a judge serves one thread at a time).
// The queue is bounded: beyond `maxQueued` jobs Post() says no, and the caller answers 503 so
// the game tries again later instead of every upload waiting ever longer. The threads run a
// little below the connection threads, so that reads do not wait for a processor behind replays.
class ReplayPool {
public:
    using Job = std::function<void(ProgressJudge&)>;

    // nullptr with a reason in error when a judge cannot be made.
    static std::unique_ptr<ReplayPool> Start(size_t threads, size_t maxQueued, const ProgressJudgeMaker& make,
                                             std::string& error);
    ~ReplayPool();

    ReplayPool(const ReplayPool&) = delete;
    ReplayPool& operator=(const ReplayPool&) = delete;

    // False (the job is dropped) when the queue is full or the pool is stopping.
    bool Post(Job job);
    const std::string& ContentVersion() const { return contentVersion_; }
    size_t Threads() const { return threads_.size(); }

private:
    ReplayPool() = default;
    void Loop(ProgressJudge& judge);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    size_t maxQueued_ = 0;
    bool stopping_ = false;
    std::string contentVersion_;
    std::vector<std::unique_ptr<ProgressJudge>> judges_;
    std::vector<std::thread> threads_;
};

}  // namespace dh
