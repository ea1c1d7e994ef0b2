#pragma once
// The one drawing interface: textured, per-vertex-coloured triangles with a
// blend mode, a clip rectangle stack and a render-target stack. Coordinates are
// world points (design units, y up); the backend maps them to pixels.
//
// Consecutive draws with the same texture, blend mode, clip and target are
// batched into one backend call; getDrawCalls() counts backend calls.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/Types.h"

namespace ve {

class Texture2D;
class RenderTexture;

struct Vertex {
    Vec2 pos;       // world points
    Color4B color;  // straight alpha; the backend premultiplies as the blend mode needs
    Vec2 uv;        // 0..1, v = 0 at the top of the picture
};

enum class BlendMode : uint8_t {
    None,             // overwrite
    Normal,           // premultiplied source over (ONE, ONE_MINUS_SRC_ALPHA)
    NonPremultiplied, // SRC_ALPHA, ONE_MINUS_SRC_ALPHA
    Additive,         // SRC_ALPHA, ONE
    Multiply,
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // Starts a frame and clears the current target.
    virtual void beginFrame(Color4B clearColor) = 0;
    // Flushes pending batches and presents (window) or finishes (surface).
    virtual void endFrame() = 0;

    // `texture` null draws a solid colour. Indices refer to `vertices`.
    virtual void drawTriangles(Texture2D* texture, const Vertex* vertices, std::size_t vertexCount,
                               const uint16_t* indices, std::size_t indexCount, BlendMode blend) = 0;
    // Convenience for a triangle strip (motion streak): converted to triangles.
    virtual void drawTriangleStrip(Texture2D* texture, const Vertex* vertices, std::size_t vertexCount,
                                   BlendMode blend) = 0;

    // Intersects with the current clip; world rectangle.
    virtual void pushClip(const Rect& worldRect) = 0;
    virtual void popClip() = 0;

    // Draws go into the target until popTarget(); nestable.
    virtual void pushTarget(RenderTexture* target) = 0;
    virtual void popTarget() = 0;

    // Backend calls issued since beginFrame().
    virtual std::size_t getDrawCalls() const = 0;

    // Fills the current target (ignoring the clip) with `color`, straight alpha.
    // Renderers that keep no pixels have nothing to fill.
    virtual void clearTarget(Color4B color) {}
    // True when drawing produces pixels that can be read back (render textures,
    // screenshots); the counting backend answers false.
    virtual bool producesPixels() const { return false; }
    // The world rectangle the current target shows: nodes wholly outside it
    // need not be drawn. A renderer that does not know shows everything.
    virtual Rect getVisibleRect() const;
};

// Two triangles covering `size` points of node space (origin at the node's
// bottom-left) under `transform`, one colour, the texture's corners at
// `uvTopLeft` / `uvBottomRight`. The common case of every picture node.
void drawQuad(Renderer& renderer, Texture2D* texture, const AffineTransform& transform, const Size& size,
              Color4B color, BlendMode blend, Vec2 uvTopLeft = {0, 0}, Vec2 uvBottomRight = {1, 1});

} // namespace ve
