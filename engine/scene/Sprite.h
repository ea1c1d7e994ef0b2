#pragma once
// A picture (or a plain coloured rectangle) in the scene graph.
//
// The drawn quad is the texture rectangle's size placed at the node's origin;
// setTextureRect also sets the content size, setContentSize alone does not
// stretch the quad. Without a texture the quad is a solid rectangle in the
// displayed colour and opacity ("blank" sprites used as boxes and containers).
#include <string>

#include "engine/base/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

namespace ve {

class Sprite : public Node {
public:
    // A blank sprite: no texture, empty texture rectangle (draws nothing until
    // setTextureRect gives it a size).
    static Sprite* create();
    // A picture looked up through the texture cache; null when it is missing
    // (the cache logs the miss once).
    static Sprite* create(const std::string& file);
    static Sprite* createWithTexture(Texture2D* texture);
    // `rect` in points of the picture, origin at its top-left corner.
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);

    bool init() override;
    virtual bool initWithFile(const std::string& file);
    // `texture` may be null (blank sprite of `rect`'s size).
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);

    // Retains the new texture, releases the old; the texture rectangle becomes
    // the whole picture (kept when `texture` is null).
    virtual void setTexture(Texture2D* texture);
    // Through the texture cache; returns false and keeps the old picture when
    // the file is missing.
    bool setTexture(const std::string& file);
    Texture2D* getTexture() const { return texture_.get(); }
    // Points of the picture, origin at its top-left corner; also sets the
    // content size to rect.size (through Node's setter, not the virtual one).
    virtual void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return rect_; }

    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    bool isFlippedX() const { return flippedX_; }
    void setFlippedY(bool flipped) { flippedY_ = flipped; }
    bool isFlippedY() const { return flippedY_; }

    void setBlendMode(BlendMode mode) { blend_ = mode; }
    BlendMode getBlendMode() const { return blend_; }

    // Texture coordinates of the texture rectangle with the flips applied:
    // (left, top) and (right, bottom) in 0..1, v = 0 at the top of the picture.
    // Blank sprites answer (0, 0) and (1, 1).
    void getUVBounds(Vec2& leftTop, Vec2& rightBottom) const;

    void draw(Renderer& renderer, const AffineTransform& transform) override;
    // The texture rectangle's size at the origin.
    Rect getDrawBounds() const override { return Rect(Vec2(), rect_.size); }

protected:
    template <class T, class... Args> friend T* createObject(Args&&... args);
    Sprite();
    ~Sprite() override;

    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool flippedX_ = false, flippedY_ = false;
    BlendMode blend_ = BlendMode::Normal;
};

} // namespace ve
