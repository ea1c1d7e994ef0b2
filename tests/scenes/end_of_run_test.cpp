// The end of a run: the game-over screen's layout on two windows, its share
// and social rules, its offers and reports; the continue offer's countdown and
// its late "NO THANKS"; the loading screen's timeline.
#include <cmath>
#include <string>
#include <vector>

#include "scenes/ContinueLayer.h"
#include "scenes/GameOverLayer.h"
#include "scenes/LoadingLayer.h"
#include "screens_fixture.h"

namespace {

using screens_test::ScreenTest;

// Takes the bounding box and not the content size, so that a node's scale counts; the pulsing
// buttons can only be measured this way.
float widthOf(const ve::Node* node) { return node->getBoundingBox().size.width; }

class GameOverTest : public ScreenTest {
protected:
    // Returns with the entry slide just begun. A test that reads resting places or taps a button
    // first lets 0.6 s pass. The info holds score, level index and best score, in that order.
    GameOverLayer* gameOver(const GameOverInfo& info) {
        GameOverLayer* over = show(GameOverLayer::create());
        over->animateOnEnter(info);
        return over;
    }
};

TEST_F(GameOverTest, EveryPartSlidesUpToWhereTheTablePutsIt) {
    for (const ve::Size window : {screens_test::kPortrait, screens_test::kThreeByFour}) {
        SCOPED_TRACE(std::to_string(int(window.width)) + " x " + std::to_string(int(window.height)));
        useScreen(window);
        const float W = window.width, H = window.height;
        // The box all places are measured in: the smaller of each pair keeps it inside the window.
        // A 600 x 800 window gives cw = min(600, 450) = 450 and ch = min(1062, 800) = 800.
        const float cw = std::min(W, 0.5625f * H), ch = std::min(1.77f * W, H);
        GameOverLayer* over = gameOver({120, 3, 340});
        const ve::Vec2 restartRest(W / 2, H / 2 - 0.325f * ch);
        // This has to be read before any time runs, since the slide moves the button off its
        // starting place with the first frames.
        EXPECT_NEAR(over->getRestartButton()->getPositionY(), restartRest.y - 0.5f * ch, 1e-3) << "starts half a box lower";
        seconds(0.6f);

        struct Part {
            const char* name;
            ve::Node* node;
            ve::Vec2 place;
            float width;  // 0: a label
        } parts[] = {
            {"best title", over->getBestTitle(), {W / 2, H / 2 + 0.4f * ch}, 0},
            {"best", over->getBestLabel(), {W / 2, H / 2 + 0.315f * ch}, 0},
            {"level", over->getLevelLabel(), {W / 2, H / 2 + 0.23f * ch}, 0},
            {"restart", over->getRestartButton(), restartRest, 0.25f * cw},
            {"video", over->getVideoButton(), {W / 2, H / 2 - 0.1f * ch}, 0},
            {"promotion", over->getPromotionButton(), {W / 2, H / 2 - 0.1f * ch}, 0},
            {"social", over->getSocialButton(), {W / 2 - 0.285f * cw, H / 2 - 0.325f * ch}, 0.185f * cw},
            {"leaderboards", over->getLeaderboardsButton(), {W / 2 + 0.285f * cw, H / 2 - 0.325f * ch}, 0.185f * cw},
        };
        // The video and promotion buttons also carry width 0, although they are no labels: their
        // width changes with the pulse, so it is checked as a range further down. Both have the
        // same place because only one offer shows at a time.
        for (const Part& p : parts) {
            SCOPED_TRACE(p.name);
            app_test::expectNear(p.node->getPosition(), p.place);
            if (p.width > 0) {
                EXPECT_NEAR(widthOf(p.node), p.width, 1e-3);
            }
        }
        EXPECT_FLOAT_EQ(static_cast<ve::Label*>(over->getBestLabel())->getFontSize(), 0.115f * ch);
        // The info carries a level index counted from 0, so index 3 reads as level 4.
        EXPECT_EQ(over->getLevelLabel()->getString(), "LEVEL: 4");
        EXPECT_EQ(over->getBestLabel()->getString(), "340");
        EXPECT_EQ(over->getBestLabel()->getColor(), ve::Color3B(251, 230, 77));
        // The video button breathes around 0.45 cw, the promotion between 0.725 and 0.75 cw.
        EXPECT_GE(widthOf(over->getVideoButton()), 0.45f * cw - 1e-3);
        // The pulse may be at any phase when it is sampled, hence a range: at cw = 450 the video
        // button is between 202.5 and 212.625 wide.
        EXPECT_LE(widthOf(over->getVideoButton()), 1.05f * 0.45f * cw + 1e-3);
        EXPECT_GE(widthOf(over->getPromotionButton()), 0.725f * cw - 1e-3);
        EXPECT_LE(widthOf(over->getPromotionButton()), 0.75f * cw + 1e-3);

        SPButton* share = over->getShareButton();
        ve::Label* level = over->getLevelLabel();
        EXPECT_NEAR(widthOf(share), 0.25f * cw, 1e-3);
        // The share button is missing from the table because its place hangs on the level label:
        // half the label's height down to its lower edge, then 0.75 of the button's own height.
        // With both centred on their positions, a quarter of the button's height stays free
        // between them.
        EXPECT_NEAR(share->getPositionY(),
                    level->getPositionY() - 0.5f * level->getContentSize().height -
                        0.75f * share->getBoundingBox().size.height,
                    1e-3);
        EXPECT_EQ(over->getBg()->getOpacity(), 153);
        EXPECT_EQ(over->getBg()->getColor(), ve::Color3B(0, 0, 0));
    }
}

TEST_F(GameOverTest, ShareShowsOnlyForAScoreOfFourOnALaterLevel) {
    // Both conditions must hold, a score of at least 4 and a level index of at least 1. {3, 5}
    // fails by score alone, {100, 0} by level alone, and {4, 1} is the smallest pair that passes.
    struct Case {
        int score, level;
        bool shown;
    } cases[] = {{3, 5, false}, {4, 5, true}, {100, 0, false}, {4, 1, true}, {-1, 3, false}, {0, 0, false}};
    for (const Case& c : cases) {
        GameOverLayer* over = gameOver({c.score, c.level, 50});
        EXPECT_EQ(over->getShareButton()->isVisible(), c.shown) << "score " << c.score << " level " << c.level;
        over->removeFromParent();
    }
}

TEST_F(GameOverTest, TheSocialDrawPicksOneButtonAndItsTapReportsThatOne) {
    // Each pair is the first and last draw of a range: 0 to 29, 30 to 59 and 60 to 99. A shifted
    // limit fails on one of these edges.
    struct Case {
        int draw;
        GameOverLayer::Social social;
    } cases[] = {{0, GameOverLayer::Social::Facebook},   {29, GameOverLayer::Social::Facebook},
                 {30, GameOverLayer::Social::Rate},      {59, GameOverLayer::Social::Rate},
                 {60, GameOverLayer::Social::Instagram}, {99, GameOverLayer::Social::Instagram}};
    for (const Case& c : cases) EXPECT_EQ(GameOverLayer::socialForDraw(c.draw), c.social) << "draw " << c.draw;

    // Over a few screens the shared generator lands on each kind; whichever it
    // is, its tap reports its own call-back only.
    std::vector<bool> seen(3, false);
    for (int i = 0; i < 12; ++i) {
        GameOverLayer* over = gameOver({10, 2, 10});
        // All three call-backs write to one string, so a second call-back firing along with the
        // right one spoils the comparison as well.
        std::string heard;
        over->onFacebook = [&heard] { heard += "facebook"; };
        over->onRate = [&heard] { heard += "rate"; };
        over->onInstagram = [&heard] { heard += "instagram"; };
        seconds(0.6f);
        tapOn(over->getSocialButton());
        // The order of these words must follow the order of the Social enumerators, because the
        // enum's value is used as the index here and in seen.
        const char* expected[] = {"facebook", "rate", "instagram"};
        EXPECT_EQ(heard, expected[int(over->getSocial())]);
        seen[int(over->getSocial())] = true;
        // The call-backs hold a reference to this round's string, so the screen is taken off
        // before the string goes out of scope.
        over->removeFromParent();
        step();
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]) << "twelve draws should meet each kind";
}

