#pragma once
// Shared by the frame-loop and continue tests: a prepared run on the
// 450 × 800 screen driven by whole director frames, a host that records the
// layer's reports, taps, and ways to point the player's gun.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "combat/Enemy.h"
#include "combat/Player.h"
#include "combat/Shot.h"
#include "combat/Weapon.h"
#include "engine/base/EventDispatcher.h"
#include "gameplay/GameplayDelegate.h"
#include "gameplay_fixture.h"

namespace loop_test {

using gameplay_test::kFrame;

class Host : public GameplayDelegate {
public:
    void gameplay_gameover(bool) override {
        ++gameovers;
        if (on_gameover) on_gameover();
    }
    void gameplay_perfect_shot_start() override { ++perfect_starts; }

    int gameovers = 0;
    int perfect_starts = 0;
    std::function<void()> on_gameover;
};

class LoopTest : public gameplay_test::GameplayTest {
protected:
    // A run as the host prepares one, with `gun` selected and `kills`
    // ordinary enemies before the boss.
    void prepareRun(SHOP_ITEM gun = SHOP_ITEM(1), int kills = 4, int level = 0) {
        gameplay_test::startRun(level);
        SPUserDefault::getInstance()->setIntegerForKey("current_level_requarement", kills);
        ShopManager::getInstance()->set_item_selected(gun);
        layer->setDelegate(&host);
        layer->gameplay_prepare();
    }

    // Replaces the layer with a fresh one in a new scene (for tables of runs
    // within one test); the host's records start again.
    void newLayer() {
        host.gameovers = host.perfect_starts = 0;
        host.on_gameover = nullptr;
        director()->end();
        scene = ve::Scene::create();
        director()->runWithScene(scene);
        layer = Gameplayb2d::create();
        ASSERT_NE(layer, nullptr);
        scene->addChild(layer);
    }

    // gameplay_start, then frames until the player aims on the first landing
    // and the first enemy stands on its own.
    void startAndArrive() {
        layer->gameplay_start();
        ASSERT_GE(framesUntil([&] { return !layer->moving && enemyStands(); }, 240), 0) << "the first turn never began";
    }

    bool enemyStands() {
        Enemy* enemy = facing();
        return enemy && enemy->getNumberOfRunningActionsByTag(Gameplayb2d::kWalkInActionTag) == 0;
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

    bool tap() {
        ve::Touch touch;
        return layer->onTouchBegan(&touch);
    }

    Player* player() { return layer->player.get(); }
    Weapon* gun() { return layer->player->weapon; }
    // The enemy on the flight above the player's.
    Enemy* facing() {
        Stairs* above = layer->player ? layer->get_next_stairs(layer->player->stairs) : nullptr;
        return above ? above->enemy : nullptr;
    }

    static float bearingGap(float a, float b) {
        const float d = std::fmod(std::fabs(a - b), 360.0f);
        return std::min(d, 360.0f - d);
    }
    // Bearing (degrees) from the player's grip to its muzzle, and to the
    // enemy's head.
    float muzzleBearing() {
        return Game::pointPairToBearingDegrees(player()->getGunGripWorldPosition(),
                                               player()->getGunMuzzleWorldPosition());
    }
    float headBearing() {
        const ve::Sprite* head = facing()->head_sprite;
        return Game::pointPairToBearingDegrees(player()->getGunGripWorldPosition(),
                                               head->getParent()->convertToWorldSpace(head->getPosition()));
    }

    // Turns the gun (and stops the sweep) so that the muzzle's bearing is
    // `offset` degrees from the head's, on the side that lifts the barrel
    // for a positive offset. Returns the rotation found.
    float aimAtHead(float offset) {
        layer->aiming = false;
        float best = 90, bestGap = 1e9f;
        for (int i = 0; i <= 18000; ++i) {
            gun()->setRotation(i * 0.01f);
            const float gap = bearingGap(muzzleBearing(), headBearing());
            if (gap < bestGap) bestGap = gap, best = i * 0.01f;
        }
        gun()->setRotation(best - offset);
        return best - offset;
    }

    // Frames until the player's shots are all gone; −1 after `limit`.
    int framesUntilShotsGone(int limit) {
        return framesUntil([&] { return layer->player_shots.empty(); }, limit);
    }

    Host host;
};

} // namespace loop_test
