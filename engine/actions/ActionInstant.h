#pragma once
// Actions that happen at once: call-backs, showing, hiding, removing the
// target. An instant fires once per start, on its first step (or, inside a
// composition, when the composition reaches it), however large the step.
#include <functional>

#include "engine/actions/Action.h"

namespace ve {

class ActionInstant : public FiniteTimeAction {
public:
    ActionInstant* clone() const override = 0;
    void startWithTarget(Node* target) override;
    void step(float dt) override { update(1); }
    // Fires execute() the first time only; later calls do nothing.
    void update(float t) final;
    bool isDone() const override { return fired_; }

protected:
    virtual void execute() = 0;

private:
    bool fired_ = false;
};

// Calls a function. The function may stop this action, any other action or
// remove the target: the manager keeps everything alive until the step ends.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    CallFunc* clone() const override;
    bool init(std::function<void()> fn);

protected:
    void execute() override;
    template <class T, class... Args> friend T* createObject(Args&&... args);
    CallFunc() = default;

private:
    std::function<void()> fn_;
};

// An instant that applies one fixed operation to its target.
template <void (*Apply)(Node& target)>
class NodeInstant final : public ActionInstant {
public:
    static NodeInstant* create() { return createObject<NodeInstant>(); }
    NodeInstant* clone() const override { return create(); }
    bool init() { return true; }

protected:
    void execute() override { Apply(*target_); }
    template <class T, class... Args> friend T* createObject(Args&&... args);
    NodeInstant() = default;
};

namespace instant {
void show(Node& target);
void hide(Node& target);
void removeSelf(Node& target);
} // namespace instant

// Sets the target visible.
using Show = NodeInstant<instant::show>;
// Sets the target invisible.
using Hide = NodeInstant<instant::hide>;
// Removes the target from its parent with cleanup (its actions and schedules
// stop, this one included); nothing when it has no parent.
using RemoveSelf = NodeInstant<instant::removeSelf>;

} // namespace ve
