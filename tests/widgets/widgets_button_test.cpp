// Buttons driven the way a player drives them (touches through the engine's
// dispatcher), and the page control's dots.
#include <string>

#include "app/app_testing.h"
#include "engine/render/Label.h"
#include "widgets/SPButton.h"
#include "widgets/SPPageControl.h"

namespace {

// A 100 x 50 button centred at (200, 300) inside a full-screen holder, above a
// catcher that claims whatever reaches it.
class Buttons : public app_test::GameTest {
protected:
    // The base SetUp runs first because it provides the scene and the dispatcher used below.
    void SetUp() override {
        GameTest::SetUp();
        catcher = ve::EventListenerTouchOneByOne::create();
        catcher->setSwallowTouches(true);
        // The comma counts the touch and then returns true, so the catcher claims it. A count of
        // zero therefore means that the button took the touch.
        catcher->onTouchBegan = [this](ve::Touch*) { return ++fellThrough, true; };
        events()->addEventListenerWithFixedPriority(catcher, 1);

        holder = ve::Node::create();
        holder->setContentSize(scene->getContentSize());
        scene->addChild(holder);
        button = SPButton::createWithSize({100, 50});
        button->setPosition(200, 300);
        button->setVoidTouchDownCallback([this] { ++clicks; });
        holder->addChild(button);
        step();
    }

    // The press effect is applied to the content sprite, not to the button, so the button's own
    // scale would not show it.
    float contentScale() const { return button->getContentSprite()->getScaleX(); }

    ve::EventListenerTouchOneByOne* catcher = nullptr;
    ve::Node* holder = nullptr;
    SPButton* button = nullptr;
    int clicks = 0;
    int fellThrough = 0;
};

// The click comes with the release, not with the press, which only shrinks the content and runs
// the begin callback.
TEST_F(Buttons, APressShrinksTheContentAndAReleaseInsideClicks) {
    int began = 0;
    button->setTouchBeginCallback([&began] { ++began; });
    events()->dispatchTouchBegan(0, {210, 310});
    EXPECT_FLOAT_EQ(contentScale(), 0.9f);
    EXPECT_EQ(began, 1);
    EXPECT_EQ(clicks, 0);
    // The release is at another point inside the box than the press, so the location checked below
    // must come from the end of the touch.
    events()->dispatchTouchEnded(0, {190, 295});
    EXPECT_FLOAT_EQ(contentScale(), 1.0f);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->getLastTouchLocation(), ve::Vec2(190, 295));
    EXPECT_EQ(fellThrough, 0);
}

TEST_F(Buttons, AnInactiveButtonNeitherShrinksNorClicksAndTheTouchFallsThrough) {
    button->setActive(false);
    events()->dispatchTouchBegan(0, {200, 300});
    EXPECT_FLOAT_EQ(contentScale(), 1.0f);
    EXPECT_EQ(fellThrough, 1);
    events()->dispatchTouchEnded(0, {200, 300});
    EXPECT_EQ(clicks, 0);
}

TEST_F(Buttons, SlidingOffAndEndingOutsideDoesNotClickButSlidingBackDoes) {
    int inside = 0, outside = 0;
    button->setTouchInsideCallback([&inside](SPButton*) { ++inside; });
    button->setTouchOutsideCallback([&outside](SPButton*) { ++outside; });

    events()->dispatchTouchBegan(0, {200, 300});
    // The box spans x 150 to 250, so 320 is outside. Leaving it restores the scale at once, before
    // the finger is lifted.
    events()->dispatchTouchMoved(0, {320, 300});
    EXPECT_FLOAT_EQ(contentScale(), 1.0f);
    EXPECT_EQ(outside, 1);
    events()->dispatchTouchEnded(0, {320, 300});
    EXPECT_EQ(clicks, 0);

    events()->dispatchTouchBegan(0, {200, 300});
    events()->dispatchTouchMoved(0, {320, 300});
    events()->dispatchTouchMoved(0, {230, 310});
    EXPECT_FLOAT_EQ(contentScale(), 0.9f);
    // Two presses inside have happened by now, yet the count is 1: the callback marks a return
    // into the box, not a touch that begins there.
    EXPECT_EQ(inside, 1);
    events()->dispatchTouchEnded(0, {230, 310});
    EXPECT_EQ(clicks, 1);
    // The button keeps the touch it claimed even while the finger is outside, so the catcher hears
    // nothing.
    EXPECT_EQ(fellThrough, 0);
}

