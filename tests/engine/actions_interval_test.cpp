// Tweens: values at start, middle and end; timing of the first and last step.
#include <functional>
#include <vector>

#include "actions_fixture.h"

namespace ve::testing {
namespace {

// Runs two-second tweens through a table and checks the property at the start, the middle and the
// end, then that a finished action no longer writes to it. A row carries functions instead of
// objects: prepare sets the node up, make builds a new action, and probe reads the property back
// as floats, so one test body serves position, scale, rotation, opacity and colour alike. Separate
// tests below cover what the table cannot show: frame counting, zero duration, running an action
// again and a target that has not entered.
struct TweenCase {
    const char* name;
    std::function<void(Node&)> prepare;
    std::function<Action*()> make;  // a 2 s action
    std::function<std::vector<float>(const Node&)> probe;
    std::vector<float> atStart, atMiddle, atEnd;
};

std::vector<float> position(const Node& n) { return {n.getPositionX(), n.getPositionY()}; }
std::vector<float> scale(const Node& n) { return {n.getScaleX(), n.getScaleY()}; }
std::vector<float> rotation(const Node& n) { return {n.getRotation()}; }
std::vector<float> opacity(const Node& n) { return {float(n.getOpacity())}; }
std::vector<float> color(const Node& n) { return {float(n.getColor().r), float(n.getColor().g), float(n.getColor().b)}; }

// Captures by copy, since the returned function runs long after x and y are gone.
auto at(float x, float y) { return [=](Node& n) { n.setPosition(x, y); }; }

// The table is read while gtest registers the tests, before any SetUp has run. That is why rows
// hold factories: an action built here would exist before the fixture has set up the engine
// services.
const std::vector<TweenCase>& tweenCases() {
    // Byte values round half up at the middle: 255 to 0 gives 127.5, shown as 128. In "TintBy
    // clamps" green runs from 230 to the clamped 255, so its middle is 242.5, shown as 243;
    // heading for 280 would have given 255 there already. ScaleBy multiplies: 2 * 3 = 6 at the
    // end, 4 half-way.
    static const std::vector<TweenCase> cases = {
        {"MoveTo", at(10, 10), [] { return MoveTo::create(2, {100, -50}); }, position, {10, 10}, {55, -20}, {100, -50}},
        {"MoveBy", at(10, 10), [] { return MoveBy::create(2, {100, -50}); }, position, {10, 10}, {60, -15}, {110, -40}},
        // One hop peaks at the middle.
        {"JumpTo", at(0, 0), [] { return JumpTo::create(2, {100, 0}, 30, 1); }, position, {0, 0}, {50, 30}, {100, 0}},
        // Two hops touch down at the middle.
        {"JumpBy", at(10, 0), [] { return JumpBy::create(2, {100, 20}, 30, 2); }, position, {10, 0}, {60, 10}, {110, 20}},
        {"ScaleTo uniform", [](Node& n) { n.setScale(1); }, [] { return ScaleTo::create(2, 3); }, scale, {1, 1}, {2, 2}, {3, 3}},
        {"ScaleTo x/y from mirrored", [](Node& n) { n.setScaleX(-1); }, [] { return ScaleTo::create(2, 2, -1); }, scale,
         {-1, 1}, {0.5f, 0}, {2, -1}},
        {"ScaleBy", [](Node& n) { n.setScale(2); }, [] { return ScaleBy::create(2, 3, 0.5f); }, scale, {2, 2}, {4, 1.5f}, {6, 1}},
        {"RotateTo", [](Node& n) { n.setRotation(30); }, [] { return RotateTo::create(2, 90); }, rotation, {30}, {60}, {90}},
        // The short way across 0: the start is shown as the equivalent -10.
        {"RotateTo across 0", [](Node& n) { n.setRotation(350); }, [] { return RotateTo::create(2, 10); }, rotation, {-10}, {0}, {10}},
        {"RotateTo backwards", [](Node& n) { n.setRotation(0); }, [] { return RotateTo::create(2, 330); }, rotation, {360}, {345}, {330}},
        {"RotateBy", [](Node& n) { n.setRotation(10); }, [] { return RotateBy::create(2, -720); }, rotation, {10}, {-350}, {-710}},
        {"FadeTo", [](Node& n) { n.setOpacity(255); }, [] { return FadeTo::create(2, 55); }, opacity, {255}, {155}, {55}},
        {"FadeIn", [](Node& n) { n.setOpacity(0); }, [] { return FadeIn::create(2); }, opacity, {0}, {128}, {255}},
        {"FadeOut", [](Node& n) { n.setOpacity(200); }, [] { return FadeOut::create(2); }, opacity, {200}, {100}, {0}},
        {"TintTo", [](Node& n) { n.setColor(Color3B::white()); }, [] { return TintTo::create(2, 0, 100, 255); }, color,
         {255, 255, 255}, {128, 178, 255}, {0, 100, 255}},
        // Green would pass 255: it heads for 255 and stops there.
        {"TintBy clamps", [](Node& n) { n.setColor({200, 230, 10}); }, [] { return TintBy::create(2, -100, 50, 0); }, color,
         {200, 230, 10}, {150, 243, 10}, {100, 255, 10}},
        {"DelayTime", at(7, 8), [] { return DelayTime::create(2); }, position, {7, 8}, {7, 8}, {7, 8}},
    };
    return cases;
}

// A class of its own gives the table its own suite, because gtest does not allow TEST_F and TEST_P
// in one suite, while step and child are still inherited.
class TweenValues : public ActionsTest, public ::testing::WithParamInterface<TweenCase> {};

// The size check guards the indexing below. A failed ASSERT leaves only this helper, so the
// calling test carries on with its next step.
void expectValues(const std::vector<float>& actual, const std::vector<float>& expected, const char* when) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-3f) << when << ", component " << i;
}

