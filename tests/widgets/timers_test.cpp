// Named timers: starts kept in the store, time left against the device clock
// or network time, and the text forms of a count-down.
#include <gtest/gtest.h>

#include "engine/platform/UserDefault.h"
#include "engine/platform_testing.h"
#include "progression/SPWorldTime.h"
#include "widgets/SPTimers.h"

namespace {

// Timers here run on a clock that the test owns: the device time is the field `now`, so a test
// moves time by assigning to it and nothing waits. Network time is set separately through
// SPWorldTime.
class TimersTest : public velvo_test::GameServicesTest {
protected:
    void SetUp() override {
        velvo_test::GameServicesTest::SetUp();
        // The lambda reads the field at each call, so a new value counts at once without setting
        // the clock again.
        SPTimers::setDeviceClock([this] { return now; });
    }
    static SPTimers& timers() { return *SPTimers::getInstance(); }

    long now = 1000;
};

// A missing start gives 0 before the duration is looked at, so even -5 does not come back as a
// negative time.
TEST_F(TimersTest, NeverStartedTimerHasNothingLeftWhateverTheDuration) {
    for (int duration : {0, 1, 240, 82800, -5}) {
        EXPECT_EQ(timers().getTimeLeft("fresh", duration), 0) << "duration " << duration;
        EXPECT_EQ(timers().getTimeLeft("fresh", duration, TIME_FORMAT_MM_SS), "00:00") << "duration " << duration;
    }
    EXPECT_FALSE(timers().timerExist("fresh"));
}

TEST_F(TimersTest, TimeLeftCountsDownFromTheStartAndGoesNegative) {
    timers().start("bonus");
    EXPECT_EQ(timers().getTimeStart("bonus"), 1000);
    struct Case {
        long at;
        int left;
    };
    // Time left is the duration minus the time since the start: at 1300 that is 240 - 300 = -60.
    // It is not cut at zero, so a caller can see how long a timer is overdue.
    for (Case c : {Case{1000, 240}, Case{1100, 140}, Case{1240, 0}, Case{1300, -60}}) {
        now = c.at;
        EXPECT_EQ(timers().getTimeLeft("bonus", 240), c.left) << "read at " << c.at;
    }
}

TEST_F(TimersTest, StartStopAndIncreaseChangeOnlyTheStoredStart) {
    timers().start("t");
    now = 1500;
    timers().start("t");  // restarting moves the start
    EXPECT_EQ(timers().getTimeStart("t"), 1500);
    // Adding time moves the stored start forward, here from 1500 to 1560, so 100 - (1500 - 1560)
    // leaves 160.
    timers().increaseTime("t", 60);
    EXPECT_EQ(timers().getTimeLeft("t", 100), 160);
    timers().stop("t");
    EXPECT_FALSE(timers().timerExist("t"));
    EXPECT_EQ(timers().getTimeLeft("t", 100), 0);
}

TEST_F(TimersTest, StartSurvivesARelaunch) {
    timers().start("MissionTimerKey");
    // The flush has to come before the reset, which plays the part of the relaunch; the start is
    // then read back from the store.
    ve::UserDefault::getInstance()->flush();
    ve::UserDefault::reset();
    now = 1010;
    EXPECT_EQ(timers().getTimeLeft("MissionTimerKey", 30), 20);
}

TEST_F(TimersTest, OnlyRegisteredNamesFollowWorldTime) {
    SPWorldTime::getInstance()->setTime(50000);
    timers().set_timer_sync_world("DailyrewardTimeKey");
    timers().set_timer_sync_world("");  // the empty name never counts as world-synced

    EXPECT_TRUE(timers().is_timer_world("DailyrewardTimeKey"));
    // Names are matched with their case.
    EXPECT_FALSE(timers().is_timer_world("dailyrewardtimekey"));
    EXPECT_EQ(timers().getTime("DailyrewardTimeKey"), 50000);
    EXPECT_EQ(timers().getTime("plain"), 1000);
    EXPECT_EQ(timers().getTime(""), 1000);

    timers().start("DailyrewardTimeKey");
    timers().start("plain");
    EXPECT_EQ(timers().getTimeStart("DailyrewardTimeKey"), 50000);
    EXPECT_EQ(timers().getTimeStart("plain"), 1000);

    // Moving the device clock moves only the plain timer.
    now = 1000 + 200;
    // World time has stood still since the start, so the full duration is left.
    EXPECT_EQ(timers().getTimeLeft("DailyrewardTimeKey", 240), 240);
    EXPECT_EQ(timers().getTimeLeft("plain", 240), 40);
}

// World time was never set here, so the start has no time to record and the timer counts as never
// started.
TEST_F(TimersTest, WorldTimerStartedWithoutWorldTimeStaysUnstarted) {
    timers().set_timer_sync_world("MissionTimerKey");
    timers().start("MissionTimerKey");
    EXPECT_FALSE(timers().timerExist("MissionTimerKey"));
    EXPECT_EQ(timers().getTimeLeft("MissionTimerKey", 240), 0);
}

TEST_F(TimersTest, WorldTimerReadsZeroAsNowWhileWorldTimeIsUnknown) {
    timers().set_timer_sync_world("MissionTimerKey");
    SPWorldTime::getInstance()->setTime(50000);
    timers().start("MissionTimerKey");
    SPWorldTime::getInstance()->setTime(0);
    // An unknown world time is read as 0, so the sum is 240 - (0 - 50000) = 50240.
    EXPECT_EQ(timers().getTimeLeft("MissionTimerKey", 240), 50240);
}

TEST(TimerText, FormsOfACountDown) {
    struct Case {
        long seconds;
        int format;
        const char* text;
    };
    // 3725 seconds are 1 h 2 min 5 s. The short forms drop the larger units, giving 02:05, while
    // the total form folds the hours into minutes, giving 62:05. Hundredths are 00 because the
    // input is whole seconds, and a format outside the known ones gives an empty text.
    const Case cases[] = {
        {59, TIME_FORMAT_MM_SS, "00:59"},
        {3600, TIME_FORMAT_HH_MM_SS, "01:00:00"},
        {90000, TIME_FORMAT_HH_MM_SS, "25:00:00"},  // hours are not wrapped into days
        {3725, TIME_FORMAT_HH_MM_SS, "01:02:05"},
        {3725, TIME_FORMAT_MM_SS, "02:05"},
        {3725, TIME_FORMAT_MM_SS_CC, "02:05:00"},
        {3725, TIME_FORMAT_SS, "05"},
        {3725, TIME_FORMAT_TOTAL_MM_SS, "62:05"},
        {3725, TIME_FORMAT_HOURS, "1H"},
        {3725, TIME_FORMAT_MINUTES, "02MIN"},
        {0, TIME_FORMAT_HH_MM_SS, "00:00:00"},
        {360000, TIME_FORMAT_HOURS, "100H"},
        {3725, 7, ""},
        {3725, -1, ""},
        {-60, TIME_FORMAT_MM_SS, "00:00"},  // an overdue count-down shows zeros
    };
    for (const Case& c : cases)
        EXPECT_EQ(SPTimers::getTimeString(c.seconds, c.format), c.text)
            << c.seconds << " s in format " << c.format;
}

} // namespace
