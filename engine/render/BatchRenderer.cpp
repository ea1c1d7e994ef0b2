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

constexpr std::size_t kMaxBatchVertices = std::numeric_limits<uint16_t>::max() + std::size_t(1);

BatchRenderer::PixelRect intersect(const BatchRenderer::PixelRect& a, const BatchRenderer::PixelRect& b) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

} // namespace

BatchRenderer::TargetFrame BatchRenderer::mainFrame() const {
    Size design = designSize_;
    if (design.width <= 0 || design.height <= 0) design = Director::getInstance()->getWinSize();
    Size out = outputPixelSize();
    TargetFrame frame;
    if (design.width > 0 && design.height > 0) {
        frame.sx = out.width / design.width;
        frame.sy = out.height / design.height;
        frame.heightPoints = design.height;
    }
    return frame;
}

void BatchRenderer::beginFrame(Color4B clearColor) {
    if (targets_.size() > 1) log("Renderer: %zu render targets left open at frame start", targets_.size() - 1);
    vertices_.clear();
    indices_.clear();
    // Keep the main frame's clip storage: no allocation per frame.
    targets_.resize(1);
    std::vector<PixelRect> clips = std::move(targets_[0].clips);
    clips.clear();
    targets_[0] = mainFrame();
    targets_[0].clips = std::move(clips);
    drawCalls_ = 0;
    triangles_ = 0;
    backendSetTarget(nullptr);
    backendSetClip(nullptr);
    backendClip_.reset();
    backendBeginFrame(clearColor);
}

void BatchRenderer::endFrame() {
    flush();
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

void BatchRenderer::drawTriangles(Texture2D* texture, const Vertex* vertices, std::size_t vertexCount,
                                  const uint16_t* indices, std::size_t indexCount, BlendMode blend) {
    if (vertexCount == 0 || indexCount < 3) return;
    if (!top().clips.empty() && top().clips.back().empty()) return;  // clipped away entirely
    if (vertexCount > kMaxBatchVertices) {
        log("Renderer: a draw of %zu vertices is more than one batch holds; skipped", vertexCount);
        return;
    }
    if (texture != batchTexture_ || blend != batchBlend_ || vertices_.size() + vertexCount > kMaxBatchVertices)
        flush();
    syncClip();
    batchTexture_ = texture;
    batchBlend_ = blend;

    const TargetFrame& f = top();
    auto base = static_cast<uint16_t>(vertices_.size());
    for (std::size_t i = 0; i < vertexCount; ++i) {
        Vertex v = vertices[i];
        v.pos = {v.pos.x * f.sx, (f.heightPoints - v.pos.y) * f.sy};
        vertices_.push_back(v);
    }
    std::size_t whole = indexCount - indexCount % 3;
    for (std::size_t i = 0; i < whole; ++i) indices_.push_back(static_cast<uint16_t>(base + indices[i]));
}

void BatchRenderer::drawTriangleStrip(Texture2D* texture, const Vertex* vertices, std::size_t vertexCount,
                                      BlendMode blend) {
    if (vertexCount < 3) return;
    stripIndices_.clear();
    for (std::size_t i = 0; i + 2 < vertexCount; ++i) {
        stripIndices_.push_back(static_cast<uint16_t>(i));
        stripIndices_.push_back(static_cast<uint16_t>(i + 1));
        stripIndices_.push_back(static_cast<uint16_t>(i + 2));
    }
    drawTriangles(texture, vertices, vertexCount, stripIndices_.data(), stripIndices_.size(), blend);
}

void BatchRenderer::flush() {
    if (!indices_.empty()) {
        backendDraw(batchTexture_, batchBlend_, vertices_.data(), vertices_.size(), indices_.data(), indices_.size());
        ++drawCalls_;
        ++totalDrawCalls_;
        triangles_ += indices_.size() / 3;
    }
    vertices_.clear();
    indices_.clear();
}

void BatchRenderer::syncClip() {
    const TargetFrame& f = top();
    std::optional<PixelRect> wanted;
    if (!f.clips.empty()) wanted = f.clips.back();
    if (wanted == backendClip_) return;
    flush();
    backendSetClip(wanted ? &*wanted : nullptr);
    backendClip_ = wanted;
}

void BatchRenderer::pushClip(const Rect& worldRect) {
    TargetFrame& f = top();
    // Pixel edges rounded: a pixel is inside when its centre is.
    int x0 = int(std::lround(worldRect.getMinX() * f.sx)), x1 = int(std::lround(worldRect.getMaxX() * f.sx));
    int y0 = int(std::lround((f.heightPoints - worldRect.getMaxY()) * f.sy));
    int y1 = int(std::lround((f.heightPoints - worldRect.getMinY()) * f.sy));
    PixelRect rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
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
    flush();
    TargetFrame frame;
    frame.target = target;
    frame.sx = texture->getPixelsWide() / points.width;
    frame.sy = texture->getPixelsHigh() / points.height;
    frame.heightPoints = points.height;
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
    flush();
    RenderTexture* finished = top().target;
    backendResolveTarget(finished);
    targets_.pop_back();
    backendSetTarget(top().target);
    backendSetClip(nullptr);
    backendClip_.reset();
}

void BatchRenderer::clearTarget(Color4B color) {
    flush();
    backendClear(color);
}

} // namespace ve
