#include "ThreadName.h"

#ifdef __linux__
#include <pthread.h>

#include <cstring>
#endif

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

}  // namespace dh
