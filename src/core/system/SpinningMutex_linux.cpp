#include "core/system/SpinningMutex.h"

SpinningMutex::SpinningMutex()
{
    pthread_mutexattr_t attributes;
    ::pthread_mutexattr_init(&attributes);
    // glibc's adaptive mutex: spins on a held lock before it waits in the kernel.
    ::pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ADAPTIVE_NP);
    ::pthread_mutex_init(&m_mutex, &attributes);
    ::pthread_mutexattr_destroy(&attributes);
}

SpinningMutex::~SpinningMutex()
{
    ::pthread_mutex_destroy(&m_mutex);
}
