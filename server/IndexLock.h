#pragma once

#include <pthread.h>

#include <stdexcept>

namespace dh {

// A reader-writer lock for the in-memory index that lets a waiting writer in first. The default
// read-write lock on Linux lets new readers pass a waiting writer, so under a steady stream of
// top-list and own-rank requests the thread that applies committed uploads could wait without
// bound, and so would every upload waiting for its answer. Usable with std::shared_lock and
// std::unique_lock. Not recursive: a thread that holds it shared must not take it again.
class IndexLock {
public:
    IndexLock() {
        pthread_rwlockattr_t attributes;
        pthread_rwlockattr_init(&attributes);
#ifdef __GLIBC__
        pthread_rwlockattr_setkind_np(&attributes, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
#endif
        int status = pthread_rwlock_init(&lock_, &attributes);
        pthread_rwlockattr_destroy(&attributes);
        if (status != 0) {
            throw std::runtime_error("IndexLock: cannot create the lock");
        }
    }
    ~IndexLock() {
        pthread_rwlock_destroy(&lock_);
    }

    IndexLock(const IndexLock&) = delete;
    IndexLock& operator=(const IndexLock&) = delete;

    void lock() {
        pthread_rwlock_wrlock(&lock_);
    }
    void unlock() {
        pthread_rwlock_unlock(&lock_);
    }
    void lock_shared() {
        pthread_rwlock_rdlock(&lock_);
    }
    void unlock_shared() {
        pthread_rwlock_unlock(&lock_);
    }

private:
    pthread_rwlock_t lock_;
};

}  // namespace dh
