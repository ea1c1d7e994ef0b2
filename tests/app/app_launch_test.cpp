// The launch as the shell drives it: the first stage and the start-up screen,
// the second stage 0.5 s later in its order, and the background/foreground hooks.
#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "app/AppDelegate.h"
#include "app/PreloadScreen.h"
#include "app/app_testing.h"
#include "core/Game.h"
#include "core/SPUserDefault.h"
#include "core/SoundDirector.h"
#include "engine/network/HttpClient.h"
#include "engine/scene/Sprite.h"
#include "physics/GB2ShapeCache.h"
#include "platform/PlatformManager.h"
#include "platform/scripted/ScriptedNativeHelper.h"
#include "progression/SPWorldTime.h"
#include "scenes/GameScene.h"
#include "widgets/SPTimers.h"

namespace {

// Drives AppDelegate through real director frames against a scripted device and checks what the
// launch leaves behind. The fixture swaps in a recording device before the application exists, so
// platform requests made during a launch land in its call list. State that only exists halfway
// through the second stage is caught by a snapshot taken inside the device's consent window call.
// The tests then compare that snapshot, the call order, the stored settings and the running scene.
// Stored values must be set before applicationDidFinishLaunching, since the launch reads them.
constexpr const char* kSkeletonNames[] = {
    "toggle", "railGunEffect", "lightning", "BFG", "legendary_outfits_character", "outfits_unlock",
    "aura_bats", "auraButterFlyes", "aura_skulls", "auraForce", "aura_general", "explosion"};

// What the game had done when the consent window opened (the middle of the
// second stage).
struct Snapshot {
    // Stays false when the window never opens, which lets the test stop before it compares the
    // defaults below.
    bool taken = false;
    // The counters that should read 0 mid-stage start at -1, so an unfilled snapshot cannot pass
    // for a correct one.
    int session = -1;
    int promotion0 = -1;
    int requirement = -1;
    bool startUpSceneRunning = false;
    std::size_t skeletonsCached = 0;
    std::size_t worldTimers = 0;
};

// Turns the consent window request into a probe: it runs synchronously inside the second stage, so
// it sees exactly what the earlier steps finished and what the later ones have not touched.
class RecordingDevice : public ScriptedNativeHelper {
public:
    void openGDRP_window() override {
        // The base version still has to run, because the order test looks for this call in the
        // recorded list.
        ScriptedNativeHelper::openGDRP_window();
        snapshot.taken = true;
        snapshot.session = Game::getSession();
        snapshot.promotion0 = SPUserDefault::getInstance()->getIntegerForKey("promo_seq_0", 0);
        snapshot.requirement = SPUserDefault::getInstance()->getIntegerForKey("current_level_requarement", 0);
        ve::Scene* running = ve::Director::getInstance()->getRunningScene();
        // The start-up scene is recognised by what it lacks: a child with the game layer's tag.
        // With no running scene the result is false.
        snapshot.startUpSceneRunning = running && !running->getChildByTag(GameScene::kLayerTag);
        // Adds one per cached name to the running total, 12 in all. A second opening of the window
        // would add to the first count and break the equality check.
        for (const char* name : kSkeletonNames)
            snapshot.skeletonsCached += SpaceDirector::get_spine_data_from_cache(name) != nullptr;
        snapshot.worldTimers = SPTimers::getInstance()->worldTimers().size();
    }
    Snapshot snapshot;
};

// Fixture for a first launch by default: consent not yet seen, a country that needs it, no
// connection. Tests that need a later launch change the device or the store before creating the
// application.
class Launch : public app_test::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        director()->end();  // the application runs its own first scene
        // The short side of 720 selects the "HD" folder and a content scale of 768 / (0.8 x 720) =
        // 1.333, which the first test expects.
        SpaceDirector::setFrameSizeSource([] { return ve::Size(720, 1280); });
        device = std::make_shared<RecordingDevice>();
        device->seenGdprWindow = false;
        device->countryGDRP = true;
        device->connected = false;
        PlatformManager::setNativeHelper(device);
        // Taken before the launch because the timer list may already hold entries; the tests check
        // only what was added after this count.
        timersBefore = SPTimers::getInstance()->worldTimers().size();
    }
    void TearDown() override {
        // Lets the refused time requests report, so none is left holding itself.
        EXPECT_TRUE(velvo_test::drainHttpRequests()) << "a time request never answered";
        GameTest::TearDown();
    }

    // Looks by type among the running scene's direct children. Null means no scene or no such
    // child, so the same call proves both that the screen is up and that it has gone.
    static PreloadScreen* startUpScreen() {
        ve::Scene* running = director()->getRunningScene();
        if (!running) return nullptr;
        for (ve::Node* child : running->getChildren())
            if (auto* screen = dynamic_cast<PreloadScreen*>(child)) return screen;
        return nullptr;
    }

    // Position of the first recorded call starting with `call`; -1 when absent.
    int indexOf(const std::string& call) const {
        auto calls = device->calls();
        // With start position 0, rfind can match only at the beginning, so this is a prefix test:
        // text recorded after the call's name does not matter.
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i].rfind(call, 0) == 0) return int(i);
        return -1;
    }

    std::shared_ptr<RecordingDevice> device;
    std::size_t timersBefore = 0;
};

