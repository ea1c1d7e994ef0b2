/*
 * Gathers triangle draws in output pixels, removes those that later draws hide when asked to,
 * joins neighbours that share their state and passes them to the backend hooks. drawTriangles
 * appends to items_, vertices_ and indices_; flush runs dropHidden and drawItems over them, then
 * empties them. The lists hold draws for the top of targets_ alone, so pushTarget, popTarget and
 * clearTarget flush before they change anything. At endFrame, flush may compare the frame with the
 * last one through recordDrawn and findDamage, and send only the draws that touch changed areas.
 * beginFrame has to come first, since it resets the lists, the target stack and the remembered
 * backend clip.
 */
#include "engine/render/BatchRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"

namespace ve {

namespace {

// 16-bit indices run from 0 to 65535, so one batch can address 65536 vertices; the sum is made in
// size_t because that count no longer fits uint16_t.
constexpr std::size_t kMaxBatchVertices = std::numeric_limits<uint16_t>::max() + std::size_t(1);
// A solid rectangle is trimmed against the later ones at most this many
// times over: each pass can only uncover what an earlier trim made reachable.
constexpr int kTrimPasses = 4;

// Rectangles that do not meet give a size of zero, not a negative one: if a ends at x 10 and b
// starts at 20, the width is max(0, 10 - 20) = 0, and empty() reports it.
BatchRenderer::PixelRect intersect(const BatchRenderer::PixelRect& a, const BatchRenderer::PixelRect& b) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Two triangles over the four corners of an axis-aligned rectangle, in any
// order: each corner shares its x with one other corner and its y with another.
bool isAxisAlignedRectangle(const Vertex* v) {
    float xs[2] = {v[0].pos.x, v[0].pos.x}, ys[2] = {v[0].pos.y, v[0].pos.y};
    for (int i = 1; i < 4; ++i) {
        xs[0] = std::min(xs[0], v[i].pos.x), xs[1] = std::max(xs[1], v[i].pos.x);
        ys[0] = std::min(ys[0], v[i].pos.y), ys[1] = std::max(ys[1], v[i].pos.y);
    }
    // One bit per corner: +1 for the right edge and +2 for the larger y, so four distinct corners
    // set bits 0 to 3, which is 0xF. A repeated corner leaves a bit unset. A rectangle of zero
    // width sets the +1 part for every vertex and fails too.
    int corners = 0;
    for (int i = 0; i < 4; ++i) {
        const bool onX = v[i].pos.x == xs[0] || v[i].pos.x == xs[1];
        const bool onY = v[i].pos.y == ys[0] || v[i].pos.y == ys[1];
        if (!onX || !onY) return false;
        corners |= 1 << ((v[i].pos.x == xs[1] ? 1 : 0) + (v[i].pos.y == ys[1] ? 2 : 0));
    }
    return corners == 0xF;
}

bool oneColour(const Vertex* v, std::size_t count) {
    for (std::size_t i = 1; i < count; ++i)
        if (!(v[i].color == v[0].color)) return false;
    return true;
}

} // namespace

BatchRenderer::TargetFrame BatchRenderer::mainFrame() const {
    Size design = designSize_;
    if (design.width <= 0 || design.height <= 0) design = Director::getInstance()->getWinSize();
    Size out = outputPixelSize();
    TargetFrame frame;
    // Without a usable design size the frame keeps its default scale of 1 and a height of zero,
    // which avoids a division by zero. With a design of 480x320 and an output of 960x640 both
    // scales are 2, so world (10, 300) maps to pixel (20, 40).
    if (design.width > 0 && design.height > 0) {
        frame.sx = out.width / design.width;
        frame.sy = out.height / design.height;
        frame.heightPoints = design.height;
        frame.widthPoints = design.width;
    }
    frame.bounds = {0, 0, out.width, out.height};
    return frame;
}

void BatchRenderer::beginFrame(Color4B clearColor) {
    if (targets_.size() > 1) log("Renderer: %zu render targets left open at frame start", targets_.size() - 1);
    items_.clear();
    vertices_.clear();
    indices_.clear();
    itemClips_.clear();
    // Keep the main frame's clip storage: no allocation per frame.
    targets_.resize(1);
    // The clip storage is moved out first because assigning the result of mainFrame() replaces the
    // whole TargetFrame, its vector included.
    std::vector<PixelRect> clips = std::move(targets_[0].clips);
    clips.clear();
    targets_[0] = mainFrame();
    targets_[0].clips = std::move(clips);
    drawCalls_ = 0;
    triangles_ = 0;
    dropped_ = 0;
    mainFlushedEarly_ = false;
    // The backend and backendClip_ are reset together: drawItems sends a clip only when it differs
    // from backendClip_, so the two must agree from the start.
    backendSetTarget(nullptr);
    backendSetClip(nullptr);
    backendClip_.reset();
    backendBeginFrame(clearColor);
    if (drawsTheClear()) {
        // Targets hold premultiplied pixels, so the fill is premultiplied too.
        auto premultiplied = [a = clearColor.a](uint8_t c) { return static_cast<uint8_t>((c * a + 127) / 255); };
        const Color4B fill(premultiplied(clearColor.r), premultiplied(clearColor.g), premultiplied(clearColor.b),
                           clearColor.a);
        // The bounds are already in pixels, so the quad goes straight into the lists and skips the
        // world mapping in drawTriangles.
        const Box& b = top().bounds;
        const Vertex corners[4] = {{{b.x0, b.y1}, fill, {0, 1}}, {{b.x1, b.y1}, fill, {1, 1}},
                                   {{b.x0, b.y0}, fill, {0, 0}}, {{b.x1, b.y0}, fill, {1, 0}}};
        vertices_.insert(vertices_.end(), corners, corners + 4);
        static constexpr uint16_t kQuad[6] = {0, 1, 2, 2, 1, 3};
        indices_.insert(indices_.end(), kQuad, kQuad + 6);
        // As the first item, the clear lies behind every other draw. It is marked solid and
        // opaque, with BlendMode::None, so dropHidden can trim or drop it like any rectangle, and
        // recordDrawn sees a changed clear colour as a changed draw.
        items_.push_back({nullptr, BlendMode::None, -1, 0, 4, 0, 6, b, true, true, false});
    }
}

void BatchRenderer::endFrame() {
    // Tells flush that this is the frame's last one, the only flush that may redraw just the
    // changes. It is lowered again before popTarget, whose own flush is an ordinary one.
    ending_ = true;
    flush();
    ending_ = false;
    while (targets_.size() > 1) {
        log("Renderer: a render target was not closed before the frame ended");
        popTarget();
    }
    if (!top().clips.empty()) {
        log("Renderer: %zu clips were not popped before the frame ended", top().clips.size());
        top().clips.clear();
    }
    backendEndFrame();
}

Vec2 BatchRenderer::worldToPixel(Vec2 world) const {
    const TargetFrame& f = top();
    return {world.x * f.sx, (f.heightPoints - world.y) * f.sy};
}

Rect BatchRenderer::getVisibleRect() const {
    const TargetFrame& f = top();
    // Before a frame has set up its size the points are zero, and the base class answers instead.
    if (f.widthPoints <= 0 || f.heightPoints <= 0) return Renderer::getVisibleRect();
    return {0, 0, f.widthPoints, f.heightPoints};
}

void BatchRenderer::drawTriangles(Texture2D* texture, const Vertex* vertices, std::size_t vertexCount,
                                  const uint16_t* indices, std::size_t indexCount, BlendMode blend) {
    if (vertexCount == 0 || indexCount < 3) return;
    if (!top().clips.empty() && top().clips.back().empty()) return;  // clipped away entirely
    if (vertexCount > kMaxBatchVertices) {
        log("Renderer: a draw of %zu vertices is more than one batch holds; skipped", vertexCount);
        return;
    }
    // Positions are mapped with the target that is current now. That stays right because the list
    // is flushed before the target changes.
    const TargetFrame& f = top();
    Item item{texture, blend, -1, uint32_t(vertices_.size()), uint32_t(vertexCount), uint32_t(indices_.size()), 0,
              {}, false, false, false};
    if (!f.clips.empty()) {
        // Draws in a row under an equal clip share one entry. Only the last entry is compared, so
        // returning to an earlier clip adds a second copy; drawItems therefore compares clips by
        // value and not just by index.
        if (itemClips_.empty() || !(itemClips_.back() == f.clips.back())) itemClips_.push_back(f.clips.back());
        item.clip = int(itemClips_.size()) - 1;
    }
    Box& box = item.box;
    // The box starts inside out, so the first vertex sets all four sides.
    box = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
           std::numeric_limits<float>::lowest()};
    for (std::size_t i = 0; i < vertexCount; ++i) {
        Vertex v = vertices[i];
        v.pos = {v.pos.x * f.sx, (f.heightPoints - v.pos.y) * f.sy};
        box.x0 = std::min(box.x0, v.pos.x), box.x1 = std::max(box.x1, v.pos.x);
        box.y0 = std::min(box.y0, v.pos.y), box.y1 = std::max(box.y1, v.pos.y);
        vertices_.push_back(v);
    }
    // Indices left over after the last full triangle are ignored: 8 indices give 6, two triangles.
    std::size_t whole = indexCount - indexCount % 3;
    for (std::size_t i = 0; i < whole; ++i) indices_.push_back(indices[i]);
    item.indexCount = uint32_t(whole);
    const Vertex* mapped = vertices_.data() + item.firstVertex;
    item.solidRect = !texture && vertexCount == 4 && whole == 6 && oneColour(mapped, 4) && isAxisAlignedRectangle(mapped);
    // BlendMode::None overwrites whatever the alpha is; the two blending modes listed do so only
    // at full alpha. Other modes are never treated as opaque, since an occluder must replace what
    // is under it completely.
    item.opaque = item.solidRect && (blend == BlendMode::None ||
                                     ((blend == BlendMode::Normal || blend == BlendMode::NonPremultiplied) &&
                                      mapped[0].color.a == 255));
    items_.push_back(item);
}

