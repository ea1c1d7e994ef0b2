#pragma once
// Shared by the combat tests: fresh services (support/ServiceReset.h) with
// sound effects switched on, a running scene stepped in frames of 1/60 s, and
// a fire-request delegate that records what a figure asks for, frame by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "combat/MainObject.h"
#include "combat/ObjectDelegate.h"
#include "combat/Player.h"
#include "combat/Weapon.h"
#include "core/SoundDirector.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Director.h"
#include "engine/base/Random.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Scene.h"
#include "physics/SPPhysicsLayer.h"
#include "progression/ShopManager.h"
#include "support/ServiceFixture.h"

namespace ve {
inline void PrintTo(const Color3B& c, std::ostream* os) { *os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")"; }
inline void PrintTo(const Vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(const Size& s, std::ostream* os) { *os << s.width << " x " << s.height; }
} // namespace ve

namespace combat_test {

constexpr float kFrame = 1.0f / 60.0f;

struct FireRequest {
    MainObject* shooter;
    ve::Vec2 from, to;
    SHOP_ITEM special;  // the gun of a special-weapon shot, −1 for an ordinary bullet
    int frame;          // frames stepped since the pull when it arrived (0: during the pull itself)
};

// The gun's direction of a request as a node rotation: degrees clockwise from
// straight up (90 is level, pointing right).
inline float rotationOf(const FireRequest& request) {
    const ve::Vec2 d = request.to - request.from;
    return std::atan2(d.x, d.y) * 57.29578f;
}

class RecordingDelegate : public ObjectDelegate {
public:
    void shoot(MainObject* shooter, ve::Vec2 from, ve::Vec2 to) override {
        requests.push_back({shooter, from, to, SHOP_ITEM_NONE, *frame});
        // The gameplay layer throws a shell for every shot it makes.
        if (throwShells) shooter->shellEffect();
    }
    void shootCustom(MainObject* shooter, ve::Vec2 from, ve::Vec2 to, SHOP_ITEM gun) override {
        requests.push_back({shooter, from, to, gun, *frame});
        if (throwShells) shooter->shellEffect();
    }

    std::vector<FireRequest> requests;
    bool throwShells = true;
    const int* frame = nullptr;
};

class CombatTest : public velvo_test::GameServicesTest {
protected:
    void SetUp() override {
        velvo_test::GameServicesTest::SetUp();
        SoundDirector::setSoundEffectsOn(true);
        scene = ve::Scene::create();
        ve::Director::getInstance()->runWithScene(scene);
        layer = SPPhysicsLayer::create();
        scene->addChild(layer);
        delegate.frame = &frame;
    }

    void TearDown() override {
        velvo_test::expectNoMissingAssets();
        velvo_test::GameServicesTest::TearDown();
    }

    // The player figure at the middle of the layer holding `gun`, with the
    // recording delegate; size as the gameplay layer makes it for a 450-wide
    // container.
    Player* makePlayer(SHOP_ITEM gun, b2World* world = nullptr) {
        ShopManager::getInstance()->set_item_selected(gun);
        Player* player = Player::createWithSize(world, ve::Size(36, 48));
        EXPECT_NE(player, nullptr);
        player->setPosition(225, 400);
        player->delegate = &delegate;
        layer->addChild(player);
        player->prepare();
        return player;
    }

    // Steps the director `frames` times by 1/60 s; the delegate stamps what
    // arrives with the running count.
    void step(int frames) {
        for (int i = 0; i < frames; ++i) {
            ++frame;
            ve::Director::getInstance()->step(kFrame);
        }
    }

    // Pulls the trigger at frame 0 of a fresh count.
    void pull(MainObject* figure, std::function<void()> on_fired = nullptr) {
        frame = 0;
        figure->shoot(false, std::move(on_fired));
    }

    ve::Scene* scene = nullptr;
    SPPhysicsLayer* layer = nullptr;
    RecordingDelegate delegate;
    int frame = 0;
};

} // namespace combat_test
