// The desktop device: fixed answers, the stored analytics opt-in and its log,
// simulated videos under --fake-ads, sharing, pages through the URL opener
// (an argument vector, never a shell) and local leaderboards.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "engine/platform/UserDefault.h"
#include "platform/desktop/DesktopNativeHelper.h"
#include "platform_fixture.h"

namespace {

using platform_test::PlatformTest;
using velvo_test::readFile;

// Drives the desktop device through PlatformManager and checks what it leaves behind: log lines,
// stored settings and scores, text files and opener processes. Reports wait for a scheduler pass,
// so the tests first check that nothing has been heard and then call deliver(). Stored state
// outlives the device object, which lets a test install a second one to stand for a new launch.
// Openers are separate processes that finish in their own time, so their record is read after
// waiting for a given number of lines.
class DesktopTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        PlatformManager::setNativeHelper(std::make_shared<DesktopNativeHelper>());
    }
};

class ConnectionRecorder : public PlayServicesListener {
public:
    void onConnectionStatusChanged(int status) override { statuses.push_back(status); }
    std::vector<int> statuses;
};

TEST_F(DesktopTest, FixedAnswersOfThisPlatform) {
    EXPECT_FALSE(PlatformManager::isCountryGDRP());
    EXPECT_TRUE(PlatformManager::didSeeGdrpWindowOnce());
    EXPECT_TRUE(PlatformManager::isInternetConnection());
    EXPECT_FALSE(PlatformManager::haptic_available());
    EXPECT_FALSE(PlatformManager::isIphoneX());
    EXPECT_FALSE(PlatformManager::isHeyzapAvailable()) << "no videos without --fake-ads";
}

TEST_F(DesktopTest, AnalyticsAreWrittenOnlyWhileThePlayerOptsIn) {
    const std::string log = inFolder(DesktopNativeHelper::kAnalyticsFile);
    EXPECT_FALSE(PlatformManager::isGDPR_Optin()) << "off until the player chooses";
    PlatformManager::logEvent("AD_STATS", "VIDEO_AD_SHOP", "Watched");
    PlatformManager::analyticsStartSession();
    // With the choice still off, not even the file is created, by an event or by a session start.
    EXPECT_FALSE(std::filesystem::exists(log));

    PlatformManager::setGDPR_Optin(true);
    ve::UserDefault::getInstance()->flush();
    // Drops the instance in memory after the flush has written it out, so the next read has to
    // come from storage.
    ve::UserDefault::reset();  // the choice is kept across launches
    EXPECT_TRUE(PlatformManager::isGDPR_Optin());
    PlatformManager::logEvent("AD_STATS", "VIDEO_AD_SHOP", "Watched\nforged line");
    const std::string text = readFile(log);
    // The line break inside the label became a space, so one event is still one line and text from
    // a caller cannot pass for a second event. The fields are parted by tabs; what stands before
    // the first tab is left open.
    EXPECT_NE(text.find("\tAD_STATS\tVIDEO_AD_SHOP\tWatched forged line\t0\n"), std::string::npos) << text;

    PlatformManager::setGDPR_Optin(false);
    PlatformManager::logEvent("AD_STATS", "VIDEO_AD_OUTFITS", "Watched");
    // Opting out stops new lines and leaves the earlier ones in the file.
    EXPECT_EQ(readFile(log), text);
}

TEST_F(DesktopTest, WithoutFakeAdsAShownVideoEndsUnwatched) {
    ads().show_VideoAd(WATCH_VIDEO_TYPE_SHOP);
    EXPECT_FALSE(touch().isEnabled());
    EXPECT_TRUE(delegate.reports.empty()) << "reported before a scheduler pass";
    deliver();
    ASSERT_EQ(delegate.reports.size(), 1u);
    // The failed report is what gives touch back; with no answer, the game would stay blocked
    // after a show.
    EXPECT_EQ(delegate.reports[0].state, WATCH_VIDEO_STATE_FAILED);
    EXPECT_TRUE(touch().isEnabled());
}

