#pragma once
// Shared by the climbing tests: a prepared run on the 450 × 800 screen, a
// delegate that records the layer's reports, and frame helpers that watch the
// figures move.
#include <gtest/gtest.h>

#include <box2d/b2_body.h>

#include <cmath>
#include <functional>
#include <vector>

#include "combat/Enemy.h"
#include "combat/Player.h"
#include "engine/render/Texture2D.h"
#include "gameplay/GameplayDelegate.h"
#include "gameplay_fixture.h"

namespace climb_test {

using gameplay_test::kFrame;

struct HeartsReport {
    int hp;
    ENEMY_TYPE type;
};

class RecordingDelegate : public GameplayDelegate {
public:
    void gameplay_shake_screen(int strength) override { shakes.push_back(strength); }
    void gameplay_level_completed() override { ++levels_completed; }
    void gameplay_enable_boss_hearts_bar(int hp, ENEMY_TYPE type) override { hearts.push_back({hp, type}); }

    std::vector<int> shakes;
    std::vector<HeartsReport> hearts;
    int levels_completed = 0;
};

class ClimbTest : public gameplay_test::GameplayTest {
protected:
    // A run as the host prepares one: `kills` ordinary enemies before the
    // boss at level index `level`.
    void prepareRun(int kills, int level = 0) {
        gameplay_test::startRun(level);
        SPUserDefault::getInstance()->setIntegerForKey("current_level_requarement", kills);
        layer->setDelegate(&reports);
        layer->gameplay_prepare();
    }

    // Replaces the layer by a new, unprepared one (the next case of a table).
    void freshLayer() {
        layer->removeFromParent();
        layer = Gameplayb2d::create();
        ASSERT_NE(layer, nullptr);
        scene->addChild(layer);
    }

    // gameplay_start, then frames until the player stands on the first landing.
    void startAndArrive() {
        layer->gameplay_start();
        ASSERT_GE(framesUntil([&] { return !layer->moving; }, 120), 0) << "the first climb never ended";
    }

    // Steps whole frames until `done` holds (checked before each frame).
    // Returns the frames stepped, or −1 when `limit` frames did not do it.
    int framesUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i <= limit; ++i) {
            if (done()) return i;
            if (i < limit) director()->step(kFrame);
        }
        return -1;
    }

    Stairs* flight(int index) { return layer->flights.at(index).get(); }
    float W() { return layer->getContentSize().width; }

    // A point of a flight's own space in the layer's space.
    ve::Vec2 onLayer(Stairs* f, ve::Vec2 local) { return layer->convertToNodeSpace(f->convertToWorldSpace(local)); }
    ve::Vec2 onLayerFromWorld(ve::Vec2 world) { return layer->convertToNodeSpace(world); }

    static bool solid(Stairs* f) { return f->body && f->body->IsEnabled(); }

    // Children of the layer showing `picture` (by texture path).
    std::vector<ve::Sprite*> spritesShowing(const char* picture) {
        std::vector<ve::Sprite*> found;
        for (ve::Node* child : layer->getChildren()) {
            auto* sprite = dynamic_cast<ve::Sprite*>(child);
            if (sprite && sprite->getTexture() && sprite->getTexture()->getPath().find(picture) != std::string::npos)
                found.push_back(sprite);
        }
        return found;
    }

    RecordingDelegate reports;
};

inline ::testing::AssertionResult Near(ve::Vec2 actual, ve::Vec2 expected, float tolerance = 0.75f) {
    if ((actual - expected).length() <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at (" << actual.x << ", " << actual.y << "), expected (" << expected.x
                                         << ", " << expected.y << ") within " << tolerance;
}

} // namespace climb_test
