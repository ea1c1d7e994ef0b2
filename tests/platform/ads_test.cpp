// Rewarded videos through the scripted device: what is asked of the device,
// what the delegate hears, sound and touch around a video, the analytics
// event, and reports arriving from another thread.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "platform/scripted/ScriptedNativeHelper.h"
#include "platform_fixture.h"

namespace {

using platform_test::PlatformTest;

// Checks how a request for a rewarded video travels out to the device and how the device's report
// comes back. A fetch or show through ads() asks the scripted device, which counts its calls; the
// type of video is remembered on the game's side, since a report does not name it. report() plays
// the device's part: it hands in the state and then runs deliver(), without which the report stays
// queued and neither touch, sound nor delegate changes. Availability and consent are flags on the
// shared device object, to be set before the call that depends on them.
class AdsTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        device = std::make_shared<ScriptedNativeHelper>();
        PlatformManager::setNativeHelper(device);
    }
    // Music and a looped effect sounding, as during play.
    int startSound() {
        audio().playBackgroundMusic("MP3/bg_1.mp3", true);
        // The effect loops so that it is still sounding whenever its state is checked.
        const int effect = audio().playEffect("MP3/button_click.mp3", true);
        EXPECT_TRUE(audio().isBackgroundMusicPlaying());
        EXPECT_EQ(audio().getEffectState(effect), ve::AudioEngine::EffectState::Playing);
        return effect;
    }
    void report(int state) {
        PlatformManager::heyzapVideoCompleted("video", state);
        deliver();
    }
    std::shared_ptr<ScriptedNativeHelper> device;
};

TEST_F(AdsTest, FetchWhileAVideoIsReadyReportsAtOnceWithoutAskingTheDevice) {
    device->videoAvailable = true;
    ads().fetch_VideoAd(WATCH_VIDEO_TYPE_SHOP);
    // No deliver() has run: this report is made within the call itself.
    ASSERT_EQ(delegate.reports.size(), 1u);
    EXPECT_EQ(delegate.reports[0].type, WATCH_VIDEO_TYPE_SHOP);
    EXPECT_EQ(delegate.reports[0].state, WATCH_VIDEO_STATE_AVAILABLE);
    EXPECT_EQ(device->count("fetchHeyzapVideoAd"), 0);
}

TEST_F(AdsTest, FetchWithoutAVideoAsksTheDeviceAndWaitsForItsReport) {
    ads().fetch_VideoAd(WATCH_VIDEO_TYPE_OUTFITS);
    EXPECT_EQ(device->count("fetchHeyzapVideoAd"), 1);
    EXPECT_TRUE(delegate.reports.empty());
    report(WATCH_VIDEO_STATE_AVAILABLE);
    ASSERT_EQ(delegate.reports.size(), 1u);
    EXPECT_EQ(delegate.reports[0].type, WATCH_VIDEO_TYPE_OUTFITS);
    // An available report does not bring touch back, as the table of states below shows, so this
    // proves that the fetch did not take it away.
    EXPECT_TRUE(touch().isEnabled());
}

TEST_F(AdsTest, ShowingSilencesTheGameAndBlocksTouchUntilTheVideoEnds) {
    device->videoAvailable = true;
    const int effect = startSound();
    ads().show_VideoAd(WATCH_VIDEO_TYPE_GAMEOVER_COINS);
    EXPECT_FALSE(touch().isEnabled());
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    // Paused and not stopped, so the same effect id can play on after the report.
    EXPECT_EQ(audio().getEffectState(effect), ve::AudioEngine::EffectState::Paused);
    EXPECT_EQ(device->count("showHeyzapVideoAdWithCallBack"), 1);

    report(WATCH_VIDEO_STATE_WATCHED);
    EXPECT_TRUE(touch().isEnabled());
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    EXPECT_EQ(audio().getEffectState(effect), ve::AudioEngine::EffectState::Playing);
    ASSERT_EQ(delegate.reports.size(), 1u);
    EXPECT_EQ(delegate.reports[0].type, WATCH_VIDEO_TYPE_GAMEOVER_COINS);
    EXPECT_EQ(delegate.reports[0].state, WATCH_VIDEO_STATE_WATCHED);
}

TEST_F(AdsTest, ShowingWithoutAVideoLeavesSoundAloneButStillAsksAndBlocksTouch) {
    const int effect = startSound();
    ads().show_VideoAd(WATCH_VIDEO_TYPE_SHOP);
    EXPECT_FALSE(touch().isEnabled());
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    EXPECT_EQ(audio().getEffectState(effect), ve::AudioEngine::EffectState::Playing);
    EXPECT_EQ(device->count("showHeyzapVideoAdWithCallBack"), 1);
}

