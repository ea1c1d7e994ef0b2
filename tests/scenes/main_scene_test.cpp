// The main scene as the conductor of the screens: where the coin counter and
// the side bars sit on two windows, the overlay that stays still while the
// scene layer shakes, the shake rules, the shop button's pulse, the rate
// popup's pacing from scene to scene, the rewards of rewarded videos, the
// loading screen once per launch, and bad stored numbers and missing pictures.
#include <climits>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/SPUserDefault.h"
#include "engine/render/TextureCache.h"
#include "gameplay/Gameplayb2d.h"
#include "main_scene_fixture.h"
#include "platform/AdManager.h"
#include "progression/Shop.h"
#include "progression/ShopDataModel.h"
#include "progression/ShopManager.h"
#include "scenes/CoinsAmmountSprite.h"
#include "scenes/CoinsGiveLayer.h"
#include "scenes/ContinueLayer.h"
#include "scenes/ExitLayer.h"
#include "scenes/GameOverLayer.h"
#include "scenes/HudLayer.h"
#include "scenes/LoadingLayer.h"
#include "scenes/RatePopup.h"

namespace {

using main_scene_test::Frame;
using main_scene_test::MainSceneTest;
using main_scene_test::worldBox;

std::string windowName(ve::Size w) { return std::to_string(int(w.width)) + " x " + std::to_string(int(w.height)); }

// Writes the stored balance directly and tells no running scene, so a test calls it before open()
// or refreshes the part it looks at afterwards.
void storeCoins(int coins) { SPUserDefault::getInstance()->setIntegerForKey("coins", coins); }

// The children of `parent` at depth `z`.
std::vector<ve::Node*> childrenAt(const ve::Node* parent, int z) {
    // The parent's order of children is kept, and the side bar check relies on it to tell the left
    // bar from the right one.
    std::vector<ve::Node*> found;
    for (ve::Node* child : parent->getChildren())
        if (child->getLocalZOrder() == z) found.push_back(child);
    return found;
}

template <class T>
T* childOfType(const ve::Node* parent) {
    // Looks at direct children only and returns the first that is a T or derives from it. The null
    // result matters too: it shows that a later scene has no loading screen.
    for (ve::Node* child : parent->getChildren())
        if (auto* found = dynamic_cast<T*>(child)) return found;
    return nullptr;
}

// ---- layout ----------------------------------------------------------------

TEST_F(MainSceneTest, TheCoinCounterIsRightAlignedInTheContainerAndTheSideBarsFillTheRest) {
    for (const ve::Size window : {screens_test::kPortrait, screens_test::kThreeByFour}) {
        // A short and a long number: the counter's width differs between them, so only a counter
        // aligned on its right edge passes with both.
        for (const int coins : {7, 123456}) {
            SCOPED_TRACE(windowName(window) + ", " + std::to_string(coins) + " coins");
            storeCoins(coins);
            GameScene* s = open(window);
            const Frame f(window);

            CoinsAmmountSprite* counter = s->coinCounter();
            ASSERT_NE(counter, nullptr);
            EXPECT_EQ(counter->getParent(), s->overlay());
            EXPECT_EQ(counter->getLocalZOrder(), GameScene::kCoinCounterZ);
            EXPECT_EQ(counter->getCoinsLabel()->getString(), std::to_string(coins));
            const ve::Rect box = worldBox(counter);
            // The container is centred, so its right edge is W / 2 + cw / 2. At 600 by 800 that is
            // 525, and the margin of 22.5 leaves 502.5.
            EXPECT_NEAR(box.getMaxX(), f.W / 2 + f.cw / 2 - 0.05f * f.cw, 0.01f) << "5 % margin on the right";
            EXPECT_NEAR(box.getMidY(), f.header, 0.01f);
            EXPECT_NEAR(box.size.height, 0.04f * f.H, 0.01f);

            // Half of what the container leaves free: (600 - 450) / 2 = 75 on a window of 600 by
            // 800, and 0 where the container takes the full width.
            const float barWidth = (f.W - f.cw) / 2;
            // The colour depends on the level and the selected outfit, so it is worked out from
            // the current state and not written down as a constant.
            const ve::Color3B expected = Gameplayb2d::getGradientColor(
                Game::get_stairs_color_by_index(
                    Game::getLevelIndex(), ShopManager::getInstance()->get_item_selected(SHOP_ITEMS_CATEGORY_OUTFITS)),
                ve::Color3B::black(), 75);
            const std::vector<ve::Node*> bars = childrenAt(s, GameScene::kSideBarZ);
            // Two bars are expected on every window, even where barWidth is 0; just the check that
            // they meet the container is left out then.
            ASSERT_EQ(bars.size(), 2u);
            const float centres[] = {barWidth / 2, f.W - barWidth / 2};
            for (int side = 0; side < 2; ++side) {
                auto* bar = dynamic_cast<ve::Sprite*>(bars[side]);
                ASSERT_NE(bar, nullptr);
                // Each bar is twice the window's height and centred, so it reaches half a window
                // beyond the top and the bottom. The bars are children of the scene layer and move
                // with a shake, which therefore does not uncover their ends.
                screens_test::expectRectNear(
                    worldBox(bar), ve::Rect(centres[side] - barWidth / 2, f.H / 2 - f.H, barWidth, 2 * f.H), 0.01f);
                EXPECT_EQ(bar->getColor(), expected);
            }
            if (barWidth > 0) {
                // Nothing of the game shows beside the container.
                EXPECT_NEAR(worldBox(bars[0]).getMaxX(), f.W / 2 - f.cw / 2, 0.01f);
                EXPECT_NEAR(worldBox(bars[1]).getMinX(), f.W / 2 + f.cw / 2, 0.01f);
            }
        }
    }
}

// The HUD, the counter and the screens live on the overlay, so a shake or a
// zoom of the scene layer moves the gameplay and nothing else; each stays at
// its table's place in world points.
TEST_F(MainSceneTest, TheOverlayStaysStillWhileTheSceneLayerShakesAndZooms) {
    const ve::Size window = screens_test::kThreeByFour;
    const Frame f(window);
    GameScene* s = open(window);
    HudLayer* hud = s->hud();
    // The nodes compared have different parents, so their positions are turned into world points
    // before they can be set against the table or an earlier reading.
    auto place = [](const ve::Node* n) { return n->getParent()->convertToWorldSpace(n->getPosition()); };
    const ve::Vec2 counter = place(s->coinCounter()), shop = place(hud->getShopButton());
    app_test::expectNear(place(hud->getScoreLabel()), {f.W / 2 - f.cw / 2 + 0.05f * f.W, f.header});
    const ve::Vec2 gameplay = s->gameplay()->convertToWorldSpace(ve::Vec2());

    s->gameplay_shake_screen(3);
    s->gameplay_zoom_effect(0);
    step(3);
    // If the scene layer had not moved, the checks that the overlay's parts stayed in place would
    // prove nothing, so the test stops here in that case.
    ASSERT_NE(s->getPosition(), ve::Vec2()) << "the scene layer is shaking";
    EXPECT_NE(s->gameplay()->convertToWorldSpace(ve::Vec2()), gameplay) << "and the gameplay with it";
    app_test::expectNear(place(s->coinCounter()), counter);
    app_test::expectNear(place(hud->getShopButton()), shop);

    // This runs for more than a second, long enough for the first shake to end. It has to be over,
    // because a shake asked for while another runs is dropped and the next assertion would fail.
    toGameOver(s);
    s->gameplay_shake_screen(1);
    step(3);
    ASSERT_NE(s->getPosition(), ve::Vec2());
    GameOverLayer* over = s->gameOverLayer();
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(over->getParent(), s->overlay());
    EXPECT_EQ(over->getLocalZOrder(), GameScene::kGameOverZ);
    app_test::expectNear(place(over->getRestartButton()), {f.W / 2, f.H / 2 - 0.325f * f.ch});
    app_test::expectNear(place(over->getBestLabel()), {f.W / 2, f.H / 2 + 0.315f * f.ch});
}

// ---- reports with rules ----------------------------------------------------

TEST_F(MainSceneTest, ShakeKindsZeroAndFourDoNothingAndASecondShakeWhileOneRunsIsDropped) {
    GameScene* s = open();
    const float cw = s->getContainer()->getContentSize().width;
    // Which directions each kind moves the layer in. Kind 3 does both, and numbers outside 1 to 3
    // have to be ignored, negative ones included.
    struct Case {
        int kind;
        bool sideways, down;
    } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}, {4, false, false},
                 {-1, false, false}, {7, false, false}};
    // The offset lies between 1 and 2 percent of the container's width, with a little room for
    // rounding: 4 to 8 points when cw is 400. Sideways either sign is accepted, vertically just
    // the downward one.
    auto withinShare = [cw](float offset) { return offset >= 0.0099f * cw && offset <= 0.0201f * cw; };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        const bool moves = c.sideways || c.down;
        s->gameplay_shake_screen(c.kind);
        EXPECT_EQ(s->getNumberOfRunningActionsByTag(GameScene::kShakeTag), moves ? 1u : 0u);
        // Another shake, of the kind that moves both ways, while this one runs.
        if (moves) s->gameplay_shake_screen(3);
        // The count shows that no second action was added. That the first was not replaced shows
        // below: with kind 1 still running, a kind 3 in its place would also move the layer down.
        EXPECT_EQ(s->getNumberOfRunningActionsByTag(GameScene::kShakeTag), moves ? 1u : 0u);

        step(3);  // 0.05 s: at the far point
        const ve::Vec2 at = s->getPosition();
        if (c.sideways)
            EXPECT_TRUE(withinShare(std::fabs(at.x))) << at.x;
        else
            EXPECT_FLOAT_EQ(at.x, 0);
        if (c.down)
            EXPECT_TRUE(withinShare(-at.y)) << at.y;
        else
            EXPECT_FLOAT_EQ(at.y, 0);

        // By now the shake has ended and the layer is back at its origin, which the next case
        // needs in order to start from rest.
        seconds(0.5f);
        EXPECT_EQ(s->getNumberOfRunningActionsByTag(GameScene::kShakeTag), 0u);
        app_test::expectNear(s->getPosition(), ve::Vec2());
    }
}

