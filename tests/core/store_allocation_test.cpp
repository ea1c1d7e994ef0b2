// Core's part of a frame of play once warm: the settings store on a coin
// frame (scrambling, the store's change, the frame's commit to the writer)
// and the sounds of a frame touch the heap no more.
#include "engine/platform_testing.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "bench/support/AllocationCounter.h"
#include "core/Game.h"
#include "core/SPUserDefault.h"
#include "core/SoundDirector.h"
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

// A fresh profile writes its keys for the first time in the middle of play
// (the first coin, each mission's counter, the head-shot record): those frames
// stay off the heap too, past the entries made ready at load once the writer
// has made more, and every key lands.
TEST_F(StoreAllocations, KeysWrittenForTheFirstTimeMakeNoHeapAllocationAndAllLand) {
    SPUserDefault& store = *SPUserDefault::getInstance();
    ve::UserDefault& plain = *ve::UserDefault::getInstance();
    auto keyOf = [](int i) { return "first_written_key_number_" + std::to_string(i); };
    std::vector<std::string> keys;
    for (int i = 0; i < 120; ++i) keys.push_back(keyOf(i));
    // The scratch texts grow on the first write of a key this long.
    store.setIntegerForKey(keyOf(999), 1);
    plain.commit();
    auto newKeyFrames = [&](int from, int to) {
        unsigned long long worst = 0;
        for (int i = from; i < to; ++i) {
            worst = std::max(worst, allocationsOf([&] {
                store.setIntegerForKey(keys[i], 1000 + i);
                plain.commit();
            }));
        }
        return worst;
    };
    EXPECT_EQ(newKeyFrames(0, 60), 0u) << "allocations in a frame writing a key for the first time";
    // The writer writes those (no flush: that would make entries here) and
    // makes entries for the ones taken.
    velvo_test::waitUntil([&] { return !plain.isDirty(); });
    ASSERT_FALSE(plain.isDirty());
    EXPECT_EQ(newKeyFrames(60, 120), 0u) << "allocations in a frame writing a key for the first time, later";
    ASSERT_TRUE(plain.flush());
    ve::UserDefault::reset();
    for (int i = 0; i < 120; ++i) EXPECT_EQ(store.getIntegerForKey(keys[i], -1), 1000 + i) << keys[i];
}

// Sounds played before, on the output a headless run uses: the switch read,
// the name's path, the file's lookup and the effect's note, all without the
// heap. Long names: none fits a string's own buffer.
class SoundAllocations : public velvo_test::GameServicesTest {
protected:
    velvo_test::ServiceOptions serviceOptions() const override {
        velvo_test::ServiceOptions options;
        options.audio = ve::AudioEngine::Backend::Silent;
        return options;
    }
};

TEST_F(SoundAllocations, ASoundPlayedBeforePlaysAgainWithoutTheHeap) {
    SoundDirector::preload_sounds();  // the first launch turns effects on
    const char* sounds[] = {"foley_footsteps_feet_land_jump_ground_002", "voices/ev_door_open", "ev_coin"};
    for (const char* sound : sounds)
        ASSERT_NE(SoundDirector::playSound(sound), ve::AudioEngine::kInvalidEffectId) << sound;
    const unsigned long long allocations = allocationsOf([&] {
        for (int frame = 0; frame < 20; ++frame)
            for (const char* sound : sounds) SoundDirector::playSound(sound);
    });
    EXPECT_EQ(allocations, 0u) << "heap allocations playing known sounds";
}

} // namespace
