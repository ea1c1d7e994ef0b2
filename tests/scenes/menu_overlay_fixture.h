#pragma once
// The overlays as the main scene opens them from its menu: the main-scene
// tests' state (a scripted device without haptics unless a test says so,
// network time refused) and a freshly created main scene on the menu,
// without the first launch's loading cover. Frames come from the fixed clock.
#include <functional>

#include "main_scene_fixture.h"

namespace screens_test {

class MenuOverlayTest : public main_scene_test::MainSceneTest {
protected:
    void SetUp() override {
        MainSceneTest::SetUp();
        events()->setEnabled(true);
    }

    void TearDown() override {
        PlatformManager::setShareDidFinishCallBack(nullptr);
        events()->setEnabled(true);
        MainSceneTest::TearDown();
    }

    // A new main scene, running; one frame lets it enter.
    GameScene* openMainScene() {
        main = open();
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

    GameScene* main = nullptr;  // held by the running scene
};

} // namespace screens_test
