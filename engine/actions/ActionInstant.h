#pragma once
// Actions that happen at once: call-backs, showing, hiding, removing the
// target. An instant fires once per start, on its first step (or, inside a
// composition, when the composition reaches it), however large the step.
#include <functional>
#include <optional>
#include <type_traits>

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
// The function is kept inside the action itself (whatever its captures), so a
// call-back costs no allocation of its own; clone() copies it. A null
// function (an empty std::function, a null pointer) does nothing.
class CallFunc : public ActionInstant {
public:
    template <class F>
    static CallFunc* create(F&& fn);
    static CallFunc* create(std::nullptr_t) { return create(std::function<void()>()); }
    CallFunc* clone() const override = 0;

protected:
    CallFunc() = default;
};

// The call-back type behind CallFunc::create.
template <class F>
class CallFuncOf final : public CallFunc {
public:
    bool init(F fn) {
        fn_.emplace(std::move(fn));
        return true;
    }
    CallFuncOf* clone() const override { return createObject<CallFuncOf>(*fn_); }

protected:
    void execute() override {
        if constexpr (std::is_constructible_v<bool, const F&>) {
            if (!static_cast<bool>(*fn_)) return;
        }
        (*fn_)();
    }
    template <class T, class... Args> friend T* createObject(Args&&... args);
    CallFuncOf() = default;

private:
    // Lambdas cannot be assigned, only made: the slot is filled by init().
    std::optional<F> fn_;
};

template <class F>
CallFunc* CallFunc::create(F&& fn) {
    using Stored = std::decay_t<F>;
    static_assert(std::is_invocable_v<Stored&>, "CallFunc takes a function of no arguments");
    return createObject<CallFuncOf<Stored>>(Stored(std::forward<F>(fn)));
}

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
