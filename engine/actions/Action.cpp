#include "engine/actions/Action.h"

namespace ve {

void Action::startWithTarget(Node* target) {
    originalTarget_ = target;
    target_ = target;
}

// A stopped action has no target; composites check this after every child
// step, so an action stopped from inside one of its own call-backs goes no
// further in that step.
void Action::stop() { target_ = nullptr; }

} // namespace ve
