// The settings store on a coin frame: the game thread's part (scrambling,
// the store's change, the frame's commit to the writer) touches the heap no
// more once its buffers have grown.
#include "engine/platform_testing.h"

#include <algorithm>
#include <functional>

#include "bench/support/AllocationCounter.h"
#include "core/Game.h"
#include "core/SPUserDefault.h"
#include "support/ServiceFixture.h"

namespace {

using StoreAllocations = velvo_test::GameServicesTest;

unsigned long long allocationsOf(const std::function<void()>& work) {
    const unsigned long long before = bench::allocationCount();
    work();
    return bench::allocationCount() - before;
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
    unsigned long long worst = 0;
    for (int i = 0; i < 50; ++i) worst = std::max(worst, allocationsOf(coinFrame));
    EXPECT_EQ(worst, 0u) << "allocations in a coin frame";
    ASSERT_TRUE(store.flush());
    ve::UserDefault::reset();
    EXPECT_EQ(Game::getCoins(), 60);
}

} // namespace
