// The scroll view driven as a player drives it: touches through the engine's
// dispatcher, the wheel, and frames stepped on the fixed 1/60 s clock.
#include <cmath>
#include <string>
#include <vector>

#include "app/app_testing.h"
#include "widget_finger.h"
#include "engine/scene/NineSliceSprite.h"
#include "widgets/SPScrollView.h"
#include "widgets/SPScrollViewContainerDelegate.h"
#include "widgets/SPScrollViewEventsDelegate.h"

namespace {

using app_test::expectNear;

// The screen is 450 x 800. The view is 300 x 400, centred at (225, 400): its
// box spans x 75..375 and y 200..600, so its limits are top 400 and bottom =
// the container's height.
constexpr ve::Size kViewSize{300, 400};
constexpr ve::Vec2 kCentre{225, 400};
// The y at which the container and the control node rest when the list shows its top. Scrolling
// down the list raises y from here towards the container's height.
constexpr float kTop = 400;
// Two limits are derived from this height: a fling is capped at twice it, 1600 points, and one
// wheel notch is an eighth of it, 100 points.
constexpr float kScreenHeight = 800;

// One object plays both delegate roles, so a test can pass it to either setter or to both. Began,
// ended and tap are appended to one string, which lets a test check their order as well as their
// number; moves are only counted, so a drag's length does not alter that string.
struct Recorder : SPScrollViewEventsDelegate, SPScrollViewContainerDelegate {
    void scrollViewTouchBegan(SPScrollView*, ve::Touch*) override { heard += "began "; }
    void scrollViewTouchMoved(SPScrollView*, ve::Touch*) override { moves++; }
    void scrollViewTouchEnded(SPScrollView*, ve::Touch*) override { heard += "ended "; }
    void scrollViewPulledPastTop(SPScrollView*, float rubber) override { pastTop = rubber; }
    void scrollViewPulledPastBottom(SPScrollView*, float rubber) override { pastBottom = rubber; }
    void scrollViewTapped(SPScrollView*, ve::Touch*) override { heard += "tap "; }
    void scrollViewContainerDidMove(SPScrollView*, const ve::Vec2& p) override { positions.push_back(p); }

    std::string heard;
    int moves = 0;
    // Pulls are reported as positive distances at both ends, so -1 still means that no pull was
    // reported.
    float pastTop = -1, pastBottom = -1;
    std::vector<ve::Vec2> positions;
};

// The fixture keeps the view inside a holder, so that a test can hide an ancestor and not the view
// itself. Two heights matter: the control node follows the finger in full, while the container is
// what the player sees. They part only past a limit, where a 200 point pull moves the control by
// 200 and the container by 70.
class ScrollViews : public app_test::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        holder = ve::Node::create();
        scene->addChild(holder);
        view = SPScrollView::createWithSize(kViewSize);
        view->setPosition(kCentre);
        // With 2000 points of content the height can run from 400 to 2000, which leaves 1600
        // points of travel.
        view->setContainerSize({300, 2000});
        holder->addChild(view);
        step();
    }

    float containerY() const { return view->getContainer()->getPositionY(); }
    float containerX() const { return view->getContainer()->getPositionX(); }
    float controlY() const { return view->getControlNode()->getPositionY(); }

    void press(ve::Vec2 at = kCentre) { finger.press(at); }
    void drag(ve::Vec2 by, int moves = 1, int framesBetween = 0) { finger.drag(by, moves, framesBetween); }
    void lift() { finger.lift(); }

    // Frames until the content stops (bounded), then how far it went.
    float settle(int maxFrames = 1200) {
        const float from = containerY();
        // The `i == 0` part forces one frame even when the inertia is already zero. The bound of
        // 1200 frames is 20 seconds, so a fling that never stops fails its test and does not hang
        // it.
        for (int i = 0; i < maxFrames && (view->getInertionPoint() != ve::Vec2() || i == 0); ++i) step();
        step(240);  // and any spring-back
        // The result is signed: positive when the content went up, which is further down the list.
        return containerY() - from;
    }

    ve::Node* holder = nullptr;
    SPScrollView* view = nullptr;
    widget_test::Finger finger;
};