// Each case owns the guns of its pages on top of the starting gun.
TEST_F(MainSceneTest, TheShopButtonPulsesWhileAnUnownedGunOfPage0_3_4Or6IsAffordable) {
    // The pairs sit on both sides of a price, one coin short and exactly enough. In the INT_MAX
    // row no amount of money helps, because each page that counts is already owned.
    struct Case {
        std::vector<int> ownedPages;
        int coins;
        bool due;
    } cases[] = {
        {{}, 249, false},          {{}, 250, true},              // page 0 at 250
        {{0}, 499, false},         {{0}, 500, true},             // page 4 at 500
        {{0, 4}, 749, false},      {{0, 4, 6}, 750, true},       // page 3 at 750
        {{0, 3, 4}, 749, false},   {{0, 3, 4}, 750, true},       // page 6 at 750
        {{0, 3, 4, 6}, INT_MAX, false},                          // pages 1, 2, 5 and 7 never count
        {{}, -5, false},
    };
    for (const Case& c : cases) {
        std::string pages;
        for (int p : c.ownedPages) pages += std::to_string(p) + " ";
        SCOPED_TRACE("pages owned: " + pages + "coins " + std::to_string(c.coins));
        // A fresh shop record: the starting gun only.
        ASSERT_TRUE(velvo_test::waitForFileWrites());
        // Done after the pending writes have finished, since a late one could bring the file back.
        // With no file to read, preload leaves the record of a new player, so purchases do not
        // carry over from case to case.
        std::filesystem::remove(inFolder(ShopDataModel::FILE_NAME));
        ShopManager::getInstance()->preload();
        for (int page : c.ownedPages)
            for (SHOP_ITEM gun : Shop::get_guns(SHOP_PAGE_TYPE(page))) ShopManager::getInstance()->set_item_purchase(gun);
        // Takes the balance as an argument and needs no scene, so these cases run without opening
        // one.
        EXPECT_EQ(GameScene::gunstore_pulse_due(c.coins), c.due);
    }
}

