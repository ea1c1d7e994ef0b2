#pragma once
// Actions made of actions: one after another (Sequence), together (Spawn),
// a number of times (Repeat) and endlessly (RepeatForever). They retain their
// children and run them on their own target; clone() clones the children.
#include <initializer_list>
#include <span>
#include <vector>

#include "engine/actions/ActionInterval.h"

namespace ve {

// Children retained in order, built from a list; null entries are skipped.
// The list lives in action memory, so a group made from a braced list
// touches the heap no more than its children do.
class ActionGroup : public ActionInterval {
public:
    ActionGroup* clone() const override = 0;

protected:
    // False when no action is left.
    bool initChildren(std::span<FiniteTimeAction* const> actions);
    // Autoreleased fresh copies of the children, in order.
    std::vector<FiniteTimeAction*> cloneChildren() const;
    static std::span<FiniteTimeAction* const> listOf(std::initializer_list<FiniteTimeAction*> actions) {
        return {actions.begin(), actions.size()};
    }

    PooledArray<RefPtr<FiniteTimeAction>> actions_;
};

#define VE_ACTION_GROUP_BOILERPLATE(Name)                                                       \
public:                                                                                         \
    /* Null when no action is left. */                                                          \
    static Name* create(std::initializer_list<FiniteTimeAction*> actions) {                     \
        return createObject<Name>(listOf(actions));                                             \
    }                                                                                           \
    static Name* create(const std::vector<FiniteTimeAction*>& actions) {                        \
        return createObject<Name>(std::span<FiniteTimeAction* const>(actions));                 \
    }                                                                                           \
    Name* clone() const override { return create(cloneChildren()); }                            \
    bool init(std::span<FiniteTimeAction* const> actions);                                      \
    void startWithTarget(Node* target) override;                                                \
    void stop() override;                                                                       \
    void update(float t) override;                                                              \
                                                                                                \
protected:                                                                                      \
    template <class T, class... Args> friend T* createObject(Args&&... args);                   \
    Name() = default;

// Runs its children in order. Each child starts when the one before it ends,
// so "By" children are relative to where the previous one left the target.
// Time left over when a child ends goes to the next child in the same step,
// and an instant child fires exactly once, however large the step. Progress
// only moves forwards across children: an easing that swings back (elastic)
// moves the running child back but does not re-enter finished ones; the last
// child follows the overshoot past the end.
class Sequence : public ActionGroup {
    VE_ACTION_GROUP_BOILERPLATE(Sequence)

private:
    std::size_t current_ = 0;   // the child running (or next to start)
    double currentStart_ = 0;   // seconds into the sequence where it starts
    bool currentStarted_ = false;
};

// Runs its children together, all started when the spawn starts; it lasts as
// long as its longest child. A shorter child ends (and stops) on its own time.
class Spawn : public ActionGroup {
    VE_ACTION_GROUP_BOILERPLATE(Spawn)

private:
    PooledArray<char> ended_;  // per child: ended before the spawn
};

#undef VE_ACTION_GROUP_BOILERPLATE

// Runs its child `times` times, restarting it each time (so a "By" child
// accumulates). Leftover time of one run goes into the next.
class Repeat : public ActionInterval {
public:
    // Null when action is null.
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    Repeat* clone() const override;
    bool init(FiniteTimeAction* action, unsigned times);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    template <class T, class... Args> friend T* createObject(Args&&... args);
    Repeat() = default;

private:
    void finishRun();

    RefPtr<FiniteTimeAction> action_;
    unsigned times_ = 1;
    unsigned runsDone_ = 0;
};

// Restarts its child whenever it ends, carrying leftover time into the next
// run; never done. A step longer than many runs plays at most kMaxRunsPerStep
// of them and drops the rest of the time.
class RepeatForever : public Action {
public:
    static constexpr int kMaxRunsPerStep = 1000;

    // Null when action is null.
    static RepeatForever* create(ActionInterval* action);
    RepeatForever* clone() const override;
    bool init(ActionInterval* action);

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }

protected:
    template <class T, class... Args> friend T* createObject(Args&&... args);
    RepeatForever() = default;

private:
    RefPtr<ActionInterval> action_;
};

} // namespace ve