void BatchRenderer::drawTriangleStrip(Texture2D* texture, const Vertex* vertices, std::size_t vertexCount,
                                      BlendMode blend) {
    if (vertexCount < 3) return;
    stripIndices_.clear();
    // Each vertex from the third on closes a triangle with the two before it, so 5 vertices give 3
    // triangles and 9 indices. The winding alternates from one triangle to the next. A strip too
    // long for 16-bit indices is refused by drawTriangles.
    for (std::size_t i = 0; i + 2 < vertexCount; ++i) {
        stripIndices_.push_back(static_cast<uint16_t>(i));
        stripIndices_.push_back(static_cast<uint16_t>(i + 1));
        stripIndices_.push_back(static_cast<uint16_t>(i + 2));
    }
    drawTriangles(texture, vertices, vertexCount, stripIndices_.data(), stripIndices_.size(), blend);
}

// The area a draw may show in: its clip cut to the target's bounds. The box may come out inverted
// when the two do not meet, which Box::empty() also counts as empty.
BatchRenderer::Box BatchRenderer::clipBoxOf(const Item& item) const {
    Box b = top().bounds;
    if (item.clip >= 0) {
        const PixelRect& c = itemClips_[std::size_t(item.clip)];
        b = {std::max(b.x0, float(c.x)), std::max(b.y0, float(c.y)), std::min(b.x1, float(c.x + c.w)),
             std::min(b.y1, float(c.y + c.h))};
    }
    return b;
}

