#pragma once
// An off-screen picture that nodes are drawn into, read back and saved.
//
//   RenderTexture* rt = RenderTexture::create(w, h);
//   rt->beginWithClear({0, 0, 0, 0});
//   rt->drawNode(card);          // or card->visit(*rt->getRenderer(), ...)
//   rt->end();                   // pixels are in getTexture() from here on
//   rt->saveToFile("snapshot.png");
//
// The texture covers world points (0, 0)..(w, h): a node lands in it where it
// stands in the world. Pixels = points × the director's content scale factor.
// Targets nest: a render texture can begin while another one is drawing.
// Drawing uses the director's renderer when it makes pixels; otherwise (no
// renderer, or the counting backend) a software renderer kept for this purpose.
// As a node it draws its picture like a sprite, anchored at its centre.
#include <string>

#include "engine/base/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

namespace ve {

class RenderTexture : public Node {
public:
    // Null when a side is not positive.
    static RenderTexture* create(int widthPoints, int heightPoints);
    bool init(int widthPoints, int heightPoints);

    // Draws go into this texture until end(). The texture keeps what it had.
    void begin();
    // begin() and fill with `color` (straight alpha).
    void beginWithClear(Color4B color);
    // Flushes and copies the pixels into getTexture().
    void end();
    bool isDrawing() const { return renderer_ != nullptr; }
    // Between begin() and end(): the renderer to draw into; otherwise null.
    Renderer* getRenderer() const { return renderer_; }
    // Between begin() and end(): visits `node` (not owned) with its parent's
    // world transform, so it is drawn where it stands.
    void drawNode(Node* node);

    // Premultiplied RGBA8, row 0 at the top; valid after end().
    Texture2D* getTexture() const { return texture_.get(); }
    // A relative path goes into the writable folder. PNG, straight alpha,
    // replaced atomically. False (one log line) on failure.
    bool saveToFile(const std::string& path) const;

    void draw(Renderer& renderer, const AffineTransform& transform) override;
    Rect getDrawBounds() const override { return Rect(Vec2(), contentSize_); }

    // Backend-owned drawing surface (like Texture2D::backendHandle).
    void* backendTarget = nullptr;
    void (*backendTargetFree)(void*) = nullptr;

protected:
    template <class T, class... Args> friend T* createObject(Args&&... args);
    RenderTexture() = default;
    ~RenderTexture() override;

private:
    RefPtr<Texture2D> texture_;
    Renderer* renderer_ = nullptr;
};

} // namespace ve