// The shown pull is 0.35 of the finger's distance past the limit, cut at 1000: a pull of 1000
// shows 350, while 4000 would give 1400 and shows 1000. Each case starts exactly on a limit, so
// the whole movement counts as pull.
TEST_F(ScrollViews, TheRubberBandShowsThirtyFivePercentOfThePullAndAtMostAThousandPoints) {
    struct Case {
        float scrolledTo;  // control height before the pull
        float pull;        // finger movement, + up
        float shows;       // container y while held
    } cases[] = {
        {kTop, -1000, kTop - 350},  // 1000 past the top shows 350
        {kTop, -4000, kTop - 1000}, // 4000 past shows the cap
        {2000, 1000, 2000 + 350},   // the same past the bottom
        {2000, 4000, 2000 + 1000},
    };
    Recorder recorder;
    view->setScrollViewEventsDelegate(&recorder);
    for (const Case& c : cases) {
        view->scrollToHeight(c.scrolledTo);
        press();
        drag({0, c.pull}, 20);
        EXPECT_NEAR(containerY(), c.shows, 0.01f) << "pull " << c.pull << " from " << c.scrolledTo;
        // A downward finger pulls past the top and an upward one past the bottom, so the sign of
        // the pull tells which callback to read.
        const float reported = c.pull < 0 ? recorder.pastTop : recorder.pastBottom;
        // The delegate is given the distance shown, not the finger's: 350 for a pull of 1000.
        EXPECT_NEAR(reported, std::fabs(c.shows - c.scrolledTo), 0.01f) << "pull " << c.pull;
        lift();
        settle();
        EXPECT_NEAR(containerY(), c.scrolledTo, 0.5f) << "after the spring-back, pull " << c.pull;
    }
}

TEST_F(ScrollViews, AQuickFlickInsideTheLimitsMultipliesTheInertiaByTwenty) {
    view->scrollToHeight(1000);
    press();
    drag({0, 30}, 3);
    // This has to be read before the lift, because the release itself multiplies the inertia.
    const ve::Vec2 before = view->getInertionPoint();
    lift();
    ASSERT_LT(before.y, 0) << "a finger moving up pushes the content up";
    EXPECT_NEAR(view->getInertionPoint().y, before.y * 20, 1e-3f);
    // The fling travels about its inertia (it stops under 2 points).
    const float travelled = settle();
    // Inertia is subtracted from the height, hence the minus sign. The tolerance of 2.5 covers the
    // last stretch of under 2 points, where the fling is ended.
    EXPECT_NEAR(travelled, -before.y * 20, 2.5f);
}

TEST_F(ScrollViews, AVerticalFlingNeverTravelsMoreThanTwiceTheScreenHeight) {
    // The height starts at 5000, the drag adds 400 and the fling at most 1600, so 7000 is the
    // furthest point. A container of 20000 keeps the bottom limit from stopping the fling before
    // its cap does.
    view->setContainerSize({300, 20000});
    view->scrollToHeight(5000);
    press();
    drag({0, 400});
    lift();
    EXPECT_FLOAT_EQ(view->getInertionPoint().y, -2 * kScreenHeight);
    const float travelled = settle();
    EXPECT_LE(travelled, 2 * kScreenHeight);
    // The lower bound shows that the cap was really reached; a fling that stopped early would
    // satisfy the check above alone.
    EXPECT_GT(travelled, 2 * kScreenHeight - 5);
}

