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

namespace instant {
void show(Node& target) { target.setVisible(true); }
void hide(Node& target) { target.setVisible(false); }
void removeSelf(Node& target) {
    if (target.getParent()) target.removeFromParentAndCleanup(true);
}
} // namespace instant

} // namespace ve
