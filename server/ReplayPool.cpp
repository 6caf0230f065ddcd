#include "ReplayPool.h"

#include <sys/resource.h>
#include <unistd.h>

#include "ThreadName.h"

namespace dh {

namespace {

// Below the connection threads (0): a replay takes a millisecond of a processor, a read a few
// microseconds, and a read should not wait for a processor behind a queue of replays.
constexpr int ReplayNiceness = 5;

}  // namespace

std::unique_ptr<ReplayPool> ReplayPool::Start(size_t threads, size_t maxQueued,
                                              const ProgressJudgeMaker& make, std::string& error) {
    std::unique_ptr<ReplayPool> pool(new ReplayPool());
    pool->maxQueued_ = maxQueued;
    for (size_t i = 0; i < threads; ++i) {
        auto judge = make(error);
        if (!judge) {
            return nullptr;
        }
        if (i == 0) {
            pool->contentVersion_ = judge->ContentVersion();
        }
        pool->judges_.push_back(std::move(judge));
    }
    ReplayPool* raw = pool.get();
    for (auto& judge : pool->judges_) {
        ProgressJudge* mine = judge.get();
        pool->threads_.push_back(StartNamedThread("lb-replay", [raw, mine] { raw->Loop(*mine); }));
    }
    return pool;
}

ReplayPool::~ReplayPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_) {
        thread.join();
    }
}

bool ReplayPool::Post(Job job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || jobs_.size() >= maxQueued_) {
            return false;
        }
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

void ReplayPool::Loop(ProgressJudge& judge) {
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), ReplayNiceness);
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            // Jobs queued before a stop are still run: each one answers a waiting request.
            wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) {
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job(judge);
    }
}

}  // namespace dh