TEST_F(MainSceneTest, TheShopButtonBeatsFromItsRestingScaleAndSettlesWhenNothingIsAffordable) {
    // 300 coins are enough for page 0, whose limit is 250. They are stored before open() so that
    // the pulse is already running on the new scene.
    storeCoins(300);
    GameScene* s = open();
    SPButton* shop = s->hud()->getShopButton();
    // The button's scale is not 1 at rest: it is whatever makes the picture 0.2 cw wide. The pulse
    // has to multiply this scale, so the limits below are shares of it.
    const float rest = 0.2f * s->getContainer()->getContentSize().width / shop->getContentSize().width;
    ASSERT_NE(shop->getActionByTag(GameScene::kPulseTag), nullptr) << "300 coins afford a gun of page 0";
    float lowest = 1e9f, highest = 0;
    // 60 frames are one second, enough for the scale to be seen near its peak and back at rest.
    for (int i = 0; i < 60; ++i) {
        step();
        lowest = std::min(lowest, shop->getScale());
        highest = std::max(highest, shop->getScale());
    }
    // The pair is eased as one, steepest at its turn, which frames sample only near.
    EXPECT_LE(highest, 1.175f * rest + 1e-4f);
    EXPECT_GE(highest, 1.15f * rest);
    EXPECT_NEAR(lowest, rest, 0.002f * rest);
    s->refresh_gunstore_button_animation();
    EXPECT_EQ(shop->getNumberOfRunningActionsByTag(GameScene::kPulseTag), 1u) << "a running pulse is not restarted";

    storeCoins(10);
    s->refresh_gunstore_button_animation();
    EXPECT_EQ(shop->getActionByTag(GameScene::kPulseTag), nullptr);
    // Stopping the action alone would leave the button at whatever size the beat had reached, so
    // the resting scale has to be set again.
    EXPECT_FLOAT_EQ(shop->getScale(), rest);
}

