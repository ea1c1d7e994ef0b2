#pragma once
// Counts heap allocations by replacing the global allocation functions.
// Include this header in exactly one source file of a benchmark executable;
// read allocationCount() before and after the code being measured.
// Only the thread that started the program is counted: background work (the
// network-time retries, picture decoding) allocates on its own threads at
// moments that have nothing to do with the frame being measured.
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench {
inline std::atomic<unsigned long long> gAllocations{0};
inline const pthread_t gCountedThread = pthread_self();
inline unsigned long long allocationCount() { return gAllocations.load(std::memory_order_relaxed); }
inline void countAllocation() {
    if (pthread_equal(pthread_self(), gCountedThread)) gAllocations.fetch_add(1, std::memory_order_relaxed);
}
} // namespace bench

// Both halves are replaced together; the compiler's pairing check cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    bench::countAllocation();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    bench::countAllocation();
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
