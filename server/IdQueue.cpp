#include "IdQueue.h"

#include <memory>

namespace dh {

void IdQueue::Run(std::string_view id, Work work) {
    std::string key(id);
    {
        std::lock_guard lock(mutex_);
        auto [entry, added] = waiting_.try_emplace(key);
        if (!added) {
            entry->second.push_back(std::move(work));
            return;
        }
    }
    work([this, key] { Next(key); });
}

void IdQueue::Next(const std::string& id) {
    Work next;
    {
        std::lock_guard lock(mutex_);
        auto entry = waiting_.find(id);
        if (entry == waiting_.end()) {
            return;
        }
        if (entry->second.empty()) {
            waiting_.erase(entry);
            return;
        }
        next = std::move(entry->second.front());
        entry->second.pop_front();
    }
    // Released from wherever the last piece ended (a store's thread, say): the next one runs on
    // a thread of its own choosing.
    auto shared = std::make_shared<Work>(std::move(next));
    launch_([this, id, shared] { (*shared)([this, id] { Next(id); }); });
}

size_t IdQueue::Busy() const {
    std::lock_guard lock(mutex_);
    return waiting_.size();
}

}  // namespace dh
