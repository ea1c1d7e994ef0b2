#pragma once
// One launch of the application for a benchmark, as the shell launches it
// headless: a fresh writable folder, the generated pack, silent audio, a
// scriptable device, refused network time and a seeded shared generator.
// The constructor steps frames until the main scene runs, network time has
// answered and the pictures loaded in the background have arrived (each
// arrival allocates on the game thread, at a moment of wall time); then
// network time is stopped, since its retries would allocate at frames that
// have nothing to do with what is measured. The destructor ends the application and removes the
// folder. Game thread only; one session at a time.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/AppDelegate.h"
#include "app/SpaceDirector.h"
#include "core/Game.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Director.h"
#include "engine/base/Random.h"
#include "engine/network/HttpClient.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/FileWriter.h"
#include "engine/render/TextureCache.h"
#include "engine/platform/UserDefault.h"
#include "platform/PlatformManager.h"
#include "platform/scripted/ScriptedNativeHelper.h"
#include "progression/SPWorldTime.h"
#include "progression/ShopManager.h"
#include "scenes/GameScene.h"
#include "scenes/RunTally.h"

namespace bench {

// The process state a launch starts from, as far as the game can see it:
// `folder` (ending in '/') as the writable folder with no store yet, the
// generated pack as the only resources and no misses noted, silent audio, a
// fresh shop record, nothing carried over from a level and no loading screen
// shown, `device` as the device, network time pointed at a closed port, no
// screen read yet, a 450 × 800 frame without a renderer, an empty launch
// tally and the shared generator seeded with `seed`.
inline void freshLaunchState(const std::string& folder, std::shared_ptr<NativeHelper> device, uint64_t seed) {
    ve::FileUtils* files = ve::FileUtils::getInstance();
    files->setWritablePath(folder);
    files->setResourceRoots({VELVO_DEFAULT_RESOURCES});
    files->setSearchPaths({});
    files->clearMisses();
    ve::UserDefault::reset();
    ve::AudioEngine::setBackend(ve::AudioEngine::Backend::Silent);
    ve::AudioEngine::destroyInstance();
    ShopManager::getInstance()->setDelegate(nullptr);
    ShopManager::getInstance()->preload();
    Game* game = Game::getInstance();
    game->setGameScoreOnGameOver(0);
    game->setHeadShotsOnGameOver(0);
    game->setKilled_enemies_count_before_gameover(0);
    game->setDidShowLoading(false);
    PlatformManager::setNativeHelper(std::move(device));
    // Nothing listens there: a time request fails at once instead of reaching out.
    SPWorldTimeRequest::setEndpoints({"https://127.0.0.1:9/", "https://127.0.0.1:9/"});
    SpaceDirector::destroyInstance();
    SpaceDirector::setFrameSizeSource({});
    ve::Director* director = ve::Director::getInstance();
    director->setRenderer(nullptr);
    director->setContentScaleFactor(1);
    director->setFrameSize({450, 800});
    ve::Random::seed(seed);
    RunTally::reset();
}

class GameSession {
public:
    static constexpr float kFrame = 1.0f / 60.0f;
    static constexpr int kLaunchFrames = 600;

    explicit GameSession(uint64_t seed) {
        folder_ = (std::filesystem::temp_directory_path() / "velvo-bench-session-XXXXXX").string();
        if (!::mkdtemp(folder_.data())) std::abort();
        freshLaunchState(folder_ + "/", std::make_shared<ScriptedNativeHelper>(), seed);
        ve::Director* director = ve::Director::getInstance();
        app_ = std::make_unique<AppDelegate>();
        app_->applicationDidFinishLaunching();
        for (int frame = 1; frame <= kLaunchFrames; ++frame) {
            director->step(kFrame);
            if (run() && !firstSceneFrame_) firstSceneFrame_ = frame;
            if (run() && ve::HttpClient::getInstance()->pendingCount() == 0 &&
                ve::TextureCache::getInstance()->pendingAsyncCount() == 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        SPWorldTime::getInstance()->resetForTests();
    }

    ~GameSession() {
        ve::Director::getInstance()->end();
        app_.reset();
        SPWorldTime::getInstance()->resetForTests();
        PlatformManager::setNativeHelper(nullptr);
        ve::UserDefault::reset();
        // The documents too: nothing may still be on its way into the folder.
        ve::FileWriter::forThisProcess().flushAll();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    static GameScene* run() { return GameScene::find(ve::Director::getInstance()->getRunningScene()); }
    bool started() const { return run() && run()->started(); }
    // The frame (counted from 1) that first drew the main scene: a step draws
    // the scene it switched to. 0 when it never ran.
    int firstSceneFrame() const { return firstSceneFrame_; }

private:
    std::string folder_;
    std::unique_ptr<AppDelegate> app_;
    int firstSceneFrame_ = 0;
};

} // namespace bench
