#pragma once
// The batching half of every renderer. Draws are gathered per render target
// (already mapped to output pixels) and handed to the backend when the target
// changes, when it is cleared, or at endFrame: consecutive draws that share
// texture, blend mode and clip go out as one call (split where a batch would
// overflow 16-bit indices). Backends implement the protected hooks;
// getDrawCalls() counts the hook calls that drew something.
//
// A backend that makes pixels also lets the batcher drop what cannot show
// (setDropsHiddenDraws): draws outside the target or their clip, draws that
// a later opaque solid rectangle covers completely, and the covered strips
// of solid rectangles themselves (a flight's floor block behind the flights
// below it). The picture is the same to the pixel; only the work differs.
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
    // The world rectangle the current target shows.
    Rect getVisibleRect() const override;

    // Off by default; see the header comment. Draws dropped since beginFrame()
    // (whole draws, not the trimmed strips) are counted.
    void setDropsHiddenDraws(bool drops) { dropsHidden_ = drops; }
    // With hidden draws dropped: the frame's clear is drawn as the first solid
    // rectangle of the frame, so that only what nothing covers is cleared (a
    // backend whose clear costs as much as a fill). backendBeginFrame then
    // need not clear.
    void setClearsByDrawing(bool clears) { clearsByDrawing_ = clears; }
    bool dropsHiddenDraws() const { return dropsHidden_; }
    std::size_t getDroppedDraws() const { return dropped_; }

    // Off by default. For a backend whose main output keeps its picture from
    // one frame to the next and that draws the clear (setClearsByDrawing):
    // the draws of a frame are compared with those of the last frame drawn,
    // and the picture is drawn again only where they differ, every draw that
    // touches there clipped to there. The picture is the same to the pixel as
    // when all of it is drawn: a draw the backend would draw otherwise under a
    // narrower clip (drawsAlikeWhereverCut) is drawn whole. A frame that
    // draws into a render target or clears midway is drawn whole.
    void setRedrawsOnlyChanges(bool redraws);
    // Output pixels drawn again in the last frame (all of them when it was
    // drawn whole).
    std::size_t getRedrawnPixels() const { return redrawnPixels_; }

protected:
    BatchRenderer() = default;
    // Whether this frame's clear is drawn by the batcher (setClearsByDrawing)
    // rather than by backendBeginFrame.
    bool drawsTheClear() const { return dropsHidden_ && clearsByDrawing_; }
    // The backend fills a solid rectangle's pixels by their centres: a pixel
    // whose centre lies further than `pixels` inside it is filled, one whose
    // centre lies further outside is not; between the two it may be either
    // (a backend's rounding of edges). Only what is sure to be filled hides
    // what lies under it.
    void setCentreMargin(float pixels) { centreMargin_ = pixels; }
    static constexpr float kAnyBackendsCentreMargin = 1.0f / 64.0f;

    // ---- backend hooks; vertices arrive in output pixels ----
    virtual Size outputPixelSize() const = 0;
    // Clear the main output (unless the clear is drawn, setClearsByDrawing)
    // and start a frame.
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
    // Where the draws that follow may write, besides each one's own clip;
    // null: wherever their clip lets them (setRedrawsOnlyChanges).
    virtual void backendSetDamage(const PixelRect* area) {}
    // Whether this draw (as backendDraw gets it, under `clip`, null for none)
    // comes out the same, pixel for pixel, where a narrower clip cuts it.
    virtual bool drawsAlikeWhereverCut(Texture2D* texture, BlendMode blend, const Vertex* vertices,
                                       std::size_t vertexCount, const uint16_t* indices, std::size_t indexCount,
                                       const PixelRect* clip) {
        return false;
    }

private:
    // A box in output pixels, x right and y down.
    struct Box {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x1 <= x0 || y1 <= y0; }
    };
    struct TargetFrame {
        RenderTexture* target = nullptr;  // null: main output
        float sx = 1, sy = 1, heightPoints = 0, widthPoints = 0;
        Box bounds;                       // the target's pixels
        std::vector<PixelRect> clips;
    };
    // One draw waiting for its target to be flushed.
    struct Item {
        Texture2D* texture;
        BlendMode blend;
        int clip;                  // index into itemClips_, −1 = none
        uint32_t firstVertex, vertexCount, firstIndex, indexCount;
        Box box;                   // bounding box of its vertices
        bool solidRect;            // untextured axis-aligned rectangle of one colour (4 vertices)
        bool opaque;               // a solidRect that overwrites what it covers
        bool dropped;
    };
    // One draw of a frame as it reached the picture: what it drew, the
    // pixels it may have touched, and its place in items_.
    struct Drawn {
        uint64_t signature;
        PixelRect bounds;
        std::size_t item;
    };
    void flush();
    void drawItems(const PixelRect* damage);
    void recordDrawn();
    // Fills damage_ with where this frame's picture differs from the last
    // one's, in rectangles that do not overlap; false when it is better
    // drawn whole.
    bool findDamage();
    uint64_t signatureOf(const Item& item) const;
    static bool overlaps(const PixelRect& a, const PixelRect& b);
    void dropHidden();
    void trimBehind(Item& item, const Box& seen, std::size_t occluderCount);
    // The whole pixels a solid rectangle is sure to fill, and those it may
    // fill (setCentreMargin).
    Box surelyFilled(const Box& box) const;
    Box mayFill(const Box& box) const;
    TargetFrame& top() { return targets_.back(); }
    const TargetFrame& top() const { return targets_.back(); }
    TargetFrame mainFrame() const;
    Box clipBoxOf(const Item& item) const;

    std::vector<TargetFrame> targets_{TargetFrame{}};
    Size designSize_;
    bool dropsHidden_ = false;
    bool clearsByDrawing_ = false;
    float centreMargin_ = kAnyBackendsCentreMargin;
    // The pending draws of the current target, their vertices (output pixels)
    // and indices (relative to each draw's first vertex), and the clips they
    // were made under.
    std::vector<Item> items_;
    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;
    std::vector<PixelRect> itemClips_;
    std::vector<Box> occluders_;
    // One batch as it goes to the backend.
    std::vector<Vertex> batchVertices_;
    std::vector<uint16_t> batchIndices_;
    std::optional<PixelRect> backendClip_;  // what the backend was last given
    std::vector<uint16_t> stripIndices_;
    std::size_t drawCalls_ = 0, totalDrawCalls_ = 0, triangles_ = 0, dropped_ = 0;
    // Drawing again only what changed.
    bool redrawsChanges_ = false;
    bool ending_ = false;            // the flush of endFrame
    bool mainFlushedEarly_ = false;  // the main output was drawn on before endFrame
    bool lastValid_ = false;         // lastDrawn_ is what the picture shows
    std::vector<Drawn> drawn_, lastDrawn_;
    std::vector<std::size_t> drawnOf_;  // items_ → drawn_
    std::vector<int8_t> alike_;         // drawn_ → drawsAlikeWhereverCut, −1 not asked yet
    std::vector<PixelRect> damage_;
    std::size_t redrawnPixels_ = 0;
};

} // namespace ve