namespace {

// The pixels a box may touch, whole.
inline float lowEdge(float v) { return std::floor(v); }
inline float highEdge(float v) { return std::ceil(v); }

} // namespace

// Only pixels whose centre lies inside by more than the margin count. With a margin of 1/64, a
// span from 10.5 to 20.5 gives 11 to 20, that is pixels 11 to 19; pixels 10 and 20 have their
// centres right on the edges and are left out.
BatchRenderer::Box BatchRenderer::surelyFilled(const Box& b) const {
    const float m = centreMargin_;
    return {std::floor(b.x0 + m - 0.5f) + 1.0f, std::floor(b.y0 + m - 0.5f) + 1.0f, std::ceil(b.x1 - m - 0.5f),
            std::ceil(b.y1 - m - 0.5f)};
}

// The generous counterpart of surelyFilled: centres outside by up to the margin count as well. The
// same span from 10.5 to 20.5 gives 10 to 21, so pixels 10 and 20 are included.
BatchRenderer::Box BatchRenderer::mayFill(const Box& b) const {
    const float m = centreMargin_;
    return {std::ceil(b.x0 - m - 0.5f), std::ceil(b.y0 - m - 0.5f), std::floor(b.x1 + m - 0.5f) + 1.0f,
            std::floor(b.y1 + m - 0.5f) + 1.0f};
}

