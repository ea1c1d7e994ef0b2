/*
 * Curves that remap progress, and the action that applies them. ActionEase passes start and stop
 * on to its inner action and changes only the t it receives, so the inner action must not be run
 * separately.
 */
#include "engine/actions/ActionEase.h"

#include <cmath>

namespace ve {

namespace easing {

namespace {
constexpr float kTwoPi = 2 * kPi;
// pow() of a negative base with a fractional exponent is NaN, so the power is taken of the size
// and the sign put back.
float signedPow(float t, float e) { return std::copysign(std::pow(std::fabs(t), e), t); }
// A period of 0 or less would divide by zero; the customary 0.3 stands in.
float wave(float u, float period) {
    if (period <= 0) period = 0.3f;
    return std::sin((u - period / 4) * kTwoPi / period);
}
} // namespace

float rateIn(float t, float rate) { return signedPow(t, rate); }
float rateOut(float t, float rate) { return signedPow(t, 1 / rate); }
float rateInOut(float t, float rate) {
    // With rate 2, t = 0.75 becomes 1.5 and yields 1 - 0.5 * 0.25 = 0.875.
    t *= 2;
    return t < 1 ? 0.5f * signedPow(t, rate) : 1 - 0.5f * signedPow(2 - t, rate);
}

// Past 1 the sine would turn back down, so an overshoot is passed through unchanged.
float sineOut(float t, float) { return t >= 1 ? t : std::sin(t * kPi / 2); }

float elasticIn(float t, float period) {
    // The formula leaves a small remainder at the far end, so the ends are returned as they are.
    if (t <= 0 || t >= 1) return t;
    const float u = t - 1;
    return -std::exp2(10 * u) * wave(u, period);
}

float elasticOut(float t, float period) {
    if (t <= 0 || t >= 1) return t;
    return std::exp2(-10 * t) * wave(t, period) + 1;
}

float elasticInOut(float t, float period) {
    if (t <= 0 || t >= 1) return t;
    const float u = 2 * t - 1;
    if (u < 0) return -0.5f * std::exp2(10 * u) * wave(u, period);
    return 0.5f * std::exp2(-10 * u) * wave(u, period) + 1;
}

} // namespace easing

bool ActionEase::init(ActionInterval* inner, float param) {
    if (!inner) return false;
    inner_ = inner;
    param_ = param;
    setDuration(inner->getDuration());
    return true;
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) { inner_->update(curve()(t, param_)); }

} // namespace ve