TEST_F(GameOverTest, TheOffersFollowTheDrawsAndTheVideoPaysOnce) {
    using F = GameOverLayer::FollowUp;
    // The cases trace the choice. A first draw above 75 with a video gives the video: 76 does, 75
    // goes on to the second draw. There a draw below 50 gives the promotion if collected is true:
    // 10 does, 50 does not. What is left falls back to the video if there is one, as with {10, 49,
    // true, false}, and otherwise to nothing.
    struct Case {
        int r1, r2;
        bool video, collected;
        F shown;
    } cases[] = {
        {76, 10, true, true, F::Video},      {75, 10, true, true, F::Promotion}, {75, 50, true, true, F::Video},
        {90, 10, false, true, F::Promotion}, {10, 10, false, false, F::None},    {10, 80, false, true, F::None},
        {10, 49, true, false, F::Video},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameOverLayer::followUpFor(c.r1, c.r2, c.video, c.collected), c.shown)
            << c.r1 << ", " << c.r2 << ", video " << c.video << ", collected " << c.collected;

    GameOverLayer* over = gameOver({10, 2, 10});
    // The offer is set directly, so the rest of the test does not depend on what the screen drew
    // for itself.
    over->showFollowUp(F::Promotion);
    EXPECT_FALSE(over->getVideoButton()->isVisible());
    EXPECT_TRUE(over->getPromotionButton()->isVisible());
    EXPECT_TRUE(over->setPromotion(11));
    // The refused number comes after an accepted one, and the tap below must still report: a
    // refusal leaves the promotion button working.
    EXPECT_FALSE(over->setPromotion(4)) << "not a promoted game";
    int promotions = 0, videos = 0;
    over->onPromotion = [&promotions] { ++promotions; };
    over->onVideo = [&videos] { ++videos; };
    seconds(0.6f);
    tapOn(over->getPromotionButton());
    EXPECT_EQ(promotions, 1);

    // No further wait is needed after the switch, because the entry slide of this same screen is
    // already over.
    over->showFollowUp(F::Video);
    tapOn(over->getVideoButton());
    tapOn(over->getVideoButton());
    EXPECT_EQ(videos, 1) << "the button goes inactive after its tap";
    EXPECT_EQ(over->getVideoButton()->getActionByTag(GameOverLayer::kPulseTag), nullptr) << "and stops breathing";
}