TEST_F(DesktopTest, FakeAdsPlayASimulatedVideoAndReportItWatched) {
    PlatformManager::configure({.fakeAds = true, .fakeVideoSeconds = 2.0f});
    EXPECT_TRUE(ads().is_available_VideoAd());
    ads().fetch_VideoAd(WATCH_VIDEO_TYPE_GAMEOVER_COINS);
    ASSERT_EQ(delegate.reports.size(), 1u);
    EXPECT_EQ(delegate.reports[0].state, WATCH_VIDEO_STATE_AVAILABLE);
    delegate.reports.clear();

    audio().playBackgroundMusic("MP3/bg_1.mp3", true);
    ads().show_VideoAd(WATCH_VIDEO_TYPE_GAMEOVER_COINS);
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    // 1.9 s is just short of the 2 s set above, and the next 0.2 s goes past it, to 2.1; the
    // deliver() after that passes on the queued report.
    advance(1.9f);
    EXPECT_TRUE(delegate.reports.empty()) << "the video ended early";
    EXPECT_FALSE(touch().isEnabled());
    advance(0.2f);
    deliver();
    ASSERT_EQ(delegate.reports.size(), 1u);
    EXPECT_EQ(delegate.reports[0].type, WATCH_VIDEO_TYPE_GAMEOVER_COINS);
    EXPECT_EQ(delegate.reports[0].state, WATCH_VIDEO_STATE_WATCHED);
    EXPECT_TRUE(touch().isEnabled());
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
}

// Takes the display variables away while it lives.
class NoDisplay {
public:
    NoDisplay() {
        for (Saved& v : saved_) {
            const char* value = std::getenv(v.name);
            v.had = value != nullptr;
            // The value is copied before the variable is unset, as the pointer from getenv need
            // not stay valid after that.
            if (value) v.value = value;
            ::unsetenv(v.name);
        }
    }
    ~NoDisplay() {
        // A variable that was not set stays unset, while one that was set to nothing comes back as
        // empty; had tells the two apart.
        for (const Saved& v : saved_)
            if (v.had) ::setenv(v.name, v.value.c_str(), 1);
    }

private:
    struct Saved {
        const char* name;
        bool had = false;
        std::string value;
    };
    Saved saved_[2] = {{"DISPLAY"}, {"WAYLAND_DISPLAY"}};
};

// A stand-in opener that records how many arguments it got and the first.
// Written to `opener`, whose path it answers.
std::string recordingOpener(const std::string& opener, const std::string& record) {
    // Writes one line per run, such as 1|/path/snapshot.png: the argument count shows whether the
    // address or path was split up. It appends, so that several openers can share one record.
    velvo_test::writeFile(opener, "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" + record + "'\n");
    ::chmod(opener.c_str(), 0755);
    return opener;
}

// The lines the opener recorded, once `expected` have arrived (the openers
// run on their own; bounded by the event limit).
std::string openerLines(const std::string& record, long expected) {
    // Counts line ends and not bytes, so a line half written is not taken for finished.
    velvo_test::waitUntil([&] {
        const std::string text = readFile(record);
        return std::count(text.begin(), text.end(), '\n') >= expected;
    });
    return readFile(record);
}