TEST_F(ScrollViews, FlicksUpAndDownTravelAlikeAndASlowDragNeverFlingsBackwards) {
    view->setContainerSize({300, 20000});
    auto flick = [this](float dy) {
        // Both flicks start from the same height, far from the limits at 400 and 20000, so no
        // rubber band can make one direction differ from the other.
        view->scrollToHeight(10000);
        press();
        drag({0, dy}, 3);
        lift();
        return settle();
    };
    const float down = flick(-30), up = flick(30);
    EXPECT_GT(up, 100);
    EXPECT_NEAR(down, -up, 1e-3f);

    // Five seconds down, then a crawl of a point a frame, let go while moving.
    view->scrollToHeight(10000);
    press();
    step(300);
    // Three moves of one point, each followed by a frame, so the finger is let go one frame after
    // its last move. That is recent enough to count as a flick.
    drag({0, -3}, 3, 1);
    const float atRelease = containerY();
    lift();
    step(120);
    // The drag lowers the height, so after the release it may stay or fall further but must not
    // rise.
    EXPECT_LE(containerY(), atRelease + 1e-3f) << "the content went back against the drag";
}

// The touch clock gains 0.016 s a frame. Three frames of holding still give 0.048 s and the
// release flings; four give 0.064 s and it does not, so the cut-off lies between these two.
TEST_F(ScrollViews, ReleasingAfterHoldingStillForMoreThanAFiftiethLeavesTheContent) {
    struct Case {
        int framesHeld;
        bool flings;
    } cases[] = {{0, true}, {3, true}, {4, false}, {30, false}};  // 3 frames = 0.048 s on the touch clock
    for (const Case& c : cases) {
        view->scrollToHeight(1000);
        press();
        drag({0, 30}, 3);
        step(c.framesHeld);
        const float atRelease = containerY();
        lift();
        step(60);
        // A fling is told from rest by a movement of more than one point within the 60 frames
        // after the release.
        EXPECT_EQ(std::fabs(containerY() - atRelease) > 1, c.flings) << c.framesHeld << " frames held";
    }
}

TEST_F(ScrollViews, ATapStopsAFlingInsteadOfBoostingIt) {
    view->setContainerSize({300, 20000});
    view->scrollToHeight(1000);
    press();
    drag({0, 40}, 2);
    lift();
    step(10);
    // The fling must still be running here, or the tap would have nothing to stop and the checks
    // below would prove nothing.
    ASSERT_NE(view->getInertionPoint(), ve::Vec2());
    press();
    lift();
    EXPECT_EQ(view->getInertionPoint(), ve::Vec2());
    const float stopped = containerY();
    step(30);
    EXPECT_FLOAT_EQ(containerY(), stopped);
}

TEST_F(ScrollViews, ReleasedPastTheTopOfADragBegunThereTheContentSpringsBackAtRateTwentyTwoAndAHalf) {
    press();
    drag({0, -200}, 4);
    lift();
    EXPECT_EQ(view->getInertionPoint(), ve::Vec2()) << "no inertia";
    EXPECT_NEAR(controlY(), kTop - 200, 1e-3f);
    EXPECT_NEAR(containerY(), kTop - 70, 1e-3f);
    for (int frame = 0; frame < 5; ++frame) {
        // Both heights are taken before the step, because the spring's move depends on the gap
        // shown at the start of the frame.
        const float control = controlY(), container = containerY();
        step();
        // The control moves by the visible gap times 22.5 / 60. In the first frame the gap is 70,
        // so it moves 26.25 points, from 200 to 226.25; as the gap shrinks the steps do too.
        EXPECT_NEAR(controlY() - control, (kTop - container) * 22.5f / 60.0f, 1e-3f) << "frame " << frame;
    }
    step(300);
    EXPECT_NEAR(containerY(), kTop, 0.01f);

    // Begun elsewhere and released past the top soon after moving: pushed 3.75 times harder.
    view->scrollToHeight(450);
    press();
    // From 450 the drag ends at 250, which is 150 past the top limit of 400.
    drag({0, -200}, 2);
    const ve::Vec2 before = view->getInertionPoint();
    lift();
    EXPECT_NEAR(view->getInertionPoint().y, before.y * 3.75f, 1e-3f);
}

