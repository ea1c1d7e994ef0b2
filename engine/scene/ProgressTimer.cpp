/*
 * Draws the filled share of a sprite's picture as one triangle fan. The setters only store state,
 * and the shape is worked out anew inside draw. getFillPolygon builds it as points in a unit
 * square with y pointing up; draw scales those points to the content size, maps the same points to
 * texture coordinates and hands both to the renderer.
 */
#include "engine/scene/ProgressTimer.h"

#include <cmath>
#include <limits>

#include "engine/scene/QuadMath.h"

namespace ve {

namespace {

Vec2 clamp01(Vec2 v) { return {clampf(v.x, 0, 1), clampf(v.y, 0, 1)}; }

// Where a ray from `from` (inside the unit square) along `dir` leaves it.
Vec2 exitPoint(Vec2 from, Vec2 dir) {
    constexpr float kTiny = 1e-6f;
    // Takes the nearest edge the ray reaches. Components within kTiny of zero are skipped to avoid
    // dividing by almost nothing, so `dir` needs at least one larger component; the unit vectors
    // built in getFillPolygon have one.
    float t = std::numeric_limits<float>::max();
    if (dir.x > kTiny) t = std::min(t, (1 - from.x) / dir.x);
    if (dir.x < -kTiny) t = std::min(t, -from.x / dir.x);
    if (dir.y > kTiny) t = std::min(t, (1 - from.y) / dir.y);
    if (dir.y < -kTiny) t = std::min(t, -from.y / dir.y);
    return clamp01(from + dir * t);
}

} // namespace

ProgressTimer::ProgressTimer() { anchor_ = {0.5f, 0.5f}; }

ProgressTimer::~ProgressTimer() = default;

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* timer = new ProgressTimer();
    return finishCreate(timer, timer->initWithSprite(sprite));
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!sprite || !Node::init()) return false;
    setSprite(sprite);
    return true;
}

void ProgressTimer::setPercentage(float percentage) { percentage_ = clampf(percentage, 0, 100); }

void ProgressTimer::setType(Type type) { type_ = type; }

void ProgressTimer::setReverseDirection(bool reverse) { reverse_ = reverse; }

void ProgressTimer::setMidpoint(const Vec2& midpoint) { midpoint_ = clamp01(midpoint); }

void ProgressTimer::setBarChangeRate(const Vec2& rate) { barChangeRate_ = clamp01(rate); }

void ProgressTimer::setSprite(Sprite* sprite) {
    if (sprite == sprite_.get()) return;
    sprite_.reset(sprite);
    setContentSize(sprite ? sprite->getContentSize() : Size());
}

int ProgressTimer::getFillPolygon(Vec2 (&points)[kMaxPoints]) const {
    const float alpha = percentage_ / 100.0f;
    if (alpha <= 0) return 0;

    if (type_ == Type::Bar) {
        const Vec2 from = reverse_ ? Vec2(1 - midpoint_.x, 1 - midpoint_.y) : midpoint_;
        // Along a changing axis the bar covers `alpha` of it, growing out of
        // `from`; along a fixed axis it covers the whole.
        const float fx = 1 - barChangeRate_.x * (1 - alpha);
        const float fy = 1 - barChangeRate_.y * (1 - alpha);
        const Vec2 lo(from.x * (1 - fx), from.y * (1 - fy));
        const Vec2 hi(lo.x + fx, lo.y + fy);
        points[0] = lo;
        points[1] = {hi.x, lo.y};
        points[2] = hi;
        points[3] = {lo.x, hi.y};
        return 4;
    }

    // Radial: a fan around the midpoint from twelve o'clock, through every
    // corner the sweep has passed, to where the sweep's edge leaves the square.
    const float side = reverse_ ? -1.0f : 1.0f;  // +1 clockwise
    const Vec2 m = midpoint_;
    const float sweep = alpha * 2 * kPi;
    int n = 0;
    points[n++] = m;
    points[n++] = {m.x, 1};
    const Vec2 clockwise[4] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        // Corners must be visited in the order the sweep meets them, or the fan would fold over
        // itself.
        const Vec2 corner = reverse_ ? clockwise[3 - i] : clockwise[i];
        // The swapped atan2 arguments measure from twelve o'clock instead of from the x axis. At
        // 25 % around the centre the sweep is 90 degrees: corner (1, 1) at 45 is in, (1, 0) at 135
        // is out, and the fan ends at (1, 0.5).
        float angle = std::atan2(side * (corner.x - m.x), corner.y - m.y);
        if (angle < 0) angle += 2 * kPi;
        if (angle < sweep) points[n++] = corner;
    }
    if (alpha >= 1) {
        points[n++] = {m.x, 1};
    } else {
        points[n++] = exitPoint(m, Vec2(side * std::sin(sweep), std::cos(sweep)));
    }
    return n;
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& transform) {
    if (!sprite_) return;
    const Color4B color = quad::multiply(quad::displayedColor(*sprite_), quad::displayedColor(*this));
    if (quad::invisible(color, sprite_->getBlendMode())) return;
    Vec2 fan[kMaxPoints];
    const int n = getFillPolygon(fan);
    if (n < 3) return;

    Vec2 lt, rb;
    sprite_->getUVBounds(lt, rb);
    const float w = contentSize_.width, h = contentSize_.height;
    Vertex vertices[kMaxPoints];
    uint16_t indices[(kMaxPoints - 2) * 3];
    for (int i = 0; i < n; ++i) {
        vertices[i] = {transform.apply(Vec2(fan[i].x * w, fan[i].y * h)), color, quad::uvAt(fan[i], lt, rb)};
    }
    int k = 0;
    // Triangles share point 0, so n points give n - 2 of them: four points make 0-1-2 and 0-2-3.
    for (int i = 1; i + 1 < n; ++i) {
        indices[k++] = 0;
        indices[k++] = static_cast<uint16_t>(i);
        indices[k++] = static_cast<uint16_t>(i + 1);
    }
    renderer.drawTriangles(sprite_->getTexture(), vertices, static_cast<std::size_t>(n), indices,
                           static_cast<std::size_t>(k), sprite_->getBlendMode());
}

} // namespace ve
