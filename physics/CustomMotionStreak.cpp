/*
 * Keeps the trail as a list of points, oldest first, and turns it into a textured triangle strip.
 * setPosition only records the head; each update then lowers the overall opacity, ages and drops
 * points, appends the head if it moved far enough and refreshes the strip, which draw transforms
 * and submits. The arrays share one index: point i owns vertices, colours and texture coordinates
 * 2i and 2i + 1. Until a position is set, update does nothing.
 */
#include "physics/CustomMotionStreak.h"

#include <algorithm>
#include <cmath>

#include "engine/render/TextureCache.h"

namespace {

// Points are recorded at most once per frame of a 60 Hz loop, plus both ends.
constexpr float kFramesPerSecond = 60.0f;
constexpr int kExtraPoints = 2;
// setTimeToDestroy runs the opacity down from 255 in time / 6 updates' steps.
constexpr float kExpirySteps = 6.0f;

// The clamp comes first because the overall opacity can run below 0, and converting an
// out-of-range float to an integer is undefined.
uint8_t alphaByte(float value) { return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f)); }

} // namespace

CustomMotionStreak* CustomMotionStreak::create(float fade, float minSeg, float stroke, const ve::Color3B& color,
                                               const std::string& texturePath) {
    ve::Texture2D* picture = ve::TextureCache::getInstance()->addImage(texturePath);
    if (!picture) return nullptr;
    return create(fade, minSeg, stroke, color, picture);
}

CustomMotionStreak* CustomMotionStreak::create(float fade, float minSeg, float stroke, const ve::Color3B& color,
                                               ve::Texture2D* texture) {
    return ve::createObject<CustomMotionStreak>(fade, minSeg, stroke, color, texture);
}

bool CustomMotionStreak::init(float fade, float minSeg, float stroke, const ve::Color3B& color,
                              ve::Texture2D* picture) {
    if (!ve::Node::init()) return false;
    if (!(fade > 0) || !std::isfinite(fade)) return false;
    // The qualified call is needed: this class's own override would record a head instead of
    // placing the node.
    ve::Node::setPosition(ve::Vec2());
    setAnchorPoint(ve::Vec2());
    setIgnoreAnchorPointForPosition(true);
    head = ve::Vec2();
    head_set = false;
    this->stroke = stroke;
    fast_mode = true;
    point_count = 0;
    // With stroke 10 the default spacing is 2 points, stored squared as 4 so that distances
    // compare without square roots.
    if (minSeg == -1) minSeg = stroke / 5;
    min_seg_sq = minSeg * minSeg;
    fade_delta = 1 / fade;
    // In single precision on purpose: 0.35 s must give 21 frames, not 20.999….
    max_points = static_cast<int>(fade * kFramesPerSecond) + kExtraPoints;
    points.assign(max_points, ve::Vec2());
    point_state.assign(max_points, 0.0f);
    vertices.assign(2 * max_points, ve::Vec2());
    tex_coords.assign(2 * max_points, ve::Vec2());
    colors.assign(2 * max_points, ve::Color4B());
    strip_.assign(2 * max_points, ve::Vertex());
    blend_func = ve::BlendMode::NonPremultiplied;
    setTexture(picture);
    setColor(color);
    scheduleUpdate();
    return true;
}

void CustomMotionStreak::setPosition(const ve::Vec2& position) {
    head = position;
    head_set = true;
}

void CustomMotionStreak::setTexture(ve::Texture2D* picture) {
    if (picture == texture.get()) return;
    texture.reset(picture);
}

void CustomMotionStreak::tintWithColor(const ve::Color3B& color) {
    setColor(color);
    // Alpha is left alone, since it carries each point's fade.
    for (int i = 0; i < 2 * point_count; ++i) {
        colors[i].r = color.r;
        colors[i].g = color.g;
        colors[i].b = color.b;
    }
}

void CustomMotionStreak::reset() { point_count = 0; }

void CustomMotionStreak::setTimeToDestroy(float time, std::function<void()> expired) {
    on_expired = std::move(expired);
    opacity = 255;
    // Counted in updates, not seconds: time 0.5 gives a step of 12, so 255 falls below 0 on the
    // 22nd update whatever the frame time.
    opacity_step = kExpirySteps / time;
}

