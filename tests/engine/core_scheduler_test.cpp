// Scheduler: timing of timers and updates, changes from inside call-backs,
// pausing, time scale and the game-thread queue.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Scheduler.h"

namespace ve {
namespace {

// These tests drive a Scheduler by hand, calling update with a fixed frame time so that results
// depend on frame counts and not on a clock. Call-backs write into counters, strings or vectors
// captured by reference, and the test compares these after a known number of updates. Each test
// builds its own Scheduler, so no schedule carries over from one test to the next.
constexpr float kFrame = 1.0f / 60.0f;

// Frame numbers (1-based) at which a call-back ran.
struct Runs {
    std::vector<int> frames;
    int frame = 0;
};

// Raises the frame number before the update, so a call-back in the first update records 1. The
// count goes on over several calls with the same Runs, which lets a test pause between them.
void run(Scheduler& s, Runs& runs, int frames) {
    for (int i = 0; i < frames; ++i) {
        ++runs.frame;
        s.update(kFrame);
    }
}

// Scheduled against by address alone; the values are not used.
int target;  // an address to schedule against
int other;

TEST(CoreScheduler, TimersFireOnTheFramesTheirIntervalRepeatAndDelayGive) {
    // repeat counts the runs after the first, so 2 gives three runs. A delay takes the place of
    // the first interval: 0.25 s is frame 15, then each 0.5 s adds 30 frames, giving 45 and 75.
    // For 0.005 s, one frame of about 0.0167 s holds three whole intervals, and the six runs end
    // in frame 2.
    struct Case {
        const char* what;
        float interval;
        unsigned repeat;
        float delay;
        std::vector<int> frames;  // within 200 frames of 1/60 s
    } cases[] = {
        {"every frame, three runs", 0, 2, 0, {1, 2, 3}},
        {"once at the next frame", 0, 0, 0, {1}},
        {"once after half a second", 0, 0, 0.5f, {30}},
        {"each second, endless", 1, kRepeatForever, 0, {60, 120, 180}},
        {"each second, twice", 1, 1, 0, {60, 120}},
        {"after a delay, then each half second", 0.5f, 2, 0.25f, {15, 45, 75}},
        {"interval shorter than a frame catches up", 0.005f, 5, 0, {1, 1, 1, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scheduler s;
        Runs runs;
        s.schedule([&](float) { runs.frames.push_back(runs.frame); }, &target, c.interval, c.repeat, c.delay, false, "k");
        run(s, runs, 200);
        EXPECT_EQ(runs.frames, c.frames);
        // The last finite case ends at frame 120, so after 200 frames just the endless timer may
        // still be known under its key.
        EXPECT_EQ(s.isScheduled("k", &target), c.repeat == kRepeatForever);
    }
}

TEST(CoreScheduler, CallbackGetsItsIntervalOrTheFrameTime) {
    Scheduler s;
    std::vector<float> got;
    s.schedule([&](float dt) { got.push_back(dt); }, &target, 0.5f, 0, 0, false, "half");
    s.schedule([&](float dt) { got.push_back(dt); }, &other, 0, 0, 0, false, "frame");
    // Thirty frames make 0.5 s, so the half-second timer fires in the last of them and its value
    // comes second, after the one from frame 1.
    for (int i = 0; i < 30; ++i) s.update(kFrame);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_FLOAT_EQ(got[0], kFrame);
    EXPECT_FLOAT_EQ(got[1], 0.5f);
}

TEST(CoreScheduler, UnschedulingInsideACallbackIsSafe) {
    Scheduler s;
    std::vector<std::string> order;
    // "self" cancels itself on its first run; "killer" cancels "victim",
    // which comes after it in this very pass; "all" clears its whole target.
    s.schedule([&](float) { order.push_back("self"); s.unschedule("self", &target); }, &target, 0, kRepeatForever, 0, false, "self");
    s.schedule([&](float) { order.push_back("killer"); s.unschedule("victim", &target); }, &target, 0, 0, 0, false, "killer");
    s.schedule([&](float) { order.push_back("victim"); }, &target, 0, kRepeatForever, 0, false, "victim");
    // Shares its target with "all", which runs among the timers and so removes this update before
    // its turn comes.
    s.scheduleUpdate([&](float) { order.push_back("update"); }, &other, 0, false);
    s.schedule([&](float) { order.push_back("all"); s.unscheduleAllForTarget(&other); }, &other, 0, 0, 0, false, "all");
    s.update(kFrame);
    s.update(kFrame);
    // Covers both updates: by the second, "self" is cancelled and the single runs of "killer" and
    // "all" are used up, so nothing is added.
    EXPECT_EQ(order, (std::vector<std::string>{"self", "killer", "all"}));
    EXPECT_FALSE(s.isScheduled("self", &target));
    EXPECT_FALSE(s.isScheduled("victim", &target));
}

TEST(CoreScheduler, ARunningCallbackCanRescheduleItsOwnKeyAndItsCapturesStayAlive) {
    Scheduler s;
    int firstRuns = 0, secondRuns = 0;
    // Both the test and the closure hold the token, so its use count shows whether the closure
    // still exists.
    auto token = std::make_shared<int>(7);
    s.schedule(
        [&, token](float) {
            ++firstRuns;
            // Replacing the running entry must not destroy this closure now.
            s.schedule([&](float) { ++secondRuns; }, &target, 0, kRepeatForever, 0, false, "k");
            // Reads through the running closure's own capture after its entry was replaced; had
            // schedule destroyed the closure at once, this would read freed memory.
            EXPECT_EQ(*token, 7);
        },
        &target, 0, kRepeatForever, 0, false, "k");
    s.update(kFrame);
    EXPECT_EQ(firstRuns, 1);
    EXPECT_EQ(secondRuns, 0) << "entries made during a pass start with the next one";
    EXPECT_EQ(token.use_count(), 1) << "the replaced entry's captures are released after the pass";
    s.update(kFrame);
    // Still 1, because the new entry took over key "k" instead of joining the old one.
    EXPECT_EQ(firstRuns, 1);
    EXPECT_EQ(secondRuns, 1);
}

TEST(CoreScheduler, UpdatesRunAfterTimersByPriorityThenOrderOfArrival) {
    Scheduler s;
    std::string order;
    s.scheduleUpdate([&](float) { order += 'b'; }, &target, 5, false);
    s.scheduleUpdate([&](float) { order += 'a'; }, &other, -1, false);
    int third;
    s.scheduleUpdate([&](float) { order += 'c'; }, &third, 5, false);
    s.schedule([&](float) { order += 't'; }, &target, 0, 0, 0, false, "timer");
    s.update(kFrame);
    // The timer comes first although it was scheduled last; then priority -1 goes before 5, and b
    // before c because it arrived earlier.
    EXPECT_EQ(order, "tabc");
    s.unscheduleUpdate(&other);
    order.clear();
    s.update(kFrame);
    // The timer had a single run, so it is missing here as well as the removed update.
    EXPECT_EQ(order, "bc");
}

TEST(CoreScheduler, PausedTargetsKeepTheirTimeUntilResumed) {
    Scheduler s;
    Runs runs;
    s.schedule([&](float) { runs.frames.push_back(runs.frame); }, &target, 0.5f, kRepeatForever, 0, false, "k");
    int updates = 0;
    s.scheduleUpdate([&](float) { ++updates; }, &target, 0, false);
    run(s, runs, 20);
    s.pauseTarget(&target);
    EXPECT_TRUE(s.isTargetPaused(&target));
    run(s, runs, 100);
    // Entries added to a paused target start paused.
    int late = 0;
    s.schedule([&](float) { ++late; }, &target, 0, kRepeatForever, 0, false, "late");
    run(s, runs, 5);
    s.resumeTarget(&target);
    run(s, runs, 10);
    // The timer needs 30 frames of running time: 20 pass before the pause, 105 paused frames count
    // for nothing, and the 10th frame after resuming is 20 + 105 + 10 = 135.
    EXPECT_EQ(runs.frames, (std::vector<int>{135})) << "20 frames before the pause plus 10 after it";
    EXPECT_EQ(updates, 30);
    EXPECT_EQ(late, 10);
}

TEST(CoreScheduler, TimeScaleStretchesTime) {
    Scheduler s;
    Runs runs;
    s.setTimeScale(0.5f);
    // At half speed a frame counts as 1/120 s, so the delay of one second takes 120 frames.
    s.schedule([&](float) { runs.frames.push_back(runs.frame); }, &target, 0, 0, 1, false, "k");
    run(s, runs, 200);
    EXPECT_EQ(runs.frames, (std::vector<int>{120}));
}

TEST(CoreScheduler, FunctionsFromOtherThreadsRunAtTheStartOfTheNextUpdate) {
    Scheduler s;
    std::atomic<int> ran{0};
    std::string order;
    s.scheduleUpdate([&](float) { order += 'u'; }, &target, 0, false);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 250; ++i) s.performFunctionInGameThread([&] { ++ran; });
        });
    }
    // Joining first makes sure that all 4 x 250 functions are queued before the update, so the
    // count of 1000 is exact.
    for (auto& t : threads) t.join();
    s.performFunctionInGameThread([&] {
        order += 'f';
        // Queued while draining: waits for the next update.
        s.performFunctionInGameThread([&] { order += 'g'; });
    });
    EXPECT_EQ(ran, 0) << "nothing runs before the update";
    s.update(kFrame);
    EXPECT_EQ(ran, 1000);
    EXPECT_EQ(order, "fu");
    s.update(kFrame);
    // The second update adds "gu": the function queued during the first drain runs first, then the
    // update call-back.
    EXPECT_EQ(order, "fugu");
}

// Timers and updates go; a report another thread already queued still
// arrives, or whoever waits on it (an HTTP request) would wait for ever.
TEST(CoreScheduler, UnscheduleAllDropsSchedulesButKeepsQueuedReports) {
    Scheduler s;
    int scheduled = 0, reported = 0;
    s.schedule([&](float) { ++scheduled; }, &target, 0, kRepeatForever, 0, false, "a");
    s.scheduleUpdate([&](float) { ++scheduled; }, &other, 0, false);
    s.performFunctionInGameThread([&] { ++reported; });
    // Comes before the first update, so a count in scheduled could come only from an entry that
    // outlived this call.
    s.unscheduleAll();
    s.update(kFrame);
    EXPECT_EQ(scheduled, 0);
    EXPECT_EQ(reported, 1);
    EXPECT_FALSE(s.isScheduled("a", &target));
}

} // namespace
} // namespace ve
