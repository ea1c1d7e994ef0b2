#pragma once
// A picture cut into 3 × 3 parts so that it can be sized freely: the corners
// keep their size, the edges stretch along one axis, the centre along both.
// The content size is the preferred (drawn) size; when it is smaller than the
// two caps of an axis the caps shrink in proportion.
#include <string>

#include "engine/base/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

namespace ve {

class NineSliceSprite : public Node {
public:
    // Null when the file is missing. Without cap insets the centre is the
    // middle third of the picture on each axis. The preferred size starts as
    // the picture's size.
    static NineSliceSprite* create(const std::string& file);
    // `capInsets`: the stretchable centre in points of the picture, origin at
    // its top-left corner.
    static NineSliceSprite* create(const std::string& file, const Rect& capInsets);
    static NineSliceSprite* createWithTexture(Texture2D* texture);
    bool initWithTexture(Texture2D* texture, const Rect& capInsets);

    // A rectangle of zero size selects the default (middle third).
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return capInsets_; }
    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return getContentSize(); }
    Size getOriginalSize() const;
    Texture2D* getTexture() const { return texture_.get(); }

    void setBlendMode(BlendMode mode) { blend_ = mode; }
    BlendMode getBlendMode() const { return blend_; }

    // Grid lines in the node's space (x then y, 4 each, ascending) and the
    // matching texture coordinates; exposed for tests.
    void getGrid(float (&xs)[4], float (&ys)[4], float (&us)[4], float (&vs)[4]) const;

    void draw(Renderer& renderer, const AffineTransform& transform) override;
    Rect getDrawBounds() const override { return Rect(Vec2(), contentSize_); }

protected:
    template <class T, class... Args> friend T* createObject(Args&&... args);
    NineSliceSprite();
    ~NineSliceSprite() override;

private:
    RefPtr<Texture2D> texture_;
    Rect capInsets_;
    BlendMode blend_ = BlendMode::Normal;
};

} // namespace ve
