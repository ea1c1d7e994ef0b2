#pragma once
// Easings: an eased action runs its inner action with its progress t (0..1)
// remapped by a curve. Every curve maps 0 to 0 and 1 to 1.
//
// Curves (t in 0..1; r the rate, p the period):
//   rateIn(t, r)        t^r
//   rateOut(t, r)       t^(1/r)
//   rateInOut(t, r)     0.5·(2t)^r for t < 0.5, else 1 − 0.5·(2 − 2t)^r
//   sineOut(t)          sin(t·π/2)
//   elasticIn(t, p)     −2^(10(t−1)) · sin((t − 1 − p/4)·2π/p)
//   elasticOut(t, p)    2^(−10t) · sin((t − p/4)·2π/p) + 1
//   elasticInOut(t, p)  with u = 2t − 1: for u < 0, −0.5·2^(10u)·sin((u − p/4)·2π/p);
//                       else 0.5·2^(−10u)·sin((u − p/4)·2π/p) + 1
// The elastic curves return exactly 0 and 1 at the ends and swing past them
// in between. The rate curves keep the sign of a t below 0 (from an elastic
// curve outside them) instead of producing NaN.
#include "engine/actions/ActionInterval.h"

namespace ve {

namespace easing {
float rateIn(float t, float rate);
float rateOut(float t, float rate);
float rateInOut(float t, float rate);
float sineOut(float t, float unused = 0);
float elasticIn(float t, float period);
float elasticOut(float t, float period);
float elasticInOut(float t, float period);
} // namespace easing

// Runs `inner` (retained) over the same duration with eased progress.
class ActionEase : public ActionInterval {
public:
    using Curve = float (*)(float t, float param);

    ActionInterval* getInnerAction() const { return inner_.get(); }
    float getParameter() const { return param_; }

    bool init(ActionInterval* inner, float param);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    virtual Curve curve() const = 0;

    RefPtr<ActionInterval> inner_;
    float param_ = 0;
};

// One eased action type per curve; the parameter create() uses when none is
// given is kDefaultMilli / 1000 (whole numbers: not every compiler takes a
// float as a template argument yet).
template <ActionEase::Curve C, int kDefaultMilli>
class EaseWith final : public ActionEase {
public:
    static constexpr float kDefault = static_cast<float>(kDefaultMilli) / 1000.0f;
    // Null when action is null.
    static EaseWith* create(ActionInterval* action, float param = kDefault) {
        return createObject<EaseWith>(action, param);
    }
    EaseWith* clone() const override { return create(inner_->clone(), param_); }

protected:
    Curve curve() const override { return C; }
    template <class T, class... Args> friend T* createObject(Args&&... args);
    EaseWith() = default;
};

// create(action, rate)
using EaseIn = EaseWith<easing::rateIn, 2000>;
using EaseOut = EaseWith<easing::rateOut, 2000>;
using EaseInOut = EaseWith<easing::rateInOut, 2000>;
// create(action)
using EaseSineOut = EaseWith<easing::sineOut, 0>;
// create(action, period)
using EaseElasticIn = EaseWith<easing::elasticIn, 300>;
using EaseElasticOut = EaseWith<easing::elasticOut, 300>;
using EaseElasticInOut = EaseWith<easing::elasticInOut, 300>;

} // namespace ve