// Walks the pending draws from the front (last drawn) to the back, keeping the
// boxes of the pixels that opaque solid rectangles seen so far are sure to
// fill: whatever lies wholly inside one of them (to the whole pixel) is
// overwritten later, and so is the strip of a solid rectangle that one of them
// spans from edge to edge. Only what every backend fills counts, so the
// picture stays the same whatever the backend's rounding.
void BatchRenderer::dropHidden() {
    occluders_.clear();
    // Going backwards means that occluders_ holds only rectangles drawn later than the current
    // item, the only ones that can paint over it.
    for (std::size_t i = items_.size(); i-- > 0;) {
        Item& item = items_[i];
        const Box clip = clipBoxOf(item);
        const Box seen{std::max(item.box.x0, clip.x0), std::max(item.box.y0, clip.y0),
                       std::min(item.box.x1, clip.x1), std::min(item.box.y1, clip.y1)};
        bool hidden = seen.empty();
        // One occluder has to cover the whole visible part by itself. Two that cover it only
        // together do not drop the draw here.
        for (std::size_t k = 0; k < occluders_.size() && !hidden; ++k) {
            const Box& o = occluders_[k];
            hidden = lowEdge(seen.x0) >= o.x0 && highEdge(seen.x1) <= o.x1 && lowEdge(seen.y0) >= o.y0 &&
                     highEdge(seen.y1) <= o.y1;
        }
        if (hidden) {
            item.dropped = true;
            ++dropped_;
            continue;
        }
        // The count is taken before the item adds its own rectangle, so that trimBehind does not
        // trim an item against itself.
        const std::size_t occludersBefore = occluders_.size();
        if (item.opaque) {
            // Built from the visible part, not from the full box, because the item paints nothing
            // outside its clip.
            const Box covered = surelyFilled(seen);
            if (!covered.empty()) occluders_.push_back(covered);
        }
        if (item.solidRect) trimBehind(item, seen, occludersBefore);
    }
}

// Shrinks a solid rectangle to what the first `occluderCount` occluders
// (all drawn after it) leave of the part of it that shows (`seen`), where one
// of them spans it edge to edge.
void BatchRenderer::trimBehind(Item& item, const Box& seen, std::size_t occluderCount) {
    Box r = seen;
    for (int pass = 0; pass < kTrimPasses; ++pass) {
        const Box before = r;
        for (std::size_t k = 0; k < occluderCount; ++k) {
            const Box& o = occluders_[k];
            // Computed again for each occluder, since an earlier trim may have shrunk r enough for
            // this one to span it.
            const Box m = mayFill(r);
            if (o.x0 <= m.x0 && o.x1 >= m.x1) {  // spans its width
                // An occluder over the top edge moves that edge down; the next line moves the
                // bottom edge up in the same way. For r from 0 to 100 both ways, an occluder
                // spanning x 0 to 100 and y 60 to 120 leaves y 0 to 60. The min and max keep r
                // from turning inside out.
                if (o.y0 <= m.y0 && o.y1 > r.y0) r.y0 = std::min(r.y1, o.y1);
                if (o.y1 >= m.y1 && o.y0 < r.y1) r.y1 = std::max(r.y0, o.y0);
            }
            if (o.y0 <= m.y0 && o.y1 >= m.y1) {  // spans its height
                if (o.x0 <= m.x0 && o.x1 > r.x0) r.x0 = std::min(r.x1, o.x1);
                if (o.x1 >= m.x1 && o.x0 < r.x1) r.x1 = std::max(r.x0, o.x0);
            }
        }
        // A pass that changed nothing would only repeat itself, so the loop ends early.
        if (r.x0 == before.x0 && r.y0 == before.y0 && r.x1 == before.x1 && r.y1 == before.y1) break;
    }
    // Compared with the item's full box, not with seen, so a rectangle that is merely cut by its
    // clip or the target is also rewritten to the smaller size.
    if (r.x0 == item.box.x0 && r.y0 == item.box.y0 && r.x1 == item.box.x1 && r.y1 == item.box.y1) return;
    if (mayFill(r).empty()) {
        item.dropped = true;
        ++dropped_;
        return;
    }
    Vertex* v = vertices_.data() + item.firstVertex;
    for (int i = 0; i < 4; ++i) {
        // The exact comparison works because isAxisAlignedRectangle accepted only corners that lie
        // exactly on the box edges. Having one colour and no texture, the rectangle looks the same
        // where it remains. item.box must be replaced only after this loop, which still reads the
        // old edges.
        v[i].pos.x = v[i].pos.x == item.box.x0 ? r.x0 : r.x1;
        v[i].pos.y = v[i].pos.y == item.box.y0 ? r.y0 : r.y1;
    }
    item.box = r;
}

