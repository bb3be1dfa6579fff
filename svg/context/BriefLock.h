#pragma once

#include <pthread.h>

// A lock held for a few instructions only: a thread finding it taken spins a
// little before it sleeps, so that threads taking it by turns do not each time
// ask the kernel to put the one to sleep and to wake it (on a virtual machine a
// wake costs the host's call too). Lockable as std::mutex is.
class BriefLock
{
public:
    BriefLock()
    {
        pthread_mutexattr_t attributes;
        pthread_mutexattr_init(&attributes);
#ifdef PTHREAD_ADAPTIVE_MUTEX_INITIALIZER_NP
        pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ADAPTIVE_NP);
#endif
        pthread_mutex_init(&m_mutex, &attributes);
        pthread_mutexattr_destroy(&attributes);
    }
    ~BriefLock() { pthread_mutex_destroy(&m_mutex); }
    BriefLock(const BriefLock &) = delete;
    BriefLock &operator=(const BriefLock &) = delete;

    void lock() { pthread_mutex_lock(&m_mutex); }
    void unlock() { pthread_mutex_unlock(&m_mutex); }
    bool try_lock() { return pthread_mutex_trylock(&m_mutex) == 0; }

private:
    pthread_mutex_t m_mutex;
};
