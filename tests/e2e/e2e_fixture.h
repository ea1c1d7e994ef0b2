#pragma once
// Whole runs, headless and seeded, played the way a person plays them: the
// application is launched as the shell launches it, and from then on the only
// input is taps — the bot's, or a test's own through the touch dispatcher.
// Tests read what is on the screen (public state) and what the run scene was
// told; they never call the game's rules.
//
// Every launch starts from a fresh process state as far as the game can see
// it (support/ServiceReset.h: an empty writable folder, the generated pack as
// the only resources, the recording audio output, refused network time, a
// seeded shared generator) with a device that answers from a script. Every
// run must find all of its assets.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/AppDelegate.h"
#include "app/SpaceDirector.h"
#include "bot/Bot.h"
#include "combat/Enemy.h"
#include "combat/Player.h"
#include "combat/Weapon.h"
#include "core/Game.h"
#include "core/SPUserDefault.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Director.h"
#include "engine/base/Random.h"
#include "engine/base/Scheduler.h"
#include "engine/network/HttpClient.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/TextureCache.h"
#include "engine/platform_testing.h"
#include "engine/scene/Scene.h"
#include "gameplay/Gameplayb2d.h"
#include "gameplay/Stairs.h"
#include "platform/PlatformManager.h"
#include "platform/scripted/ScriptedNativeHelper.h"
#include "progression/SPWorldTime.h"
#include "progression/ShopManager.h"
#include "scenes/ContinueLayer.h"
#include "scenes/GameOverLayer.h"
#include "scenes/GameScene.h"
#include "scenes/HudLayer.h"
#include "support/ServiceFixture.h"
#include "scenes/LoadingLayer.h"

namespace e2e {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFramesPerSecond = 60;
constexpr uint64_t kSeed = 20240611;
// Generous bounds on how long the things a test waits for may take.
constexpr int kLaunchFrames = 10 * kFramesPerSecond;
constexpr int kLevelFrames = 240 * kFramesPerSecond;

// What one frame of a run looked like, for comparing two runs.
struct FrameTrace {
    ve::Vec2 player;  // world point (what the screen shows)
    int score = 0;
    int kills = 0;
    std::size_t shots = 0;
    bool operator==(const FrameTrace&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const FrameTrace& t) {
    return out << "player (" << t.player.x << ", " << t.player.y << ") score " << t.score << " kills " << t.kills
               << " shots " << t.shots;
}

class RunTest : public velvo_test::GameServicesTest {
protected:
    void TearDown() override {
        shutDown();
        velvo_test::GameServicesTest::TearDown();
    }

    velvo_test::ServiceOptions serviceOptions() const override {
        velvo_test::ServiceOptions options;
        options.seed = seed_;
        return options;
    }

    // Launches the application with the bot attached and lets the bot tap
    // through the start-up and the main scene into a started run.
    void launch(uint64_t seed = kSeed) {
        boot(seed);
        if (::testing::Test::HasFatalFailure()) return;
        bot.attach();
        ASSERT_TRUE(until([&] { return run() && run()->started(); }, kLaunchFrames))
            << "the bot did not get from the start-up screen into a run";
    }

    // Launches the application with the bot attached after `before` has
    // written what the player's data should hold (the launch's fresh folder
    // is the writable one then; the store and the shop state are read again
    // afterwards, as a launch finds them). Returns once the application has
    // started; the bot carries on from there.
    void startApp(uint64_t seed, const std::function<void()>& before) {
        boot(seed, before);
        if (::testing::Test::HasFatalFailure()) return;
        bot.attach();
    }

    // Launches the application without the bot, up to the first menu that
    // takes taps (its loading screen gone).
    void launchToMenu(uint64_t seed = kSeed) { launchToMenu({}, seed); }

    // As launchToMenu, with `saved` run first on the fresh data folder (a
    // game saved before this launch).
    void launchToMenu(const std::function<void()>& saved, uint64_t seed = kSeed) {
        boot(seed, saved);
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(until([&] { return onMenu(run()) && !loadingScreen(run()); }, kLaunchFrames))
            << "no menu after the start-up screen";
    }

    // Called at every launch once the process state is fresh and before the
    // application starts: what a fixture sets here (a test clock, say) is
    // what the launch finds; set earlier, the renewal would undo it.
    virtual void servicesRenewed() {}

