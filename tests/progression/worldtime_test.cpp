// Network time against a scripted HTTP server on 127.0.0.1: reading the
// "Date" header, counting wrong replies, retrying, the fallback endpoint, the
// first reply starting the world-synced timers, and the background gap rule.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <thread>

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/network/HttpClient.h"
#include "platform/PlatformManager.h"
#include "platform/scripted/ScriptedNativeHelper.h"
#include "progression/SPWorldTime.h"
#include "shop_fresh_folder.h"
#include "support/LocalHttpServer.h"
#include "widgets/SPTimers.h"

namespace {

using velvo_test::LocalHttpServer;

// Its text form is "15 11 2024 08:12:31", the moment most tests below expect as world time.
constexpr const char* kGoodDate = "Date: Fri, 15 Nov 2024 08:12:31 GMT\r\n";

// The seconds of a calendar time whose fields are read as local time.
long long localSeconds(int year, int month, int day, int hour, int minute, int second) {
    // std::tm counts years from 1900 and months from 0, so 2024 and 11 are stored as 124 and 10.
    // The zeroed tm_isdst makes mktime() read the fields as standard time.
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // The result depends on the zone of the machine. Expected values therefore come from this
    // helper instead of being written out as fixed numbers.
    return static_cast<long long>(std::mktime(&fields));
}

// Counts how syncs end. The counters are not cleared between syncs, so a test with several
// failures compares against a running total.
class Outcomes : public SPWorldTimeSyncDelegate {
public:
    void world_time_did_sync(long long) override { ++synced; }
    void world_time_did_fail() override { ++failed; }
    int synced = 0, failed = 0;
    int total() const { return synced + failed; }
};

// Puts both clocks under the test's control while requests still travel over real loopback
// connections. The device clock and the steady clock move separately, and game time moves only
// through the scheduler, so a test can let one run without the others.
class WorldTimeTest : public FreshFolder {
protected:
    void SetUp() override {
        FreshFolder::SetUp();
        // Both lambdas read the fixture's members at each call, so a test moves a clock just by
        // changing deviceNow or steadyNow.
        SPTimers::setDeviceClock([this] { return deviceNow; });
        SPWorldTime::setSteadyClock([this] { return steadyNow; });
        device = std::make_shared<ScriptedNativeHelper>();
        PlatformManager::setNativeHelper(device);
        clock().setDelegate(&outcomes);
        server.setReply("/primary", kGoodDate);
        server.setReply("/fallback", kGoodDate);
        // The first address is the primary and the second the fallback. Both give a good date
        // until a test replaces a reply or an address.
        SPWorldTimeRequest::setEndpoints({server.url("/primary"), server.url("/fallback")});
    }

    void TearDown() override {
        // Done first, while the server and the injected clocks are still in place.
        settle();  // a request still out would answer into the next test
        // The installed lambda points into this fixture, which is about to be destroyed.
        SPWorldTime::setSteadyClock({});
        FreshFolder::TearDown();
    }

    static SPWorldTime& clock() { return *SPWorldTime::getInstance(); }
    static ve::Scheduler& scheduler() { return *ve::Director::getInstance()->getScheduler(); }

    // Runs game-thread work with no game time passing until every request
    // has answered.
    void settle() {
        const bool answered = velvo_test::drainHttpRequests();
        // An update of zero seconds lets the scheduler run waiting work without bringing any
        // delayed retry closer. It comes before the assertion, so it also runs when the drain
        // failed.
        scheduler().update(0);
        ASSERT_TRUE(answered) << "a request never answered";
    }

    // Game time passing in steps of 0.1 s, `realPace` times as fast on the
    // steady clock as in a window (device clock unchanged).
    void advance(float seconds, double realPace = 1) {
        // Adding 0.5 rounds to the nearest step where a plain cast could lose one: 1.9 gives 19
        // steps and 0.1 gives 1.
        for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5f); ++i) {
            // The steady clock moves first, so callbacks run by this update already see the new
            // time. With realPace 1/300 a step adds only about 0.00033 s.
            steadyNow += 0.1 * realPace;
            scheduler().update(0.1f);
        }
    }

    // Counts what reached the server, so attempts on a refusing address are not included.
    std::size_t requestsSent() const { return server.requests().size(); }

    LocalHttpServer server;
    std::shared_ptr<ScriptedNativeHelper> device;
    Outcomes outcomes;
    // Whole seconds. advance() leaves it alone, so tests that need the device clock to move add to
    // it themselves.
    long deviceNow = 1'700'000'000;
    double steadyNow = 1000;
};

