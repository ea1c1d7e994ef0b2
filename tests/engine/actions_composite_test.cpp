// Sequences, spawns and repeats: hand-over of time, instants firing once,
// values over time of compositions.
#include <vector>

#include "actions_fixture.h"

namespace ve::testing {
namespace {

// Drives the action manager by hand on fresh child nodes to check how compositions share out the
// time of a step. A test builds a tree of actions, steps it by amounts that end inside a part, on
// a border or far past the end, then reads the node's values, call counts or number of running
// actions. Steps add up, so the order of step calls is part of a case. counter keeps a reference
// to its int, which must outlive the action.
CallFunc* counter(int& calls) {
    return CallFunc::create([&calls] { ++calls; });
}

TEST_F(ActionsTest, SequenceHandsLeftoverTimeToTheNextChild) {
    Node* n = child();
    n->runAction(Sequence::create({MoveBy::create(1, {10, 0}), MoveBy::create(1, {0, 10})}));
    step(1.5f);
    EXPECT_EQ(n->getPositionX(), 10) << "the first move completes";
    EXPECT_NEAR(n->getPositionY(), 5, 1e-4f) << "the second gets the remaining 0.5 s in the same step";
}

TEST_F(ActionsTest, InstantsInsideASequenceFireOnceEvenWithAHugeStep) {
    Node* n = child();
    int calls = 0;
    n->runAction(Sequence::create({counter(calls), DelayTime::create(1), counter(calls), counter(calls)}));
    step(10);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    step(10);
    EXPECT_EQ(calls, 3);
}

TEST_F(ActionsTest, SequenceFiresEachInstantWhenItsTimeComes) {
    Node* n = child();
    std::vector<int> order;
    // id is captured by value because the parameter is gone when the call-back runs; order is
    // captured by reference so that the marks write to one log.
    auto mark = [&order](int id) { return CallFunc::create([&order, id] { order.push_back(id); }); };
    n->runAction(Sequence::create({mark(1), DelayTime::create(0.5f), mark(2), DelayTime::create(0.5f), mark(3)}));
    // The running totals are 0.1, 0.4, 0.5, 0.99 and 1.0 s. Marks 2 and 3 are due at 0.5 and 1.0
    // s, so the third and fifth frames meet them right at the border, give or take float rounding.
    const struct { float dt; std::vector<int> expected; } frames[] = {
        {0.1f, {1}}, {0.3f, {1}}, {0.1f, {1, 2}}, {0.49f, {1, 2}}, {0.01f, {1, 2, 3}},
    };
    for (const auto& f : frames) {
        step(f.dt);
        EXPECT_EQ(order, f.expected);
    }
}

// A sequence of spawns: values at chosen times.
TEST_F(ActionsTest, SequenceOfSpawnsOverTime) {
    Node* n = child();
    n->runAction(Sequence::create({
        Spawn::create({MoveBy::create(1, {10, 0}), FadeTo::create(0.5f, 0)}),
        Spawn::create({ScaleTo::create(1, 2), MoveBy::create(2, {0, 20})}),
    }));
    // Times count from the start. At 0.25 s the fade is half done: 127.5, rounded to 128. The
    // second spawn begins at 1 s, so at 1.5 s it is 0.5 s in: y = 20 * 0.5 / 2 = 5 and scale =
    // 1.5.
    const struct { float time; Vec2 pos; int opacity; float scale; } rows[] = {
        {0.25f, {2.5f, 0}, 128, 1},
        {0.75f, {7.5f, 0}, 0, 1},
        {1.5f, {10, 5}, 0, 1.5f},
        {2.5f, {10, 15}, 0, 2},
        {3.0f, {10, 20}, 0, 2},
    };
    float now = 0;
    for (const auto& r : rows) {
        step(r.time - now);
        now = r.time;
        EXPECT_NEAR(n->getPositionX(), r.pos.x, 1e-4f) << "at " << r.time;
        EXPECT_NEAR(n->getPositionY(), r.pos.y, 1e-4f) << "at " << r.time;
        EXPECT_EQ(n->getOpacity(), r.opacity) << "at " << r.time;
        EXPECT_NEAR(n->getScale(), r.scale, 1e-4f) << "at " << r.time;
    }
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, SpawnEndsWithItsLongestChildAndLetsShortOnesGo) {
    Node* n = child();
    n->runAction(Spawn::create({MoveTo::create(0.5f, {10, 0}), RotateTo::create(1, 90)}));
    step(0.75f);
    EXPECT_EQ(n->getPositionX(), 10);
    // The short move has ended: moving the node now is not undone.
    n->setPosition(50, 0);
    step(0.125f);
    EXPECT_EQ(n->getPositionX(), 50);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    // 0.75, 0.125 and 0.125 are exact in binary and sum to exactly 1, so no rounding can push the
    // end into a later step.
    step(0.125f);
    EXPECT_EQ(n->getRotation(), 90);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RepeatRestartsItsChildAndCarriesLeftoverTime) {
    Node* n = child();
    int calls = 0;
    n->runAction(Repeat::create(Sequence::create({MoveBy::create(1, {10, 0}), counter(calls)}), 3));
    const struct { float dt; float x; int calls; std::size_t running; } frames[] = {
        {0.5f, 5, 0, 1},
        {2.0f, 25, 2, 1},  // two runs end inside one step; the third is half-way
        {10.0f, 30, 3, 0},
    };
    for (const auto& f : frames) {
        step(f.dt);
        EXPECT_NEAR(n->getPositionX(), f.x, 1e-4f);
        EXPECT_EQ(calls, f.calls);
        EXPECT_EQ(n->getNumberOfRunningActions(), f.running);
    }
}

TEST_F(ActionsTest, RepeatForeverCarriesLeftoverTime) {
    Node* n = child();
    n->runAction(RepeatForever::create(RotateBy::create(0.1f, 100)));
    step(0.25f);
    EXPECT_NEAR(n->getRotation(), 250, 1e-2f);
    step(0.05f);
    EXPECT_NEAR(n->getRotation(), 300, 1e-2f);
    advance(10);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u) << "never done";
}

TEST_F(ActionsTest, RepeatForeverFiresEveryRunItPassesInOneStep) {
    Node* n = child();
    int calls = 0;
    n->runAction(RepeatForever::create(Sequence::create({DelayTime::create(0.1f), counter(calls)})));
    // The delays end at 0.1, 0.2 and 0.3 s: three calls, with 0.05 s left for the fourth run,
    // which the next step completes at 0.4 s.
    step(0.35f);
    EXPECT_EQ(calls, 3);
    step(0.05f);
    EXPECT_EQ(calls, 4);
}

TEST_F(ActionsTest, EaseOverASequenceRemapsTheWholeTimeline) {
    Node* n = child();
    int calls = 0;
    n->runAction(EaseIn::create(
        Sequence::create({MoveBy::create(1, {10, 0}), counter(calls), MoveBy::create(1, {10, 0})}), 2));
    step(1);  // eased 0.5 -> 0.25 of 2 s
    EXPECT_NEAR(n->getPositionX(), 5, 1e-4f);
    EXPECT_EQ(calls, 0);
    step(0.5f);  // eased 0.75 -> 0.5625 of 2 s = 1.125 s
    // Inner time 1.125 s lies past the border at 1 s: 10 from the first move plus 0.125 * 10 from
    // the second, with the call-back between them fired.
    EXPECT_NEAR(n->getPositionX(), 11.25f, 1e-3f);
    EXPECT_EQ(calls, 1);
    step(0.5f);
    EXPECT_EQ(n->getPositionX(), 20);
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionsTest, CompositionsRejectEmptyAndNullParts) {
    EXPECT_EQ(Sequence::create({}), nullptr);
    EXPECT_EQ(Spawn::create({nullptr}), nullptr);
    EXPECT_EQ(Repeat::create(nullptr, 2), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    EXPECT_EQ(EaseOut::create(nullptr, 2), nullptr);
    // Null entries beside a real one are dropped, not refused, so the duration is that of the one
    // move.
    Sequence* s = Sequence::create({nullptr, MoveBy::create(1, {1, 0}), nullptr});
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getDuration(), 1);
}

} // namespace
} // namespace ve::testing