// Every completed level counts the pacing down and brings a new scene; with
// the starting gun alone each turn of the popup is put off to three levels
// later, and once a second gun is owned the popup comes when its turn does.
TEST_F(MainSceneTest, WithOnlyTheStartingGunTheRatePopupNeverShowsAndItsCounterGoesBackToThree) {
    // At 0 the popup's turn is due in the very first scene, so the first postponement happens
    // there.
    RatePopup::set_rate_delay_counter(0);
    GameScene* s = open();
    int putOff = 0;
    for (int level = 0; level < 9; ++level) {
        SCOPED_TRACE("scene " + std::to_string(level));
        EXPECT_EQ(s->ratePopup(), nullptr);
        // Adds 1 when the scene has just put the counter back to 3. It then reads 2, 1 and 3
        // again, so scenes 0, 3 and 6 count, which makes three in nine.
        putOff += RatePopup::get_rate_delay_counter() == 3;
        // Holding the old scene keeps its memory in use, so the new scene cannot get the same
        // address and be mistaken for it in the comparison below.
        const ve::RefPtr<GameScene> old(s);
        s->gameplay_level_completed();
        seconds(0.5f);  // the fade via black
        ASSERT_NE(running(), old.get());
        s = running();
    }
    EXPECT_EQ(putOff, 3) << "the counter went back to 3 at every third scene";

    ShopManager::getInstance()->set_item_purchase(SHOP_ITEM(10));
    int scenes = 0;
    // The last scene has put the counter back to 3, so three more levels bring it to 0. The limit
    // of four ends the loop if the popup never comes, and the assertion after it then fails.
    while (!s->ratePopup() && scenes++ < 4) {
        const ve::RefPtr<GameScene> old(s);
        s->gameplay_level_completed();
        seconds(0.5f);
        ASSERT_NE(running(), old.get());
        s = running();
    }
    ASSERT_NE(s->ratePopup(), nullptr) << "with two guns the popup's turn comes within three levels";
    EXPECT_EQ(s->ratePopup()->getParent(), s->overlay());
    EXPECT_EQ(s->ratePopup()->getLocalZOrder(), GameScene::kRatePopupZ);
    // Once it has been shown, the popup waits for ten levels, not for the three of a postponed
    // turn.
    EXPECT_EQ(RatePopup::get_rate_delay_counter(), 10);
}