void BatchRenderer::flush() {
    // Hidden draws go first, so that the signatures and bounds taken by recordDrawn describe the
    // trimmed geometry that is really sent.
    if (dropsHidden_) dropHidden();
    const bool mainTarget = targets_.size() == 1;
    const bool closing = mainTarget && ending_;
    if (mainTarget && !ending_) mainFlushedEarly_ = true;
    // Redrawing in parts needs the clear among the items: each area is then painted from its
    // lowest visible draw up, and blending does not pile up on last frame's pixels. Anything
    // flushed to the main output earlier in the frame is not in items_, so such a frame is drawn
    // whole.
    if (closing && redrawsChanges_ && !mainFlushedEarly_ && drawsTheClear()) {
        recordDrawn();
        const Box& b = top().bounds;
        const std::size_t whole = std::size_t(b.x1 - b.x0) * std::size_t(b.y1 - b.y0);
        if (lastValid_ && findDamage()) {
            redrawnPixels_ = 0;
            // With no damage the loop does not run: nothing is drawn and the count stays 0.
            // Otherwise the items are walked once per area, and a draw that touches two areas is
            // sent for both.
            for (const PixelRect& area : damage_) {
                backendSetDamage(&area);
                drawItems(&area);
                redrawnPixels_ += std::size_t(area.w) * std::size_t(area.h);
            }
            backendSetDamage(nullptr);
        } else {
            drawItems(nullptr);
            redrawnPixels_ = whole;
        }
        // Swapped only after drawing, because drawItems still reads drawn_ for its overlap test.
        // The old list's storage is used again for the next frame.
        lastDrawn_.swap(drawn_);
        lastValid_ = true;
    } else {
        drawItems(nullptr);
        if (closing) {
            // This frame was not recorded, so lastDrawn_ no longer describes the picture and the
            // next frame cannot be compared with it.
            lastValid_ = false;
            const Box& b = top().bounds;
            redrawnPixels_ = std::size_t(b.x1 - b.x0) * std::size_t(b.y1 - b.y0);
        }
    }
    items_.clear();
    vertices_.clear();
    indices_.clear();
    itemClips_.clear();
}

