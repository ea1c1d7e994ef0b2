// The action manager: tags, retained targets, removal from inside call-backs,
// per-node copies, and no allocations while stepping.
#include <functional>
#include <vector>

#include "actions_fixture.h"
#include "bench/support/AllocationCounter.h"  // the counter of the engine tests

namespace ve::testing {
namespace {

// A node that reports its destruction.
class Probe : public Node {
public:
    // The flag must outlive the probe, because the destructor writes through the pointer. The
    // pointer is set only after createObject returns, so until then the destructor finds null and
    // reports nothing.
    static Probe* create(bool* destroyed) {
        Probe* p = createObject<Probe>();
        p->destroyed_ = destroyed;
        return p;
    }
    ~Probe() override {
        if (destroyed_) *destroyed_ = true;
    }

private:
    bool* destroyed_ = nullptr;
};

Action* tagged(Action* a, int tag) {
    a->setTag(tag);
    return a;
}

TEST_F(ActionsTest, StopByTag) {
    Node* n = child();
    // Two actions share tag 7, so that stopping the first match and stopping all matches leave
    // different counts.
    auto runThree = [n] {
        n->runAction(tagged(MoveBy::create(1, {1, 0}), 7));
        n->runAction(tagged(RotateBy::create(1, 90), 7));
        n->runAction(tagged(FadeOut::create(1), 8));
    };
    // left is the sum of left7 and left8. Stopping the first action tagged 7 leaves 2 of 3: one
    // with 7 and one with 8. No step is taken, so an action can only go by being stopped.
    const struct {
        const char* name;
        std::function<void(Node*)> stop;
        std::size_t left, left7, left8;
    } cases[] = {
        {"first with the tag", [](Node* m) { m->stopActionByTag(7); }, 2, 1, 1},
        {"all with the tag", [](Node* m) { m->stopAllActionsByTag(7); }, 1, 0, 1},
        {"unknown tag", [](Node* m) { m->stopActionByTag(9); }, 3, 2, 1},
        {"by the action found", [](Node* m) { m->stopAction(m->getActionByTag(8)); }, 2, 2, 0},
        {"all", [](Node* m) { m->stopAllActions(); }, 0, 0, 0},
    };
    for (const auto& c : cases) {
        runThree();
        c.stop(n);
        EXPECT_EQ(n->getNumberOfRunningActions(), c.left) << c.name;
        EXPECT_EQ(n->getNumberOfRunningActionsByTag(7), c.left7) << c.name;
        EXPECT_EQ(n->getNumberOfRunningActionsByTag(8), c.left8) << c.name;
        // Clears what the row left running; otherwise the next runThree would add to it and the
        // counts would be off.
        n->stopAllActions();
    }
}

TEST_F(ActionsTest, StopByTagLeavesTheOtherActionsRunning) {
    Node* n = child();
    n->runAction(tagged(MoveBy::create(1, {10, 0}), 1));
    n->runAction(tagged(RotateBy::create(1, 90), 2));
    // Brings the move to x = 5 and the rotation to 45 degrees; after the stop only the rotation
    // may go on, to 90.
    step(0.5f);
    n->stopActionByTag(1);
    EXPECT_EQ(n->getActionByTag(1), nullptr);
    EXPECT_NE(n->getActionByTag(2), nullptr);
    step(0.5f);
    EXPECT_NEAR(n->getPositionX(), 5, 1e-4f) << "stopped half-way";
    EXPECT_NEAR(n->getRotation(), 90, 1e-4f);
}

TEST_F(ActionsTest, TargetIsKeptAliveWhileItHasActions) {
    bool destroyed = false;
    Probe* p = Probe::create(&destroyed);
    root_->addChild(p);
    p->runAction(MoveBy::create(1, {1, 0}));
    root_->removeChild(p, false);  // no cleanup: the action goes on
    // Gives up the creation reference. With the parent's gone as well, the running action is what
    // keeps the probe alive, and p may be used below only for that reason.
    AutoreleasePool::current().drain();
    EXPECT_FALSE(destroyed);
    p->onEnter();  // removal paused it; let it finish
    step(1);
    EXPECT_TRUE(destroyed) << "released once its last action ended";
}

TEST_F(ActionsTest, RemovingTheTargetWithCleanupStopsItsActions) {
    Node* n = child();
    int calls = 0;
    n->runAction(Sequence::create({DelayTime::create(1), CallFunc::create([&calls] { ++calls; })}));
    // The node is still read after its removal, so the test needs a reference of its own, released
    // at the end.
    n->retain();
    n->removeFromParent();
    // Goes well past the 1 s delay, so a sequence that had survived the removal would have made
    // its call.
    step(2);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    n->release();
}

TEST_F(ActionsTest, RemoveSelfRemovesTheTargetAndStopsItsOtherActions) {
    bool destroyed = false;
    Probe* p = Probe::create(&destroyed);
    root_->addChild(p);
    // Still has 4.5 s to run when RemoveSelf fires at 0.5 s, so it would go on holding the probe
    // if the removal did not stop it too.
    p->runAction(RotateBy::create(5, 360));
    p->runAction(Sequence::create({DelayTime::create(0.5f), RemoveSelf::create(), MoveBy::create(1, {10, 0})}));
    // Must come before the step: a reference left in the pool would keep the probe alive and
    // destroyed would stay false.
    dropCreationReferences();
    // Crosses RemoveSelf with 0.5 s to spare, time that would go to the MoveBy behind it, so the
    // target disappears in the middle of a step.
    step(1);
    EXPECT_EQ(root_->getChildrenCount(), 0u);
    EXPECT_TRUE(destroyed) << "nothing else held it";
}

TEST_F(ActionsTest, CallBackStoppingItsOwnSequenceEndsItThere) {
    Node* n = child();
    // Declared before the sequence exists so that the call-back can capture it by reference and
    // read the pointer when it runs; a copy taken at creation would be null.
    Sequence* seq = nullptr;
    int after = 0;
    seq = Sequence::create({CallFunc::create([n, &seq] { n->stopAction(seq); }), CallFunc::create([&after] { ++after; }),
                            MoveBy::create(1, {10, 0})});
    n->runAction(seq);
    // After this the manager holds the sequence alone, so the stop gives up that hold while the
    // sequence is still being stepped.
    dropCreationReferences();
    step(5);
    EXPECT_EQ(after, 0) << "nothing after the stop runs";
    EXPECT_EQ(n->getPositionX(), 0);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    // Steps the manager once more after the removal; no value is checked, the step only has to
    // complete.
    step(1);
}

TEST_F(ActionsTest, CallBackRemovingItsNodeInsideSpawnIsSafe) {
    bool destroyed = false;
    Probe* p = Probe::create(&destroyed);
    root_->addChild(p);
    int later = 0;
    // The shape of a floating score label: removed by a call-back deep inside
    // an eased spawn while the spawn's other child still runs.
    p->runAction(EaseOut::create(
        Spawn::create({Sequence::create({DelayTime::create(0.2f), FadeTo::create(0.2f, 0),
                                         CallFunc::create([p] { p->removeFromParent(); }),
                                         CallFunc::create([&later] { ++later; })}),
                       MoveBy::create(1.5f, {0, 10})}),
        2.2f));
    dropCreationReferences();
    // The call-back is due at 0.4 s of the spawn's 1.5 s. The ease-out gets there early: 1.5 *
    // (0.4 / 1.5)^2.2 is about 0.082 s, so the node goes in the fifth frame, with most of the move
    // still ahead.
    advance(2);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(later, 0);
}

TEST_F(ActionsTest, CallBackStoppingAnotherNodesActionsSkipsThemThisFrame) {
    Node* a = child();
    Node* b = child();
    // Relies on a being stepped before b: had b gone first, its x would already be 5 when the stop
    // came.
    a->runAction(CallFunc::create([b] { b->stopAllActions(); }));
    b->runAction(MoveBy::create(1, {10, 0}));
    dropCreationReferences();
    step(0.5f);
    EXPECT_EQ(b->getPositionX(), 0);
    EXPECT_EQ(b->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, ActionAddedByACallBackGetsItsFirstStepNextFrame) {
    Node* n = child();
    Node* other = child();
    // Adds one action to the node being stepped and one to a node that had none. If either got a
    // step in the same frame, it would stand at 5 after the first step instead of 0.
    n->runAction(CallFunc::create([n, other] {
        n->runAction(MoveBy::create(1, {10, 0}));
        other->runAction(MoveBy::create(1, {10, 0}));
    }));
    step(0.5f);
    EXPECT_EQ(n->getPositionX(), 0);
    EXPECT_EQ(other->getPositionX(), 0);
    step(0.5f);
    EXPECT_NEAR(n->getPositionX(), 5, 1e-4f);
    EXPECT_NEAR(other->getPositionX(), 5, 1e-4f);
}

TEST_F(ActionsTest, RunningAnActionThatAlreadyRunsIsIgnored) {
    Node* a = child();
    Node* b = child();
    MoveBy* move = MoveBy::create(1, {10, 0});
    a->runAction(move);
    // The action is already bound to a and has one target and one clock, so this call changes
    // nothing for b. Running the same thing on several nodes takes a clone for each.
    b->runAction(move);
    EXPECT_EQ(b->getNumberOfRunningActions(), 0u);
    step(1);
    EXPECT_EQ(a->getPositionX(), 10);
    EXPECT_EQ(b->getPositionX(), 0);
}

// A copy per node, run depth first on a node and its descendants at different
// times: each keeps its own start value and its own clock.
TEST_F(ActionsTest, ClonesRunOnATreeKeepTheirOwnProgress) {
    Node* top = child();
    Node* left = child(top);
    Node* right = child(top);
    Node* leaf = child(left);
    const struct { Node* node; uint8_t opacity; } start[] = {{top, 255}, {left, 100}, {right, 50}, {leaf, 200}};
    for (const auto& s : start) s.node->setOpacity(s.opacity);

    int done = 0;
    Sequence* prototype = Sequence::create({FadeTo::create(1, 0), CallFunc::create([&done] { ++done; })});
    // A std::function, because the lambda has to call itself by name, which an auto variable does
    // not allow in its own initialiser.
    std::function<void(Node*)> runTree = [&](Node* n) {
        // Clones copy the call-back with its reference to done, so the copies all count into the
        // same int.
        n->runAction(prototype->clone());
        for (Node* c : n->getChildren()) runTree(c);
    };
    runTree(top);
    step(0.5f);
    // Half of each start value, in the order of the start table: 255 gives 127.5, shown as 128.
    const uint8_t half[] = {128, 50, 25, 100};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(start[i].node->getOpacity(), half[i]) << "node " << i;

    // A second copy on one node restarts only that node's fade.
    right->stopAllActions();
    right->setOpacity(200);
    right->runAction(prototype->clone());
    // Completes the fades of top, left and leaf, hence three calls. The copy on right is 0.5 s
    // into its own fade from 200, so it stands at 100; its first copy was stopped before reaching
    // the call-back.
    step(0.5f);
    EXPECT_EQ(top->getOpacity(), 0);
    EXPECT_EQ(leaf->getOpacity(), 0);
    EXPECT_EQ(right->getOpacity(), 100);
    EXPECT_EQ(done, 3);
    step(0.5f);
    EXPECT_EQ(right->getOpacity(), 0);
    EXPECT_EQ(done, 4);
    EXPECT_EQ(prototype->getTarget(), nullptr) << "the prototype itself never ran";
}

// What a climb or a walk-in starts in a frame that makes nothing else: tweens,
// easings, a sequence and a spawn from braced lists, call-backs capturing
// retained objects. Once such actions have come and gone, making them again
// reuses their memory.
TEST_F(ActionsTest, StartingActionsAgainReusesTheirMemory) {
    Node* figure = child();
    RefPtr<Node> flight(child());
    int landed = 0;
    auto climb = [&] {
        const Vec2 corner(3, 4);
        // Each climb adds 2 to landed: the first call-back adds 1 while flight is set and
        // corner.x, here 3, is positive; the second adds 1 because figure and flight share a
        // parent.
        figure->runAction(Sequence::create({
            MoveTo::create(0.05f, {1, 1}),
            JumpTo::create(0.05f, corner, 2, 1),
            CallFunc::create([flight, corner, &landed] { landed += flight && corner.x > 0; }),
            EaseInOut::create(Spawn::create({RotateTo::create(0.05f, 4), FadeTo::create(0.05f, 200)}), 2.2f),
            CallFunc::create([flight, &landed, figure] { landed += figure->getParent() == flight->getParent(); }),
        }));
    };
    // One frame's work: the climb started, its creation references handed
    // back as the director's frame does, and the climb run to its end.
    auto frameAndClimb = [&] {
        climb();
        dropCreationReferences();
        // The climb takes 3 * 0.05 = 0.15 s, so it has ended well within this time and its memory
        // is free again before the next climb starts.
        advance(0.5f);
    };
    // The first rounds may allocate; only those after the counter is read must find all they need
    // ready for reuse.
    for (int warm = 0; warm < 3; ++warm) frameAndClimb();
    const unsigned long long before = bench::allocationCount();
    for (int i = 0; i < 3; ++i) frameAndClimb();
    EXPECT_EQ(bench::allocationCount() - before, 0u) << "heap allocations making and running known actions";
    EXPECT_EQ(landed, 2 * 6) << "every call-back ran with what it captured";
}

TEST_F(ActionsTest, SteadyStateUpdateDoesNotAllocate) {
    int calls = 0;
    for (int i = 0; i < 50; ++i) {
        Node* n = child();
        // One run lasts 0.1 + 0.1 + 0.1 + 0.06 + 0.03 = 0.39 s, so the 0.5 s warm-up covers a
        // whole run and a restart. The call comes 0.2 s into a run, which makes six calls per node
        // in 2.5 s, above the four asked for below.
        n->runAction(RepeatForever::create(Sequence::create({
            EaseInOut::create(MoveBy::create(0.1f, {1, 0}), 2.2f),
            Spawn::create({RotateBy::create(0.05f, 10), FadeTo::create(0.1f, 10)}),
            CallFunc::create([&calls] { ++calls; }),
            EaseElasticOut::create(ScaleTo::create(0.1f, 1.5f), 0.3f),
            Repeat::create(TintBy::create(0.02f, 1, 1, 1), 3),
            DelayTime::create(0.03f),
        })));
        // The 100 s delay outlasts the test, so no node is removed while allocations are counted.
        n->runAction(Sequence::create({DelayTime::create(100), RemoveSelf::create()}));
    }
    advance(0.5f);  // warm up: every list has reached its size
    const unsigned long long before = bench::allocationCount();
    advance(2);
    // Taken before the checks below, so that whatever they allocate stays out of the count.
    const unsigned long long allocations = bench::allocationCount() - before;
    EXPECT_GT(calls, 50 * 4);
    EXPECT_EQ(allocations, 0u) << "heap allocations during 120 steady frames";
}

} // namespace
} // namespace ve::testing