TEST_P(TweenValues, StartMiddleEnd) {
    const TweenCase& c = GetParam();
    Node* n = child();
    c.prepare(*n);
    n->runAction(c.make());
    step(0);
    expectValues(c.probe(*n), c.atStart, "start");
    step(1);
    expectValues(c.probe(*n), c.atMiddle, "middle");
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    step(1);
    expectValues(c.probe(*n), c.atEnd, "end");
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u) << "done at its duration";
    // Once finished it leaves the property alone.
    c.prepare(*n);
    // Read back from the node instead of taken from atStart, because the two can differ: "RotateTo
    // across 0" prepares 350 but shows -10 once started.
    const std::vector<float> prepared = c.probe(*n);
    step(1);
    expectValues(c.probe(*n), prepared, "after the end");
}

INSTANTIATE_TEST_SUITE_P(Tweens, TweenValues, ::testing::ValuesIn(tweenCases()),
                         [](const auto& info) {
                             // gtest accepts only letters, digits and underscores here, and names
                             // must be unique, so two rows must not differ in punctuation alone.
                             // "ScaleTo x/y from mirrored" becomes "ScaleTo_x_y_from_mirrored".
                             std::string s = info.param.name;
                             for (char& ch : s)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return s;
                         });

TEST_F(ActionsTest, FirstStepUsesItsDtAndLastFrameEndsIt) {
    Node* n = child();
    n->runAction(MoveTo::create(1, {60, 0}));
    step(1.0f / 60.0f);
    EXPECT_NEAR(n->getPositionX(), 1, 1e-4f) << "the first frame after the start moves";
    // advance rounds 58/60 divided by 1/60 to 58 whole frames, which makes 59 with the one before.
    advance(58.0f / 60.0f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u) << "59 frames of a 60-frame move";
    // Sixty additions of a rounded 1/60 need not give exactly 1, so this pins that rounding costs
    // no extra frame.
    step(1.0f / 60.0f);
    EXPECT_EQ(n->getPositionX(), 60) << "ends exactly on the value given";
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u) << "done on the 60th frame, not the 61st";
}

TEST_F(ActionsTest, ZeroDurationAppliesOnFirstStep) {
    Node* n = child();
    n->setScale(1);
    n->runAction(ScaleTo::create(0, 0));
    EXPECT_EQ(n->getScale(), 1) << "nothing before the first step";
    step(1.0f / 60.0f);
    EXPECT_EQ(n->getScale(), 0);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, ByActionsUseTheValueAtTheirStart) {
    Node* n = child();
    MoveBy* move = MoveBy::create(1, {10, 0});
    // The action is run twice, and the manager lets go of it after the first run; this reference
    // keeps it valid in between and is given back at the end.
    move->retain();
    // Set after the action was created but before it runs: ending at 15 and not at 10 shows that
    // the start value is not taken at creation.
    n->setPosition(5, 0);
    n->runAction(move);
    step(1);
    EXPECT_EQ(n->getPositionX(), 15);
    // Re-run later from a new place: relative to that place.
    n->setPosition(100, 0);
    n->runAction(move);
    step(0.5f);
    EXPECT_NEAR(n->getPositionX(), 105, 1e-4f);
    move->release();
}

TEST_F(ActionsTest, PausedTargetWaitsUntilItEnters) {
    // Not part of the root's tree, so the RefPtr is what keeps the node alive here.
    RefPtr<Node> offStage(Node::create());
    offStage->setPosition(0, 0);
    offStage->runAction(MoveBy::create(1, {10, 0}));
    step(0.5f);
    EXPECT_EQ(offStage->getPositionX(), 0) << "a node not running does not move";
    offStage->onEnter();
    // The 0.5 s spent before entering does not count: the move is at 5 now, not finished at 10.
    step(0.5f);
    EXPECT_NEAR(offStage->getPositionX(), 5, 1e-4f);
    // The move is only half done, and TearDown reaches only root_, so the test exits and cleans up
    // this node itself, in the same order.
    offStage->onExit();
    offStage->cleanup();
}

} // namespace
} // namespace ve::testing
