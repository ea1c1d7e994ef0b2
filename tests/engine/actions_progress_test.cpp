// Progress tweens on a progress timer, and on a node that is not one.
#include <string>

#include "actions_fixture.h"
#include "engine/base/Log.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"

namespace ve::testing {
namespace {

// Each case runs a two-second tween on a fresh timer and reads it at 0, 1 and 2 seconds. Going
// from 20 to 80, the middle is 20 + 60 / 2 = 50. The in-out ease is symmetric, so half the time is
// still half the way.
TEST_F(ActionsTest, ProgressTweensOverTime) {
    const struct {
        const char* name;
        float initial;
        Action* (*make)();
        float atStart, atMiddle, atEnd;
    } cases[] = {
        {"to, from the current value", 20, []() -> Action* { return ProgressTo::create(2, 80); }, 20, 50, 80},
        {"from-to ignores the current value", 30, []() -> Action* { return ProgressFromTo::create(2, 100, 0); }, 100, 50, 0},
        {"eased in-out", 0, []() -> Action* { return EaseInOut::create(ProgressTo::create(2, 100), 2.2f); }, 0, 50, 100},
    };
    for (const auto& c : cases) {
        ProgressTimer* timer = ProgressTimer::create(Sprite::create());
        ASSERT_NE(timer, nullptr);
        root_->addChild(timer);
        timer->setPercentage(c.initial);
        timer->runAction(c.make());
        // A step of zero seconds lets the tween write its start value without time passing; the
        // from-to case has replaced 30 with 100 by now.
        step(0);
        EXPECT_NEAR(timer->getPercentage(), c.atStart, 1e-3f) << c.name;
        step(1);
        EXPECT_NEAR(timer->getPercentage(), c.atMiddle, 1e-3f) << c.name;
        step(1);
        // The end is compared exactly: a finished tween must land on its target with no rounding
        // left over.
        EXPECT_EQ(timer->getPercentage(), c.atEnd) << c.name;
        EXPECT_EQ(timer->getNumberOfRunningActions(), 0u) << c.name;
    }
}

TEST_F(ActionsTest, ProgressTweenOnAPlainNodeLogsAndChangesNothing) {
    std::string logged;
    setLogSink([&logged](const std::string& line) { logged += line; });
    Node* n = child();
    n->setPosition(3, 4);
    int calls = 0;
    // The call-back sits behind the tween, so it counts only if the sequence gets past a tween
    // that had nothing to change.
    n->runAction(Sequence::create({ProgressTo::create(1, 50), CallFunc::create([&calls] { ++calls; })}));
    step(2);
    setLogSink(nullptr);
    EXPECT_NE(logged.find("not a progress timer"), std::string::npos) << logged;
    EXPECT_EQ(n->getPosition(), Vec2(3, 4));
    EXPECT_EQ(calls, 1) << "the sequence goes on";
}

} // namespace
} // namespace ve::testing
