/*
 * Composites turn their own progress back into seconds and hand each child the fraction of its own
 * length that has passed. Sequence, Spawn and Repeat do this in update(), while RepeatForever has
 * no duration and passes raw time through step(). A child's call-back may stop the composite in
 * the middle of a step, so target_ is tested again after a child has run and before children are
 * stopped, restarted or advanced. A composite must be started before it is updated, since starting
 * resets its bookkeeping.
 */
#include "engine/actions/ActionComposite.h"

#include <algorithm>

namespace ve {

namespace {
constexpr double kEps = ActionInterval::kTimeEpsilon;
} // namespace

// ---- ActionGroup ----

bool ActionGroup::initChildren(std::span<FiniteTimeAction* const> actions) {
    // Counted first because the array gets its size once; filling through a separate index then
    // leaves no gaps where nulls stood.
    actions_.assign(static_cast<std::size_t>(std::count_if(actions.begin(), actions.end(),
                                                           [](FiniteTimeAction* a) { return a != nullptr; })));
    std::size_t next = 0;
    for (FiniteTimeAction* a : actions)
        if (a) actions_[next++] = a;
    return !actions_.empty();
}

std::vector<FiniteTimeAction*> ActionGroup::cloneChildren() const {
    std::vector<FiniteTimeAction*> copies;
    copies.reserve(actions_.size());
    for (const auto& a : actions_) copies.push_back(a->clone());
    return copies;
}

// ---- Sequence ----

bool Sequence::init(std::span<FiniteTimeAction* const> actions) {
    if (!initChildren(actions)) return false;
    double total = 0;
    for (const auto& a : actions_) total += a->getDuration();
    setDuration(static_cast<float>(total));
    return true;
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStart_ = 0;
    currentStarted_ = false;
}

void Sequence::stop() {
    // Only the running child needs stopping: update() already stopped the finished ones, and later
    // ones have not started.
    if (currentStarted_ && current_ < actions_.size()) actions_[current_]->stop();
    ActionInterval::stop();
}

// With children of 1 s and 3 s, t = 0.5 gives now = 2: the first child gets update(1) and is
// stopped, currentStart_ becomes 1, and the second starts and gets (2 - 1) / 3 = 0.33.
void Sequence::update(float t) {
    const double now = std::max(0.0, double(t) * duration_);
    // target_ turns null when a child's call-back stops this sequence.
    while (target_ && current_ < actions_.size()) {
        FiniteTimeAction* child = actions_[current_].get();
        if (!currentStarted_) {
            child->startWithTarget(target_);
            currentStarted_ = true;
        }
        const double d = child->getDuration();
        // A zero-length child goes straight to its end, which also avoids dividing by zero.
        double local = d > 0 ? (now - currentStart_) / d : 1.0;
        if (current_ + 1 == actions_.size()) {
            // The last child keeps an overshoot and reaches its end exactly at t = 1.
            child->update(static_cast<float>(t >= 1 ? std::max(local, 1.0) : std::max(local, 0.0)));
            // The last child is not stopped here and current_ stays on it, so stop() still reaches
            // it.
            return;
        }
        // The tolerance keeps rounding from holding a child that is practically over for one more
        // step.
        if (now + kEps < currentStart_ + d) {
            child->update(static_cast<float>(std::clamp(local, 0.0, 1.0)));
            return;
        }
        child->update(1);
        // stop() has already stopped this child if the sequence was stopped from inside it; going
        // on would stop it twice.
        if (!target_) return;
        child->stop();
        currentStart_ += d;
        ++current_;
        currentStarted_ = false;
    }
}

// ---- Spawn ----

bool Spawn::init(std::span<FiniteTimeAction* const> actions) {
    if (!initChildren(actions)) return false;
    ended_.assign(actions_.size());
    float longest = 0;
    for (const auto& a : actions_) longest = std::max(longest, a->getDuration());
    setDuration(longest);
    return true;
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    std::fill(ended_.begin(), ended_.end(), 0);
    for (const auto& a : actions_) a->startWithTarget(target);
}

void Spawn::stop() {
    // Children flagged in ended_ were stopped when their own time ran out.
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (!ended_[i]) actions_[i]->stop();
    ActionInterval::stop();
}

void Spawn::update(float t) {
    const double now = double(t) * duration_;
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (!target_) return;  // stopped from inside a child
        if (ended_[i]) continue;
        FiniteTimeAction* child = actions_[i].get();
        const double d = child->getDuration();
        // With children of 1 s and 2 s, t = 0.75 gives now = 1.5: the first is finished and
        // flagged, the second gets 0.75. Children as long as the spawn are not flagged, so stop()
        // ends them.
        if (d + kEps >= duration_) {
            // As long as the spawn: follows t itself, overshoot included.
            child->update(t);
        } else if (now + kEps < d) {
            child->update(static_cast<float>(std::max(0.0, now / d)));
        } else {
            child->update(1);
            if (!target_) return;
            child->stop();
            ended_[i] = 1;
        }
    }
}

// ---- Repeat ----

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) { return createObject<Repeat>(action, times); }
Repeat* Repeat::clone() const { return create(action_->clone(), times_); }

bool Repeat::init(FiniteTimeAction* action, unsigned times) {
    if (!action) return false;
    action_ = action;
    times_ = times;
    setDuration(static_cast<float>(double(action->getDuration()) * times));
    return true;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    runsDone_ = 0;
    // With zero runs the child is never started, which is why stop() makes the same test.
    if (times_ > 0) action_->startWithTarget(target);
}

void Repeat::stop() {
    if (times_ > 0) action_->stop();
    ActionInterval::stop();
}

void Repeat::finishRun() {
    action_->update(1);
    if (!target_) return;
    ++runsDone_;
    // After the last run the child stays started, and stop() ends it.
    if (runsDone_ < times_) {
        action_->stop();
        action_->startWithTarget(target_);
    }
}

// For three runs of a 2 s child, t = 0.75 gives now = 4.5: two runs are finished and the third
// gets (4.5 - 4) / 2 = 0.25. A zero-length child uses up its runs in the loop, so the division
// below never sees d = 0.
void Repeat::update(float t) {
    const double d = action_->getDuration();
    const double now = std::max(0.0, double(t) * duration_);
    // t = 1 finishes every run left, each one firing its instants once.
    while (target_ && runsDone_ < times_ && (t >= 1 || d <= 0 || now + kEps >= (runsDone_ + 1) * d)) finishRun();
    if (target_ && runsDone_ < times_)
        action_->update(static_cast<float>(std::clamp((now - runsDone_ * d) / d, 0.0, 1.0)));
}

// ---- RepeatForever ----

RepeatForever* RepeatForever::create(ActionInterval* action) { return createObject<RepeatForever>(action); }
RepeatForever* RepeatForever::clone() const { return create(action_->clone()); }

bool RepeatForever::init(ActionInterval* action) {
    if (!action) return false;
    action_ = action;
    return true;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    action_->startWithTarget(target);
}

void RepeatForever::stop() {
    action_->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    ActionInterval* a = action_.get();
    a->step(dt);
    for (int runs = 0; target_ && a->isDone() && runs < kMaxRunsPerStep; ++runs) {
        // A 1 s child that has reached 1.25 s is restarted and stepped by 0.25 s, so the loop
        // keeps its rhythm whatever the frame length.
        const double over = a->getElapsed() - a->getDuration();
        a->stop();
        a->startWithTarget(target_);
        // A zero-length child runs once per step.
        if (over <= 0 || a->getDuration() <= 0) break;
        a->step(static_cast<float>(over));
    }
}

} // namespace ve