// The area grows around the centre. At scale 2 the 100 x 50 box covers x 100 to 300 and y 250 to
// 350, which takes in 270 and 345 but not 301.
TEST_F(Buttons, TheTouchAreaScaleWidensWhereATapCounts) {
    struct Case {
        float scale;
        ve::Vec2 tap;
        bool clicks;
    } cases[] = {
        {1, {240, 300}, true},    // inside the picture
        {1, {270, 300}, false},   // just outside it
        {2, {270, 300}, true},    // within twice its width
        {2, {200, 345}, true},    // within twice its height
        {2, {301, 300}, false},   // beyond twice its width
    };
    for (const Case& c : cases) {
        button->setTouchAreaScale(c.scale);
        // The count is set back for each case, because the check looks for exactly one click.
        clicks = 0;
        tap(c.tap);
        EXPECT_EQ(clicks == 1, c.clicks) << "scale " << c.scale << " tap (" << c.tap.x << ", " << c.tap.y << ")";
    }
}

TEST_F(Buttons, TheTouchRectangleFollowsTheBoxWhateverTheAnchor) {
    button->setAnchorPoint({0, 0});  // the box now spans (200..300, 300..350)
    struct Case {
        ve::Vec2 tap;
        bool clicks;
    } cases[] = {{{205, 305}, true}, {{295, 345}, true}, {{195, 305}, false}, {{250, 295}, false}};
    for (const Case& c : cases) {
        clicks = 0;
        tap(c.tap);
        EXPECT_EQ(clicks == 1, c.clicks) << "tap (" << c.tap.x << ", " << c.tap.y << ")";
    }
}

TEST_F(Buttons, OnAScaledParentTheTouchRectangleIsWhatTheScreenShows) {
    // Half size: the 100 x 50 button shows 50 x 25 around (200, 300).
    holder->setScale(0.5f);
    // Halving the holder also halves the positions inside it, so (400, 600) shows at (200, 300).
    // The box there spans x 175 to 225 and y 287.5 to 312.5: (176, 289) is just inside, while 230
    // and 315 are out.
    button->setPosition(400, 600);
    struct Case {
        ve::Vec2 tap;
        bool clicks;
    } cases[] = {{{220, 310}, true}, {{230, 300}, false}, {{200, 315}, false}, {{176, 289}, true}};
    for (const Case& c : cases) {
        clicks = 0;
        tap(c.tap);
        EXPECT_EQ(clicks == 1, c.clicks) << "tap (" << c.tap.x << ", " << c.tap.y << ")";
    }
}

// The button itself stays visible and active, so the refusal comes from its parent alone, and it
// ends once the parent is shown again.
TEST_F(Buttons, AButtonInsideAnInvisibleParentIgnoresTouches) {
    holder->setVisible(false);
    tap({200, 300});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(fellThrough, 1);
    holder->setVisible(true);
    tap({200, 300});
    EXPECT_EQ(clicks, 1);
}

// The first tap clicks and switches the button off; the second then passes through to the catcher.
TEST_F(Buttons, UnactiveAfterTouchClicksOnce) {
    button->setUnactiveAfterTouch(true);
    tap({200, 300});
    tap({200, 300});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->isActive());
    EXPECT_EQ(fellThrough, 1);
}

// With both callbacks set only the void one runs. The bool one gets its turn once the void one is
// cleared.
TEST_F(Buttons, TheBoolCallBackClicksOnlyWithoutAVoidOne) {
    int boolClicks = 0;
    button->setBoolTouchDownCallback([&boolClicks] { return ++boolClicks, true; });
    tap({200, 300});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(boolClicks, 0);
    button->setVoidTouchDownCallback(nullptr);
    tap({200, 300});
    EXPECT_EQ(boolClicks, 1);
}

// The callback takes the button out of its parent while the button is still handling the touch, so
// that handling must survive the removal. Nothing after the first tap uses the button pointer; the
// holder's child count is checked in its place.
TEST_F(Buttons, AClickMayRemoveTheButton) {
    button->setVoidTouchDownCallback([this] {
        ++clicks;
        button->removeFromParent();
    });
    tap({200, 300});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(holder->getChildrenCount(), 0u);
    // With the button gone the same spot belongs to the catcher.
    tap({200, 300});
    EXPECT_EQ(fellThrough, 1);
}