// ---- rewarded videos -------------------------------------------------------

// Types 2, 3 and 5 are watched from the menu's screens, type 4 from the
// game-over screen (its video button); each report is delivered by the device.
TEST_F(MainSceneTest, VideoReportsPayWhereDueAfterAQuarterSecondAndAskForTheNextVideo) {
    struct Case {
        WATCH_VIDEO_TYPE type;
        WATCH_VIDEO_STATE state;
        int coins;       // paid
        bool shopPulse;  // the HUD's shop button is refreshed (and 265 coins afford a gun)
    } cases[] = {
        {WATCH_VIDEO_TYPE_SHOP, WATCH_VIDEO_STATE_WATCHED, 35, true},
        {WATCH_VIDEO_TYPE_SHOP, WATCH_VIDEO_STATE_CLOSED, 0, false},
        {WATCH_VIDEO_TYPE_SHOP, WATCH_VIDEO_STATE_AVAILABLE, 0, false},
        {WATCH_VIDEO_TYPE_REWARD_SPIN_AGAIN, WATCH_VIDEO_STATE_WATCHED, 0, false},
        {WATCH_VIDEO_TYPE_REWARD_SPIN_AGAIN, WATCH_VIDEO_STATE_CLOSED, 0, false},
        {WATCH_VIDEO_TYPE_REWARD_SPIN_AGAIN, WATCH_VIDEO_STATE_AVAILABLE, 0, false},
        {WATCH_VIDEO_TYPE_GAMEOVER_COINS, WATCH_VIDEO_STATE_WATCHED, 35, false},
        {WATCH_VIDEO_TYPE_GAMEOVER_COINS, WATCH_VIDEO_STATE_CLOSED, 0, false},
        {WATCH_VIDEO_TYPE_GAMEOVER_COINS, WATCH_VIDEO_STATE_AVAILABLE, 0, false},
        {WATCH_VIDEO_TYPE_OUTFITS, WATCH_VIDEO_STATE_WATCHED, 35, true},
        {WATCH_VIDEO_TYPE_OUTFITS, WATCH_VIDEO_STATE_CLOSED, 0, false},
        {WATCH_VIDEO_TYPE_OUTFITS, WATCH_VIDEO_STATE_AVAILABLE, 0, false},
    };
    const Frame f(screens_test::kPortrait);
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + ", state " + std::to_string(c.state));
        const bool ending = c.state != WATCH_VIDEO_STATE_AVAILABLE;
        const bool gameOver = c.type == WATCH_VIDEO_TYPE_GAMEOVER_COINS;
        // 230 is below the 250 that the cheapest counted gun needs and 265 is above it, so the
        // shop button can pulse only after the 35 coins are paid.
        storeCoins(230);
        device->videoAvailable = true;
        GameScene* s = open();
        if (gameOver) toGameOver(s);
        GameOverLayer* over = s->gameOverLayer();
        SPButton* video = over ? over->getVideoButton() : nullptr;
        if (gameOver) {
            ASSERT_TRUE(video && video->isVisible()) << "a video is ready: the screen offers it";
        }
        // Opening the scene may already have called the device, so the counts start afresh here.
        device->clearCalls();
        if (ending && gameOver) {
            tapOn(video);
            EXPECT_FALSE(video->isActive());
        } else if (ending) {
            AdManager::getInstance()->show_VideoAd(c.type);
        }
        // From here on the device has none ready, so a fetch goes to it.
        device->videoAvailable = false;
        if (!ending) {
            if (video) video->setActive(false);  // as after a spent offer
            AdManager::getInstance()->fetch_VideoAd(c.type);
        }
        EXPECT_EQ(device->count("showHeyzapVideoAdWithCallBack"), ending ? 1 : 0);
        EXPECT_EQ(events()->isEnabled(), !ending) << "no tap reaches the game while a video plays";
        // In the AVAILABLE cases the test has just asked for a video itself. Taking the count now
        // leaves that request out, so only a fetch caused by the report is counted.
        const int fetchesBefore = device->count("fetchHeyzapVideoAd");

        PlatformManager::heyzapVideoCompleted("", c.state);
        // The reward is due after 0.25 s. At 0.2 s nothing may have been paid yet, and at 0.3 s it
        // must be there.
        step(12);  // 0.2 s
        EXPECT_EQ(Game::getCoins(), 230);
        EXPECT_EQ(s->coinsGivenLayer(), nullptr);
        step(6);   // 0.3 s
        EXPECT_EQ(Game::getCoins(), 230 + c.coins);
        EXPECT_EQ(s->coinsGivenLayer() != nullptr, c.coins > 0);
        EXPECT_EQ(s->coinCounter()->getCoinsLabel()->getString(), std::to_string(230 + c.coins));
        EXPECT_TRUE(events()->isEnabled());
        EXPECT_EQ(device->count("fetchHeyzapVideoAd") - fetchesBefore, ending ? 1 : 0) << "the next video is asked for";
        if (gameOver) {
            EXPECT_EQ(video->isVisible(), !ending) << "a spent or failed offer goes";
            if (!ending) {
                EXPECT_TRUE(video->isActive()) << "a video is ready again";
            }
        } else {
            // A pulse is expected only for the shop and outfit videos that were watched; the spin
            // reward pays no coins here and leaves the button alone.
            EXPECT_EQ(s->hud()->getShopButton()->getActionByTag(GameScene::kPulseTag) != nullptr, c.shopPulse);
        }
        if (c.coins > 0) {
            EXPECT_EQ(s->coinsGivenLayer()->getParent(), s->overlay());
            EXPECT_EQ(s->coinsGivenLayer()->getLocalZOrder(), GameScene::kCoinsGivenZ);
            seconds(2.5f);
            EXPECT_EQ(s->coinsGivenLayer(), nullptr) << "the burst removes itself";
            // The balance on the counter has changed by now, and its right edge still has to keep
            // the same margin.
            EXPECT_NEAR(worldBox(s->coinCounter()).getMaxX(), f.W / 2 + f.cw / 2 - 0.05f * f.cw, 0.01f);
        }
        device->clearCalls();
    }
}

