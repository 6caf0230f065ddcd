#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace dh {

// Runs the work for one id one piece after another, and work for different ids side by side,
// without a thread waiting: two uploads of one id must not both start from the same stored
// progress, and their scores must reach the board in the order their progress was stored. A piece
// of work gets a `release` to call (once, from any thread) when it is done; the next piece for the
// id is then handed to `launch`, which runs it on a thread that may wait.
class IdQueue {
public:
    using Release = std::function<void()>;
    using Work = std::function<void(Release release)>;
    using Launch = std::function<void(std::function<void()>)>;

    explicit IdQueue(Launch launch) : launch_(std::move(launch)) {}

    // Runs work now, on this thread, when nothing else for the id is under way; else queues it.
    void Run(std::string_view id, Work work);

    // Ids with work under way or waiting, for tests.
    size_t Busy() const;

private:
    void Next(const std::string& id);

    Launch launch_;
    mutable std::mutex mutex_;
    // An id is present while a piece of its work runs; the queue holds what waits behind it.
    std::unordered_map<std::string, std::deque<Work>> waiting_;
};

}  // namespace dh