TEST_F(GameOverTest, ItSwallowsEveryOtherTapAndReportsRestartAndLeaderboards) {
    int* fellThrough = catchFallThrough();
    // Score 10 on level index 2 meets the share rule; with a lower score or the first level the
    // share button would be hidden and its tap could not be heard.
    GameOverLayer* over = gameOver({10, 2, 10});
    std::string heard;
    over->onRestart = [&heard] { heard += "restart "; };
    over->onLeaderboards = [&heard] { heard += "leaderboards "; };
    over->onShare = [&heard] { heard += "share "; };
    seconds(0.6f);
    tapOn(over->getRestartButton());
    tapOn(over->getLeaderboardsButton());
    tapOn(over->getShareButton());
    // A point away from the buttons: it must add nothing to heard, and must not reach the catcher
    // below either.
    tap({20, 20});
    EXPECT_EQ(heard, "restart leaderboards share ");
    EXPECT_EQ(*fellThrough, 0);
}

class ContinueTest : public ScreenTest {
protected:
    // The countdown's time zero is the return from here. The tests count frames and seconds from
    // that moment, so a step added in this helper would shift every expected tick.
    ContinueLayer* offer() {
        ContinueLayer* layer = show(ContinueLayer::create(), 500);
        layer->prepare();
        return layer;
    }
};

TEST_F(ContinueTest, NoThanksCannotBeTappedDuringTheFirstSecond) {
    int* fellThrough = catchFallThrough();
    ContinueLayer* layer = offer();
    int noThanks = 0;
    layer->onNoThanks = [&noThanks] { ++noThanks; };
    // The place is taken once and used for the early taps and the late one, so only the time
    // passed can explain why the first are refused and the last is accepted.
    const ve::Vec2 place = placeOf(layer->getNoThanksButton());
    // frame runs 1, 11, 21 up to 51, which makes six taps; the last one comes after fifty stepped
    // frames, still inside the first second of 60.
    for (int frame = 1; frame < 60; frame += 10) {
        tap(place);
        step(10);
    }
    EXPECT_EQ(noThanks, 0);
    EXPECT_EQ(*fellThrough, 0) << "the taps stay on the offer";
    // Together with the sixty frames of the loop this is at least 1.6 s, enough for the button to
    // have grown to its full scale.
    seconds(0.6f);
    EXPECT_FLOAT_EQ(layer->getNoThanksButton()->getScale(), 1);
    tap(place);
    EXPECT_EQ(noThanks, 1);
}

