// Easing curves at sample points, through an eased move from x = 0 to x = 1.
#include <functional>
#include <vector>

#include "actions_fixture.h"

namespace ve::testing {
namespace {

// Samples easing curves by wrapping a linear one-second move along x, so that after a step of t
// the node's x is the curve's value at t. The table pairs a wrapper with a sample time and the
// expected value, which may lie outside 0 to 1 because elastic curves overshoot. One test checks
// those samples; another reuses only the wrappers, on a move from 3 to 7, to check the two ends;
// the last one runs a clone instead of the action it was made from.
struct EaseCase {
    const char* name;
    std::function<ActionInterval*(ActionInterval*)> wrap;
    float t, expected;
};

// Expected values are the curves' formulas evaluated independently.
const EaseCase kCases[] = {
    {"rate in 2", [](ActionInterval* a) { return EaseIn::create(a, 2); }, 0.5f, 0.25f},
    {"rate in 0.65", [](ActionInterval* a) { return EaseIn::create(a, 0.65f); }, 0.5f, 0.637280f},
    {"rate in 2.2", [](ActionInterval* a) { return EaseIn::create(a, 2.2f); }, 0.3f, 0.070740f},
    {"rate out 2.2", [](ActionInterval* a) { return EaseOut::create(a, 2.2f); }, 0.5f, 0.729740f},
    {"rate out 0.65", [](ActionInterval* a) { return EaseOut::create(a, 0.65f); }, 0.8f, 0.709427f},
    {"rate in-out 2 first half", [](ActionInterval* a) { return EaseInOut::create(a, 2); }, 0.25f, 0.125f},
    {"rate in-out 2 second half", [](ActionInterval* a) { return EaseInOut::create(a, 2); }, 0.75f, 0.875f},
    {"rate in-out 2.2 middle", [](ActionInterval* a) { return EaseInOut::create(a, 2.2f); }, 0.5f, 0.5f},
    {"rate in-out 2.2 at 0.3", [](ActionInterval* a) { return EaseInOut::create(a, 2.2f); }, 0.3f, 0.162518f},
    {"rate in-out 2.2 at 0.8", [](ActionInterval* a) { return EaseInOut::create(a, 2.2f); }, 0.8f, 0.933396f},
    {"sine out 0.25", [](ActionInterval* a) { return EaseSineOut::create(a); }, 0.25f, 0.382683f},
    {"sine out 0.9", [](ActionInterval* a) { return EaseSineOut::create(a); }, 0.9f, 0.987688f},
    {"elastic in 0.3 at 0.1", [](ActionInterval* a) { return EaseElasticIn::create(a, 0.3f); }, 0.1f, 0.001953f},
    {"elastic in 1.5 at 0.25", [](ActionInterval* a) { return EaseElasticIn::create(a, 1.5f); }, 0.25f, -0.005524f},
    {"elastic in 0.7 at 0.75", [](ActionInterval* a) { return EaseElasticIn::create(a, 0.7f); }, 0.75f, -0.110218f},
    {"elastic in 0.3 at 0.9", [](ActionInterval* a) { return EaseElasticIn::create(a, 0.3f); }, 0.9f, -0.25f},
    {"elastic out 0.3 at 0.1", [](ActionInterval* a) { return EaseElasticOut::create(a, 0.3f); }, 0.1f, 1.25f},
    {"elastic out 1.5 at 0.25", [](ActionInterval* a) { return EaseElasticOut::create(a, 1.5f); }, 0.25f, 0.911612f},
    {"elastic out 0.3 at 0.5", [](ActionInterval* a) { return EaseElasticOut::create(a, 0.3f); }, 0.5f, 1.015625f},
    {"elastic out 0.7 at 0.75", [](ActionInterval* a) { return EaseElasticOut::create(a, 0.7f); }, 0.75f, 0.995023f},
    {"elastic in-out 0.3 at 0.1", [](ActionInterval* a) { return EaseElasticInOut::create(a, 0.3f); }, 0.1f, -0.000977f},
    {"elastic in-out 1.5 at 0.25", [](ActionInterval* a) { return EaseElasticInOut::create(a, 1.5f); }, 0.25f, -0.007812f},
    {"elastic in-out 0.3 middle", [](ActionInterval* a) { return EaseElasticInOut::create(a, 0.3f); }, 0.5f, 0.5f},
    {"elastic in-out 0.7 at 0.75", [](ActionInterval* a) { return EaseElasticInOut::create(a, 0.7f); }, 0.75f, 1.003477f},
    {"elastic in-out 0.3 at 0.9", [](ActionInterval* a) { return EaseElasticInOut::create(a, 0.3f); }, 0.9f, 1.000977f},
};

TEST_F(ActionsTest, EasingsAtSamplePoints) {
    for (const EaseCase& c : kCases) {
        // MoveTo starts from wherever the node is, so a reused node would begin at the previous
        // row's value. Moves of earlier rows are still running and get stepped too, but on their
        // own nodes.
        Node* n = child();
        n->runAction(c.wrap(MoveTo::create(1, {1, 0})));
        step(c.t);
        // The table is rounded to six decimals, at most 5e-7 off; the tolerance also leaves room
        // for float powers and sines. Example: rate 2 in-out at 0.75 gives 1 - 0.5 * 0.5 * 0.5 =
        // 0.875.
        EXPECT_NEAR(n->getPositionX(), c.expected, 2e-5f) << c.name;
    }
}

// The comparisons are exact, which the bare elastic formula would not meet: with parameter 0.3,
// elastic in gives about -0.0005 at time 0, or -0.002 over the distance of 4 used here.
TEST_F(ActionsTest, EveryEasingStartsAtTheStartAndEndsExactlyAtTheEnd) {
    for (const EaseCase& c : kCases) {
        Node* n = child();
        n->setPosition(3, 0);
        n->runAction(c.wrap(MoveTo::create(1, {7, 0})));
        // A step of 0 starts the action and applies its first value without using up time, so the
        // following step of 1 covers the whole duration.
        step(0);
        EXPECT_EQ(n->getPositionX(), 3) << c.name;
        step(1);
        EXPECT_EQ(n->getPositionX(), 7) << c.name;
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u) << c.name;
    }
}

TEST_F(ActionsTest, EaseCloneKeepsItsParameter) {
    EaseElasticOut* ease = EaseElasticOut::create(MoveTo::create(1, {1, 0}), 1.5f);
    Node* n = child();
    n->runAction(ease->clone());
    step(0.25f);
    // Same curve and time as the table's "elastic out 1.5 at 0.25" row: 1 - 2^-2.5 * 0.5 =
    // 0.911612.
    EXPECT_NEAR(n->getPositionX(), 0.911612f, 2e-5f);
    EXPECT_EQ(ease->getTarget(), nullptr) << "the original stays unstarted";
}

} // namespace
} // namespace ve::testing
