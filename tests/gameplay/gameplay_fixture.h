#pragma once
// Shared by the gameplay tests: fresh services (support/ServiceReset.h, which
// leave a 450 × 800 screen) with sound effects switched on, a running scene,
// and the gameplay layer in it.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <string>
#include <vector>

#include "core/Game.h"
#include "core/SPUserDefault.h"
#include "core/SoundDirector.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Director.h"
#include "engine/base/Random.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform_testing.h"
#include "engine/scene/Scene.h"
#include "gameplay/Gameplayb2d.h"
#include "gameplay/Stairs.h"
#include "progression/ShopManager.h"
#include "support/ServiceFixture.h"

namespace gameplay_test {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kScreenW = 450, kScreenH = 800;

// The game state the stairs rules read, reset as a new run finds it.
inline void startRun(int level, int coefficient = 0) {
    SPUserDefault::getInstance()->setIntegerForKey("level_reached", level);
    Game* game = Game::getInstance();
    game->setDifficultyCoeficent(coefficient);
    game->setLastStairWidth(0);
    game->setLastStairCount(0);
}

// Box2D's own rule, for comparison with the layer's filter.
inline bool standardRule(const b2Fixture* a, const b2Fixture* b) {
    const b2Filter& fa = a->GetFilterData();
    const b2Filter& fb = b->GetFilterData();
    return (fa.maskBits & fb.categoryBits) != 0 && (fa.categoryBits & fb.maskBits) != 0;
}

class GameplayTest : public velvo_test::GameServicesTest {
protected:
    velvo_test::ServiceOptions serviceOptions() const override {
        velvo_test::ServiceOptions options;
        options.frameSize = {kScreenW, kScreenH};
        return options;
    }
    void SetUp() override {
        velvo_test::GameServicesTest::SetUp();
        SoundDirector::setSoundEffectsOn(true);
        startRun(0);
        scene = ve::Scene::create();
        director()->runWithScene(scene);
        layer = Gameplayb2d::create();
        ASSERT_NE(layer, nullptr);
        scene->addChild(layer);
    }

    void TearDown() override {
        velvo_test::expectNoMissingAssets();
        velvo_test::GameServicesTest::TearDown();
    }

    static ve::Director* director() { return ve::Director::getInstance(); }

    // The layer's physics frames only (no actions, no drawing).
    void physicsFrames(int frames) {
        for (int i = 0; i < frames; ++i) layer->update(kFrame);
    }
    // Whole director frames: actions, scheduler, pool.
    void frames(int count) {
        for (int i = 0; i < count; ++i) director()->step(kFrame);
    }

    std::vector<Stairs*> buildTower(int flights) {
        std::vector<Stairs*> built;
        for (int i = 0; i < flights; ++i) built.push_back(layer->add_next_stairs());
        return built;
    }

    float wc() { return layer->area().width; }
    float hc() { return layer->area().height; }

    ve::Scene* scene = nullptr;
    Gameplayb2d* layer = nullptr;  // held by the scene
};

} // namespace gameplay_test