TEST_F(ContinueTest, EightTicksFallAtTwoTenthsPastEachSecondThenTheBarRunsOut) {
    ContinueLayer* layer = offer();
    int timeOuts = 0;
    layer->onTimeOut = [&timeOuts] { ++timeOuts; };
    ASSERT_EQ(layer->getBulletsLeft(), 8u);
    int frame = 0;
    // Turns absolute frame numbers into steps, so that rounding never adds up over the eight
    // ticks. Targets must not go backwards, and time must not be advanced in any other way between
    // two calls, or frame no longer matches the screen's clock.
    auto until = [&frame](int target) {
        step(target - frame);
        frame = target;
    };
    for (int k = 0; k < 8; ++k) {
        // The ticks fall on frames 12, 72, 132 and so on to 432. One frame of margin on each side
        // allows for a tick landing a frame early or late, and still pins it to within two frames.
        const int tickFrame = 12 + 60 * k;  // (k + 0.2) s
        until(tickFrame - 1);
        EXPECT_EQ(layer->getBulletsLeft(), std::size_t(8 - k)) << "just before tick " << k;
        until(tickFrame + 1);
        EXPECT_EQ(layer->getBulletsLeft(), std::size_t(7 - k)) << "just after tick " << k;
    }
    // The last bullet leaves at 7.2 s, but the bar runs on to 8 s, which is frame 480; again one
    // frame on either side is looked at.
    until(479);
    EXPECT_EQ(timeOuts, 0);
    EXPECT_GT(layer->getProgressBar()->getPercentage(), 0);
    until(481);
    EXPECT_EQ(timeOuts, 1);
    EXPECT_FLOAT_EQ(layer->getProgressBar()->getPercentage(), 0);
    // Three more seconds show that the time-out is reported once and not repeated after the bar is
    // empty.
    seconds(3);
    EXPECT_EQ(timeOuts, 1);
    // The row starts with sixteen children, two per slot; the eight thrown ones must have left it
    // by now.
    EXPECT_EQ(layer->getBulletRow()->getChildrenCount(), 8u) << "only the spent bullets stay in their slots";
}

TEST_F(ContinueTest, AfterStopSoundNoBulletLeavesAndThoseInTheAirLand) {
    ContinueLayer* layer = offer();
    int timeOuts = 0, continues = 0;
    layer->onTimeOut = [&timeOuts] { ++timeOuts; };
    layer->onContinue = [&continues] { ++continues; };
    // Ticks at 0.2, 1.2 and 2.2 s have passed, so three of eight bullets are gone, and the next
    // would go at 3.2 s.
    seconds(2.5f);
    ASSERT_EQ(layer->getBulletsLeft(), 5u);
    tapOn(layer->getContinueButton());
    EXPECT_EQ(continues, 1);
    layer->stop_sound();
    EXPECT_EQ(layer->getContinueButton()->getNumberOfRunningActions(), 0u) << "the pulse stops";
    // Longer than the whole countdown of 8 s, so a tick or a time-out that was still pending would
    // have shown itself.
    seconds(10);
    EXPECT_EQ(layer->getBulletsLeft(), 5u);
    EXPECT_EQ(timeOuts, 0);
    // Eight dark bullets and the five bright ones not thrown, 13 in all. The three in flight had
    // to finish and leave the row even though the countdown was stopped.
    EXPECT_EQ(layer->getBulletRow()->getChildrenCount(), 8u + 5u) << "the three thrown bullets finished their jump";
}

