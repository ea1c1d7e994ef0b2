#pragma once
// Internal to engine/scene: shared pieces of the textured-shape nodes.
#include <cstdint>

#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

namespace ve::quad {

// Straight-alpha vertex colour of a node as displayed.
inline Color4B displayedColor(const Node& node) { return {node.getDisplayedColor(), node.getDisplayedOpacity()}; }

// Colour of `node` drawn through `tint` (both displayed): channel products.
inline Color4B multiply(Color4B x, Color4B y) {
    auto mul = [](uint8_t p, uint8_t q) { return static_cast<uint8_t>(unsigned(p) * q / 255u); };
    return {mul(x.r, y.r), mul(x.g, y.g), mul(x.b, y.b), mul(x.a, y.a)};
}

// Nothing to draw: fully transparent in a blending mode.
inline bool invisible(Color4B color, BlendMode blend) { return color.a == 0 && blend != BlendMode::None; }

// Texture coordinates of `rect` (points of the picture, origin top-left):
// (left, top) and (right, bottom). A null texture answers the unit square.
inline void uvBounds(const Texture2D* texture, const Rect& rect, Vec2& leftTop, Vec2& rightBottom) {
    if (!texture) {
        leftTop = {0, 0};
        rightBottom = {1, 1};
        return;
    }
    const Size size = texture->getContentSize();
    const float w = size.width > 0 ? size.width : 1, h = size.height > 0 ? size.height : 1;
    leftTop = {rect.getMinX() / w, rect.getMinY() / h};
    rightBottom = {rect.getMaxX() / w, rect.getMaxY() / h};
}

// Texture coordinate of a point given in fractions of a quad whose picture
// spans leftTop..rightBottom (fraction y = 0 is the quad's bottom edge).
inline Vec2 uvAt(Vec2 fraction, Vec2 leftTop, Vec2 rightBottom) {
    return {leftTop.x + fraction.x * (rightBottom.x - leftTop.x),
            rightBottom.y + fraction.y * (leftTop.y - rightBottom.y)};
}

// Two triangles over vertices 0 bottom-left, 1 bottom-right, 2 top-left, 3 top-right.
inline constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};

} // namespace ve::quad
