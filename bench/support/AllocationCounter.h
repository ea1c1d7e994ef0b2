#pragma once
// Counts heap allocations by replacing the C allocation functions (malloc,
// calloc, realloc and the aligned ones) for the whole process: operator new
// reaches them too, and so does every library (Box2D's b2Alloc, SDL, zlib),
// on every thread. Include this header in exactly one source file of a
// benchmark executable; read a count before and after the code measured.
//
// allocationCount() is the calling thread's own count (the game thread's, in
// a frame), allAllocationCount() every thread's: background work (network-time
// retries, picture decoding, the settings writer) allocates on threads of its
// own at moments that have nothing to do with the frame being measured.
#include <execinfo.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>

extern "C" {
// glibc's own allocator, under the names it exports for exactly this use.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);
}

namespace bench {

// Initial-exec: reading it never allocates (no lazily made thread storage).
inline thread_local unsigned long long tAllocations __attribute__((tls_model("initial-exec"))) = 0;
inline std::atomic<unsigned long long> gAllAllocations{0};

inline unsigned long long allocationCount() { return tAllocations; }
inline unsigned long long allAllocationCount() { return gAllAllocations.load(std::memory_order_relaxed); }

// While the calling thread records, the call stack of each of its allocations
// is kept (the first kMaxSites), to be printed with printAllocationSites():
// addresses in the benchmark itself resolve with `addr2line -fC -e BENCH`.
inline thread_local bool tRecording __attribute__((tls_model("initial-exec"))) = false;
inline thread_local bool tInRecord __attribute__((tls_model("initial-exec"))) = false;
constexpr int kMaxSites = 4096, kSiteDepth = 12;
struct AllocationSite {
    void* frames[kSiteDepth];
    int depth;
};
inline AllocationSite gSites[kMaxSites];
inline int gSiteCount = 0;

inline void recordAllocations(bool on) {
    if (on) {
        // The unwinder loads what it needs on its first use, before anything is recorded.
        void* warm[2];
        backtrace(warm, 2);
    }
    tRecording = on;
}

inline void countAllocation() {
    ++tAllocations;
    gAllAllocations.fetch_add(1, std::memory_order_relaxed);
    if (tRecording && !tInRecord && gSiteCount < kMaxSites) {
        tInRecord = true;
        AllocationSite& site = gSites[gSiteCount++];
        site.depth = backtrace(site.frames, kSiteDepth);
        tInRecord = false;
    }
}

inline void printAllocationSites() {
    for (int i = 0; i < gSiteCount; ++i) {
        std::printf("    allocation %d:\n", i + 1);
        std::fflush(stdout);
        // Frame 0 and 1 are the counter and the allocation function.
        backtrace_symbols_fd(gSites[i].frames + 2, gSites[i].depth - 2, 1);
    }
}

} // namespace bench

// The address sanitizer owns the C allocation functions (its own allocator
// stands behind them): under it only operator new, every form, is counted.
#if defined(__SANITIZE_ADDRESS__)
#define VELVO_COUNT_THROUGH_NEW 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELVO_COUNT_THROUGH_NEW 1
#endif
#endif

#ifdef VELVO_COUNT_THROUGH_NEW
#include <cstdlib>
#include <new>

// Both halves are replaced together; the compiler's pairing check cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
inline void* countedNew(std::size_t size) {
    bench::countAllocation();
    return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size) {
    if (void* p = countedNew(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return countedNew(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return countedNew(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#else
extern "C" {

void* malloc(std::size_t size) {
    bench::countAllocation();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    bench::countAllocation();
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
    bench::countAllocation();
    return __libc_realloc(p, size);
}
void free(void* p) { __libc_free(p); }
void* memalign(std::size_t alignment, std::size_t size) {
    bench::countAllocation();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    bench::countAllocation();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    bench::countAllocation();
    void* p = __libc_memalign(alignment, size);
    if (!p && size) return ENOMEM;
    *out = p;
    return 0;
}

} // extern "C"
#endif