    // Ends the application; the assets every run needed must all have been found.
    void shutDown() {
        if (!launched_ && !app_) return;
        bot.detach();
        // Refused time requests report from their threads; each is let finish
        // so that none is left holding itself when the scene goes.
        EXPECT_TRUE(velvo_test::drainHttpRequests()) << "a time request never answered";
        velvo_test::expectNoMissingAssets();
        director()->end();
        director()->clearQuitRequest();
        app_.reset();
        PlatformManager::configure({});
        launched_ = false;
    }

    static ve::Director* director() { return ve::Director::getInstance(); }
    static void frame() { director()->step(kFrame); }
    static void frames(int count) {
        for (int i = 0; i < count; ++i) frame();
    }
    // Frames until `done` answers true (checked before each frame); false
    // when `limit` frames went by first.
    static bool until(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }

    static GameScene* run() { return GameScene::find(director()->getRunningScene()); }
    // The menu's "TAP TO START" is on screen.
    static bool onMenu(GameScene* scene) {
        return scene && scene->hud() && scene->hud()->getTapLabel() && scene->hud()->getTapLabel()->getParent();
    }
    // The loading screen over the scene, or null.
    static LoadingLayer* loadingScreen(GameScene* scene) {
        if (!scene || !scene->overlay()) return nullptr;
        for (ve::Node* child : scene->overlay()->getChildren())
            if (auto* loading = dynamic_cast<LoadingLayer*>(child)) return loading;
        return nullptr;
    }
    // A tap at the middle of `button`, as a finger would.
    static void tapButton(ve::Node* button) {
        const ve::Size s = button->getContentSize();
        Bot::tapAt(button->convertToWorldSpace(ve::Vec2(s.width * 0.5f, s.height * 0.5f)));
    }
    // The device the launch answers from.
    ScriptedNativeHelper& device() { return *device_; }
    // The application object of the launch (its background and foreground hooks).
    AppDelegate& app() { return *app_; }
    // Lets the launch's refused time requests answer and its background
    // pictures arrive, then stops network time, so that nothing of them is
    // alive or arriving when objects are counted.
    void quietNetworkTime() {
        EXPECT_TRUE(velvo_test::drainHttpRequests()) << "a time request never answered";
        EXPECT_TRUE(velvo_test::drainPictureLoads()) << "a background picture never arrived";
        SPWorldTime::getInstance()->resetForTests();
    }
    static Gameplayb2d* gameplay() { return run() ? run()->gameplay() : nullptr; }
    static Player* player() { return gameplay() ? gameplay()->player.get() : nullptr; }
    // The enemy on the flight above the player's, as the screen shows it.
    static Enemy* facedEnemy() {
        Gameplayb2d* g = gameplay();
        if (!g || !g->player || !g->player->stairs) return nullptr;
        Stairs* above = g->get_next_stairs(g->player->stairs);
        return above ? above->enemy : nullptr;
    }
    static bool turnReady() {
        Gameplayb2d* g = gameplay();
        return g && g->aiming && !g->moving && !g->firing && !g->game_over;
    }
    static ve::Vec2 playerOnScreen() {
        Player* p = player();
        return p && p->getParent() ? p->getParent()->convertToWorldSpace(p->getPosition()) : ve::Vec2();
    }
    static FrameTrace traceNow() {
        Gameplayb2d* g = gameplay();
        if (!g) return {};
        return {playerOnScreen(), g->getScore(), g->kills, g->player_shots.size() + g->enemy_shots.size()};
    }
    static int storedInt(const char* key) { return SPUserDefault::getInstance()->getIntegerForKey(key, 0); }

    Bot bot;

private:
    uint64_t seed_ = kSeed;

    // A fresh process state and a launch of the application, as the shell
    // launches it.
    void boot(uint64_t seed, const std::function<void()>& before = {}) {
        shutDown();
        seed_ = seed;
        renewServices();
        servicesRenewed();
        if (before) {
            before();
            ve::UserDefault::getInstance()->flush();
            ve::UserDefault::reset();
            ShopManager::getInstance()->preload();
        }
        device_ = std::make_shared<ScriptedNativeHelper>();
        PlatformManager::setNativeHelper(device_);
        app_ = std::make_unique<AppDelegate>();
        launched_ = true;
        ASSERT_TRUE(app_->applicationDidFinishLaunching());
    }

    std::shared_ptr<ScriptedNativeHelper> device_;
    std::unique_ptr<AppDelegate> app_;
    bool launched_ = false;
};

} // namespace e2e
