#pragma once

#include <thread>
#include <utility>

namespace dh {

// Names the calling thread as `top -H`, `ps -L` and a debugger show it, so that an operator can
// tell which of the server's threads is busy or stuck. At most 15 characters are kept.
void NameThisThread(const char* name);

// The processors this process may run on (its affinity), at least 1.
unsigned UsableProcessors();

// A thread that names itself before it runs `body`.
template <typename Body>
std::thread StartNamedThread(const char* name, Body body) {
    return std::thread([name, body = std::move(body)]() mutable {
        NameThisThread(name);
        body();
    });
}

}  // namespace dh
