#include "engine/actions/ActionInstant.h"

#include "engine/scene/Node.h"

namespace ve {

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    fired_ = false;
}

void ActionInstant::update(float) {
    if (fired_ || !target_) return;
    // Marked first: execute() may re-enter through the composition holding us.
    fired_ = true;
    execute();
}

CallFunc* CallFunc::create(std::function<void()> fn) { return createObject<CallFunc>(std::move(fn)); }
CallFunc* CallFunc::clone() const { return create(fn_); }
bool CallFunc::init(std::function<void()> fn) {
    fn_ = std::move(fn);
    return true;
}
void CallFunc::execute() {
    if (fn_) fn_();
}

Show* Show::create() { return createObject<Show>(); }
void Show::execute() { target_->setVisible(true); }

Hide* Hide::create() { return createObject<Hide>(); }
void Hide::execute() { target_->setVisible(false); }

RemoveSelf* RemoveSelf::create() { return createObject<RemoveSelf>(); }
void RemoveSelf::execute() {
    if (target_->getParent()) target_->removeFromParentAndCleanup(true);
}

} // namespace ve