TEST_F(DesktopTest, ShareKeepsThePictureWritesTheTextBesideItShowsThePictureAndReports) {
    std::vector<bool> finished;
    PlatformManager::setShareDidFinishCallBack([&](bool done) { finished.push_back(done); });
    const std::string record = inFolder("opened.txt");
    const std::string picture = inFolder("snapshot.png");
    velvo_test::writeFile(picture, "picture");

    // With a display: the picture goes to the opener as its one argument.
    PlatformManager::setNativeHelper(std::make_shared<DesktopNativeHelper>(recordingOpener(inFolder("opener.sh"), record), false));
    touch().setEnabled(false);
    PlatformManager::share(picture, "I've just scored 3 in #Velvo game!");
    EXPECT_TRUE(finished.empty()) << "reported before a scheduler pass";
    deliver();
    EXPECT_EQ(finished, std::vector<bool>{true});
    // The text goes beside the picture with a line break added; the next share overwrites the same
    // file.
    EXPECT_EQ(readFile(inFolder("snapshot.txt")), "I've just scored 3 in #Velvo game!\n");
    EXPECT_EQ(readFile(picture), "picture") << "the picture is kept as it was";
    EXPECT_EQ(openerLines(record, 1), "1|" + picture + "\n");

    // Without a display: only the log says where the picture is.
    const NoDisplay noDisplay;
    PlatformManager::setNativeHelper(std::make_shared<DesktopNativeHelper>(recordingOpener(inFolder("opener.sh"), record), true));
    velvo_test::LogCapture log;
    PlatformManager::share(picture, "again");
    deliver();
    EXPECT_EQ(finished, (std::vector<bool>{true, true}));
    EXPECT_EQ(log.countContaining(picture), 2u) << "shared, and no display to show it on";
    EXPECT_EQ(readFile(inFolder("snapshot.txt")), "again\n");

    // A headless run shows nothing either, display or not.
    PlatformManager::configure({.headless = true});
    PlatformManager::setNativeHelper(std::make_shared<DesktopNativeHelper>(recordingOpener(inFolder("opener.sh"), record), false));
    PlatformManager::share(picture, "headless");
    deliver();
    EXPECT_EQ(finished, (std::vector<bool>{true, true, true}));

    // A missing picture is still answered, so touch dispatch comes back.
    PlatformManager::share(inFolder("missing.png"), "text");
    deliver();
    EXPECT_EQ(finished, (std::vector<bool>{true, true, true, false}));
    EXPECT_FALSE(std::filesystem::exists(inFolder("missing.txt")));
    // Still the one line of the first share; the three later ones are to add none.
    EXPECT_EQ(readFile(record), "1|" + picture + "\n");
    // The callback holds a reference to the local list, so it is taken out before the list goes.
    PlatformManager::setShareDidFinishCallBack(nullptr);
}

TEST_F(DesktopTest, SharedTextSitsBesideThePictureUnderItsName) {
    EXPECT_EQ(DesktopNativeHelper::sharedTextPath("/data/snapshot.png"), "/data/snapshot.txt");
    EXPECT_EQ(DesktopNativeHelper::sharedTextPath("/data/card"), "/data/card.txt");
    // The dot is looked for in the file name alone: cutting at the last dot of the whole path
    // would give /da.txt.
    EXPECT_EQ(DesktopNativeHelper::sharedTextPath("/da.ta/card"), "/da.ta/card.txt");
}

TEST_F(DesktopTest, HapticsExistOnlyWithTheOptionAndEachVibrationIsRecorded) {
    auto desktop = std::make_shared<DesktopNativeHelper>();
    PlatformManager::setNativeHelper(desktop);
    EXPECT_FALSE(PlatformManager::haptic_available());
    PlatformManager::vibrate(2);
    EXPECT_TRUE(desktop->vibrations().empty()) << "a device without haptics does not vibrate";

    // The device already installed picks the option up; it need not be made again.
    PlatformManager::configure({.haptics = true});
    EXPECT_TRUE(PlatformManager::haptic_available());
    velvo_test::LogCapture log;
    PlatformManager::vibrate(2);
    PlatformManager::vibrate(3);
    EXPECT_EQ(desktop->vibrations(), (std::vector<int>{2, 3}));
    EXPECT_EQ(log.countContaining("vibrate"), 2u);
}

TEST_F(DesktopTest, CallBackStoredWhenTheReportRunsIsTheOneCalled) {
    std::string heard;
    PlatformManager::setNameCallBack([&](const std::string& name) { heard = "old " + name; });
    PlatformManager::nativeReturnName("a");
    // The report for "a" is already queued at this point, holding the name and not the callback,
    // which is looked up when the pass runs.
    PlatformManager::setNameCallBack([&](const std::string& name) { heard = "new " + name; });
    deliver();
    EXPECT_EQ(heard, "new a");
    PlatformManager::setNameCallBack(nullptr);
    PlatformManager::nativeReturnName("b");
    deliver();  // an empty slot is skipped
    EXPECT_EQ(heard, "new a");
}

