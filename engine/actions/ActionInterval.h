#pragma once
// Actions that take time: the timing base and the property tweens (move, jump,
// scale, rotate, fade, tint, delay). Compositions of actions are in
// ActionComposite.h, easings in ActionEase.h.
//
// Timing: each step adds dt to the elapsed time and calls update(t) with
// t = elapsed / duration clamped to 0..1, starting with the first step after
// the start (a 1 s action stepped 60 times by 1/60 s is done on the 60th).
// A zero duration gives t = 1 on the first step.
//
// "To" tweens end on the value given; "By" tweens are relative to the value
// the target has when the action starts. Every create function returns an
// autoreleased action; clone() returns a fresh, unstarted, autoreleased copy.
// Two tweens of the same property on one node do not add up: the one stepped
// later in the frame sets the value.
#include <cstdint>

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

namespace ve {

class ActionInterval : public FiniteTimeAction {
public:
    ActionInterval* clone() const override = 0;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    // Seconds since the start (may pass the duration by the last step's excess).
    double getElapsed() const { return elapsed_; }

    // Elapsed times this close to the duration count as the end, so a sum of
    // float frame times does not cost an extra frame.
    static constexpr double kTimeEpsilon = 1e-6;

protected:
    // Double: hundreds of float frame times summed stay exact enough.
    double elapsed_ = 0;
};

// Waits; changes nothing.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float seconds);
    DelayTime* clone() const override;
    bool init(float seconds);

protected:
    template <class T, class... Args> friend T* createObject(Args&&... args);
    DelayTime() = default;
};

// Colour channels as reals so that tints interpolate smoothly.
struct RgbF {
    float r = 0, g = 0, b = 0;
    RgbF operator+(const RgbF& o) const { return {r + o.r, g + o.g, b + o.b}; }
    RgbF operator*(float s) const { return {r * s, g * s, b * s}; }
};

// How a tween reads and writes one property of its target.
template <class V, V (*Read)(const Node&), void (*Write)(Node&, const V&)>
struct NodeChannel {
    using Value = V;
    static V read(const Node& node) { return Read(node); }
    static void write(Node& node, const V& v) { Write(node, v); }
};

namespace channel {
Vec2 position(const Node& node);
void setPosition(Node& node, const Vec2& v);
// (scaleX, scaleY).
Vec2 scale(const Node& node);
void setScale(Node& node, const Vec2& v);
// Degrees, clockwise.
float rotation(const Node& node);
void setRotation(Node& node, const float& v);
// 0..255; rounded and clamped on write.
float opacity(const Node& node);
void setOpacity(Node& node, const float& v);
// 0..255 per channel; rounded and clamped on write.
RgbF color(const Node& node);
void setColor(Node& node, const RgbF& v);
} // namespace channel

using PositionChannel = NodeChannel<Vec2, channel::position, channel::setPosition>;
using ScaleChannel = NodeChannel<Vec2, channel::scale, channel::setScale>;
using RotationChannel = NodeChannel<float, channel::rotation, channel::setRotation>;
using OpacityChannel = NodeChannel<float, channel::opacity, channel::setOpacity>;
using ColorChannel = NodeChannel<RgbF, channel::color, channel::setColor>;

// Exact at both ends (t = 0 gives a, t = 1 gives b).
template <class V>
V lerpValue(const V& a, const V& b, float t) {
    return a * (1 - t) + b * t;
}

// Interpolates one property from `from_` to `to_`, both settled by resolve()
// when the action starts.
template <class Channel>
class Tween : public ActionInterval {
public:
    using Value = typename Channel::Value;

    bool init(float duration, const Value& given) {
        setDuration(duration < 0 ? 0 : duration);
        given_ = given;
        return true;
    }
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        from_ = Channel::read(*target);
        resolve(from_, to_);
    }
    void update(float t) override {
        if (target_) Channel::write(*target_, lerpValue(from_, to_, t));
    }

protected:
    // `from` holds the target's value at start; sets `to` (and may shift `from`
    // to an equivalent value).
    virtual void resolve(Value& from, Value& to) const = 0;

    Value given_{}, from_{}, to_{};
};

#define VE_TWEEN_BOILERPLATE(Name)                                           \
public:                                                                      \
    Name* clone() const override;                                            \
                                                                             \
protected:                                                                   \
    void resolve(Value& from, Value& to) const override;                     \
    template <class T, class... Args> friend T* createObject(Args&&... args); \
    Name() = default;

class MoveTo : public Tween<PositionChannel> {
public:
    static MoveTo* create(float duration, const Vec2& position);
    VE_TWEEN_BOILERPLATE(MoveTo)
};

class MoveBy : public Tween<PositionChannel> {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    VE_TWEEN_BOILERPLATE(MoveBy)
};

class ScaleTo : public Tween<ScaleChannel> {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    VE_TWEEN_BOILERPLATE(ScaleTo)
};

// Multiplies the scale at start by the factors.
class ScaleBy : public Tween<ScaleChannel> {
public:
    static ScaleBy* create(float duration, float factor);
    static ScaleBy* create(float duration, float factorX, float factorY);
    VE_TWEEN_BOILERPLATE(ScaleBy)
};

// Turns the short way round (at most 180 degrees) and ends on exactly the
// angle given; the start is shifted by whole turns to make that continuous.
class RotateTo : public Tween<RotationChannel> {
public:
    static RotateTo* create(float duration, float degreesClockwise);
    VE_TWEEN_BOILERPLATE(RotateTo)
};

class RotateBy : public Tween<RotationChannel> {
public:
    static RotateBy* create(float duration, float degreesClockwise);
    VE_TWEEN_BOILERPLATE(RotateBy)
};

class FadeTo : public Tween<OpacityChannel> {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    VE_TWEEN_BOILERPLATE(FadeTo)
};

// To opacity 255 from the opacity at start.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;

protected:
    template <class T, class... Args> friend T* createObject(Args&&... args);
    FadeIn() = default;
};

// To opacity 0 from the opacity at start.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;

protected:
    template <class T, class... Args> friend T* createObject(Args&&... args);
    FadeOut() = default;
};

class TintTo : public Tween<ColorChannel> {
public:
    static TintTo* create(float duration, const Color3B& color);
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b) { return create(duration, Color3B(r, g, b)); }
    VE_TWEEN_BOILERPLATE(TintTo)
};

// Adds signed deltas to the colour at start (each channel clamped to 0..255).
class TintBy : public Tween<ColorChannel> {
public:
    static TintBy* create(float duration, int16_t dr, int16_t dg, int16_t db);
    VE_TWEEN_BOILERPLATE(TintBy)
};

// Moves along `jumps` parabolic hops of `height` points (upwards) while the
// straight-line part goes from start to end.
class JumpTween : public Tween<PositionChannel> {
public:
    bool init(float duration, const Vec2& given, float height, int jumps);
    void update(float t) override;

protected:
    float height_ = 0;
    int jumps_ = 1;
};

class JumpTo : public JumpTween {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    VE_TWEEN_BOILERPLATE(JumpTo)
};

class JumpBy : public JumpTween {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    VE_TWEEN_BOILERPLATE(JumpBy)
};

#undef VE_TWEEN_BOILERPLATE

} // namespace ve
