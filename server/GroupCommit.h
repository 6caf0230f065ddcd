#pragma once

#include <condition_variable>
#include <mutex>
#include <vector>

namespace dh {

// Writes that arrive while one is being written go together: the first caller that finds no
// write under way takes every item queued meanwhile, its own among them, and writes them in one
// go (one transaction, one sync for all); the others wait until a batch holding theirs is done.
// So a file that must be on disk before each answer costs one sync per batch, not per item.
template <class Item>
class GroupCommit {
public:
    // Returns once `write` (on this thread or another caller's) has written a batch holding item.
    template <class Write>
    void Run(Item& item, Write&& write) {
        Entry mine{&item};
        std::unique_lock lock(mutex_);
        queue_.push_back(&mine);
        wake_.wait(lock, [&] { return mine.done || !writing_; });
        if (mine.done) {
            return;
        }
        writing_ = true;
        std::vector<Entry*> batch;
        batch.swap(queue_);
        lock.unlock();
        std::vector<Item*> items;
        items.reserve(batch.size());
        for (Entry* entry : batch) {
            items.push_back(entry->item);
        }
        write(items);
        lock.lock();
        for (Entry* entry : batch) {
            entry->done = true;
        }
        writing_ = false;
        wake_.notify_all();
    }

private:
    struct Entry {
        Item* item;
        bool done = false;
    };
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Entry*> queue_;
    bool writing_ = false;
};

}  // namespace dh
