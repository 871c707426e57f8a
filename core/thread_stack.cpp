/*
 * Gets the calling thread's lowest stack address from Windows' stack limits or, elsewhere, from
 * pthread attributes, where a failed query gives 0.
 */
#include "core/thread_stack.h"

#ifdef _WIN32
#if !defined(_WIN32_WINNT) || _WIN32_WINNT < 0x0602
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0602  // GetCurrentThreadStackLimits
#endif
#include <windows.h>
#else
#include <pthread.h>
#endif

#ifdef _WIN32
uintptr_t ThreadStackLowAddress() {
    ULONG_PTR low = 0, high = 0;
    GetCurrentThreadStackLimits(&low, &high);
    return static_cast<uintptr_t>(low);
}
#else
uintptr_t ThreadStackLowAddress() {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
    void* address = nullptr;
    size_t size = 0;
    // The result is kept so that attr, filled by pthread_getattr_np, is destroyed even on failure;
    // address is already the low end, so size goes unused.
    int failed = pthread_attr_getstack(&attr, &address, &size);
    pthread_attr_destroy(&attr);
    return failed ? 0 : reinterpret_cast<uintptr_t>(address);
}
#endif
