// The settings store on a coin frame: the game thread's part (scrambling,
// the store's change, the frame's commit to the writer) touches the heap no
// more once its buffers have grown.
#include "engine/platform_testing.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "core/Game.h"
#include "core/SPUserDefault.h"

namespace {
// Counts allocations of this thread while set.
thread_local bool gCounting = false;
std::atomic<long> gAllocations{0};

void* allocate(std::size_t size) {
    if (gCounting) gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
} // namespace

// Every form of the global allocation functions, so that nothing allocated
// here is ever freed by another allocator (the sanitizers check the pairs).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using StoreAllocations = velvo_test::WritableFolderTest;

long allocationsOf(const std::function<void()>& work) {
    gAllocations = 0;
    gCounting = true;
    work();
    gCounting = false;
    return gAllocations.load();
}

TEST_F(StoreAllocations, ACoinFrameMakesNoHeapAllocationOnceWarm) {
    ve::UserDefault& store = *ve::UserDefault::getInstance();
    auto coinFrame = [&] {
        Game::addCoins(1);
        store.commit();
    };
    // The first coins grow the entries, the change slots and the scratch texts.
    for (int i = 0; i < 5; ++i) coinFrame();
    ASSERT_TRUE(store.flush());
    for (int i = 0; i < 5; ++i) coinFrame();
    long worst = 0;
    for (int i = 0; i < 50; ++i) worst = std::max(worst, allocationsOf(coinFrame));
    EXPECT_EQ(worst, 0) << "allocations in a coin frame";
    ASSERT_TRUE(store.flush());
    ve::UserDefault::reset();
    EXPECT_EQ(Game::getCoins(), 60);
}

} // namespace
