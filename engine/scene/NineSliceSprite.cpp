/*
 * Draws a picture as nine textured cells on a 4 × 4 grid of vertices. Creation stores the texture,
 * then the cap insets, then the content size; getGrid derives line positions and texture
 * coordinates from these three at every draw. Only the vertices are rebuilt, since the triangle
 * indices are the same for any size.
 */
#include "engine/scene/NineSliceSprite.h"

#include <algorithm>
#include <array>

#include "engine/render/TextureCache.h"
#include "engine/scene/QuadMath.h"

namespace ve {

namespace {

// Cells (i, j) of the 4 × 4 vertex grid, row-major from the bottom left.
constexpr auto kGridIndices = [] {
    // 9 cells × 2 triangles × 3 corners = 54 indices.
    std::array<uint16_t, 54> indices{};
    int k = 0;
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            // a and b are the cell's lower corners, c and d the upper ones. Cell (1, 1) gives 5,
            // 6, 9, 10 and the triangles 5-6-9 and 9-6-10.
            const uint16_t a = static_cast<uint16_t>(j * 4 + i), b = a + 1, c = a + 4, d = a + 5;
            for (uint16_t v : {a, b, c, c, b, d}) indices[k++] = v;
        }
    }
    return indices;
}();

// Shrinks two caps in proportion when they do not fit into `length`.
void fitCaps(float length, float& low, float& high) {
    // Caps of 20 and 30 in a length of 25 get k = 0.5 and become 10 and 15. A negative length
    // reduces both to 0.
    const float both = low + high;
    if (both > length && both > 0) {
        const float k = std::max(0.0f, length) / both;
        low *= k;
        high *= k;
    }
}

} // namespace

NineSliceSprite::NineSliceSprite() { anchor_ = {0.5f, 0.5f}; }

NineSliceSprite::~NineSliceSprite() = default;

NineSliceSprite* NineSliceSprite::create(const std::string& file) { return create(file, Rect()); }

NineSliceSprite* NineSliceSprite::create(const std::string& file, const Rect& capInsets) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    auto* sprite = new NineSliceSprite();
    return finishCreate(sprite, texture && sprite->initWithTexture(texture, capInsets));
}

NineSliceSprite* NineSliceSprite::createWithTexture(Texture2D* texture) {
    auto* sprite = new NineSliceSprite();
    return finishCreate(sprite, texture && sprite->initWithTexture(texture, Rect()));
}

bool NineSliceSprite::initWithTexture(Texture2D* texture, const Rect& capInsets) {
    if (!texture || !Node::init()) return false;
    texture_.reset(texture);
    // Needs texture_ to be set already, because the default insets are thirds of its size.
    setCapInsets(capInsets);
    setContentSize(texture->getContentSize());
    return true;
}

void NineSliceSprite::setCapInsets(const Rect& capInsets) {
    const Size size = getOriginalSize();
    // One positive side is enough for the rectangle to be taken as given.
    capInsets_ = capInsets.size.width > 0 || capInsets.size.height > 0
                     ? capInsets
                     : Rect(size.width / 3, size.height / 3, size.width / 3, size.height / 3);
}

Size NineSliceSprite::getOriginalSize() const { return texture_ ? texture_->getContentSize() : Size(); }

void NineSliceSprite::getGrid(float (&xs)[4], float (&ys)[4], float (&us)[4], float (&vs)[4]) const {
    const Size picture = getOriginalSize();
    // A side of 1 stands in for an empty picture, which keeps the divisions below finite.
    const float pw = picture.width > 0 ? picture.width : 1, ph = picture.height > 0 ? picture.height : 1;
    const Rect& c = capInsets_;
    float left = std::max(0.0f, c.getMinX()), right = std::max(0.0f, pw - c.getMaxX());
    float top = std::max(0.0f, c.getMinY()), bottom = std::max(0.0f, ph - c.getMaxY());
    const float w = contentSize_.width, h = contentSize_.height;
    // Only the drawn caps shrink. The texture coordinates below keep the full insets, so a
    // squeezed corner still shows its whole part of the picture.
    fitCaps(w, left, right);
    fitCaps(h, bottom, top);

    const float x[4] = {0, left, w - right, w};
    const float y[4] = {0, bottom, h - top, h};
    // A picture 30 wide with insets from 10 to 20, drawn 90 wide, has x = 0, 10, 80, 90 and u = 0,
    // 1/3, 2/3, 1.
    const float u[4] = {0, c.getMinX() / pw, c.getMaxX() / pw, 1};
    // Row 0 is the bottom edge, v = 1 at the bottom of the picture.
    const float v[4] = {1, c.getMaxY() / ph, c.getMinY() / ph, 0};
    std::copy(x, x + 4, xs);
    std::copy(y, y + 4, ys);
    std::copy(u, u + 4, us);
    std::copy(v, v + 4, vs);
}

void NineSliceSprite::draw(Renderer& renderer, const AffineTransform& transform) {
    const Color4B color = quad::displayedColor(*this);
    if (!texture_ || contentSize_.width <= 0 || contentSize_.height <= 0 || quad::invisible(color, blend_)) return;
    float xs[4], ys[4], us[4], vs[4];
    getGrid(xs, ys, us, vs);
    Vertex vertices[16];
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) vertices[j * 4 + i] = {transform.apply(Vec2(xs[i], ys[j])), color, Vec2(us[i], vs[j])};
    }
    renderer.drawTriangles(texture_.get(), vertices, 16, kGridIndices.data(), kGridIndices.size(), blend_);
}

} // namespace ve
