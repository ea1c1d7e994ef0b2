#pragma once
// Shared by the application, game-state, sound and widget tests: every test
// starts from a fresh process state as far as the game can see it (see
// support/ServiceReset.h: an empty writable folder, the generated pack as the
// only resources, the recording audio output, a screen service that has read
// no device size yet) with an empty running scene.
#include <gtest/gtest.h>

#include "app/SpaceDirector.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/platform_testing.h"
#include "engine/scene/Scene.h"

namespace app_test {

constexpr float kFrame = 1.0f / 60.0f;

class GameTest : public velvo_test::GameServicesTest {
protected:
    void SetUp() override {
        velvo_test::GameServicesTest::SetUp();
        scene = ve::Scene::create();
        director()->runWithScene(scene);
    }

    static ve::Director* director() { return ve::Director::getInstance(); }
    static void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) director()->step(kFrame);
    }
    static void stepSeconds(float seconds) { step(int(seconds * 60.0f + 0.5f)); }

    // What the next launch of the game sees: the store as written to disk, a
    // new audio engine.
    static void restart() {
        ve::UserDefault::getInstance()->flush();
        ve::UserDefault::reset();
        ve::AudioEngine::destroyInstance();
    }

    static ve::EventDispatcher* events() { return director()->getEventDispatcher(); }
    static void tap(ve::Vec2 at) {
        events()->dispatchTouchBegan(0, at);
        events()->dispatchTouchEnded(0, at);
    }

    ve::Scene* scene = nullptr;  // held by the director
};

inline void expectNear(ve::Vec2 actual, ve::Vec2 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x of (" << actual.x << ", " << actual.y << ")";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y of (" << actual.x << ", " << actual.y << ")";
}

} // namespace app_test
