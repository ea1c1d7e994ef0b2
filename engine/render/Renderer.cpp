/*
 * Supplies the visible rectangle for renderers that know no limits, and builds the quad for
 * drawQuad().
 */
#include "engine/render/Renderer.h"

#include <limits>

namespace ve {

Rect Renderer::getVisibleRect() const {
    // A quarter of the largest float keeps both the width and the far edge finite.
    constexpr float kHuge = std::numeric_limits<float>::max() / 4;
    return {-kHuge, -kHuge, 2 * kHuge, 2 * kHuge};
}

void drawQuad(Renderer& renderer, Texture2D* texture, const AffineTransform& transform, const Size& size,
              Color4B color, BlendMode blend, Vec2 uvTopLeft, Vec2 uvBottomRight) {
    const float w = size.width, h = size.height;
    const Vertex quad[4] = {
        {transform.apply(Vec2(0, h)), color, uvTopLeft},
        {transform.apply(Vec2(w, h)), color, {uvBottomRight.x, uvTopLeft.y}},
        {transform.apply(Vec2(0, 0)), color, {uvTopLeft.x, uvBottomRight.y}},
        {transform.apply(Vec2(w, 0)), color, uvBottomRight},
    };
    // The two triangles share edge 1–2, the order quadAt() in SdlRenderer.cpp recognises as a
    // rectangle.
    static constexpr uint16_t kQuad[6] = {0, 1, 2, 2, 1, 3};
    renderer.drawTriangles(texture, quad, 4, kQuad, 6, blend);
}

} // namespace ve