TEST_F(Buttons, PictureAndTitleButtonsAreBuiltAroundTheirContent) {
    SPButton* picture = SPButton::createWithImage("missions/notification.png");
    ASSERT_NE(picture, nullptr);
    ve::Sprite* content = picture->getContentSprite();
    ASSERT_NE(content->getTexture(), nullptr);
    EXPECT_EQ(picture->getContentSize(), content->getContentSize());
    app_test::expectNear(content->getPosition(),
                         {picture->getContentSize().width / 2, picture->getContentSize().height / 2});
    // The button's zero opacity must not pass down to its content, or the picture would vanish
    // with it.
    EXPECT_EQ(picture->getOpacity(), 0) << "the button itself is transparent";
    EXPECT_EQ(content->getOpacity(), 255);

    SPButton* titled = SPButton::createWithTTF({120, 40}, "PLAY", "fonts/Blogger_Sans.otf", 18);
    ASSERT_NE(titled, nullptr);
    ve::Label* label = titled->getLabel();
    EXPECT_EQ(label->getString(), "PLAY");
    EXPECT_EQ(label->getParent(), titled->getContentSprite());
    // The title sits in the middle of the 120 x 40 button.
    app_test::expectNear(label->getPosition(), {60, 20});

    // A label made on first use, once, in the buttons' font.
    SPButton* plain = SPButton::createWithSize({80, 80});
    ve::Label* made = plain->getLabel();
    EXPECT_EQ(made->getFontFile(), "fonts/Blogger_Sans.otf");
    EXPECT_FLOAT_EQ(made->getFontSize(), SpaceDirector::getScaledFontSize(40));
    // A second call returns the same label, so asking for it repeatedly does not stack up new
    // ones.
    EXPECT_EQ(plain->getLabel(), made);

    velvo_test::LogCapture quiet;
    // A picture that cannot be loaded gives a null button, which the caller has to check for.
    EXPECT_EQ(SPButton::createWithImage("no/such_picture.png"), nullptr);
    ve::FileUtils::getInstance()->clearMisses();
}

using PageControl = app_test::GameTest;

// Nine dots of 10 and the eight gaps of 6 between them make 90 + 48 = 138.
TEST_F(PageControl, NineDotsOfTenWithSpacingSixAre138Wide) {
    const ve::Color3B grey(90, 90, 90), gold(254, 224, 58);
    SPPageControl* dots = SPPageControl::create(10, 6, 9, grey, gold);
    ASSERT_NE(dots, nullptr);
    EXPECT_EQ(dots->getContentSize(), ve::Size(138, 10));
    for (int i = 0; i < 9; ++i) {
        ve::Sprite* dot = dots->getIndocatorDotByIndex(i);
        ASSERT_NE(dot, nullptr) << i;
        EXPECT_EQ(dot->getTag(), i);
        EXPECT_NEAR(dot->getBoundingBox().size.height, 10, 1e-4f);
        // Dots repeat every 10 + 6 = 16 points and are placed by their centres, from x 5 for the
        // first to 133 for the last.
        app_test::expectNear(dot->getPosition(), {16.0f * float(i) + 5, 5});
        EXPECT_EQ(dot->getColor(), grey);
    }
    // Indices run from 0 to 8; one past either end gives null.
    EXPECT_EQ(dots->getIndocatorDotByIndex(9), nullptr);
    EXPECT_EQ(dots->getIndocatorDotByIndex(-1), nullptr);
}

TEST_F(PageControl, TheActiveDotTakesTheActiveColourAtOnceOrOverATint) {
    const ve::Color3B grey(90, 90, 90), gold(254, 224, 58);
    SPPageControl* dots = SPPageControl::create(10, 6, 4, grey, gold);
    // The control has to be in the scene for the stepped frames to run its tints.
    scene->addChild(dots);
    dots->setActiveDot(2, false);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dots->getIndocatorDotByIndex(i)->getColor(), i == 2 ? gold : grey) << i;

    dots->setActiveDot(0, true);
    step(4);
    EXPECT_NE(dots->getIndocatorDotByIndex(0)->getColor(), gold) << "still tinting";
    // Together with the four frames before, this makes ten, or about 0.167 s, just past the end of
    // the tint.
    step(6);  // 0.15 s
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dots->getIndocatorDotByIndex(i)->getColor(), i == 0 ? gold : grey) << i;

    // A page change made at once wins over a tint still running.
    dots->setActiveDot(3, true);
    step(2);
    dots->setActiveDot(1, false);
    // Twenty frames are longer than a whole tint, so one left running on dot 3 would have coloured
    // it gold by the check.
    step(20);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dots->getIndocatorDotByIndex(i)->getColor(), i == 1 ? gold : grey) << i;
}

} // namespace
