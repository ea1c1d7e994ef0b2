#pragma once
// Internal to engine/render: how a quad of two triangles maps its picture,
// so that a backend can draw it with a rectangle copy instead of triangles.
#include <cmath>

#include "engine/render/Renderer.h"

namespace ve::quad_shape {

// The quad of triangles (a b c) and (c b d) over d = b + c − a, in output
// pixels (y down), seen as a copy of the picture's rectangle [u0, u1] × [v0, v1]
// onto a width × height rectangle centred at `centre`, flipped as said and
// then turned `degrees` clockwise about its centre.
struct Shape {
    enum class Kind {
        Other,        // not a rectangle, several colours, or a picture not mapped edge to edge
        AxisAligned,  // degrees is 0
        Turned,
    };
    Kind kind = Kind::Other;
    Vec2 centre;
    float width = 0, height = 0, degrees = 0;
    bool flipX = false, flipY = false;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    Color4B color;
};

inline Shape classify(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d) {
    constexpr float kEpsilon = 1e-3f;  // pixels, and texture fractions
    constexpr float kDegreesPerRadian = 57.29578f;
    Shape s;
    if (!(a.color == b.color && a.color == c.color && a.color == d.color)) return s;
    const Vec2 along = b.pos - a.pos, across = c.pos - a.pos;
    const Vec2 corner = b.pos + across;
    if (std::fabs(corner.x - d.pos.x) > kEpsilon || std::fabs(corner.y - d.pos.y) > kEpsilon) return s;
    const float du = b.uv.x - a.uv.x, dv = c.uv.y - a.uv.y;
    if (std::fabs(b.uv.y - a.uv.y) > kEpsilon || std::fabs(c.uv.x - a.uv.x) > kEpsilon ||
        std::fabs(d.uv.x - b.uv.x) > kEpsilon || std::fabs(d.uv.y - c.uv.y) > kEpsilon)
        return s;
    s.width = along.length();
    s.height = across.length();
    if (s.width < kEpsilon || s.height < kEpsilon || std::fabs(du) < 1e-6f || std::fabs(dv) < 1e-6f) return s;
    // Where the picture's u and v grow, on the screen.
    const Vec2 u = along * ((du > 0 ? 1.0f : -1.0f) / s.width);
    const Vec2 v = across * ((dv > 0 ? 1.0f : -1.0f) / s.height);
    if (std::fabs(u.x * v.x + u.y * v.y) > kEpsilon) return s;  // not a rectangle
    // Turning +x onto u turns +y onto (−u.y, u.x); v is that or its opposite.
    s.flipY = (-u.y * v.x + u.x * v.y) < 0;
    if (std::fabs(u.y) < kEpsilon && u.x < 0) {
        // Half a turn is both flips.
        s.flipX = true;
        s.flipY = !s.flipY;
        s.kind = Shape::Kind::AxisAligned;
    } else {
        s.degrees = std::fabs(u.y) < kEpsilon ? 0.0f : std::atan2(u.y, u.x) * kDegreesPerRadian;
        s.kind = s.degrees == 0 ? Shape::Kind::AxisAligned : Shape::Kind::Turned;
    }
    s.centre = (a.pos + d.pos) * 0.5f;
    s.u0 = std::fmin(a.uv.x, b.uv.x), s.u1 = std::fmax(a.uv.x, b.uv.x);
    s.v0 = std::fmin(a.uv.y, c.uv.y), s.v1 = std::fmax(a.uv.y, c.uv.y);
    s.color = a.color;
    return s;
}

} // namespace ve::quad_shape