void BatchRenderer::drawItems(const PixelRect* damage) {
    auto send = [this](Texture2D* texture, BlendMode blend) {
        if (batchIndices_.empty()) return;
        backendDraw(texture, blend, batchVertices_.data(), batchVertices_.size(), batchIndices_.data(),
                    batchIndices_.size());
        ++drawCalls_;
        ++totalDrawCalls_;
        triangles_ += batchIndices_.size() / 3;
        batchVertices_.clear();
        batchIndices_.clear();
    };
    Texture2D* texture = nullptr;
    BlendMode blend = BlendMode::Normal;
    int clip = -1;
    for (std::size_t k = 0; k < items_.size(); ++k) {
        const Item& item = items_[k];
        if (item.dropped) continue;
        if (damage && !overlaps(drawn_[drawnOf_[k]].bounds, *damage)) continue;
        const bool sameClip = clip == item.clip || (clip >= 0 && item.clip >= 0 && itemClips_[std::size_t(clip)] ==
                                                                                     itemClips_[std::size_t(item.clip)]);
        // The batch must go out while texture and blend still hold its own state; they take the
        // new item's values further down. The size test splits before 16-bit indices overflow:
        // 65000 vertices waiting and 600 more would make 65600, over 65536.
        if (item.texture != texture || item.blend != blend || !sameClip ||
            batchVertices_.size() + item.vertexCount > kMaxBatchVertices)
            send(texture, blend);
        // The backend is given a clip only where it changes between draws.
        std::optional<PixelRect> wanted;
        if (item.clip >= 0) wanted = itemClips_[std::size_t(item.clip)];
        // Vertices gathered under the old clip are sent before the backend gets the new one. After
        // a send just above, the batch is empty and this one does nothing.
        if (wanted != backendClip_) {
            send(texture, blend);
            backendSetClip(wanted ? &*wanted : nullptr);
            backendClip_ = wanted;
        }
        texture = item.texture;
        blend = item.blend;
        clip = item.clip;
        // Indices are stored relative to their own draw, so they are shifted by the vertices
        // already in the batch: index 2 of a draw that starts at vertex 40 becomes 42.
        const auto base = static_cast<uint16_t>(batchVertices_.size());
        batchVertices_.insert(batchVertices_.end(), vertices_.begin() + item.firstVertex,
                              vertices_.begin() + item.firstVertex + item.vertexCount);
        for (uint32_t i = 0; i < item.indexCount; ++i)
            batchIndices_.push_back(static_cast<uint16_t>(base + indices_[item.firstIndex + i]));
    }
    send(texture, blend);
}

// ---- drawing again only what changed -------------------------------------------

namespace {

// Pixels beyond its box a draw may touch (a backend's rounding of turned
// pictures and triangle edges).
constexpr float kDrawnMargin = 2.0f;
// Changes further apart than this are drawn again as separate areas.
constexpr int kDamageGap = 16;
// Beyond these the whole picture is drawn again.
constexpr std::size_t kMostChanges = 256;
constexpr double kMostDamage = 0.6;
// Draws looked ahead for, where the frames' lists part, to meet again.
constexpr std::size_t kResyncWindow = 24;

// Takes the previous hash as its start, so calls can be chained, and the order of the bytes
// matters as well as their values.
uint64_t mix(uint64_t h, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 0x100000001B3ull;
    return h;
}

BatchRenderer::PixelRect unite(const BatchRenderer::PixelRect& a, const BatchRenderer::PixelRect& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

// True when less than gap pixels lie between the two on both axes. With a gap of 16, an area
// ending at x 10 is near one starting at 25 but not one starting at 26. With a gap of 0,
// rectangles that only share an edge do not count.
bool near(const BatchRenderer::PixelRect& a, const BatchRenderer::PixelRect& b, int gap) {
    return a.x - gap < b.x + b.w && b.x - gap < a.x + a.w && a.y - gap < b.y + b.h && b.y - gap < a.y + a.h;
}

bool encloses(const BatchRenderer::PixelRect& outer, const BatchRenderer::PixelRect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// Merges the rectangles until no two of them overlap or lie close.
void mergeAreas(std::vector<BatchRenderer::PixelRect>& areas) {
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < areas.size(); ++i)
            for (std::size_t j = i + 1; j < areas.size(); ++j) {
                if (!near(areas[i], areas[j], kDamageGap)) continue;
                // The united rectangle may now reach others that were compared earlier, so the
                // outer loop runs again until a whole round merges nothing. Stepping j back keeps
                // the element that slid into the erased place from being skipped.
                areas[i] = unite(areas[i], areas[j]);
                areas.erase(areas.begin() + std::ptrdiff_t(j));
                merged = true;
                --j;
            }
    }
}

} // namespace

bool BatchRenderer::overlaps(const PixelRect& a, const PixelRect& b) { return near(a, b, 0); }

void BatchRenderer::setRedrawsOnlyChanges(bool redraws) {
    redrawsChanges_ = redraws;
    // Forgets the last frame, so the next one is drawn whole before any comparison.
    lastValid_ = false;
}