// Touches come back with the report, so the player may restart before the
// reward's quarter second is up: the coins are paid before the scene goes.
TEST_F(MainSceneTest, AVideoWatchedJustBeforeARestartStillPaysOnce) {
    storeCoins(230);
    device->videoAvailable = true;
    GameScene* s = open();
    toGameOver(s);
    tapOn(s->gameOverLayer()->getVideoButton());
    PlatformManager::heyzapVideoCompleted("", WATCH_VIDEO_STATE_WATCHED);
    // A single frame, far less than the quarter second, so the reward is still outstanding when
    // the restart button is tapped.
    step();
    ASSERT_TRUE(events()->isEnabled());
    tapOn(s->gameOverLayer()->getRestartButton());
    seconds(1);
    GameScene* next = running();
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->gameOverLayer()) << "a fresh scene";
    // 230 would mean that the reward was lost with the old scene, and 300 that it was paid twice.
    EXPECT_EQ(Game::getCoins(), 265);
    EXPECT_EQ(next->coinCounter()->getCoinsLabel()->getString(), "265");
}

// ---- the loading screen ----------------------------------------------------

TEST_F(MainSceneTest, TheLoadingScreenCoversTheFirstMenuOfALaunchForThreeSeconds) {
    // The fixture marks the loading screen as shown for the other tests; this one takes that back
    // to act as a fresh launch.
    Game::getInstance()->setDidShowLoading(false);
    GameScene* s = open();
    LoadingLayer* loading = childOfType<LoadingLayer>(s->overlay());
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->getLocalZOrder(), GameScene::kLoadingZ);
    // The flag is set as soon as the scene opens and not when the loading screen ends, so a scene
    // made in between would come without it.
    EXPECT_TRUE(Game::getInstance()->getDidShowLoading());
    // The layer removes itself after 3 s. This reference keeps it alive so that its missing parent
    // can still be read afterwards.
    ve::RefPtr<LoadingLayer> keep(loading);

    tapToStart();
    EXPECT_FALSE(s->started()) << "the loading screen swallows the tap";
    // Just short of the end, in the short time when the cover is partly transparent; the 0.15 s
    // further down carry the clock past 3 s.
    seconds(2.88f);
    // The backdrop has gone and the cover is fading: the menu shows from under it.
    ve::Sprite* cover = loading->getBg();
    EXPECT_FALSE(loading->getBackdrop()->isVisible());
    EXPECT_GT(cover->getOpacity(), 0);
    EXPECT_LT(cover->getOpacity(), 255);
    EXPECT_TRUE(s->hud()->getTapLabel()->getParent() && s->hud()->getTapLabel()->isVisible());
    EXPECT_EQ(loading->getParent(), s->overlay());
    seconds(0.15f);
    EXPECT_EQ(loading->getParent(), nullptr) << "gone after 3 s";
    tapToStart();
    EXPECT_TRUE(s->started());

    // Later scenes of the same launch come without it.
    GameScene* next = open();
    EXPECT_EQ(childOfType<LoadingLayer>(next->overlay()), nullptr);
}