TEST_F(ContinueTest, TheBulletsAndTheBarStandWhereTheTablePutsThem) {
    for (const ve::Size window : {screens_test::kPortrait, screens_test::kThreeByFour}) {
        useScreen(window);
        const float W = window.width, H = window.height;
        const float cw = std::min(W, 0.5625f * H), ch = std::min(1.77f * W, H);
        ContinueLayer* layer = offer();
        ve::Node* row = layer->getBulletRow();
        // The rectangle is given by its lower left corner, hence the 0.325 cw to the left of the
        // middle: half of the row's 0.65 cw.
        screens_test::expectRectNear(row->getBoundingBox(),
                                     {W / 2 - 0.325f * cw, H / 2 + 0.095f * ch, 0.65f * cw, 0.08f * ch});
        EXPECT_EQ(row->getLocalZOrder(), 999);
        ASSERT_EQ(row->getChildrenCount(), 16u) << "a dark and a bright bullet per slot";
        const float slot = 0.65f * cw / 8;
        for (ve::Node* bullet : row->getChildren()) {
            const ve::Rect box = bullet->getBoundingBox();
            // Bullet places are relative to the row, so the window does not enter. A bullet in the
            // middle of slot 3 has its centre at 3.5 slots, and 3.5 - 0.5 = 3. Any whole number
            // passes, which lets the dark and the bright bullet of a slot share one check.
            const float place = (box.getMidX() / slot) - 0.5f;
            EXPECT_NEAR(place, std::round(place), 1e-3) << "centred in its slot";
            EXPECT_NEAR(box.size.height, 0.08f * ch, 1e-3);
        }
        app_test::expectNear(layer->getProgressBar()->getPosition(), {W / 2, H / 2 + 0.05f * ch});
        EXPECT_NEAR(widthOf(layer->getProgressBar()), 0.65f * cw, 1e-3);
        app_test::expectNear(layer->getContinueButton()->getPosition(), {W / 2, H / 2 - 0.2f * ch});
        app_test::expectNear(layer->getNoThanksButton()->getPosition(), {W / 2, H / 2 - 0.335f * ch});
        EXPECT_EQ(layer->getBg()->getColor(), ve::Color3B(25, 25, 25));
        EXPECT_EQ(layer->getBg()->getOpacity(), 249);
    }
}

class LoadingTest : public ScreenTest {};

TEST_F(LoadingTest, ItSwallowsTapsAndIsGoneAfterThreeSeconds) {
    int* fellThrough = catchFallThrough();
    LoadingLayer* loading = show(LoadingLayer::create(), 99999);
    // The screen removes itself after three seconds. Without this reference the object could be
    // gone by the time getParent is asked.
    ve::RefPtr<LoadingLayer> keep(loading);
    seconds(1);
    tap({200, 200});
    EXPECT_EQ(*fellThrough, 0);
    EXPECT_GT(loading->getBar()->getPercentage(), 30);
    seconds(1.9f);
    EXPECT_EQ(loading->getParent(), scene) << "still there at 2.9 s";
    seconds(0.15f);
    EXPECT_EQ(loading->getParent(), nullptr) << "gone at 3 s";
    // The same point as before, now with no screen above it, so the tap must reach the catcher.
    tap({200, 200});
    EXPECT_EQ(*fellThrough, 1);
}

TEST_F(LoadingTest, WhatLiesBelowShowsFromUnderTheFadingCover) {
    // The two colours differ in red alone, both having 40 in green and blue. That is why the
    // half-faded picture is judged by its red channel only.
    const ve::Color3B menu(200, 40, 40), dark(40, 40, 40);
    // A plain sprite of 450 x 800 with its corner at the origin stands in for the menu; it goes
    // into the scene before the loading screen and covers the point sampled below.
    ve::Sprite* below = ve::Sprite::create();
    below->setTextureRect(ve::Rect(0, 0, 450, 800));
    below->setAnchorPoint({0, 0});
    below->setColor(menu);
    scene->addChild(below);
    show(LoadingLayer::create(), 99999);
    const ve::Vec2 corner(10, 10);

    seconds(2.5f);  // the cover darkening over the backdrop
    auto early = render();
    ASSERT_TRUE(early);
    EXPECT_TRUE(screens_test::near(pixelAt(*early, corner), dark, 2));

    seconds(0.38f);  // 2.88 s: the backdrop is gone, the cover half faded
    auto fading = render();
    const ve::Color4B mid = pixelAt(*fading, corner);
    // Red must lie strictly between 70 and 170, clear of the dark cover's 40 and the menu's 200. A
    // cover that vanished at once instead of fading would fail one of these two limits.
    EXPECT_GT(mid.r, dark.r + 30);
    EXPECT_LT(mid.r, menu.r - 30);

    seconds(0.2f);  // past 3 s
    auto after = render();
    EXPECT_TRUE(screens_test::near(pixelAt(*after, corner), menu, 2));
}

} // namespace
