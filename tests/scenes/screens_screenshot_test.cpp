// A picture of every screen over a stand-in for the gameplay, at the window's
// 450 × 800 and in a 3:4 window, saved under the build folder
// ("screens/<screen>_<w>x<h>.png") for a person to look at. Each check hides
// one part the player must see and asserts that the picture changes where
// the layout puts it.
#include <functional>
#include <string>
#include <vector>

#include "core/Game.h"
#include "engine/render/Label.h"
#include "scenes/CoinsAmmountSprite.h"
#include "scenes/CoinsGiveLayer.h"
#include "scenes/ContinueLayer.h"
#include "scenes/ExitLayer.h"
#include "scenes/GameOverLayer.h"
#include "scenes/HudLayer.h"
#include "scenes/LoadingLayer.h"
#include "scenes/RatePopup.h"
#include "scenes/ShareLayer.h"
#include "screens_fixture.h"

namespace {

using screens_test::ScreenTest;

// The name is the first part of the picture's file name, so two entries must not share one. The
// node that build returns has to stay on the scene, because the test reads its place and hides it
// later.
struct Shot {
    const char* name;
    // Builds the screen on the scene and answers the part to probe.
    std::function<ve::Node*(ve::Scene*)> build;
    // The part is located and drawn only after this time, so it must be long enough for the part
    // to have appeared.
    float seconds;  // of play before the picture
};

// Something under the screens, as the gameplay would be: a lit band over dark.
void standIn(ve::Scene* scene) {
    // Taken from the scene rather than from a constant, so the backdrop fills both window shapes.
    const ve::Size size = scene->getContentSize();
    ve::Sprite* back = ve::Sprite::create();
    back->setTextureRect(ve::Rect(0, 0, size.width, size.height));
    back->setColor(ve::Color3B(58, 70, 96));
    back->setAnchorPoint({0, 0});
    // The negative depths keep the backdrop under the game-over screens, which are added without a
    // depth of their own; the band at -9 still lies over the back at -10.
    scene->addChild(back, -10);
    ve::Sprite* band = ve::Sprite::create();
    // A quarter of the height: 200 points in the 800 high window.
    band->setTextureRect(ve::Rect(0, 0, size.width, 0.25f * size.height));
    band->setColor(ve::Color3B(190, 120, 70));
    band->setAnchorPoint({0, 0});
    scene->addChild(band, -9);
}

const std::vector<Shot>& shots() {
    // Built once and used for both windows. The builders capture nothing and create new nodes at
    // each call, so no node passes from one picture to the next.
    static const std::vector<Shot> all = {
        {"hud_menu",
         [](ve::Scene* scene) -> ve::Node* {
             // Some of each kind owned, so that the fills show.
             for (int item = 1; item <= 30; ++item) ShopManager::getInstance()->set_item_purchase(SHOP_ITEM(item));
             for (int item = 10001; item <= 10020; ++item)
                 ShopManager::getInstance()->set_item_purchase(SHOP_ITEM(item));
             // Created after the purchases above, so that whatever the HUD reads while it is built
             // already counts them.
             HudLayer* hud = HudLayer::create();
             scene->addChild(hud, 100);
             CoinsAmmountSprite* coins = CoinsAmmountSprite::createWithHeight(0.04f * hud->getContentSize().height);
             coins->setLabelOnRight(true);
             coins->setCoins(1234, false);
             const ContainerLayout l = hud->layout();
             // Half the counter's width is taken off so that its right edge, not its middle, ends
             // 0.05 of the container's width inside the container. With a container 450 wide in a
             // 450 window that edge is at 225 + 225 - 22.5 = 427.5.
             coins->setPosition(l.screen().width / 2 + l.cw(0.5f) - l.cw(0.05f) - coins->getContentSize().width / 2,
                                l.headerRow());
             scene->addChild(coins, 140);
             return hud->getShopButton();
         },
         1.0f},
        {"hud_boss",
         [](ve::Scene* scene) -> ve::Node* {
             HudLayer* hud = HudLayer::create();
             scene->addChild(hud, 100);
             // The run is started before the score and the hearts are set, so the picture shows
             // the HUD in play and not the menu.
             hud->on_gameplay_start();
             hud->change_score_label(57);
             hud->enable_boss_hearts_indicator(10, ENEMY_TYPE(20003));
             return hud->getSkull();
         },
         3.0f},
        {"gameover",
         [](ve::Scene* scene) -> ve::Node* {
             GameOverLayer* over = GameOverLayer::create();
             scene->addChild(over);
             over->animateOnEnter(GameOverInfo{120, 3, 340});
             over->showFollowUp(GameOverLayer::FollowUp::Video);
             return over->getRestartButton();
         },
         1.0f},
        {"gameover_promotion",
         [](ve::Scene* scene) -> ve::Node* {
             GameOverLayer* over = GameOverLayer::create();
             scene->addChild(over);
             over->animateOnEnter(GameOverInfo{3, 0, 340});
             // The follow-up decides which part of the screen is probed: the restart button in the
             // entry before, the promotion button here.
             over->showFollowUp(GameOverLayer::FollowUp::Promotion);
             over->setPromotion(10);
             return over->getPromotionButton();
         },
         1.0f},
        {"continue",
         [](ve::Scene* scene) -> ve::Node* {
             ContinueLayer* offer = ContinueLayer::create();
             scene->addChild(offer, 500);
             offer->prepare();
             return offer->getContinueButton();
         },
         2.5f},
        {"loading",
         [](ve::Scene* scene) -> ve::Node* {
             LoadingLayer* loading = LoadingLayer::create();
             scene->addChild(loading, 99999);
             return loading->getLogo();
         },
         1.0f},
        {"exit",
         [](ve::Scene* scene) -> ve::Node* {
             ExitLayer* exit = ExitLayer::create();
             scene->addChild(exit, 9999);
             exit->prepare("QUIT THE GAME?");
             return exit->getYesButton();
         },
         0.1f},
        {"rate",
         [](ve::Scene* scene) -> ve::Node* {
             RatePopup* rate = RatePopup::create();
             scene->addChild(rate, 900);
             rate->animateOnEnter();
             return rate->getSureButton();
         },
         1.0f},
        {"coins_given",
         [](ve::Scene* scene) -> ve::Node* {
             CoinsGiveLayer* given = CoinsGiveLayer::create();
             scene->addChild(given, 139);
             // The burst goes away by itself after a while, so this picture is taken early, 0.6
             // seconds in.
             given->prepare(35);
             return given->getCoin();
         },
         0.6f},
        {"share",
         [](ve::Scene* scene) -> ve::Node* {
             // The card takes its score when it is prepared, so the score has to be stored first.
             Game::setScore(1234, 0);
             ShareLayer* share = ShareLayer::create();
             scene->addChild(share, 800);
             share->prepare();
             return share->getShareButton();
         },
         1.0f},
    };
    return all;
}

class Screenshots : public ScreenTest, public ::testing::WithParamInterface<ve::Size> {};

// A failed ASSERT ends the remaining pictures of this window, while a failed EXPECT lets the loop
// go on to the next screen.
TEST_P(Screenshots, EveryScreenDrawsItsPartsWhereTheLayoutPutsThem) {
    const ve::Size window = GetParam();
    for (const Shot& shot : shots()) {
        // Gives, for example, "hud_menu_450x800".
        const std::string name =
            std::string(shot.name) + "_" + std::to_string(int(window.width)) + "x" + std::to_string(int(window.height));
        SCOPED_TRACE(name);
        useScreen(window);
        // Needs the scene at its final size, so it follows the choice of window.
        standIn(scene);
        ve::Node* probe = shot.build(scene);
        ASSERT_NE(probe, nullptr);
        seconds(shot.seconds);
        // Read after the wait, so it is the place the part has in the picture and not where it
        // began.
        const ve::Vec2 at = placeOf(probe);
        auto shown = render(name);
        ASSERT_TRUE(shown);
        // No time is played between the two pictures, so hiding the part is the only change made
        // between them.
        probe->setVisible(false);
        auto hidden = render();
        EXPECT_GE(at.x, 0);
        EXPECT_LT(at.x, window.width);
        EXPECT_GE(at.y, 0);
        EXPECT_LT(at.y, window.height);
        int differing = 0;
        // A small cross around the part's middle: labels on pictures may
        // match the backdrop at one pixel, not at all nine.
        for (int dx = -4; dx <= 4; dx += 4)
            for (int dy = -4; dy <= 4; dy += 4) {
                // The offsets -4, 0 and 4 on both axes give nine points in a square 8 points wide.
                const ve::Vec2 p(at.x + float(dx), at.y + float(dy));
                const ve::Color4B a = pixelAt(*shown, p), b = pixelAt(*hidden, p);
                // Opacity is left out: only a change of visible colour counts.
                differing += (a.r != b.r || a.g != b.g || a.b != b.b) ? 1 : 0;
            }
        // Up to four of the nine points may happen to match what lies behind the part.
        EXPECT_GE(differing, 5) << "the probed part does not show at (" << at.x << ", " << at.y << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, Screenshots,
                         ::testing::Values(screens_test::kPortrait, screens_test::kThreeByFour),
                         [](const ::testing::TestParamInfo<ve::Size>& info) {
                             // The test framework allows only letters, digits and underscores in
                             // these names, so the sizes are cut to whole numbers; a decimal point
                             // would be refused.
                             return std::to_string(int(info.param.width)) + "x" +
                                    std::to_string(int(info.param.height));
                         });

} // namespace
