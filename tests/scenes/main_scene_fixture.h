#pragma once
// The screens as the main scene opens them: the screen tests' fresh process
// state, a scripted device (no consent country, no haptics unless a test says
// so) and a freshly created main scene on the menu, without the first
// launch's loading cover. Frames come from the fixed clock.
#include <functional>
#include <memory>

#include "core/Game.h"
#include "platform/PlatformManager.h"
#include "platform/scripted/ScriptedNativeHelper.h"
#include "scenes/GameScene.h"
#include "screens_fixture.h"

namespace screens_test {

class MainSceneTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        device = std::make_shared<ScriptedNativeHelper>();
        PlatformManager::setNativeHelper(device);
        events()->setEnabled(true);
    }

    // The scene goes with the services' reset, after the HTTP requests still
    // out (network time) have delivered what they posted to the game thread.
    void TearDown() override {
        PlatformManager::setShareDidFinishCallBack(nullptr);
        PlatformManager::setNativeHelper(nullptr);
        events()->setEnabled(true);
        ScreenTest::TearDown();
    }

    // A new main scene, running; one frame lets it enter.
    GameScene* openMainScene() {
        Game::getInstance()->setDidShowLoading(true);
        director()->end();
        director()->runWithScene(GameScene::createScene());
        step();
        main = GameScene::find(director()->getRunningScene());
        EXPECT_NE(main, nullptr);
        return main;
    }

    // Steps frames until `done` answers true; false when `seconds` of game
    // time passed first (a generous bound, not a wait).
    static bool stepUntil(const std::function<bool()>& done, float seconds) {
        for (int frame = 0; frame < int(seconds * 60); ++frame) {
            if (done()) return true;
            step();
        }
        return done();
    }

    std::shared_ptr<ScriptedNativeHelper> device;
    GameScene* main = nullptr;  // held by the running scene
};

} // namespace screens_test
