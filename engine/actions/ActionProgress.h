#pragma once
// Tweens of a progress timer's percentage (0..100). On a target that is not a
// ProgressTimer they log once at start and do nothing.
#include "engine/actions/ActionInterval.h"

namespace ve {

namespace channel {
// A progress timer's percentage; other nodes read 0 and ignore writes.
float percentage(const Node& node);
void setPercentage(Node& node, const float& v);
} // namespace channel

using PercentageChannel = NodeChannel<float, channel::percentage, channel::setPercentage>;

// From the percentage at start to `percent`.
class ProgressTo : public Tween<PercentageChannel> {
public:
    static ProgressTo* create(float duration, float percent);
    ProgressTo* clone() const override;
    void startWithTarget(Node* target) override;

protected:
    void resolve(float& from, float& to) const override;
    template <class T, class... Args> friend T* createObject(Args&&... args);
    ProgressTo() = default;
};

// From `fromPercent` to `toPercent`, whatever the percentage at start.
class ProgressFromTo : public ProgressTo {
public:
    static ProgressFromTo* create(float duration, float fromPercent, float toPercent);
    ProgressFromTo* clone() const override;
    bool init(float duration, float fromPercent, float toPercent);

protected:
    void resolve(float& from, float& to) const override;
    template <class T, class... Args> friend T* createObject(Args&&... args);
    ProgressFromTo() = default;

private:
    float fromPercent_ = 0;
};

} // namespace ve