TEST_F(ScrollViews, FarDownALongListAFlingIntoTheBottomComesToRestExactlyThere) {
    // Where a float step of a thousandth of a point is lost.
    view->setContainerSize({300, 26720});
    // The drag takes the height to 25920, so the fling has 800 points to cover before the limit at
    // 26720. Floats of this size lie about 0.002 apart.
    view->scrollToHeight(25800);
    press();
    drag({0, 120}, 3);
    lift();
    step(600);
    EXPECT_EQ(view->getInertionPoint(), ve::Vec2());
    // The resting height must equal the limit, and the past-the-bottom state must be cleared as
    // well; stopping just beyond it would leave the view still springing.
    EXPECT_FLOAT_EQ(containerY(), 26720);
    EXPECT_FALSE(view->isDraggingBottom());
}

// A container narrower than the view gets the view's width and keeps its height, even a short one.
// Only when it is at least as wide as the view is a short height raised, so 300 x 300 becomes 300
// x 400.
TEST_F(ScrollViews, AContainerSmallerThanTheViewIsWidenedOnlyAndRestsAtTheTop) {
    struct Case {
        ve::Size asked, made;
    } cases[] = {
        {{100, 100}, {300, 100}},  // smaller both ways: the width only
        {{100, 600}, {300, 600}},
        {{350, 100}, {350, 400}},  // as wide as the view: the height too
        {{300, 300}, {300, 400}},
    };
    for (const Case& c : cases) {
        view->setContainerSize(c.asked);
        EXPECT_EQ(view->getContainer()->getContentSize(), c.made) << c.asked.width << " x " << c.asked.height;
    }

    view->setContainerSize({100, 100});
    view->scrollToTop();
    step(5);
    EXPECT_FLOAT_EQ(containerY(), kTop);
    press();
    drag({0, 100}, 5);
    // The container is 100 high, less than the top limit of 400. The pull of 100 is still measured
    // from 400 and shows 35.
    EXPECT_NEAR(containerY(), kTop + 35, 1e-3f) << "pulled from the top, not from its short bottom";
    lift();
    step(300);
    EXPECT_NEAR(containerY(), kTop, 0.01f);
}

TEST_F(ScrollViews, AStillViewUnderAHiddenAncestorDoesNothingInItsUpdate) {
    view->scrollToHeight(1000);
    // Inertia is set by hand and the holder hidden before any frame runs, so the view has motion
    // waiting but has not begun to move.
    view->setInertionPoint({0, 500});
    holder->setVisible(false);
    const float y = containerY(), clock = view->getTimeCurrent();
    step(10);
    EXPECT_FLOAT_EQ(containerY(), y);
    EXPECT_FLOAT_EQ(view->getTimeCurrent(), clock);
    EXPECT_EQ(view->getInertionPoint(), ve::Vec2(0, 500));

    holder->setVisible(true);
    step();
    // One frame after being shown again the waiting inertia acts; a positive value lowers the
    // height.
    EXPECT_LT(containerY(), y);
    // The view's clock gains a fixed 0.016 a frame, not the 1/60 s of the step.
    EXPECT_NEAR(view->getTimeCurrent(), clock + 0.016f, 1e-6f);

    // Moving content finishes its motion even when hidden meanwhile.
    holder->setVisible(false);
    const float moving = containerY();
    step(5);
    EXPECT_LT(containerY(), moving);
}