// Hashes what makes a draw look as it does, not where it sits in the lists: the clip goes in as a
// rectangle and the indices are relative, so a draw keeps its signature when others are added
// before it. A texture counts by serial and generation, so a change in either makes the draw count
// as changed.
uint64_t BatchRenderer::signatureOf(const Item& item) const {
    uint64_t h = 0xCBF29CE484222325ull;
    const uint64_t picture[2] = {item.texture ? item.texture->getSerial() : 0, item.texture ? item.texture->generation : 0};
    h = mix(h, picture, sizeof picture);
    h = mix(h, &item.blend, sizeof item.blend);
    if (item.clip >= 0) h = mix(h, &itemClips_[std::size_t(item.clip)], sizeof(PixelRect));
    h = mix(h, vertices_.data() + item.firstVertex, item.vertexCount * sizeof(Vertex));
    return mix(h, indices_.data() + item.firstIndex, item.indexCount * sizeof(uint16_t));
}

void BatchRenderer::recordDrawn() {
    drawn_.clear();
    drawnOf_.assign(items_.size(), 0);
    const Box& target = top().bounds;
    for (std::size_t k = 0; k < items_.size(); ++k) {
        const Item& item = items_[k];
        if (item.dropped) continue;
        const Box clip = clipBoxOf(item);
        // The margin is added before cutting to clip and target, since a draw cannot write beyond
        // those. An x range of 10.3 to 20.6 becomes 8 to 23 if neither cuts it.
        const Box b{std::max(std::floor(item.box.x0 - kDrawnMargin), std::max(clip.x0, target.x0)),
                    std::max(std::floor(item.box.y0 - kDrawnMargin), std::max(clip.y0, target.y0)),
                    std::min(std::ceil(item.box.x1 + kDrawnMargin), std::min(clip.x1, target.x1)),
                    std::min(std::ceil(item.box.y1 + kDrawnMargin), std::min(clip.y1, target.y1))};
        // Dropped items keep the 0 from assign; drawItems skips them before it reads this table.
        drawnOf_[k] = drawn_.size();
        drawn_.push_back({signatureOf(item), {int(b.x0), int(b.y0), std::max(0, int(b.x1 - b.x0)), std::max(0, int(b.y1 - b.y0))},
                          k});
    }
}

bool BatchRenderer::findDamage() {
    damage_.clear();
    // The draws of the two frames in order, met again after any that one of
    // them has and the other has not; those are where the pictures differ.
    std::size_t i = 0, j = 0;
    auto changed = [this](const Drawn& d) {
        if (!d.bounds.empty()) damage_.push_back(d.bounds);
    };
    while (i < lastDrawn_.size() || j < drawn_.size()) {
        if (i < lastDrawn_.size() && j < drawn_.size() && lastDrawn_[i].signature == drawn_[j].signature) {
            ++i, ++j;
            continue;
        }
        // Looks for the nearest place where the lists agree again. With A B C last time and A X B
        // C now, X meets B, and B is found one step ahead in drawn_, so added is 1: only the
        // bounds of X are damaged, and B and C match after it.
        std::size_t added = 0, removed = 0;
        for (std::size_t d = 1; d <= kResyncWindow && !added && !removed; ++d) {
            if (i < lastDrawn_.size() && j + d < drawn_.size() && drawn_[j + d].signature == lastDrawn_[i].signature)
                added = d;
            else if (j < drawn_.size() && i + d < lastDrawn_.size() && lastDrawn_[i + d].signature == drawn_[j].signature)
                removed = d;
        }
        // No meeting point within the window: one draw from each list is taken as a replaced pair.
        // Both bounds are damaged, so a moved draw is erased at its old place and painted at its
        // new one.
        if (!added && !removed) added = removed = 1;
        for (std::size_t d = 0; d < added && j < drawn_.size(); ++d) changed(drawn_[j++]);
        for (std::size_t d = 0; d < removed && i < lastDrawn_.size(); ++d) changed(lastDrawn_[i++]);
        if (damage_.size() > kMostChanges) return false;
    }
    if (damage_.empty()) return true;
    mergeAreas(damage_);
    // A draw that comes out otherwise when cut by a narrower clip is drawn whole.
    alike_.assign(drawn_.size(), -1);
    // Growing an area to hold one draw whole may make it cut through another, so the passes go on
    // until none grows. If the ninth pass still grows, the frame is drawn whole.
    for (int pass = 0;; ++pass) {
        bool grew = false;
        for (PixelRect& area : damage_)
            for (std::size_t d = 0; d < drawn_.size(); ++d) {
                const PixelRect& b = drawn_[d].bounds;
                if (!overlaps(b, area) || encloses(area, b)) continue;
                // The answer does not depend on the area, so it is kept and the backend is asked
                // at most once per draw. Solid rectangles are taken as alike without asking.
                if (alike_[d] < 0) {
                    const Item& item = items_[drawn_[d].item];
                    alike_[d] = item.solidRect ||
                                drawsAlikeWhereverCut(item.texture, item.blend, vertices_.data() + item.firstVertex,
                                                      item.vertexCount, indices_.data() + item.firstIndex,
                                                      item.indexCount,
                                                      item.clip >= 0 ? &itemClips_[std::size_t(item.clip)] : nullptr);
                }
                if (alike_[d]) continue;
                area = unite(area, b);
                grew = true;
            }
        if (!grew) break;
        if (pass == 8) return false;
        // Grown areas may overlap by now; merging keeps their pixels from being drawn and counted
        // twice.
        mergeAreas(damage_);
    }
    std::size_t area = 0;
    for (const PixelRect& a : damage_) area += std::size_t(a.w) * std::size_t(a.h);
    const Box& b = top().bounds;
    // On a 1000x500 output the limit is 0.6 * 500000 = 300000 pixels; above that the frame is
    // drawn whole.
    return double(area) <= kMostDamage * double(b.x1 - b.x0) * double(b.y1 - b.y0);
}