TEST_F(Launch, TheFirstStageSetsUpTheScreenAndShowsTheStartUpScreen) {
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_FLOAT_EQ(director()->getAnimationInterval(), 1.0f / 60.0f);
    // The engine keeps search paths as folders ("HD/").
    EXPECT_EQ(ve::FileUtils::getInstance()->getSearchPaths(), std::vector<std::string>{"HD/"});
    EXPECT_NEAR(director()->getContentScaleFactor(), 768.0f / 576.0f, 1e-5f);
    // The very first launch turned the sound on.
    EXPECT_TRUE(SoundDirector::is_music_enabled());
    EXPECT_TRUE(SoundDirector::is_sound_effects_enabled());
    ASSERT_NE(startUpScreen(), nullptr);

    step(29);  // 0.483 s: still waiting
    EXPECT_FALSE(app.didRunSecondStage());
    EXPECT_NE(startUpScreen(), nullptr);
    // An uncounted session and no play services request show that no part of the second stage
    // leaked into the wait.
    EXPECT_EQ(Game::getSession(), 0);
    EXPECT_EQ(device->count("playServicesInit"), 0);
}

TEST_F(Launch, TheSecondStageRunsInItsOrderAndEndsOnTheMainScene) {
    // Makes the stage reach "signin", the last call in the expected order; without this flag the
    // call is not made.
    SPUserDefault::getInstance()->setBoolForKey("gplayconnected", true);
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    // 32 frames are 0.533 s, just past the 0.5 s wait.
    step(32);
    ASSERT_TRUE(app.didRunSecondStage());
    step();  // the engine swaps the scene at the start of the next frame

    // Mid-stage (step 10): skeletons, requirement done; promotion, timers, scene and count not yet.
    const Snapshot& mid = device->snapshot;
    ASSERT_TRUE(mid.taken) << "the consent window was not opened";
    EXPECT_EQ(mid.session, 0);
    EXPECT_EQ(mid.promotion0, 0);
    EXPECT_EQ(mid.requirement, 4);
    EXPECT_TRUE(mid.startUpSceneRunning);
    EXPECT_EQ(mid.skeletonsCached, std::size(kSkeletonNames));
    EXPECT_EQ(mid.worldTimers, timersBefore);

    // The platform was asked in the stage's order.
    const char* order[] = {"playServicesInit",     "analyticsInit", "analyticsStartSession",
                           "fetchHeyzapVideoAd",   "didSeeGdrpWindowOnce", "isCountryGDRP",
                           "openGDRP_window",      "signin"};
    // A missing call has index -1, which is never greater than the previous index, so absence
    // fails the same check as a wrong order.
    int previous = -1;
    for (const char* call : order) {
        int at = indexOf(call);
        EXPECT_GT(at, previous) << call << " out of order in the recorded calls";
        previous = at;
    }

    // Afterwards: everything done, the main scene running, the launch counted.
    EXPECT_EQ(Game::getSession(), 1);
    // On an empty store the rotation is filled with 9, 10 and 11 for keys 0, 1 and 2.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(SPUserDefault::getInstance()->getIntegerForKey("promo_seq_" + std::to_string(i), 0), 9 + i);
    const auto& timers = SPTimers::getInstance()->worldTimers();
    // Must hold before the two entries are read by index; the order of registration matters too.
    ASSERT_EQ(timers.size(), timersBefore + 2);
    EXPECT_EQ(timers[timersBefore], "DailyrewardTimeKey");
    EXPECT_EQ(timers[timersBefore + 1], "MissionTimerKey");
    EXPECT_TRUE(GB2ShapeCache::sharedGB2ShapeCache()->isLoaded());
    ASSERT_NE(director()->getRunningScene(), nullptr);
    EXPECT_NE(director()->getRunningScene()->getChildByTag(GameScene::kLayerTag), nullptr);
    EXPECT_EQ(startUpScreen(), nullptr);
    EXPECT_EQ(ve::FileUtils::getInstance()->getMisses(), std::vector<std::string>{});

    // Once per process.
    app.didFinishLaunchingSplashScreen();
    // A repeated second stage would have counted the launch again and given 2.
    EXPECT_EQ(Game::getSession(), 1);
}

