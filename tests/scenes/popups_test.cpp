// The small popups: the exit dialog over the menu, the rate popup and its
// pacing, and the coins-given burst.
#include <cmath>
#include <string>

#include "core/SPUserDefault.h"
#include "scenes/CoinsGiveLayer.h"
#include "scenes/ExitLayer.h"
#include "scenes/RatePopup.h"
#include "screens_fixture.h"

namespace {

using screens_test::ScreenTest;

// Checks three popups, each put on the screen by the fixture's show, started with prepare or
// animateOnEnter, and then moved on by stepped time and taps. The popups report through callbacks,
// which the tests fill with recorders; the exit dialog and the coin burst are taken off the screen
// by those callbacks. Layout is checked as fractions of the container or the panel, with widths
// read from bounding boxes so that a node's scale counts. The rate tests also work on a pacing
// counter and a rated flag that are static to RatePopup, so the order of their steps matters.
float widthOf(const ve::Node* node) { return node->getBoundingBox().size.width; }

class ExitTest : public ScreenTest {};

// Two counters watch for leaks: belowTaps for the button under the dialog and fellThrough for
// touches that nothing took. The three points are the middle, where that button lies, and two
// opposite corners.
TEST_F(ExitTest, TheDialogSwallowsEveryTapBelowItAndReportsYesAndNo) {
    int* fellThrough = catchFallThrough();
    // A button of the game below the dialog, as the menu's would be.
    SPButton* below = SPButton::createWithSize({200, 200});
    below->setPosition(225, 400);
    int belowTaps = 0;
    below->setVoidTouchDownCallback([&belowTaps] { ++belowTaps; });
    scene->addChild(below);
    ExitLayer* exit = show(ExitLayer::create(), 9999);
    exit->prepare("QUIT THE GAME?");
    step();
    std::string heard;
    exit->onYes = [&heard] { heard += "yes "; };
    exit->onNo = [&heard, exit] {
        heard += "no ";
        // The dialog leaves the tree from inside its own callback, so it must cope with being
        // removed while it reports. The last tap depends on this: the same point that was
        // swallowed before now reaches the button.
        exit->removeFromParent();  // as the scene closes it
    };
    for (const ve::Vec2 at : {ve::Vec2(225, 400), ve::Vec2(10, 10), ve::Vec2(440, 790)}) tap(at);
    EXPECT_EQ(belowTaps, 0);
    EXPECT_EQ(*fellThrough, 0);
    // Answering yes does not close the dialog by itself, which is why the no button can still be
    // tapped afterwards. One string collects both answers and so checks their order as well as
    // their number.
    tapOn(exit->getYesButton());
    tapOn(exit->getNoButton());
    EXPECT_EQ(heard, "yes no ");
    tap({225, 400});
    EXPECT_EQ(belowTaps, 1) << "once closed the game below hears taps again";
}

TEST_F(ExitTest, ThePanelCarriesTheQuestionAndTwoEqualButtons) {
    for (const ve::Size window : {screens_test::kPortrait, screens_test::kThreeByFour}) {
        useScreen(window);
        // The width is capped at 9/16 of the height, so a wide window does not stretch the panel.
        // A 600 by 800 window gives min(600, 450) = 450 and a panel 315 wide.
        const float cw = std::min(window.width, 0.5625f * window.height);
        ExitLayer* exit = show(ExitLayer::create());
        exit->prepare("EXIT TO MENU?");
        ve::Sprite* panel = exit->getPanel();
        app_test::expectNear(panel->getPosition(), {0.5f * window.width, 0.52f * window.height});
        EXPECT_NEAR(widthOf(panel), 0.7f * cw, 1e-3);
        const ve::Size own = panel->getContentSize();
        // Places are in the panel's own coordinates. Centred on 0.3 and 0.7 with a width of 0.335,
        // the buttons span about 0.13 to 0.47 and 0.53 to 0.87 of the panel, equal margins with a
        // gap between.
        for (const auto& [button, x] : {std::pair{exit->getYesButton(), 0.3f}, {exit->getNoButton(), 0.7f}}) {
            EXPECT_EQ(button->getParent(), panel);
            app_test::expectNear(button->getPosition(), {x * own.width, 0.4f * own.height});
            EXPECT_NEAR(widthOf(button), 0.335f * own.width, 1e-3);
        }
        EXPECT_EQ(exit->getQuestion()->getString(), "EXIT TO MENU?");
        EXPECT_FLOAT_EQ(exit->getQuestion()->getFontSize(), 0.15f * own.height);
        app_test::expectNear(exit->getQuestion()->getPosition(), {0.5f * own.width, 0.8f * own.height});
        EXPECT_EQ(exit->getBg()->getOpacity(), 150);
    }
}

class RateTest : public ScreenTest {};

TEST_F(RateTest, ThePanelPopsInWithItsButtonsSideBySideAndCentred) {
    int* fellThrough = catchFallThrough();
    RatePopup* rate = show(RatePopup::create(), 900);
    rate->animateOnEnter();
    ve::Sprite* panel = rate->getPanel();
    EXPECT_FLOAT_EQ(panel->getScale(), 0);
    // Long enough for the pop-in to finish; the sizes below are checked at full scale, while the
    // panel starts at scale 0.
    seconds(0.4f);
    const float cw = 450;
    EXPECT_NEAR(widthOf(panel), 0.7f * cw, 1e-3);
    EXPECT_EQ(rate->getBg()->getOpacity(), 191);
    EXPECT_EQ(panel->getParent(), rate->getContainer());
    // 796.5 is 1.77 times the width of 450, the height of the container that the panel is placed
    // in, so the panel sits about 438 up.
    app_test::expectNear(panel->getPosition(), {0.5f * cw, 0.55f * 796.5f});

    const ve::Size own = panel->getContentSize();
    const ve::Rect no = rate->getNoThanksButton()->getBoundingBox();
    const ve::Rect sure = rate->getSureButton()->getBoundingBox();
    EXPECT_NEAR(sure.getMinX() - no.getMaxX(), 0.05f * own.width, 1e-3) << "the gap between them";
    // Equal margins mean that the left edge of one button and the right edge of the other add up
    // to the panel's width. On a panel 400 wide, a left edge at 30 asks for a right edge at 370.
    EXPECT_NEAR(no.getMinX() + sure.getMaxX(), own.width, 1e-3) << "the pair centred on the panel";
    for (const ve::Rect& box : {no, sure}) {
        EXPECT_NEAR(box.size.height, 0.215f * own.height, 1e-3);
        EXPECT_NEAR(box.getMidY(), 0.2f * own.height, 1e-3);
    }

    std::string heard;
    rate->onNoThanks = [&heard] { heard += "no "; };
    rate->onSure = [&heard] { heard += "sure "; };
    tapOn(rate->getNoThanksButton());
    tapOn(rate->getSureButton());
    // A tap in the corner, off both buttons, must neither count as an answer nor reach what lies
    // below.
    tap({5, 5});
    EXPECT_EQ(heard, "no sure ");
    EXPECT_EQ(*fellThrough, 0);
}

// The popup is due when the counter is at zero or below, a second gun is owned, the player has not
// rated and the boss list is closed; asking then also sets the counter to 10. A rated flag or an
// open boss list leaves the counter at 0, while owning one gun sets it to 3.
TEST_F(RateTest, ThePopupWaitsItsTurnAndNeverComesWhileOnlyTheStartingGunIsOwned) {
    struct Case {
        int counter;
        bool moreGuns, rated, bossList;
        bool due;
        int counterAfter;
    } cases[] = {
        {5, true, false, false, false, 5},   // not yet
        {1, true, false, false, false, 1},
        {0, false, false, false, false, 3},  // the starting gun alone: wait three more levels
        {0, true, false, false, true, 10},
        {-2, true, false, false, true, 10},
        {0, true, true, false, false, 0},    // rated already
        {0, true, false, true, false, 0},    // the boss list is open
    };
    // The cases with the starting gun alone first, then with a second gun bought.
    for (const bool moreGuns : {false, true}) {
        // The purchase stays for the rest of the test, so the one-gun cases have to run before it.
        if (moreGuns) ShopManager::getInstance()->set_item_purchase(SHOP_ITEM(10));
        for (const Case& c : cases) {
            if (c.moreGuns != moreGuns) continue;
            SCOPED_TRACE("counter " + std::to_string(c.counter) + (c.moreGuns ? ", two guns" : ", one gun") +
                         (c.rated ? ", rated" : "") + (c.bossList ? ", boss list" : ""));
            RatePopup::set_rate_delay_counter(c.counter);
            RatePopup::setPressedRate(c.rated);
            EXPECT_EQ(RatePopup::dueOnPreparation(c.bossList), c.due);
            EXPECT_EQ(RatePopup::get_rate_delay_counter(), c.counterAfter);
        }
    }
}

TEST_F(RateTest, LevelAfterLevelWithOnlyTheStartingGunThePopupIsPutOffAgain) {
    EXPECT_EQ(RatePopup::get_rate_delay_counter(), 5) << "the stored default";
    int putOff = 0;
    for (int level = 0; level < 20; ++level) {
        EXPECT_FALSE(RatePopup::dueOnPreparation(false)) << "level " << level;
        // Counts the levels where the counter reads 3 after the question. From 5, with one taken
        // off per level, that is level 2 on the way down, then levels 5, 8, 11, 14 and 17, where
        // it had reached 0 and was put back: six in all.
        putOff += RatePopup::get_rate_delay_counter() == 3 ? 1 : 0;
        // A completed level counts the pacing down, as the scene does.
        RatePopup::set_rate_delay_counter(std::max(0, RatePopup::get_rate_delay_counter() - 1));
    }
    EXPECT_GE(putOff, 5) << "its turn came round again and again and each time it went back to 3";
}

class CoinsGivenTest : public ScreenTest {
protected:
    CoinsGiveLayer* given(int amount) {
        CoinsGiveLayer* layer = show(CoinsGiveLayer::create(), 139);
        layer->prepare(amount);
        return layer;
    }
};

TEST_F(CoinsGivenTest, TenSparksLeaveAtStepsOf36DegreesTheFirstStraightUpAndNoneOutlivesThreeQuarters) {
    CoinsGiveLayer* layer = given(35);
    const ve::Vec2 centre(225, 400);
    const auto& sparks = layer->getSparks();
    ASSERT_EQ(sparks.size(), 10u);
    seconds(0.25f);
    for (std::size_t i = 0; i < sparks.size(); ++i) {
        const ve::Vec2 off = sparks[i]->getPosition() - centre;
        // The bearing of a spark still at the centre would mean nothing, so the distance is
        // checked before the angle.
        ASSERT_GT(off.length(), 1) << "spark " << i << " has left the centre";
        // Clockwise from straight up, as the screen shows it.
        float bearing = std::atan2(off.x, off.y) * 180.0f / 3.14159265f;
        // atan2 answers from -180 to 180, so spark 7 at 252 degrees comes out as -108 and is
        // turned back by adding 360. The half-degree margin keeps spark 0 near 0 when rounding
        // makes it slightly negative, instead of sending it to almost 360.
        if (bearing < -0.5f) bearing += 360;
        EXPECT_NEAR(bearing, 36.0f * float(i), 0.5f) << "spark " << i;
        EXPECT_LE(off.length(), 0.1f * 796.5f + 1e-2f) << "no further than its distance";
        EXPECT_GE(sparks[i]->getOpacity(), 0);
    }
    seconds(0.51f);  // 0.76 s
    // A spark without a parent has left the screen. The check relies on the list still holding the
    // sparks after that.
    for (std::size_t i = 0; i < sparks.size(); ++i) EXPECT_EQ(sparks[i]->getParent(), nullptr) << "spark " << i;
}

TEST_F(CoinsGivenTest, TheAmountPopsInAndTheBurstFadesAndReportsAfterTwoSeconds) {
    int* fellThrough = catchFallThrough();
    CoinsGiveLayer* layer = given(35);
    int finished = 0;
    layer->onFinished = [&finished, layer] {
        ++finished;
        layer->removeFromParent();  // as the scene does
    };
    // onFinished belongs to the very layer it removes. The extra reference keeps the layer, and
    // with it the running callback, alive until the test ends.
    ve::RefPtr<CoinsGiveLayer> keep(layer);
    EXPECT_EQ(layer->getAmountLabel()->getString(), "+35");
    EXPECT_FLOAT_EQ(layer->getRewardGroup()->getScale(), 0);
    seconds(0.55f);
    EXPECT_NEAR(layer->getRewardGroup()->getScale(), 1, 1e-3);
    // Amount and coin side by side, the pair centred on the group.
    const ve::Rect amount = layer->getAmountLabel()->getBoundingBox(), coin = layer->getCoin()->getBoundingBox();
    EXPECT_NEAR(coin.getMinX() - amount.getMaxX(), 0.025f * 450, 1e-3);
    // The group's origin lies midway between the two outer edges, so they cancel out: -40 on the
    // left goes with 40 on the right.
    EXPECT_NEAR(amount.getMinX() + coin.getMaxX(), 0, 1e-3);
    EXPECT_NEAR(coin.size.height, 0.06f * 796.5f, 1e-3);
    tap({225, 400});
    EXPECT_EQ(*fellThrough, 0);

    seconds(1.6f);  // 2.15 s: fading, not reported yet
    EXPECT_EQ(finished, 0);
    EXPECT_LT(layer->getAmountLabel()->getOpacity(), 128);
    EXPECT_LT(layer->getCoin()->getOpacity(), 128);
    EXPECT_LT(layer->getGlow()->getOpacity(), 25) << "the glow's swing gives way to the fade";
    EXPECT_LT(layer->getBg()->getOpacity(), 249);
    seconds(0.1f);  // 2.25 s
    EXPECT_EQ(finished, 1);
    // Another second of frames shows that the report comes once and is not repeated after the
    // removal.
    seconds(1);
    EXPECT_EQ(finished, 1);
}

} // namespace