TEST_F(ScrollViews, EachDirectionScrollsAlongItsOwnAxisOnly) {
    press();
    drag({80, 0}, 4);
    lift();
    EXPECT_FLOAT_EQ(containerX(), 0) << "a vertical view ignores sideways moves";
    EXPECT_FLOAT_EQ(containerY(), kTop);

    view->setDirection(SPSCROLLVIEW::HORIZONTAL);
    // The sideways travel is 1200 - 300 = 900 points, so x runs from 0 to -900.
    view->setContainerSize({1200, 400});
    view->scrollToTop();
    press();
    drag({-100, 60}, 4, 1);
    EXPECT_NEAR(containerX(), -100, 1e-3f);
    EXPECT_FLOAT_EQ(containerY(), kTop);
    // With the frame already stepped after the last move the finger has been still for five
    // frames, so the lift starts no fling.
    step(4);
    lift();
    // Past the left edge by 200: the rubber band, then the spring-back.
    view->scrollToTop();
    // The sideways scroll left x at -100. The control is put back to 0 so that the next drag
    // starts on the left limit and all of its 200 points are pull.
    view->getControlNode()->setPosition(0, kTop);
    press();
    drag({200, 0}, 4);
    EXPECT_NEAR(containerX(), 70, 1e-3f);
    lift();
    step(300);
    EXPECT_NEAR(containerX(), 0, 0.01f);
    // And past the right edge (900 to the left).
    press();
    drag({-1100, 0}, 10);
    // The finger goes 200 points beyond the limit at -900, of which 0.35 shows: 70.
    EXPECT_NEAR(containerX(), -900 - 70, 1e-3f);
}

TEST_F(ScrollViews, TheDelegatesHearTouchesTapsAndEveryContainerMove) {
    Recorder recorder;
    view->setScrollViewEventsDelegate(&recorder);
    view->setScollViewContainerDelegate(&recorder);
    press();
    lift();
    EXPECT_EQ(recorder.heard, "began ended tap ");

    recorder.heard.clear();
    view->scrollToHeight(1000);
    // Cleared after the jump to 1000, so that the list holds only what the drag reports.
    recorder.positions.clear();
    press();
    drag({0, 20}, 2);
    lift();
    EXPECT_EQ(recorder.heard, "began ended ");
    EXPECT_EQ(recorder.moves, 2);
    // Each of the two moves reports one position; the press and the lift add none.
    ASSERT_EQ(recorder.positions.size(), 2u);
    expectNear(recorder.positions.back(), {0, 1020});
    step(10);
    // The frames of the fling report too, so the last position heard is where the container now
    // stands.
    expectNear(recorder.positions.back(), view->getContainer()->getPosition());
}

TEST_F(ScrollViews, ATouchOutsideTheTouchAreaOrOnADisabledOrHiddenViewFallsThrough) {
    int fellThrough = 0;
    auto* catcher = ve::EventListenerTouchOneByOne::create();
    catcher->onTouchBegan = [&fellThrough](ve::Touch*) { return ++fellThrough, true; };
    events()->addEventListenerWithFixedPriority(catcher, 1);
    struct Case {
        const char* what;
        ve::Vec2 at;
        // A plain function pointer is enough because the lambdas capture nothing; the view comes
        // in as the argument.
        void (*setUp)(SPScrollView*);
        bool claimed;
    } cases[] = {
        {"inside", {100, 210}, [](SPScrollView*) {}, true},
        {"beside", {400, 400}, [](SPScrollView*) {}, false},
        {"beside, screen-wide area", {400, 400}, [](SPScrollView* v) { v->setTapBeginIgnoreContentsizeW(true); }, true},
        {"above, screen-high area", {225, 700}, [](SPScrollView* v) { v->setTapBeginIgnoreContentsizeH(true); }, true},
        {"above, 500 high area", {225, 700},
         [](SPScrollView* v) {
             // A height of 500 around the centre at y 400 covers 150 to 650, so the touch at 700
             // misses and the one at 640 counts. With the height left at 0 the area is as tall as
             // the screen.
             v->setTapBeginIgnoreContentsizeH(true);
             v->setTapBeginIgnoreContentsizeHeight(500);
         },
         false},
        {"within the 500 high area", {225, 640},
         [](SPScrollView* v) {
             v->setTapBeginIgnoreContentsizeH(true);
             v->setTapBeginIgnoreContentsizeHeight(500);
         },
         true},
        {"touches off", kCentre, [](SPScrollView* v) { v->setTouchEnabled(false); }, false},
        {"hidden", kCentre, [](SPScrollView* v) { v->setVisible(false); }, false},
    };
    for (const Case& c : cases) {
        // The cases share one view, so each setting goes back to its default first; otherwise a
        // widened area would carry over into the next case.
        view->setTapBeginIgnoreContentsizeW(false);
        view->setTapBeginIgnoreContentsizeH(false);
        view->setTapBeginIgnoreContentsizeHeight(0);
        view->setTouchEnabled(true);
        view->setVisible(true);
        c.setUp(view);
        fellThrough = 0;
        tap(c.at);
        EXPECT_EQ(fellThrough == 0, c.claimed) << c.what;
    }
}