// ---- bad data ----------------------------------------------------------------

TEST_F(MainSceneTest, StoredBestScoresAndCoinsOfAnyKindShowAsTheStoreReadsThem) {
    const Frame f(screens_test::kPortrait);
    // Negative numbers, both ends of the int range, values beyond it and text that is no number or
    // only starts like one.
    for (const char* text : {"-5", "99999999999", "-99999999999", "abc", "", "2147483647", "-2147483648", "1e9"}) {
        SCOPED_TRACE(std::string("stored \"") + text + "\"");
        SPUserDefault* store = SPUserDefault::getInstance();
        store->setStringForKey("score_0", text);
        store->setStringForKey("coins", text);
        GameScene* s = open();
        // The expected text comes from the game's own reading of the store. The test therefore
        // fixes no value for bad text, only that the labels agree with what the game uses.
        EXPECT_EQ(s->hud()->getBestLabel()->getString(), "BEST: " + std::to_string(Game::getScore(0)));
        EXPECT_EQ(s->coinCounter()->getCoinsLabel()->getString(), std::to_string(Game::getCoins()));
        EXPECT_NEAR(worldBox(s->coinCounter()).getMaxX(), f.W / 2 + f.cw / 2 - 0.05f * f.cw, 0.01f);

        // With 2147483647 stored the balance is already the largest int, so adding this coin and
        // the 35 after it would overflow a plain sum.
        s->gameplay_collect_coin();
        s->give_coins_from_settings(35, 0);
        toGameOver(s);
        ASSERT_NE(s->gameOverLayer(), nullptr);
        EXPECT_EQ(s->gameOverLayer()->getBestLabel()->getString(), std::to_string(Game::getScore(0)));
        EXPECT_EQ(s->coinCounter()->getCoinsLabel()->getString(), std::to_string(Game::getCoins()));
        EXPECT_GE(Game::getCoins(), 0) << "a grant never wraps the balance";
    }
}

// Every file of the pack but `missing`, as links, under `root`.
void linkPackWithout(const std::filesystem::path& root, const std::string& missing) {
    namespace fs = std::filesystem;
    // A link with a relative target is resolved from the link's own folder, so the pack's path has
    // to be absolute for the links to work under root.
    const fs::path pack(VELVO_DEFAULT_RESOURCES);
    // A folder is visited before its contents, so it exists under root by the time the links
    // inside it are made.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(pack)) {
        const fs::path relative = fs::relative(entry.path(), pack);
        if (entry.is_directory())
            fs::create_directories(root / relative);
        else if (relative.generic_string() != missing)
            fs::create_symlink(entry.path(), root / relative);
    }
}

