/*
 * Tweens a progress timer's percentage through a channel that casts the node at each access. The
 * two actions differ in how resolve picks the ends of the range.
 */
#include "engine/actions/ActionProgress.h"

#include "engine/base/Log.h"
#include "engine/scene/ProgressTimer.h"

namespace ve {

namespace channel {

float percentage(const Node& node) {
    auto* timer = dynamic_cast<const ProgressTimer*>(&node);
    return timer ? timer->getPercentage() : 0;
}

void setPercentage(Node& node, const float& v) {
    if (auto* timer = dynamic_cast<ProgressTimer*>(&node)) timer->setPercentage(v);
}

} // namespace channel

ProgressTo* ProgressTo::create(float duration, float percent) { return createObject<ProgressTo>(duration, percent); }
ProgressTo* ProgressTo::clone() const { return create(duration_, given_); }

// A wrong target is logged but still handed to the base; a null one is passed on without a log
// line.
void ProgressTo::startWithTarget(Node* target) {
    if (target && !dynamic_cast<ProgressTimer*>(target)) log("ProgressTo: the target is not a progress timer");
    Tween::startWithTarget(target);
}

// `from` keeps the value the caller put in; just the end is replaced.
void ProgressTo::resolve(float&, float& to) const { to = given_; }

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercent, float toPercent) {
    return createObject<ProgressFromTo>(duration, fromPercent, toPercent);
}
ProgressFromTo* ProgressFromTo::clone() const { return create(duration_, fromPercent_, given_); }

// The end value goes to the base and is read back as given_ in clone and resolve.
bool ProgressFromTo::init(float duration, float fromPercent, float toPercent) {
    fromPercent_ = fromPercent;
    return Tween::init(duration, toPercent);
}

void ProgressFromTo::resolve(float& from, float& to) const {
    from = fromPercent_;
    to = given_;
}

} // namespace ve