TEST_F(ScrollViews, TheWheelScrollsTheViewUnderThePointerByAFixedDistancePerNotch) {
    int elsewhere = 0;
    auto* below = ve::EventListenerMouseWheel::create();
    below->onScroll = [&elsewhere](ve::Vec2, ve::Vec2) { return ++elsewhere, true; };
    events()->addEventListenerWithFixedPriority(below, 1);
    const float notch = view->getWheelNotchDistance();
    EXPECT_FLOAT_EQ(notch, kScreenHeight / 8);

    view->scrollToHeight(1000);
    events()->dispatchMouseWheel(kCentre, {0, -1});  // towards the user: further down the list
    EXPECT_FLOAT_EQ(containerY(), 1000 + notch);
    events()->dispatchMouseWheel(kCentre, {0, 2});
    // Two notches up from 1100 end at 900, so the distance grows in proportion to the wheel's
    // value.
    EXPECT_FLOAT_EQ(containerY(), 1000 - notch);
    // The pointer's x of 420 lies beyond the view's right edge at 375, so the listener below hears
    // this one.
    events()->dispatchMouseWheel({420, 400}, {0, 1});  // not over the view
    EXPECT_FLOAT_EQ(containerY(), 1000 - notch);
    EXPECT_EQ(elsewhere, 1);

    // Past the top the same rubber band, then the spring-back.
    view->scrollToTop();
    events()->dispatchMouseWheel(kCentre, {0, 1});
    EXPECT_NEAR(containerY(), kTop - notch * 0.35f, 1e-3f);
    step(300);
    EXPECT_NEAR(containerY(), kTop, 0.01f);
    // The view claims the wheel even when it is already at its limit: the count has not grown
    // since the notch beside it.
    EXPECT_EQ(elsewhere, 1);
}

TEST_F(ScrollViews, TheIndicatorShowsThePlaceInATallListAndFadesWhenStill) {
    view->setIndicatorEnabled(true);
    step();
    ve::NineSliceSprite* bar = view->getIndicator();
    ASSERT_NE(bar, nullptr);
    // The visible share of the content: 400 of 2000 is a fifth of the view.
    EXPECT_NEAR(bar->getBoundingBox().size.height, 80, 1e-2f);
    // The track is 392 high, the view's 400 less 4 at each end, and the bar is placed by its
    // middle. At the top that gives 4 + 40 + 312 = 356, at the bottom 44.
    EXPECT_NEAR(bar->getPositionY(), 4 + 40 + (392 - 80), 1e-2f);  // at the top
    EXPECT_NEAR(bar->getBoundingBox().size.width, 450 * 0.015f, 1e-3f);
    view->scrollToHeight(2000);
    step();
    EXPECT_NEAR(bar->getPositionY(), 4 + 40, 1e-2f);  // at the bottom
    EXPECT_EQ(bar->getOpacity(), 255);
    step(180);  // 2 s idle, then a fade of 0.2 s
    EXPECT_EQ(bar->getOpacity(), 0);

    view->setContainerSize({300, 300});
    step();
    // A container of 300 x 300 is made 300 x 400, exactly the view's height, so there is nothing
    // to scroll. The view has to be asked again, as the bar fetched earlier no longer belongs to
    // it.
    EXPECT_EQ(view->getIndicator(), nullptr) << "a short list has none";
}

} // namespace
