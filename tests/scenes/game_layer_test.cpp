// The screen base: the container on tall and wide windows, the header row and
// its back button and title, parts built once, and the touch block.
#include <initializer_list>

#include "engine/render/Label.h"
#include "scenes/GameLayer.h"
#include "screens_fixture.h"

namespace {

using screens_test::ScreenTest;

class GameLayerTest : public ScreenTest {};

TEST_F(GameLayerTest, TheContainerIsNineBySixteenInsideAnyWindow) {
    // The container is min(W, 0.5625 H) wide and min(1.77 W, H) high. At 450 x 1000 that is
    // min(450, 562.5) = 450 by min(796.5, 1000) = 796.5. As 1.77 is a little less than 16 / 9,
    // even a 450 x 800 window keeps bands of 1.75 above and below.
    struct Case {
        ve::Size window;
        ve::Size container;
    } cases[] = {
        {{450, 800}, {450, 796.5f}},    // 9:16: the width decides
        {{450, 1000}, {450, 796.5f}},   // taller: the width decides, bands above and below
        {{600, 800}, {450, 800}},       // 3:4: the height decides, 0.5625 H wide
        {{800, 800}, {450, 800}},       // square
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.window.width)) + " x " + std::to_string(int(c.window.height)));
        useScreen(c.window);
        GameLayer* layer = show(GameLayer::create());
        ve::Sprite* container = layer->getContainer();
        EXPECT_NEAR(container->getContentSize().width, c.container.width, 1e-3);
        EXPECT_NEAR(container->getContentSize().height, c.container.height, 1e-3);
        app_test::expectNear(container->getPosition(), {c.window.width / 2, c.window.height / 2});
        EXPECT_EQ(container->getAnchorPoint(), ve::Vec2(0.5f, 0.5f));
        // The container is see-through: it gives the screen its size and middle to place by, and
        // draws nothing of its own.
        EXPECT_EQ(container->getOpacity(), 0);
        EXPECT_EQ(container->getLocalZOrder(), 1);
        // The helper every screen places by agrees with the container.
        const ContainerLayout l = layer->layout();
        EXPECT_EQ(l.container(), container->getContentSize());
        // The container's lower left corner in window coordinates. At 600 x 800 it is (75, 0), at
        // 450 x 1000 it is (0, 101.75).
        app_test::expectNear(layer->ContainerPoint({0, 0}),
                             {(c.window.width - c.container.width) / 2, (c.window.height - c.container.height) / 2});
        // Offsets are fractions of the container but start from the window's middle: at 600 x 800
        // the point is 300 + 112.5 = 412.5 across and 400 - 80 = 320 up.
        app_test::expectNear(l.fromCentre(0.25f, -0.1f),
                             {c.window.width / 2 + 0.25f * c.container.width,
                              c.window.height / 2 - 0.1f * c.container.height});
        EXPECT_NEAR(l.fromLeft(0.05f), (c.window.width - c.container.width) / 2 + 0.05f * c.container.width, 1e-3);
        // The header row follows the window's height and not the container's. At 450 x 1000 it
        // stands at 965, above the container's upper edge at 898.25, so on tall windows it lies in
        // the band.
        EXPECT_NEAR(layer->getHeaderUIDefaultPosY(), 0.965f * c.window.height, 1e-3);
        // Mixes both measures: the row's height comes from the window, the offsets from it are
        // fractions of the container.
        app_test::expectNear(l.fromHeader(0.1f, -0.05f),
                             {c.window.width / 2 + 0.1f * c.container.width,
                              0.965f * c.window.height - 0.05f * c.container.height});
    }
}

TEST_F(GameLayerTest, TheHeaderRowPartsSitWhereTheyBelong) {
    for (const ve::Size window : {screens_test::kPortrait, screens_test::kThreeByFour}) {
        SCOPED_TRACE(std::to_string(int(window.width)) + " wide");
        useScreen(window);
        GameLayer* layer = show(GameLayer::create());
        const ContainerLayout l = layer->layout();

        SPButton* back = layer->getBackButton();
        EXPECT_NEAR(back->getBoundingBox().size.width, 0.15f * l.cw(), 1e-3);
        // At 600 x 800 this is 75 + 9 = 84. The left edge is compared and not the centre, so a
        // button of another width would still have to start here.
        const float left = (window.width - l.cw()) / 2 + 0.02f * l.cw();
        EXPECT_NEAR(back->getBoundingBox().getMinX(), left, 1e-3) << "its left edge 2 % into the container";
        EXPECT_NEAR(back->getPositionY(), 0.965f * window.height, 1e-3);
        EXPECT_EQ(back->getContentSprite()->getColor(), ve::Color3B(140, 140, 140));
        EXPECT_EQ(back->getLocalZOrder(), 2);

        ve::Label* title = layer->getTitleLabel();
        EXPECT_EQ(title->getString(), "TITLE X");
        EXPECT_FLOAT_EQ(title->getFontSize(), 0.025f * window.height);
        // An anchor of 0.6 in height puts more of the label below its position than above it, so
        // the text sits slightly lower than a centred one would.
        EXPECT_EQ(title->getAnchorPoint(), ve::Vec2(0.5f, 0.6f));
        app_test::expectNear(title->getPosition(), {window.width / 2, 0.965f * window.height});

        ve::Sprite* header = layer->getHeader();
        // The header strip is flush with the window's upper edge and spans its whole width, bands
        // at the sides included, unlike the button, which keeps inside the container.
        EXPECT_NEAR(header->getBoundingBox().getMaxY(), window.height, 1e-3);
        EXPECT_NEAR(header->getBoundingBox().size.height, 0.1f * window.height, 1e-3);
        EXPECT_NEAR(header->getBoundingBox().size.width, window.width, 1e-3);
        EXPECT_EQ(header->getColor(), ve::Color3B(223, 75, 82));

        ve::Sprite* bg = layer->getBg();
        EXPECT_EQ(bg->getBoundingBox(), ve::Rect(0, 0, window.width, window.height));
        EXPECT_EQ(bg->getLocalZOrder(), 0);
    }
}