void BatchRenderer::pushClip(const Rect& worldRect) {
    TargetFrame& f = top();
    // Pixel edges rounded: a pixel is inside when its centre is.
    int x0 = int(std::lround(worldRect.getMinX() * f.sx)), x1 = int(std::lround(worldRect.getMaxX() * f.sx));
    int y0 = int(std::lround((f.heightPoints - worldRect.getMaxY()) * f.sy));
    int y1 = int(std::lround((f.heightPoints - worldRect.getMinY()) * f.sy));
    PixelRect rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    // Each entry already includes all the clips below it, so drawTriangles needs only the last
    // one. An empty result is pushed too, which keeps each popClip matched to its pushClip.
    if (!f.clips.empty()) rect = intersect(rect, f.clips.back());
    f.clips.push_back(rect);
}

void BatchRenderer::popClip() {
    TargetFrame& f = top();
    if (f.clips.empty()) {
        log("Renderer: popClip without pushClip");
        return;
    }
    f.clips.pop_back();
}

void BatchRenderer::pushTarget(RenderTexture* target) {
    Texture2D* texture = target ? target->getTexture() : nullptr;
    Size points = target ? target->getContentSize() : Size();
    if (!texture || points.width <= 0 || points.height <= 0) {
        log("Renderer: pushTarget without a usable render texture");
        return;
    }
    // The pending draws are mapped for the current target and must reach it before the backend
    // switches.
    flush();
    TargetFrame frame;
    frame.target = target;
    frame.sx = texture->getPixelsWide() / points.width;
    frame.sy = texture->getPixelsHigh() / points.height;
    frame.heightPoints = points.height;
    frame.widthPoints = points.width;
    frame.bounds = {0, 0, float(texture->getPixelsWide()), float(texture->getPixelsHigh())};
    // The new frame starts with no clips of its own, so clips of the outer target do not apply
    // inside it; they take effect again after popTarget.
    targets_.push_back(frame);
    backendSetTarget(target);
    backendSetClip(nullptr);
    backendClip_.reset();
}

void BatchRenderer::popTarget() {
    if (targets_.size() <= 1) {
        log("Renderer: popTarget without pushTarget");
        return;
    }
    // The order matters: the last draws go into the target while it is still on top, then it is
    // resolved, and only then does the backend return to the target below.
    flush();
    RenderTexture* finished = top().target;
    backendResolveTarget(finished);
    targets_.pop_back();
    backendSetTarget(top().target);
    backendSetClip(nullptr);
    backendClip_.reset();
}

void BatchRenderer::clearTarget(Color4B color) {
    // Sends the earlier draws first, so that the clear lands on top of them and not beneath. On
    // the main target this also sets mainFlushedEarly_, and the frame is then drawn whole.
    flush();
    backendClear(color);
}

} // namespace ve
