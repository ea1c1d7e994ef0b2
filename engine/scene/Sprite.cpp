/*
 * Builds textured or blank quads and submits each as two triangles. The creation paths meet in
 * initWithTexture, which stores the texture and then the rectangle. Drawing takes its size from
 * rect_, not from the content size, and its texture coordinates from getUVBounds, which
 * ProgressTimer also uses, so flips act alike in both.
 */
#include "engine/scene/Sprite.h"

#include <utility>

#include "engine/render/TextureCache.h"
#include "engine/scene/QuadMath.h"

namespace ve {

Sprite::Sprite() {
    anchor_ = {0.5f, 0.5f};
    // A sprite's children keep their own opacity: screens fade an invisible
    // container sprite's content in and out one by one.
    cascadeOpacity_ = false;
}

Sprite::~Sprite() = default;

Sprite* Sprite::create() { return createObject<Sprite>(); }

Sprite* Sprite::create(const std::string& file) {
    auto* sprite = new Sprite();
    return finishCreate(sprite, sprite->initWithFile(file));
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    auto* sprite = new Sprite();
    const Rect whole = texture ? Rect(Vec2(), texture->getContentSize()) : Rect();
    // A null texture counts as failure here, although initWithTexture itself would accept it and
    // make a blank sprite.
    return finishCreate(sprite, texture && sprite->initWithTexture(texture, whole));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    auto* sprite = new Sprite();
    return finishCreate(sprite, texture && sprite->initWithTexture(texture, rect));
}

// initWithTexture is virtual, so a subclass override also runs for blank sprites. It must call
// Node::init by its qualified name, since a plain init() would come back here without end.
bool Sprite::init() { return initWithTexture(nullptr, Rect()); }

bool Sprite::initWithFile(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) return false;
    return initWithTexture(texture, Rect(Vec2(), texture->getContentSize()));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    if (!Node::init()) return false;
    texture_.reset(texture);
    setTextureRect(rect);
    return true;
}

void Sprite::setTexture(Texture2D* texture) {
    // Setting the texture already in use keeps a custom texture rectangle instead of widening it
    // to the whole picture.
    if (texture == texture_.get()) return;
    texture_.reset(texture);
    if (texture) setTextureRect(Rect(Vec2(), texture->getContentSize()));
}

bool Sprite::setTexture(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) return false;
    setTexture(texture);
    return true;
}

void Sprite::setTextureRect(const Rect& rect) {
    rect_ = rect;
    // Not the virtual setter: subclasses whose setContentSize sets a texture
    // rectangle (buttons do) would otherwise recurse without end.
    Node::setContentSize(rect.size);
}

void Sprite::getUVBounds(Vec2& leftTop, Vec2& rightBottom) const {
    quad::uvBounds(texture_.get(), rect_, leftTop, rightBottom);
    // Flipping swaps coordinates and leaves the geometry alone: left 0.25 and right 0.5 become 0.5
    // and 0.25, so the quad's left edge samples the picture's right one.
    if (flippedX_) std::swap(leftTop.x, rightBottom.x);
    if (flippedY_) std::swap(leftTop.y, rightBottom.y);
}

void Sprite::draw(Renderer& renderer, const AffineTransform& transform) {
    const float w = rect_.size.width, h = rect_.size.height;
    const Color4B color = quad::displayedColor(*this);
    if (w <= 0 || h <= 0 || quad::invisible(color, blend_)) return;
    Vec2 lt, rb;
    getUVBounds(lt, rb);
    // The vertex order has to match kQuadIndices. Bottom vertices take rb.y because v grows
    // downwards while node y grows upwards.
    const Vertex vertices[4] = {
        {transform.apply(Vec2(0, 0)), color, Vec2(lt.x, rb.y)},
        {transform.apply(Vec2(w, 0)), color, Vec2(rb.x, rb.y)},
        {transform.apply(Vec2(0, h)), color, Vec2(lt.x, lt.y)},
        {transform.apply(Vec2(w, h)), color, Vec2(rb.x, lt.y)},
    };
    renderer.drawTriangles(texture_.get(), vertices, 4, quad::kQuadIndices, 6, blend_);
}

} // namespace ve