void CustomMotionStreak::update(float delta) {
    if (!head_set) return;
    opacity -= opacity_step;
    if (opacity < 0 && on_expired) {
        // The call-back usually removes the streak, which may free it: run a
        // copy and touch nothing afterwards.
        std::function<void()> expired = on_expired;
        expired();
        return;
    }
    agePoints(delta);
    appendHead();
    if (!fast_mode) buildStrip(0);
    // The coordinates depend only on index and count, so an update that drops one point and adds
    // another leaves them valid. With 4 points they run 0, 0.25, 0.5, 0.75.
    if (point_count != prev_point_count) {
        const float n = static_cast<float>(point_count);
        for (int i = 0; i < point_count; ++i) {
            tex_coords[2 * i] = {0, i / n};
            tex_coords[2 * i + 1] = {1, i / n};
        }
        prev_point_count = point_count;
    }
}

// Compacts in place: kept never exceeds i, so no unread point is overwritten and the order holds.
// Each point loses delta / fade of its life; state 0.5 at opacity 255 gives alpha 127.
void CustomMotionStreak::agePoints(float delta) {
    const float loss = delta * fade_delta;
    int kept = 0;
    for (int i = 0; i < point_count; ++i) {
        const float state = point_state[i] - loss;
        if (state <= 0) continue;
        if (kept != i) {
            points[kept] = points[i];
            for (int side = 0; side < 2; ++side) {
                vertices[2 * kept + side] = vertices[2 * i + side];
                colors[2 * kept + side] = colors[2 * i + side];
            }
        }
        point_state[kept] = state;
        const uint8_t alpha = alphaByte(state * opacity);
        colors[2 * kept].a = alpha;
        colors[2 * kept + 1].a = alpha;
        ++kept;
    }
    point_count = kept;
}

void CustomMotionStreak::appendHead() {
    // A full list waits for ageing to free a slot; the arrays do not grow, so this keeps the
    // writes in bounds.
    if (point_count >= max_points) return;
    const int n = point_count;
    if (n >= 1 && (head - points[n - 1]).lengthSquared() < min_seg_sq) return;
    // Doubling back is also held to about 1.41 spacings from the point before last. With spacing
    // 10 and points (0, 0) and (10, 0), head (5, 9) passes the first test but is refused here, as
    // 106 < 200.
    if (n >= 2 && (head - points[n - 2]).lengthSquared() < 2 * min_seg_sq) return;
    points[n] = head;
    point_state[n] = 1;
    const ve::Color4B color(getDisplayedColor(), alphaByte(opacity));
    colors[2 * n] = color;
    colors[2 * n + 1] = color;
    point_count = n + 1;
    // The first point has no direction until a second exists, so both are built then; later only
    // the new point is, and older ones keep their vertices.
    if (fast_mode && point_count >= 2) buildStrip(point_count == 2 ? 0 : n);
}

void CustomMotionStreak::buildStrip(int from) {
    const int n = point_count;
    if (n < 2) return;
    const float half = stroke * 0.5f;
    for (int i = from; i < n; ++i) {
        // Along the line at the point: the mean of the segments' directions
        // inside, the one segment at either end.
        ve::Vec2 along;
        if (i == 0) {
            along = (points[1] - points[0]).normalized();
        } else if (i == n - 1) {
            along = (points[i] - points[i - 1]).normalized();
        } else {
            const ve::Vec2 in = (points[i] - points[i - 1]).normalized();
            along = (in + (points[i + 1] - points[i]).normalized()).normalized();
            if (along == ve::Vec2()) along = in;  // the line turns right back
        }
        // A quarter turn of the direction: (1, 0) with stroke 10 gives (0, 5), half the width to
        // either side.
        const ve::Vec2 side(-along.y * half, along.x * half);
        vertices[2 * i] = points[i] + side;
        vertices[2 * i + 1] = points[i] - side;
    }
}

void CustomMotionStreak::draw(ve::Renderer& renderer, const ve::AffineTransform& transform) {
    if (point_count < 2) return;
    const int count = 2 * point_count;
    for (int i = 0; i < count; ++i) strip_[i] = {transform.apply(vertices[i]), colors[i], tex_coords[i]};
    renderer.drawTriangleStrip(texture.get(), strip_.data(), static_cast<std::size_t>(count), blend_func);
}