TEST_F(Launch, ALaterLaunchKeepsTheRotationAndTheRequirementAndSkipsTheConsentSeen) {
    SPUserDefault* store = SPUserDefault::getInstance();
    // "Ses" is the key behind Game::getSession, so a stored 3 must become 4 after this launch.
    store->setIntegerForKey("Ses", 3);
    store->setIntegerForKey("promo_seq_0", 11);
    store->setIntegerForKey("current_level_requarement", 8);
    device->seenGdprWindow = true;
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    step(32);
    ASSERT_TRUE(app.didRunSecondStage());
    EXPECT_EQ(Game::getSession(), 4);
    EXPECT_EQ(store->getIntegerForKey("promo_seq_0", 0), 11);
    // Key 1 was left unset on purpose: its 0 shows that a stored first key skips the whole
    // rotation, not just that one entry.
    EXPECT_EQ(store->getIntegerForKey("promo_seq_1", 0), 0);
    EXPECT_EQ(store->getIntegerForKey("current_level_requarement", 0), 8);
    EXPECT_EQ(device->count("openGDRP_window"), 0);
    EXPECT_EQ(device->count("signin"), 0);  // never connected to play services
}

TEST_F(Launch, TheStartUpScreenIsRedWithBothTitlesAndSwallowsTouches) {
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    PreloadScreen* screen = startUpScreen();
    ASSERT_NE(screen, nullptr);
    const auto& parts = screen->getChildren();
    // The parts are told apart by child order alone, backdrop first, so the count is settled
    // before indexing.
    ASSERT_EQ(parts.size(), 2u);
    ve::Node* backdrop = parts[0];
    ve::Node* panel = parts[1];
    EXPECT_EQ(backdrop->getColor(), ve::Color3B(213, 1, 1));
    EXPECT_EQ(backdrop->getContentSize(), screen->getContentSize());
    EXPECT_EQ(panel->getContentSize(), SpaceDirector::getFHDAspectSize());
    // No frame has been stepped yet, so this is the panel's starting opacity.
    EXPECT_EQ(panel->getOpacity(), 0);
    const ve::Vec2 centre(screen->getContentSize().width / 2, screen->getContentSize().height / 2);
    app_test::expectNear(backdrop->getPosition(), centre);
    app_test::expectNear(panel->getPosition(), centre);

    ASSERT_EQ(panel->getChildrenCount(), 2u);
    const float heights[] = {0.6f, 0.4f};
    const ve::Size p = panel->getContentSize();
    for (int i = 0; i < 2; ++i) {
        ve::Node* title = panel->getChildren()[std::size_t(i)];
        EXPECT_NEAR(title->getBoundingBox().size.width, 0.65f * p.width, 1e-3f);
        app_test::expectNear(title->getPosition(), {0.5f * p.width, heights[i] * p.height});
    }

    // Something that would react below the screen hears nothing.
    int heard = 0;
    auto* below = ve::EventListenerTouchOneByOne::create();
    // Counts the touch and returns true to claim it, so any touch that got through would show in
    // the counter.
    below->onTouchBegan = [&heard](ve::Touch*) { return ++heard, true; };
    events()->addEventListenerWithFixedPriority(below, 1);
    tap(centre);
    EXPECT_EQ(heard, 0);
}

TEST_F(Launch, BackgroundStopsFramesAndSoundsAndForegroundBringsThemBack) {
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    SoundDirector::playBgMusic("bg_1", true);
    ASSERT_TRUE(SoundDirector::is_music_playing());
    // A recognisable time, so the value stored on entering the background can be traced to the
    // world clock.
    SPWorldTime::getInstance()->setTime(5000);

    app.applicationDidEnterBackground();
    EXPECT_FALSE(director()->isAnimating());
    EXPECT_FALSE(SoundDirector::is_music_playing());
    EXPECT_EQ(SPUserDefault::getInstance()->getIntegerForKey("world_timer_left_app", 0), 5000);

    app.applicationWillEnterForeground();
    EXPECT_TRUE(director()->isAnimating());
    EXPECT_TRUE(SoundDirector::is_music_playing());
}

} // namespace