TEST_F(MainSceneTest, AMissingPictureGivesAnEmptyNodeOneLogLineAndOneMiss) {
    enum class Where { Menu, GameOver, Continue, ExitDialog };
    // The node is found by a function because its scene does not exist until the case runs. Each
    // lambda states ve::Node* as its return type, without which it would not convert to this
    // pointer type.
    struct Case {
        const char* picture;
        Where where;
        ve::Node* (*node)(GameScene*);
    } cases[] = {
        {"logo_0.png", Where::Menu, [](GameScene* s) -> ve::Node* { return s->hud()->getLogo(); }},
        {"menu/gun_store.png", Where::Menu, [](GameScene* s) -> ve::Node* { return s->hud()->getShopButton(); }},
        {"menu/black_list.png", Where::Menu, [](GameScene* s) -> ve::Node* { return s->hud()->getBossListButton(); }},
        {"leaderboards.png", Where::Menu, [](GameScene* s) -> ve::Node* { return s->hud()->getLeaderboardsButton(); }},
        {"coin3.png", Where::Menu, [](GameScene* s) -> ve::Node* { return s->coinCounter()->getCoinSprite(); }},
        {"gameover/restart.png", Where::GameOver,
         [](GameScene* s) -> ve::Node* { return s->gameOverLayer()->getRestartButton(); }},
        {"gameover/money.png", Where::GameOver,
         [](GameScene* s) -> ve::Node* { return s->gameOverLayer()->getVideoButton(); }},
        {"continue/continue_button_free.png", Where::Continue,
         [](GameScene* s) -> ve::Node* { return s->continueLayer()->getContinueButton(); }},
        {"exit/popup.png", Where::ExitDialog, [](GameScene* s) -> ve::Node* { return s->exitLayer()->getPanel(); }},
        {"exit/yes.png", Where::ExitDialog, [](GameScene* s) -> ve::Node* { return s->exitLayer()->getYesButton(); }},
    };
    ve::FileUtils* files = ve::FileUtils::getInstance();
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        // Each case has its own folder, since creating a link that already exists would fail.
        const std::filesystem::path root = std::filesystem::path(folderPath()) / ("pack" + std::to_string(index++));
        linkPackWithout(root, c.picture);
        // A texture still cached from an earlier case would be used without looking for the file,
        // and the miss would not occur.
        ve::TextureCache::getInstance()->removeAllTextures();
        files->setResourceRoots({root.string()});
        files->clearMisses();
        velvo_test::LogCapture log;

        GameScene* s = open();
        // The missing picture is asked for only when its screen is built, so each case first has
        // to bring that screen up.
        switch (c.where) {
        case Where::Menu: break;
        case Where::GameOver: toGameOver(s); break;
        case Where::Continue:
            tapToStart();
            // The kills decide which screen follows: with the fixture's 0 the game-over screen
            // comes, with 5 the offer to continue. The loop does not set the number back; the
            // cases after this one need only the exit dialog.
            Game::getInstance()->setKilled_enemies_count_before_gameover(5);
            s->gameplay_gameover(false);
            seconds(1.1f);
            break;
        case Where::ExitDialog: events()->dispatchKey(ve::KeyCode::Back); break;
        }
        ve::Node* node = c.node(s);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getContentSize(), ve::Size()) << "an empty node in its place";
        // Compares the whole list, so a second missing file fails the check as much as a repeated
        // entry for the same one.
        EXPECT_EQ(files->getMisses(), std::vector<std::string>{c.picture});
        EXPECT_EQ(log.countContaining("missing file"), 1u) << log.all();
        EXPECT_EQ(log.countContaining(c.picture), 1u);
        tapOn(node);  // nothing to hit, nothing breaks
        step();
        // The scene goes before the next case removes the textures and changes the folder that
        // files are read from.
        director()->end();
        files->clearMisses();
    }
    // The cache and the resource roots belong to the whole process, so they are put back for the
    // tests that run after this one.
    ve::TextureCache::getInstance()->removeAllTextures();
    files->setResourceRoots({VELVO_DEFAULT_RESOURCES});
}

} // namespace
