// The game state's shared utilities: bearings, world rotation, side-by-side
// alignment, actions over a node tree, and the hand-off of the mission banner.
#include <algorithm>

#include "app/app_testing.h"
#include "core/Game.h"
#include "engine/actions/Actions.h"
#include "engine/scene/Sprite.h"

namespace {

using GameUtilities = app_test::GameTest;

// Takes the angle of the vector from the first point to the second, measured from the positive x
// axis and rising towards positive y. (10, 20) to (10, 25) is the vector (0, 5), hence 90. A
// caller that expects 0 for due right gets 360 instead.
TEST_F(GameUtilities, BearingsAreCounterClockwiseDegreesInZeroToThreeSixty) {
    struct Case {
        ve::Vec2 from, to;
        float degrees;
    } cases[] = {
        {{0, 0}, {1, 0}, 360},  // exactly 0 becomes 360
        {{0, 0}, {0, 1}, 90},
        {{0, 0}, {-1, 0}, 180},
        {{0, 0}, {0, -1}, 270},
        {{0, 0}, {1, 1}, 45},
        {{0, 0}, {1, -1}, 315},
        {{10, 20}, {10, 25}, 90},
        {{5, 5}, {9, 5}, 360},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Game::pointPairToBearingDegrees(c.from, c.to), c.degrees, 1e-4f)
            << "(" << c.from.x << ", " << c.from.y << ") to (" << c.to.x << ", " << c.to.y << ")";
}

TEST_F(GameUtilities, WorldRotationAddsUpTheChainInClockwiseDegrees) {
    ve::Node* outer = ve::Node::create();
    ve::Node* inner = ve::Node::create();
    outer->addChild(inner);
    scene->addChild(outer);
    outer->setRotation(15);
    inner->setRotation(30);
    outer->setScale(3);  // a uniform scale does not turn anything
    EXPECT_NEAR(Game::getRotationWorld(inner), 45, 1e-3f);
    // The sum is not wrapped into a full turn: 15 - 100 comes back as -85, unlike a bearing, which
    // stays above zero.
    inner->setRotation(-100);
    EXPECT_NEAR(Game::getRotationWorld(inner), -85, 1e-3f);
}

TEST_F(GameUtilities, SideBySideCentresThePairOnTheParentsWidth) {
    ve::Node* row = ve::Node::create();
    row->setContentSize({200, 50});
    auto box = [row](float width) {
        ve::Sprite* s = ve::Sprite::create();
        s->setTextureRect(ve::Rect(0, 0, width, 10));
        // Both boxes start at the same x, which the alignment must replace, and at a y it must
        // leave alone.
        s->setPosition(7, 33);
        row->addChild(s);
        return s;
    };
    ve::Sprite* left = box(40);
    ve::Sprite* right = box(10);
    right->setScale(2);  // bounding-box widths count, not content widths
    Game::align_x_side_by_side(left, right, 10);
    // The pair is 40 + 20 + 10 = 70 wide, centred on x = 100.
    EXPECT_FLOAT_EQ(left->getPositionX(), 85);
    // The pair's left edge is 100 - 35 = 65. The left box is placed by its middle, 65 + 20 = 85;
    // the right one begins after the gap at 65 + 40 + 10 = 115, so its middle is 115 + 10 = 125.
    EXPECT_FLOAT_EQ(right->getPositionX(), 125);
    EXPECT_FLOAT_EQ(left->getPositionY(), 33);
    EXPECT_FLOAT_EQ(right->getPositionY(), 33);
    EXPECT_FLOAT_EQ(left->getBoundingBox().getMaxX() + 10, right->getBoundingBox().getMinX());
}

TEST_F(GameUtilities, ARecursiveActionRunsAFreshCopyOnEveryNode) {
    ve::Node* root = ve::Node::create();
    ve::Node* child = ve::Node::create();
    ve::Node* grandchild = ve::Node::create();
    ve::Node* sibling = ve::Node::create();
    child->addChild(grandchild);
    root->addChild(child);
    root->addChild(sibling);
    scene->addChild(root);
    // The handle keeps the action alive for the getTarget() check below, since the nodes run only
    // copies.
    ve::RefPtr<ve::Action> fade(ve::FadeTo::create(0.1f, 0));
    Game::runRecursiveAction(root, fade.get());
    for (ve::Node* n : {root, child, grandchild, sibling}) EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(fade->getTarget(), nullptr) << "the given action itself must not run";
    step(8);
    for (ve::Node* n : {root, child, grandchild, sibling}) EXPECT_EQ(n->getOpacity(), 0);
}

TEST_F(GameUtilities, TheBannerIsLeftToThePresenterTheScreensRegistered) {
    std::vector<int> shown;
    // The presenter holds a reference to the local list, so it must be taken away again before the
    // test returns.
    Game::setMissionBannerPresenter([&shown](int mission) { shown.push_back(mission); });
    Game::show_mission_complete_notification(8);
    Game::setMissionBannerPresenter({});
    Game::show_mission_complete_notification(9);  // no presenter: nothing, no crash
    EXPECT_EQ(shown, std::vector<int>{8});
}

} // namespace
