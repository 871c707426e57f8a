// Runs work as a host calls the library: on a thread whose stack is 1 MB (a
// Windows host thread's), from below 256 KB of the host's own frames.
#pragma once
#include <gtest/gtest.h>

#include <alloca.h>
#include <pthread.h>

#include <cstring>
#include <functional>

namespace hostthread {

constexpr size_t kHostStack = 1024 * 1024;
constexpr size_t kHostFrames = 256 * 1024;

__attribute__((noinline)) inline void BelowHostFrames(const std::function<void()>& work) {
    char* frames = static_cast<char*>(alloca(kHostFrames));
    std::memset(frames, 1, kHostFrames);  // touched, as a host's own frames are
    work();
    asm volatile("" : : "r"(frames) : "memory");
}

inline void* HostThreadMain(void* work) {
    BelowHostFrames(*static_cast<const std::function<void()>*>(work));
    return nullptr;
}

inline void OnHostThread(const std::function<void()>& work) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kHostStack);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, HostThreadMain, const_cast<std::function<void()>*>(&work)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

}  // namespace hostthread
