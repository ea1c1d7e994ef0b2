#pragma once
// Shared by the main-scene tests: the screen tests' fresh process state plus a
// scriptable device, network time pointed at a closed port, a launch whose
// loading screen has already been shown, nothing carried over from a previous
// level, and the main scene running on a window of a chosen size.
#include <algorithm>
#include <memory>

#include "core/Game.h"
#include "engine/base/Director.h"
#include "platform/PlatformManager.h"
#include "platform/scripted/ScriptedNativeHelper.h"
#include "progression/SPWorldTime.h"
#include "scenes/GameScene.h"
#include "scenes/RunTally.h"
#include "screens_fixture.h"

namespace main_scene_test {

// The sizes a window gives the scene's tables, worked out here independently.
struct Frame {
    float W, H, cw, ch, header;
    explicit Frame(ve::Size window)
        : W(window.width), H(window.height), cw(std::min(W, 0.5625f * H)), ch(std::min(1.77f * W, H)),
          header(0.965f * H) {}
};

// A node's box in world points.
inline ve::Rect worldBox(const ve::Node* node) {
    const ve::Rect box = node->getBoundingBox();
    if (!node->getParent()) return box;
    const ve::Vec2 low = node->getParent()->convertToWorldSpace(box.origin);
    const ve::Vec2 high = node->getParent()->convertToWorldSpace(box.origin + ve::Vec2(box.size.width, box.size.height));
    return ve::Rect(low, ve::Size(high.x - low.x, high.y - low.y));
}

class MainSceneTest : public screens_test::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        device = std::make_shared<ScriptedNativeHelper>();
        PlatformManager::setNativeHelper(device);
        // Nothing listens there: a time request fails at once.
        SPWorldTimeRequest::setEndpoints({"https://127.0.0.1:9/", "https://127.0.0.1:9/"});
        Game* game = Game::getInstance();
        game->setDidShowLoading(true);
        game->setGameScoreOnGameOver(0);
        game->setHeadShotsOnGameOver(0);
        game->setKilled_enemies_count_before_gameover(0);
        RunTally::reset();
    }

    void TearDown() override {
        // Refused time requests answer first, while the game thread still runs
        // their completions; then the scene goes (and lets go of the
        // delegates) before its device does.
        EXPECT_TRUE(velvo_test::drainHttpRequests()) << "a time request never answered";
        director()->end();
        director()->clearQuitRequest();
        SPWorldTime::getInstance()->resetForTests();
        SPWorldTimeRequest::setEndpoints({});
        PlatformManager::setNativeHelper(nullptr);
        ScreenTest::TearDown();
    }

    // A fresh main scene on a window of `window`, after its first frame.
    GameScene* open(ve::Size window = screens_test::kPortrait) {
        useScreen(window);
        ve::Scene* made = GameScene::createScene();
        director()->replaceScene(made);
        step();
        return GameScene::find(made);
    }

    // The main scene running now (after a replacement, the new one).
    static GameScene* running() { return GameScene::find(director()->getRunningScene()); }

    // The tap a player starts the run with, in the middle of the screen.
    static void tapToStart() {
        const ve::Size size = director()->getWinSize();
        tap(ve::Vec2(size.width * 0.5f, size.height * 0.4f));
    }

    // From the menu: the run starts, the gameplay layer reports the player
    // shot, and the game-over screen is filled (0.5 s later) and has slid in.
    static void toGameOver(GameScene* s) {
        tapToStart();
        s->gameplay_gameover(false);
        seconds(1.1f);
    }

    std::shared_ptr<ScriptedNativeHelper> device;
};

} // namespace main_scene_test
