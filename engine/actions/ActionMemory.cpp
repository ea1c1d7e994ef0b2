#include "engine/actions/ActionMemory.h"

#include <array>
#include <mutex>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VE_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define VE_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define VE_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define VE_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#endif
#endif
#ifndef VE_POISON
#define VE_POISON(p, n) ((void)(p), (void)(n))
#define VE_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace ve::action_memory {

namespace {

// 16-byte steps: what operator new aligns to, and fine enough that a
// sequence of three and one of four children keep apart.
constexpr std::size_t kStep = 16;
constexpr std::size_t kSizes = kLargestPooled / kStep;

struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    std::mutex mutex;
    std::array<FreeBlock*, kSizes> free{};
    std::vector<void*> chunks;
};

// Never destroyed: actions freed during static destruction still find it.
Pool& pool() {
    static Pool* p = new Pool;
    return *p;
}

std::size_t shelfOf(std::size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / kStep; }

// A fresh chunk cut into blocks of the shelf's size, all of them free.
FreeBlock* carve(Pool& p, std::size_t blockBytes) {
    void* chunk = ::operator new(kChunkBytes);
    p.chunks.push_back(chunk);
    auto* bytes = static_cast<unsigned char*>(chunk);
    const std::size_t count = kChunkBytes / blockBytes;
    for (std::size_t i = 0; i < count; ++i) {
        auto* block = reinterpret_cast<FreeBlock*>(bytes + i * blockBytes);
        block->next = i + 1 < count ? reinterpret_cast<FreeBlock*>(bytes + (i + 1) * blockBytes) : nullptr;
        VE_POISON(block, blockBytes);
    }
    return static_cast<FreeBlock*>(chunk);
}

} // namespace

void* take(std::size_t bytes) {
    if (bytes > kLargestPooled) return ::operator new(bytes);
    const std::size_t shelf = shelfOf(bytes), blockBytes = (shelf + 1) * kStep;
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    FreeBlock*& first = p.free[shelf];
    if (!first) first = carve(p, blockBytes);
    FreeBlock* block = first;
    VE_UNPOISON(block, blockBytes);
    first = block->next;
    return block;
}

void give(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    if (bytes > kLargestPooled) {
        ::operator delete(block);
        return;
    }
    const std::size_t shelf = shelfOf(bytes), blockBytes = (shelf + 1) * kStep;
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    auto* free = static_cast<FreeBlock*>(block);
    free->next = p.free[shelf];
    p.free[shelf] = free;
    // A stale pointer into a freed action still trips the address sanitizer.
    VE_POISON(block, blockBytes);
}

std::size_t chunkCount() {
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    return p.chunks.size();
}

} // namespace ve::action_memory