TEST_F(GameLayerTest, EachPartIsBuiltOnce) {
    GameLayer* layer = show(GameLayer::create());
    // The first round of getters may build the parts, the second must hand back the same nodes. A
    // getter that built anew would leave two copies in the layer.
    ve::Node* first[] = {layer->getContainer(), layer->getBackButton(), layer->getTitleLabel(), layer->getBg(),
                         layer->getHeader()};
    ve::Node* again[] = {layer->getContainer(), layer->getBackButton(), layer->getTitleLabel(), layer->getBg(),
                         layer->getHeader()};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(first[i], again[i]) << "part " << i;
    // Five children after ten calls: nothing was added twice, and nothing besides these parts sits
    // directly in the layer.
    EXPECT_EQ(layer->getChildrenCount(), 5u);
}

TEST_F(GameLayerTest, TheTouchBlockSwallowsTapsEvenWhereNothingIsDrawn) {
    // The catcher lies below the screen and counts the taps that get through. The pointer is kept
    // so the running count can be read after each tap.
    int* fellThrough = catchFallThrough();
    GameLayer* layer = show(GameLayer::create());
    EXPECT_TRUE(layer->getTouchBlock()) << "on after init";
    tap({10, 10});
    tap({225, 400});
    EXPECT_EQ(*fellThrough, 0);

    layer->setTouchBlock(false);
    tap({225, 400});
    EXPECT_EQ(*fellThrough, 1) << "with the block off a tap passes below";

    // A layer taken off and put back listens again.
    layer->setTouchBlock(true);
    // Leaving the scene gives up the parent's reference, so this one keeps the layer alive until
    // it is added again.
    ve::RefPtr<GameLayer> keep(layer);
    layer->removeFromParent();
    scene->addChild(layer);
    step();
    tap({225, 400});
    // Still 1, the count from the tap made with the block off: the layer swallows taps again after
    // its return, without the block being set a second time.
    EXPECT_EQ(*fellThrough, 1);
}

TEST_F(GameLayerTest, TheBackButtonReportsWhenBoundAndIsSkippedWhenNot) {
    GameLayer* layer = show(GameLayer::create());
    SPButton* back = layer->getBackButton();
    step();
    tapOn(back);  // unbound: nothing to run, nothing breaks
    int backs = 0;
    layer->onBack = [&backs] { ++backs; };
    tapOn(back);
    EXPECT_EQ(backs, 1);
    // A screen may be removed by its own back call-back.
    layer->onBack = [&backs, layer] {
        // The count goes first and the removal last. Once the layer is off, it may be destroyed
        // together with this call-back and what it captured, so nothing may be touched after that
        // line.
        ++backs;
        layer->removeFromParent();
    };
    tapOn(back);
    EXPECT_EQ(backs, 2);
    // The scene must be empty straight after the tap, with no extra step; from here on layer and
    // back are no longer used.
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(GameLayerTest, AMissingPictureGivesAnEmptyPartOneLogLineAndOneMiss) {
    velvo_test::LogCapture log;
    ve::FileUtils::getInstance()->setResourceRoots({folderPath()});  // no pack: every picture is missing
    GameLayer* layer = show(GameLayer::create());
    SPButton* back = layer->getBackButton();
    ASSERT_NE(back, nullptr);
    // The button still exists but has no size, so the tap that follows has no area to land on.
    EXPECT_EQ(back->getContentSize(), ve::Size());
    tapOn(back);  // nothing to hit, nothing breaks
    // One miss only, because parts are built on demand and the back button is the only one asked
    // for here; calling another getter with a picture before this line would change the count.
    EXPECT_EQ(ve::FileUtils::getInstance()->getMissCount(), 1u);
    EXPECT_EQ(log.countContaining("back.png"), 1u);
    // Clears the shared miss list and brings the usual pictures back for the tests that follow.
    ve::FileUtils::getInstance()->clearMisses();
    ve::FileUtils::getInstance()->setResourceRoots({VELVO_DEFAULT_RESOURCES});
}

} // namespace
