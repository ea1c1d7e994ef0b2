/*
 * Turns frame time into a fraction t from 0 to 1 and uses it to move node properties between two
 * values. Starting a tween reads the property through its channel, then the subclass's resolve()
 * settles the end points. After that, step() computes t and update() writes the blend back through
 * the same channel. The start has to come first, because from_ and to_ are only settled there.
 * Instances keep given_ as passed in, so clones are built from it and not from resolved values.
 */
#include "engine/actions/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace ve {

// ---- timing ----

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    // Without this reset, an action started a second time would count as done at once.
    elapsed_ = 0;
}

void ActionInterval::step(float dt) {
    elapsed_ += dt;
    // t stays exactly 1 unless the end is still ahead, so the last update lands on the end value
    // without a rounding remainder. Testing duration_ > 0 first also keeps the division away from
    // zero.
    float t = 1;
    if (duration_ > 0 && elapsed_ + kTimeEpsilon < duration_)
        t = std::clamp(static_cast<float>(elapsed_ / duration_), 0.0f, 1.0f);
    update(t);
}

// The exact opposite of the test in step(), so a positive duration is done just when step() has
// passed t = 1. A zero duration already reads as done before its first step.
bool ActionInterval::isDone() const { return elapsed_ + kTimeEpsilon >= duration_; }

DelayTime* DelayTime::create(float seconds) { return createObject<DelayTime>(seconds); }
DelayTime* DelayTime::clone() const { return create(duration_); }
bool DelayTime::init(float seconds) {
    setDuration(std::max(0.0f, seconds));
    return true;
}

// ---- channels ----

namespace {
// Clamps before the cast, as a value outside 0..255 would not fit the byte: 300 gives 255, -5
// gives 0, 127.5 rounds to 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f))); }
} // namespace

namespace channel {

Vec2 position(const Node& node) { return node.getPosition(); }
void setPosition(Node& node, const Vec2& v) { node.setPositionFromAction(v); }

Vec2 scale(const Node& node) { return {node.getScaleX(), node.getScaleY()}; }
void setScale(Node& node, const Vec2& v) {
    // The uniform setter when possible: nodes may override it.
    if (v.x == v.y) {
        node.setScale(v.x);
    } else {
        node.setScaleX(v.x);
        node.setScaleY(v.y);
    }
}

float rotation(const Node& node) { return node.getRotation(); }
void setRotation(Node& node, const float& v) { node.setRotation(v); }

float opacity(const Node& node) { return node.getOpacity(); }
void setOpacity(Node& node, const float& v) { node.setOpacity(toByte(v)); }

RgbF color(const Node& node) {
    const Color3B& c = node.getColor();
    return {float(c.r), float(c.g), float(c.b)};
}
void setColor(Node& node, const RgbF& v) { node.setColor(Color3B(toByte(v.r), toByte(v.g), toByte(v.b))); }

} // namespace channel

// ---- tweens ----

MoveTo* MoveTo::create(float duration, const Vec2& position) { return createObject<MoveTo>(duration, position); }
// Passes given_ rather than to_, so the copy resolves afresh against whatever target it is started
// on.
MoveTo* MoveTo::clone() const { return create(duration_, given_); }
void MoveTo::resolve(Vec2&, Vec2& to) const { to = given_; }

MoveBy* MoveBy::create(float duration, const Vec2& delta) { return createObject<MoveBy>(duration, delta); }
MoveBy* MoveBy::clone() const { return create(duration_, given_); }
void MoveBy::resolve(Vec2& from, Vec2& to) const { to = from + given_; }

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }
ScaleTo* ScaleTo::create(float duration, float sx, float sy) { return createObject<ScaleTo>(duration, Vec2(sx, sy)); }
ScaleTo* ScaleTo::clone() const { return create(duration_, given_.x, given_.y); }
void ScaleTo::resolve(Vec2&, Vec2& to) const { to = given_; }

ScaleBy* ScaleBy::create(float duration, float factor) { return create(duration, factor, factor); }
ScaleBy* ScaleBy::create(float duration, float fx, float fy) { return createObject<ScaleBy>(duration, Vec2(fx, fy)); }
ScaleBy* ScaleBy::clone() const { return create(duration_, given_.x, given_.y); }
// Each axis scales on its own: a start of (2, 3) with factors (0.5, 2) ends at (1, 6).
void ScaleBy::resolve(Vec2& from, Vec2& to) const { to = {from.x * given_.x, from.y * given_.y}; }

