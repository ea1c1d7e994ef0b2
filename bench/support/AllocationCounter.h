#pragma once
// Counts heap allocations by replacing the C allocation functions (malloc,
// calloc, realloc and the aligned ones) for the whole process: operator new
// reaches them too, and so does every library (Box2D's b2Alloc, SDL, zlib),
// on every thread. Include this header in exactly one source file of an
// executable (the others include AllocationCount.h); read a count before and
// after the code measured.
#include "bench/support/AllocationCount.h"

extern "C" {
// glibc's own allocator, under the names it exports for exactly this use.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);
}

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
