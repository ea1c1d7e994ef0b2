#pragma once
// Base of every action. Concrete actions live beside this file (ActionInterval.h,
// ActionInstant.h, ActionEase.h). Actions are cloneable: a recursive run needs a
// fresh copy per node. Their memory comes from action_memory (ActionMemory.h):
// making one reuses a freed action's block of the same size.
#include "engine/actions/ActionMemory.h"
#include "engine/base/Ref.h"

namespace ve {

class Node;

class Action : public Ref, public ActionMemoryUser {
public:
    static constexpr int kInvalidTag = -1;

    // A fresh, unstarted, autoreleased copy (composites copy their children).
    virtual Action* clone() const = 0;
    // Called when the action starts on `target` (not retained by the action; the
    // action manager guarantees the target outlives the running action).
    virtual void startWithTarget(Node* target);
    virtual void stop();
    // dt in seconds since the last step.
    virtual void step(float dt) = 0;
    // Progress 0..1 of an interval action; instants use 1.
    virtual void update(float t) {}
    virtual bool isDone() const = 0;

    Node* getTarget() const { return target_; }
    // The node the action was started on; actions inside a sequence share it.
    Node* getOriginalTarget() const { return originalTarget_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

protected:
    Action() = default;
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = kInvalidTag;
};

// Action with a duration (seconds).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    FiniteTimeAction* clone() const override = 0;

protected:
    float duration_ = 0;
};

} // namespace ve