// The desktop device, noting every address it is asked to open.
class AskedDesktop : public DesktopNativeHelper {
public:
    using DesktopNativeHelper::DesktopNativeHelper;
    void openUrl(const std::string& url) override {
        // Noted before the base class judges the address, so refused ones are in the list too.
        asked.push_back(url);
        DesktopNativeHelper::openUrl(url);
    }
    std::vector<std::string> asked;
};

TEST_F(DesktopTest, PagesOpenThroughTheOpenerAsOneArgument) {
    const std::string record = inFolder("opened.txt");
    auto desktop = std::make_shared<AskedDesktop>(recordingOpener(inFolder("opener.sh"), record), false);
    PlatformManager::setNativeHelper(desktop);
    velvo_test::LogCapture log;

    PlatformManager::open_facebook();
    PlatformManager::open_game(10);
    PlatformManager::open_game(4);  // not a promotion: nothing
    const std::string injection =
        "https://x.example/;touch${IFS}" + inFolder("pwned") + ";$(touch${IFS}" + inFolder("pwned") + ")";
    desktop->openUrl(injection);
    // In turn: not https, a file address, a blank inside, nothing after the scheme, and a line
    // break.
    const std::vector<std::string> refused = {"http://plain.example/", "file:///etc/passwd", "https://a.example/ b",
                                              "https://", "https://a.example/\nx"};
    for (const std::string& url : refused) desktop->openUrl(url);

    // What was asked and what was refused is known at once: the refusals
    // start no opener, so exactly three openers write to the record.
    std::vector<std::string> expectedAsks = {"https://www.facebook.com/velvogame", "https://velvo.example/games/10",
                                             injection};
    expectedAsks.insert(expectedAsks.end(), refused.begin(), refused.end());
    EXPECT_EQ(desktop->asked, expectedAsks) << "a page that is not a promotion asks for nothing";
    EXPECT_EQ(log.countContaining("refused to open"), refused.size()) << log.all();
    EXPECT_EQ(log.countContaining("cannot start"), 0u) << log.all();
    // The three openers run side by side and may finish in another order, so the lines are
    // searched for one by one and the total is counted.
    const std::string text = openerLines(record, 3);
    EXPECT_NE(text.find("1|https://www.facebook.com/velvogame\n"), std::string::npos) << text;
    EXPECT_NE(text.find("1|https://velvo.example/games/10\n"), std::string::npos) << text;
    EXPECT_NE(text.find("1|https://x.example/;touch${IFS}"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
    EXPECT_FALSE(std::filesystem::exists(inFolder("pwned"))) << "the address went through a shell";
}

TEST_F(DesktopTest, LeaderboardsKeepTheBestScorePerBoard) {
    PlatformManager::submitScore("highscore", 120);
    PlatformManager::submitScore("highscore", 80);
    PlatformManager::submitScore("level", 3);
    PlatformManager::submitScore("highscore", 150);
    // A name with a blank and a line break, and below it an empty one, are not stored, even with
    // the highest score here.
    PlatformManager::submitScore("bad board\n9", 999);
    PlatformManager::submitScore("", 999);

    PlatformManager::setNativeHelper(std::make_shared<DesktopNativeHelper>());  // a new launch
    // 150 replaced 120, and the 80 between them was ignored. A new device object was installed
    // after the calls above, so these values have to come from what was stored.
    const std::map<std::string, long> expected = {{"highscore", 150}, {"level", 3}};
    EXPECT_EQ(DesktopNativeHelper::leaderboards(), expected);
}

TEST_F(DesktopTest, SignInReportsConnectedToTheListenerOnTheNextPass) {
    ConnectionRecorder listener;
    PlatformManager::setListener(&listener);
    PlatformManager::signin(true);
    EXPECT_TRUE(listener.statuses.empty());
    deliver();
    EXPECT_EQ(listener.statuses, std::vector<int>{PlatformManager::kPlayServicesConnected});
    // The listener is a local, so it is unset before it goes out of scope.
    PlatformManager::setListener(nullptr);
}

} // namespace