TEST(WorldTimeDate, HeaderBlocksCutToTheDateText) {
    struct Case {
        const char* name;
        const char* block;
        const char* text;  // "" = no usable value
    };
    // A usable date loses its weekday and zone and gets its month as a number without a leading
    // zero, while the day keeps its zero: "06 Sep 2026" becomes "06 9 2026". The name must be
    // spelled "Date:" and the value must end in a line break. "Date:\n" yields a bare line break
    // instead of an empty text, and the next parsing step has to refuse that.
    const Case cases[] = {
        {"standard", "HTTP/1.1 200 OK\r\nDate: Fri, 15 Nov 2024 08:12:31 GMT\r\nServer: x\r\n\r\n",
         "15 11 2024 08:12:31"},
        {"every month", "Date: Sun, 06 Sep 2026 23:59:58 GMT\r\n", "06 9 2026 23:59:58"},
        {"no zone", "Date: Mon, 01 May 2023 00:00:01\r\n", "01 5 2023 00:00:01"},
        {"no Date", "HTTP/1.1 200 OK\r\nServer: x\r\n\r\n", ""},
        {"Date without colon", "HTTP/1.1 200 OK\r\nDate Fri 15 Nov 2024 08.12.31 GMT", ""},
        {"Date without line break", "HTTP/1.1 200 OK\r\nDate: Fri, 15 Nov 2024 08:12:31 GMT", ""},
        {"nothing after the comma", "Date: Tue,\n", ""},
        {"colon right at the end", "Date:\n", "\n"},
        {"lower-case name", "date: Fri, 15 Nov 2024 08:12:31 GMT\r\n", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SPWorldTimeRequest::dateTextFromHeader(c.block), c.text) << c.name;
}

TEST(WorldTimeDate, DamagedHeaderLinesNeverThrow) {
    // Cut at each length, with a line break after the cut, and with each
    // character removed.
    const std::string line = "Date: Fri, 15 Nov 2024 08:12:31 GMT\r\n";
    std::vector<std::string> blocks;
    // The line has 37 characters, so this builds 111 blocks, starting with an empty one and a lone
    // line break.
    for (std::size_t n = 0; n < line.size(); ++n) {
        blocks.push_back(line.substr(0, n));
        blocks.push_back(line.substr(0, n) + "\n");
        blocks.push_back(std::string(line).erase(n, 1));
    }
    for (const std::string& block : blocks) {
        long long seconds = 0;
        // Only the absence of an exception is checked. The return value is left open because a
        // line that lost one character may still hold a readable date.
        ASSERT_NO_THROW(SPWorldTimeRequest::secondsFromDateText(SPWorldTimeRequest::dateTextFromHeader(block), seconds))
            << '"' << block << '"';
    }
}

TEST(WorldTimeDate, DateTextReadsAsLocalTimeOnlyWhenItMatches) {
    long long seconds = 0;
    ASSERT_TRUE(SPWorldTimeRequest::secondsFromDateText("15 11 2024 08:12:31", seconds));
    EXPECT_EQ(seconds, localSeconds(2024, 11, 15, 8, 12, 31));
    // The whole text has to match: a month name, a missing time or anything after the seconds is
    // refused.
    for (const char* bad : {"", "\n", " yesterday\r\n", "15 Nov 2024 08:12:31", "15 11 2024", "15 11 2024 08:12:31 x"})
        EXPECT_FALSE(SPWorldTimeRequest::secondsFromDateText(bad, seconds)) << '"' << bad << '"';
}

TEST(WorldTimeDate, DatesPast2038KeepTheirSecondsAndDatesOutsideTheWindowAreWrongData) {
    const struct {
        const char* text;
        long long seconds;  // 0 = refused
    } cases[] = {
        {"19 01 2038 03:14:08", localSeconds(2038, 1, 19, 3, 14, 8)},  // past 2^31 seconds in most zones
        {"01 03 2099 12:00:00", localSeconds(2099, 3, 1, 12, 0, 0)},
        {"01 01 2020 00:00:00", localSeconds(2020, 1, 1, 0, 0, 0)},
        {"31 12 2019 23:59:59", 0},
        {"01 01 2101 00:00:00", 0},
        {"01 01 1970 00:00:00", 0},
        {"15 11 9999 08:12:31", 0},
    };
    for (const auto& c : cases) {
        // Starting from -1 exposes a call that reports success without storing a value.
        long long seconds = -1;
        EXPECT_EQ(SPWorldTimeRequest::secondsFromDateText(c.text, seconds), c.seconds != 0) << c.text;
        // For a refused text only the return value is checked; what is left in `seconds` is not
        // part of the expectation.
        if (c.seconds) {
            EXPECT_EQ(seconds, c.seconds) << c.text;
        }
    }
    EXPECT_GT(localSeconds(2040, 1, 1, 0, 0, 0), 2147483647LL) << "the case below needs a date past 2^31";
}

TEST(WorldTimeEndpoints, HttpsByDefaultAndReplacedByTheEnvironment) {
    // The test run points network time at a closed local port; keep that for
    // whatever runs after this test in the same process.
    const char* given = std::getenv("VELVO_TIME_URLS");
    // A copy is needed because the pointer from getenv() may no longer be valid once the variable
    // is changed below.
    const std::string saved = given ? given : "";
    // An empty list removes the setting, which would otherwise hide both the environment and the
    // built-in addresses.
    SPWorldTimeRequest::setEndpoints({});
    ::unsetenv("VELVO_TIME_URLS");
    for (const std::string& url : SPWorldTimeRequest::endpoints()) EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
    ASSERT_EQ(SPWorldTimeRequest::endpoints().size(), 2u);

    ::setenv("VELVO_TIME_URLS", "https://a.example/,https://b.example/", 1);
    EXPECT_EQ(SPWorldTimeRequest::endpoints(), (std::vector<std::string>{"https://a.example/", "https://b.example/"}));
    ::setenv("VELVO_TIME_URLS", "https://a.example/", 1);  // a missing fallback keeps the built-in one
    EXPECT_EQ(SPWorldTimeRequest::endpoints()[0], "https://a.example/");
    EXPECT_EQ(SPWorldTimeRequest::endpoints()[1].rfind("https://", 0), 0u);
    SPWorldTimeRequest::setEndpoints({"http://127.0.0.1:1/", "http://127.0.0.1:2/"});  // the setting wins
    EXPECT_EQ(SPWorldTimeRequest::endpoints()[1], "http://127.0.0.1:2/");
    // Clears the setting again and then restores the variable to its earlier state, including the
    // case where it was not set at all.
    SPWorldTimeRequest::setEndpoints({});
    if (given) ::setenv("VELVO_TIME_URLS", saved.c_str(), 1);
    else ::unsetenv("VELVO_TIME_URLS");
}

TEST_F(WorldTimeTest, ReplyWithADateSetsTheTimeAndStartsTheTick) {
    clock().sync(0);
    // The request is out but not answered yet. The replies are handled only in settle(), so this
    // state can be checked without a race.
    EXPECT_TRUE(clock().getIsSyncing());
    EXPECT_FALSE(clock().getIsTryingToSync());
    settle();

    const long long expected = localSeconds(2024, 11, 15, 8, 12, 31);
    EXPECT_EQ(clock().get_time(), expected);
    EXPECT_TRUE(clock().time_available());
    // The date text split at its spaces, with the time of day kept as one piece.
    EXPECT_EQ(clock().get_lastSyncDate(), (std::vector<std::string>{"15", "11", "2024", "08:12:31"}));
    EXPECT_TRUE(clock().getDidSyncAfterBackground());
    EXPECT_FALSE(clock().getIsSyncing());
    EXPECT_EQ(clock().getUrlRetryCount(), 0);
    EXPECT_EQ(server.requests(), (std::vector<std::string>{"POST /primary"}));

    // Two separate movements: the device clock jumps by 3 s, then 30 scheduler steps make the
    // world time tick 3 s forward. The local time must follow the device clock.
    deviceNow += 3;
    advance(3);
    EXPECT_EQ(clock().get_time(), expected + 3);
    EXPECT_EQ(clock().getTime_local(), deviceNow);
}

TEST_F(WorldTimeTest, AnsweredRequestsFreeThemselves) {
    // Objects already waiting in the pool would be freed during the loop and make the baseline too
    // high.
    ve::AutoreleasePool::current().drain();
    const std::size_t baseline = ve::Ref::liveCount();
    // One address for each way a request can end: a usable date, a 404 without a date, and no
    // connection.
    const std::string primaries[] = {server.url("/primary"), server.url("/nowhere"), LocalHttpServer::refusingUrl()};
    for (const std::string& primary : primaries) {
        SPWorldTimeRequest::setEndpoints({primary, server.url("/fallback")});
        clock().sync(0);
        settle();
        clock().resetForTests();  // drops the retry
        // The pool may hold the last reference to finished objects, so it is emptied before
        // counting.
        ve::AutoreleasePool::current().drain();
        EXPECT_EQ(ve::Ref::liveCount(), baseline) << primary;
    }
}

TEST_F(WorldTimeTest, FirstReplyStartsOnlyNeverStartedWorldTimers) {
    SPTimers& timers = *SPTimers::getInstance();
    timers.set_timer_sync_world("DailyrewardTimeKey");
    timers.set_timer_sync_world("MissionTimerKey");
    timers.start("plain");  // device clock, not world-synced
    // The world time is 555 just long enough for MissionTimerKey to take it as its start. Back at
    // 0, the clock again has no time when the reply arrives.
    clock().setTime(555);
    timers.start("MissionTimerKey");  // already running
    clock().setTime(0);

    clock().sync(0);
    settle();
    const long long replied = localSeconds(2024, 11, 15, 8, 12, 31);
    EXPECT_EQ(timers.getTimeStart("DailyrewardTimeKey"), replied);
    // A running timer keeps its start; overwriting it would restart the player's wait on every
    // launch.
    EXPECT_EQ(timers.getTimeStart("MissionTimerKey"), 555);
    EXPECT_EQ(timers.getTimeStart("plain"), deviceNow);
}

TEST_F(WorldTimeTest, ADatePast2038StartsTheTimersWithItsFullSeconds) {
    SPTimers& timers = *SPTimers::getInstance();
    timers.set_timer_sync_world("DailyrewardTimeKey");
    timers.set_timer_sync_world("MissionTimerKey");
    // The year 2040 lies beyond 2^31 seconds, so a 32-bit value anywhere between the reply and the
    // stored timer would show as a wrong start.
    server.setReply("/primary", "Date: Sun, 01 Jan 2040 10:00:00 GMT\r\n");
    clock().sync(0);
    settle();
    const long long replied = localSeconds(2040, 1, 1, 10, 0, 0);
    EXPECT_EQ(clock().get_time(), replied);
    EXPECT_EQ(timers.getTimeStart("DailyrewardTimeKey"), replied);
    EXPECT_EQ(timers.getTimeStart("MissionTimerKey"), replied);
    // Through the store and back, as at the next launch.
    ve::UserDefault::getInstance()->flush();
    // Dropping the loaded store after the flush forces the next read to come from what was
    // written.
    ve::UserDefault::reset();
    EXPECT_EQ(timers.getTimeStart("DailyrewardTimeKey"), replied);
    // The world time still equals the timer's start, so the full 3600 s are left.
    EXPECT_EQ(timers.getTimeLeft("DailyrewardTimeKey", 3600), 3600);
}

TEST_F(WorldTimeTest, RepliesWithoutAUsableDateCountAndRetryAfterTwoSeconds) {
    const struct {
        const char* name;
        const char* headers;
    } cases[] = {
        {"no Date", "Server: scripted\r\n"},
        {"Date is not a date", "Date: yesterday\r\n"},
        {"Date in another form", "Date: 2024-11-15T08:12:31Z\r\n"},
        {"Date past 2100", "Date: Fri, 15 Nov 2152 08:12:31 GMT\r\n"},
        {"Date before 2020", "Date: Tue, 15 Nov 1994 08:12:31 GMT\r\n"},
    };
    // Runs on through all the cases: each adds one wrong reply, so the fifth expects 5 for both
    // the retry count and the failures.
    int expectedCount = 0;
    for (const auto& c : cases) {
        server.setReply("/primary", c.headers);
        const std::size_t before = requestsSent();
        clock().sync(0);
        settle();
        EXPECT_EQ(clock().getUrlRetryCount(), ++expectedCount) << c.name;
        EXPECT_FALSE(clock().time_available()) << c.name;
        EXPECT_FALSE(clock().getIsSyncing()) << c.name;
        EXPECT_EQ(outcomes.failed, expectedCount) << c.name;

        // 19 steps of 0.1 s, one short of the two seconds; the single step further down completes
        // them.
        advance(1.9f);
        EXPECT_EQ(ve::HttpClient::getInstance()->pendingCount(), 0u) << c.name << ": retried too early";
        // Changed before the retry goes out, so that the retry succeeds and adds no further
        // failure.
        server.setReply("/primary", kGoodDate);
        advance(0.1f);
        EXPECT_EQ(ve::HttpClient::getInstance()->pendingCount(), 1u) << c.name << ": no retry at 2 s";
        settle();
        // The first request and its one retry.
        EXPECT_EQ(requestsSent(), before + 2) << c.name;
        EXPECT_TRUE(clock().time_available()) << c.name;
        // Each case needs a clock without a time. The delegate and the count are then put back, so
        // that the running total still holds in the next case.
        clock().resetForTests();
        clock().setDelegate(&outcomes);
        clock().setUrlRetryCount(expectedCount);
    }
}

TEST_F(WorldTimeTest, RefusedConnectionIsNoDataAndRetries) {
    SPWorldTimeRequest::setEndpoints({LocalHttpServer::refusingUrl(), server.url("/fallback")});
    clock().sync(0);
    // A refused connection reports a failure to the delegate but leaves the wrong-reply count at
    // 0. Only that count leads to the fallback, so the retry goes to the same address again.
    settle();
    EXPECT_EQ(outcomes.failed, 1);
    EXPECT_EQ(clock().getUrlRetryCount(), 0) << "no answer is not a wrong answer";
    EXPECT_FALSE(clock().time_available());
    EXPECT_FALSE(clock().getIsSyncing());
    advance(2);
    settle();
    EXPECT_EQ(outcomes.failed, 2) << "retried after 2 s";
    EXPECT_TRUE(server.requests().empty()) << "the fallback is only for wrong replies";
}

TEST_F(WorldTimeTest, RetriesWaitTwoSecondsOfRealTimeInARunFasterThanRealTime) {
    SPWorldTimeRequest::setEndpoints({LocalHttpServer::refusingUrl(), server.url("/fallback")});
    clock().sync(0);
    settle();
    ASSERT_EQ(outcomes.failed, 1);

    const double failedAt = steadyNow;
    // 600 steps of about 0.00033 s add up to 0.2 s on the steady clock. Game time is long past the
    // two seconds, but real time is not.
    advance(60, 1.0 / 300);  // a headless run: a minute of play in a fifth of a real second
    settle();
    EXPECT_EQ(outcomes.failed, 1) << "retried before two real seconds";
    // Frame by frame until the retry is out, so that its failure arrives
    // with no game time passing after it.
    for (int frame = 0; frame < 10'000 && ve::HttpClient::getInstance()->pendingCount() == 0; ++frame)
        advance(0.1f, 1.0 / 300);
    // Two real seconds take 6000 steps at this pace, 600 of them already done above, so the loop
    // ends well below its limit of 10,000. The tolerance of 0.01 s is about 30 steps.
    EXPECT_NEAR(steadyNow - failedAt, 2.0, 0.01) << "retried once both clocks said 2 s";
    settle();
    EXPECT_EQ(outcomes.failed, 2);

    // The opposite case: the steady clock is an hour ahead, yet the retry must still wait for the
    // twentieth step of game time.
    steadyNow += 3600;  // real time alone does not bring the retry forward
    advance(1.9f);
    settle();
    EXPECT_EQ(outcomes.failed, 2) << "retried before two seconds of play";
    advance(0.1f);
    settle();
    EXPECT_EQ(outcomes.failed, 3);
}

TEST_F(WorldTimeTest, FallbackEndpointAfterSixteenWrongReplies) {
    server.setReply("/primary", "Server: no date here\r\n");
    clock().sync(0);
    settle();
    // The first sync and 15 retries make the 16 wrong replies, and retry 16 is the first to use
    // the fallback. Stopping once a time is available means that an early switch shows up as a
    // shorter request list.
    for (int retry = 1; retry <= 16 && !clock().time_available(); ++retry) {
        advance(2);
        settle();
    }
    std::vector<std::string> expected(16, "POST /primary");
    expected.push_back("POST /fallback");
    EXPECT_EQ(server.requests(), expected);
    // The good reply does not clear the count, which is why the next sync still goes to the
    // fallback.
    EXPECT_EQ(clock().getUrlRetryCount(), 16);
    EXPECT_EQ(clock().get_time(), localSeconds(2024, 11, 15, 8, 12, 31));

    clock().sync(0);  // stays on the fallback
    settle();
    EXPECT_EQ(server.requests().back(), "POST /fallback");
}

TEST_F(WorldTimeTest, WithoutAConnectionTheRequestIsStillSent) {
    // The helper only reports that there is no connection; the loopback server can still be
    // reached. The clock therefore shows "trying" instead of "syncing", and the good reply clears
    // that state.
    device->connected = false;
    clock().sync(0);
    EXPECT_FALSE(clock().getIsSyncing());
    EXPECT_TRUE(clock().getIsTryingToSync());
    settle();
    EXPECT_EQ(requestsSent(), 1u);
    EXPECT_TRUE(clock().time_available());
    EXPECT_FALSE(clock().getIsTryingToSync());
}

TEST_F(WorldTimeTest, DelayedSyncWaitsUnlessAnotherSyncComes) {
    clock().sync(2);
    EXPECT_EQ(ve::HttpClient::getInstance()->pendingCount(), 0u);
    advance(1);
    // The delay of 2 is ignored here, because a sync is already waiting.
    clock().sync(2);  // a pending delayed sync: send at once
    EXPECT_EQ(ve::HttpClient::getInstance()->pendingCount(), 1u);
    settle();
    // Four seconds have now passed since the first call, well beyond its delay of two, so a timer
    // left running would have sent a second request.
    advance(3);
    settle();
    EXPECT_EQ(requestsSent(), 1u) << "the cancelled delayed sync fired anyway";
}

TEST_F(WorldTimeTest, ValidationPassesOnlyAfterAReplySinceTheLatestSync) {
    // No reply has arrived yet, so validation fails whatever the key and duration are, and starts
    // the sync itself.
    EXPECT_FALSE(clock().passed_timer_validation("DailyrewardTimeKey", 240));
    EXPECT_TRUE(clock().getIsSyncing()) << "a failed validation starts a sync";
    EXPECT_FALSE(clock().passed_timer_validation("DailyrewardTimeKey", 240));
    EXPECT_EQ(ve::HttpClient::getInstance()->pendingCount(), 1u) << "no second request while one is out";
    settle();
    EXPECT_TRUE(clock().passed_timer_validation("DailyrewardTimeKey", 240));

    // With a refusing address the new sync cannot succeed, so validation has to stay false after
    // settle() as well.
    SPWorldTimeRequest::setEndpoints({LocalHttpServer::refusingUrl(), server.url("/fallback")});
    clock().sync(0);
    EXPECT_FALSE(clock().passed_timer_validation("DailyrewardTimeKey", 240)) << "cleared by the new sync";
    settle();
    device->connected = false;
    EXPECT_FALSE(clock().passed_timer_validation("DailyrewardTimeKey", 240));
    // The retry of the failed request is still waiting for game time, which has not moved, so
    // anything pending here would come from the validation call.
    EXPECT_EQ(ve::HttpClient::getInstance()->pendingCount(), 0u) << "no sync without a connection";
}

TEST_F(WorldTimeTest, ReturningFromTheBackgroundBridgesOnlyShortGaps) {
    struct Case {
        const char* name;
        // Only a flag: any value other than 0 makes the case use the current device time as the
        // last tick.
        long localAtLastTick;  // 0: the clock never ticked
        long gap;
        bool bridged;
    };
    // The gap is added to the world time only when it is at least 1 s and below 60 s and the clock
    // has ticked before. A gap of 0, a negative one or a minute asks the server instead.
    const Case cases[] = {
        {"1 s", 1, 1, true},          {"30 s", 1, 30, true},    {"59 s", 1, 59, true},
        {"60 s", 1, 60, false},       {"no time", 1, 0, false}, {"clock went back", 1, -30, false},
        {"never ticked", 0, 30, false},
    };
    for (const Case& c : cases) {
        clock().resetForTests();
        clock().setTime(100000);
        clock().setTime_local(c.localAtLastTick ? static_cast<int>(deviceNow) : 0);
        clock().application_become_not_active();
        // The time away is measured on the device clock: a gap of 30 turns 100000 into 100030 with
        // no request sent.
        deviceNow += c.gap;
        clock().application_become_active();
        if (c.bridged) {
            EXPECT_EQ(clock().get_time(), 100000 + c.gap) << c.name;
            EXPECT_EQ(ve::HttpClient::getInstance()->pendingCount(), 0u) << c.name << ": synced anyway";
        } else {
            // Until the reply arrives, the old time stands unchanged.
            EXPECT_EQ(clock().get_time(), 100000) << c.name;
            EXPECT_EQ(ve::HttpClient::getInstance()->pendingCount(), 1u) << c.name << ": no sync";
            EXPECT_FALSE(clock().getDidSyncAfterBackground()) << c.name;
        }
        // Answers the request of this case, so that the next one starts with none pending.
        settle();
    }
}

TEST_F(WorldTimeTest, LaunchRestoresTheTimeOfTheLastDeparture) {
    struct Case {
        const char* name;
        int worldLeft, localLeft;
        int expected;  // before the reply
    };
    const int now = static_cast<int>(deviceNow);
    const Case cases[] = {
        {"100 s away", 5000, now - 100, 5100},
        {"never left", 0, 0, 0},
        {"left without a world time", 0, now - 100, 0},
        {"device clock went back", 5000, now + 100, 0},
    };
    for (const Case& c : cases) {
        clock().resetForTests();
        // Stages the departure: the world time and device time of the case are in place when the
        // app leaves. The local time of 1 makes the clock count as having ticked.
        clock().setTime(c.worldLeft);
        clock().setTime_local(1);
        deviceNow = c.localLeft;
        clock().application_become_not_active();
        deviceNow = now;
        // Clears the clock's own state as a new launch would, so init() has to work from what was
        // stored on leaving.
        clock().resetForTests();
        // With a refusing address no reply can replace the restored time before it is checked.
        SPWorldTimeRequest::setEndpoints({LocalHttpServer::refusingUrl(), server.url("/fallback")});
        clock().init();
        // Leaving at 5000 and coming back 100 s later gives 5100. Without a stored world time, or
        // with the device clock behind the departure, the time stays 0.
        EXPECT_EQ(clock().get_time(), c.expected) << c.name;
        EXPECT_EQ(ve::HttpClient::getInstance()->pendingCount(), 1u) << c.name << ": launch always syncs";
        settle();
        // One second is enough for a tick and too short for the retry, which needs two. A restored
        // 5100 becomes 5101, while a clock without a time must not start counting from 0.
        advance(1);
        EXPECT_EQ(clock().get_time(), c.expected ? c.expected + 1 : 0) << c.name << ": tick";
        settle();
        SPWorldTimeRequest::setEndpoints({server.url("/primary"), server.url("/fallback")});
    }
}

} // namespace