TEST_F(AdsTest, EachReportStateActsOnTouchSoundAndDelegate) {
    struct Case {
        int state;
        bool touchBack, soundBack, delegateHears;
    };
    // A closed or failed video gives back touch and sound just as a watched one does. States
    // outside the named ones, here 3 and −1, change nothing and are not passed on.
    const Case cases[] = {
        {WATCH_VIDEO_STATE_WATCHED, true, true, true},
        {WATCH_VIDEO_STATE_CLOSED, true, true, true},
        {WATCH_VIDEO_STATE_FAILED, true, true, true},
        {WATCH_VIDEO_STATE_AVAILABLE, false, false, true},  // a ready video is no ending
        {3, false, false, false},
        {-1, false, false, false},
    };
    device->videoAvailable = true;
    for (const Case& c : cases) {
        delegate.reports.clear();
        // The cases that give nothing back leave touch off, so it is switched on again for the
        // next.
        touch().setEnabled(true);
        startSound();
        ads().show_VideoAd(WATCH_VIDEO_TYPE_SHOP);
        report(c.state);
        EXPECT_EQ(touch().isEnabled(), c.touchBack) << "state " << c.state;
        EXPECT_EQ(audio().isBackgroundMusicPlaying(), c.soundBack) << "state " << c.state;
        ASSERT_EQ(delegate.reports.size(), c.delegateHears ? 1u : 0u) << "state " << c.state;
        if (c.delegateHears) {
            EXPECT_EQ(delegate.reports[0].state, c.state);
        }
        audio().stopBackgroundMusic();
    }
}

TEST_F(AdsTest, WatchedVideoLogsItsEventOnlyWithConsent) {
    struct Case {
        int type;
        const char* action;
    };
    // Types 0 and 6 have no event name: touch must still come back for them, but nothing is
    // logged.
    const Case cases[] = {
        {WATCH_VIDEO_TYPE_CONTINUE, "VIDEO_AD_CONTINUE"},
        {WATCH_VIDEO_TYPE_SHOP, "VIDEO_AD_SHOP"},
        {WATCH_VIDEO_TYPE_REWARD_SPIN_AGAIN, "WATCH_VIDEO_TYPE_REWARD_SPIN_AGAIN"},
        {WATCH_VIDEO_TYPE_GAMEOVER_COINS, "WATCH_VIDEO_TYPE_GAMEOVER_COINS"},
        {WATCH_VIDEO_TYPE_OUTFITS, "VIDEO_AD_OUTFITS"},
        {0, nullptr},
        {6, nullptr},
    };
    for (bool consent : {false, true}) {
        for (const Case& c : cases) {
            device->optedIn = consent;
            // Forgets the calls of the case before, so the counts below are for one video.
            device->clearCalls();
            ads().show_VideoAd(c.type);
            report(WATCH_VIDEO_STATE_WATCHED);
            EXPECT_TRUE(touch().isEnabled()) << "type " << c.type;
            const int expected = consent && c.action ? 1 : 0;
            EXPECT_EQ(device->count("logEvent"), expected) << "type " << c.type << ", consent " << consent;
            if (expected) {
                // The first count matches the method's name alone; this one matches the arguments
                // too, as in logEvent AD_STATS|VIDEO_AD_SHOP|Watched|0.
                EXPECT_EQ(device->count(std::string("logEvent AD_STATS|") + c.action + "|Watched|0"), 1)
                    << "type " << c.type;
            }
        }
    }
    // Consent is given here, so the closed state is the one reason left for the silence.
    device->optedIn = true;
    device->clearCalls();
    ads().show_VideoAd(WATCH_VIDEO_TYPE_SHOP);
    report(WATCH_VIDEO_STATE_CLOSED);
    EXPECT_EQ(device->count("logEvent"), 0) << "no event for a video not watched";
}

TEST_F(AdsTest, LateReportCountsForTheNewestRequest) {
    ads().show_VideoAd(WATCH_VIDEO_TYPE_SHOP);
    ads().fetch_VideoAd(WATCH_VIDEO_TYPE_REWARD_SPIN_AGAIN);
    report(WATCH_VIDEO_STATE_WATCHED);
    ASSERT_EQ(delegate.reports.size(), 1u);
    // One type is remembered at a time: the fetch replaces the shop type stored by the show, and
    // the report takes what it finds.
    EXPECT_EQ(delegate.reports[0].type, WATCH_VIDEO_TYPE_REWARD_SPIN_AGAIN);
}

TEST_F(AdsTest, ReportWithoutADelegateOnlyResumesSoundAndTouch) {
    device->videoAvailable = true;
    ads().setDelegate(nullptr);
    startSound();
    ads().show_VideoAd(WATCH_VIDEO_TYPE_SHOP);
    report(WATCH_VIDEO_STATE_CLOSED);
    EXPECT_TRUE(touch().isEnabled());
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
}

TEST_F(AdsTest, ReportFromAnotherThreadReachesTheDelegateOnTheGameThreadAfterATick) {
    ads().show_VideoAd(WATCH_VIDEO_TYPE_OUTFITS);
    std::thread device_thread([] { PlatformManager::heyzapVideoCompleted("video", WATCH_VIDEO_STATE_WATCHED); });
    // After the join the report has surely been handed in, so finding no delegate call means that
    // it is waiting for a pass, not that the thread was slow.
    device_thread.join();
    EXPECT_TRUE(delegate.reports.empty()) << "ran on the device's thread";
    EXPECT_FALSE(touch().isEnabled());
    deliver();
    ASSERT_EQ(delegate.reports.size(), 1u);
    EXPECT_EQ(delegate.reports[0].thread, std::this_thread::get_id());
    EXPECT_EQ(delegate.reports[0].type, WATCH_VIDEO_TYPE_OUTFITS);
    EXPECT_TRUE(touch().isEnabled());
}

} // namespace