RotateTo* RotateTo::create(float duration, float degrees) { return createObject<RotateTo>(duration, degrees); }
RotateTo* RotateTo::clone() const { return create(duration_, given_); }
// From 350 to 10 the difference is -340, whose remainder is 20, so from becomes -10 and the node
// turns 20 degrees forward instead of 340 back.
void RotateTo::resolve(float& from, float& to) const {
    // remainder() gives the signed short way, in -180..180.
    from = given_ - std::remainder(given_ - from, 360.0f);
    to = given_;
}

RotateBy* RotateBy::create(float duration, float degrees) { return createObject<RotateBy>(duration, degrees); }
RotateBy* RotateBy::clone() const { return create(duration_, given_); }
// No wrapping here, unlike RotateTo: a delta of 720 makes two full turns.
void RotateBy::resolve(float& from, float& to) const { to = from + given_; }

FadeTo* FadeTo::create(float duration, uint8_t opacity) { return createObject<FadeTo>(duration, float(opacity)); }
// given_ came from a byte, so the round trip through toByte() loses nothing.
FadeTo* FadeTo::clone() const { return create(duration_, toByte(given_)); }
void FadeTo::resolve(float&, float& to) const { to = given_; }

FadeIn* FadeIn::create(float duration) { return createObject<FadeIn>(duration, 255.0f); }
// Overridden so that the copy is a FadeIn too; resolve() is inherited from FadeTo.
FadeIn* FadeIn::clone() const { return create(duration_); }

FadeOut* FadeOut::create(float duration) { return createObject<FadeOut>(duration, 0.0f); }
FadeOut* FadeOut::clone() const { return create(duration_); }

TintTo* TintTo::create(float duration, const Color3B& c) {
    return createObject<TintTo>(duration, RgbF{float(c.r), float(c.g), float(c.b)});
}
TintTo* TintTo::clone() const { return createObject<TintTo>(duration_, given_); }
void TintTo::resolve(RgbF&, RgbF& to) const { to = given_; }

TintBy* TintBy::create(float duration, int16_t dr, int16_t dg, int16_t db) {
    return createObject<TintBy>(duration, RgbF{float(dr), float(dg), float(db)});
}
// Skips create() because given_ already holds the deltas as reals, negative ones included.
TintBy* TintBy::clone() const { return createObject<TintBy>(duration_, given_); }
void TintBy::resolve(RgbF& from, RgbF& to) const {
    // Clamped here so that the end colour is what the tween moves towards.
    auto channel = [](float v) { return std::clamp(v, 0.0f, 255.0f); };
    // Red 200 with a delta of 100 ends at 255. With an end of 300, the written colour would reach
    // 255 at t = 0.55 and then stand still.
    to = {channel(from.r + given_.r), channel(from.g + given_.g), channel(from.b + given_.b)};
}

// ---- jumps ----

bool JumpTween::init(float duration, const Vec2& given, float height, int jumps) {
    Tween::init(duration, given);
    height_ = height;
    // At least one hop; with zero, f would stay 0 and the path would be a straight line.
    jumps_ = std::max(1, jumps);
    return true;
}

void JumpTween::update(float t) {
    if (!target_) return;
    // Each hop is the parabola 4·h·f·(1 − f) over its own fraction f.
    float f = std::fmod(t * jumps_, 1.0f);
    Vec2 p = lerpValue(from_, to_, t);
    // With two jumps, t = 0.25 gives f = 0.5 and the full height, while t = 0.5 gives f = 0, back
    // on the straight line. At t = 1 f is 0 again, so the move ends exactly on to_.
    p.y += height_ * 4 * f * (1 - f);
    PositionChannel::write(*target_, p);
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    return createObject<JumpTo>(duration, position, height, jumps);
}
JumpTo* JumpTo::clone() const { return create(duration_, given_, height_, jumps_); }
void JumpTo::resolve(Vec2&, Vec2& to) const { to = given_; }

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    return createObject<JumpBy>(duration, delta, height, jumps);
}
JumpBy* JumpBy::clone() const { return create(duration_, given_, height_, jumps_); }
void JumpBy::resolve(Vec2& from, Vec2& to) const { to = from + given_; }

} // namespace ve
