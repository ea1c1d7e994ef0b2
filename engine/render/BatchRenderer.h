#pragma once
// The batching half of every renderer. Consecutive draws that share texture,
// blend mode, clip and target are gathered into one buffer (already mapped to
// output pixels) and handed to the backend as one call when any of those
// changes, when the buffer is full, or at endFrame. Backends implement the
// protected hooks; getDrawCalls() counts the hook calls that drew something.
//
// World points map to pixels by the output size / design size ratio, y flipped
// (world y up, pixel y down). The design size is the director's win size read at
// beginFrame unless setDesignSize gave one. A render target maps its own
// content size in points onto its pixels the same way.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/render/Renderer.h"

namespace ve {

class BatchRenderer : public Renderer {
public:
    // A clip rectangle in output pixels, origin at the top-left.
    struct PixelRect {
        int x = 0, y = 0, w = 0, h = 0;
        bool operator==(const PixelRect&) const = default;
        bool empty() const { return w <= 0 || h <= 0; }
    };

    void beginFrame(Color4B clearColor) override;
    void endFrame() override;
    void drawTriangles(Texture2D* texture, const Vertex* vertices, std::size_t vertexCount,
                       const uint16_t* indices, std::size_t indexCount, BlendMode blend) override;
    void drawTriangleStrip(Texture2D* texture, const Vertex* vertices, std::size_t vertexCount,
                           BlendMode blend) override;
    void pushClip(const Rect& worldRect) override;
    void popClip() override;
    void pushTarget(RenderTexture* target) override;
    void popTarget() override;
    void clearTarget(Color4B color) override;
    std::size_t getDrawCalls() const override { return drawCalls_; }

    // Zero size (the default) follows the director's win size.
    void setDesignSize(const Size& points) { designSize_ = points; }
    // Backend calls since this renderer was made (benchmarks, tests).
    std::size_t getTotalDrawCalls() const { return totalDrawCalls_; }
    // Triangles handed to the backend since beginFrame().
    std::size_t getTriangles() const { return triangles_; }

    // The pixel a world point falls on in the current target (tests, input).
    Vec2 worldToPixel(Vec2 world) const;

protected:
    BatchRenderer() = default;

    // ---- backend hooks; vertices arrive in output pixels ----
    virtual Size outputPixelSize() const = 0;
    // Clear the main output and start a frame.
    virtual void backendBeginFrame(Color4B clearColor) = 0;
    // Everything has been flushed: present or finish.
    virtual void backendEndFrame() = 0;
    virtual void backendDraw(Texture2D* texture, BlendMode blend, const Vertex* vertices, std::size_t vertexCount,
                             const uint16_t* indices, std::size_t indexCount) = 0;
    // Null clip = the whole target.
    virtual void backendSetClip(const PixelRect* clip) = 0;
    // Null = the main output. Called on push and when a pop returns to a target.
    virtual void backendSetTarget(RenderTexture* target) = 0;
    // The target is popped and everything drawn into it is flushed; a backend
    // that makes pixels copies them into the target's texture here.
    virtual void backendResolveTarget(RenderTexture* target) = 0;
    virtual void backendClear(Color4B color) = 0;

private:
    struct TargetFrame {
        RenderTexture* target = nullptr;  // null: main output
        float sx = 1, sy = 1, heightPoints = 0;
        std::vector<PixelRect> clips;
    };
    void flush();
    TargetFrame& top() { return targets_.back(); }
    const TargetFrame& top() const { return targets_.back(); }
    // Hands the current clip to the backend when it differs from the one the
    // backend has; clip changes with no draw in between cost nothing.
    void syncClip();
    TargetFrame mainFrame() const;

    std::vector<TargetFrame> targets_{TargetFrame{}};
    Size designSize_;
    // The pending batch.
    Texture2D* batchTexture_ = nullptr;
    BlendMode batchBlend_ = BlendMode::Normal;
    std::optional<PixelRect> backendClip_;  // what the backend was last given
    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;
    std::vector<uint16_t> stripIndices_;
    std::size_t drawCalls_ = 0, totalDrawCalls_ = 0, triangles_ = 0;
};

} // namespace ve
