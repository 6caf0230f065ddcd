/*
 * Names threads and counts usable processors through Linux calls, with a portable fallback for the
 * count alone.
 */
#include "ThreadName.h"

#ifdef __linux__
#include <pthread.h>
#include <sched.h>

#include <cstring>
#endif

#include <algorithm>

namespace dh {

void NameThisThread(const char* name) {
#ifdef __linux__
    // The kernel keeps 15 characters and refuses a longer name outright.
    char shortName[16] = {};
    std::strncpy(shortName, name, sizeof shortName - 1);
    pthread_setname_np(pthread_self(), shortName);
#else
    (void)name;
#endif
}

unsigned UsableProcessors() {
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    }
#endif
    // Also reached on Linux when the affinity call fails; hardware_concurrency() may return 0 when
    // it cannot tell.
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace dh
