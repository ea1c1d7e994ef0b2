/*
 * Brackets off-screen drawing between a push and a pop of this object as the renderer's target,
 * then shows the filled texture as a quad or writes it out as a PNG. The control state is
 * renderer_: begin() sets it, end() clears it, and drawNode() does nothing while it is null. The
 * backend hangs its own surface on backendTarget, which the destructor hands back through the
 * function stored beside it.
 */
#include "engine/render/RenderTexture.h"

#include <cmath>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/SdlRenderer.h"

namespace ve {

namespace {

// Where render textures draw when the director's renderer keeps no pixels.
// Its own output is never looked at.
Renderer* pixelRenderer() {
    Renderer* current = Director::getInstance()->getRenderer();
    if (current && current->producesPixels()) return current;
    // Made by the first call that needs it and kept for the rest of the process. A failed creation
    // is kept as null too, and begin() then logs and stays idle.
    static std::unique_ptr<SurfaceRenderer> spare = SurfaceRenderer::create(1, 1);
    return spare.get();
}

} // namespace

RenderTexture* RenderTexture::create(int widthPoints, int heightPoints) {
    auto* rt = new RenderTexture();
    if (!rt->init(widthPoints, heightPoints)) {
        delete rt;
        return nullptr;
    }
    rt->autorelease();
    return rt;
}

bool RenderTexture::init(int widthPoints, int heightPoints) {
    if (widthPoints <= 0 || heightPoints <= 0) {
        log("RenderTexture: bad size %dx%d", widthPoints, heightPoints);
        return false;
    }
    if (!Node::init()) return false;
    float scale = Director::getInstance()->getContentScaleFactor();
    if (scale <= 0) scale = 1;
    // Rounded to the nearest pixel and never below one: 101 points at a factor of 1.5 give 152,
    // and 1 point at 0.25 still gives 1.
    int w = std::max(1, int(std::lround(widthPoints * scale)));
    int h = std::max(1, int(std::lround(heightPoints * scale)));
    texture_ = Texture2D::createWithPixels(w, h, std::vector<uint8_t>(std::size_t(w) * h * 4, 0), true);
    if (!texture_) return false;
    setContentSize(Size(float(widthPoints), float(heightPoints)));
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

RenderTexture::~RenderTexture() {
    if (renderer_) log("RenderTexture: destroyed while drawing");
    // An SdlRenderer destroyed first sets both pointers to null, so its surface is not freed
    // twice.
    if (backendTarget && backendTargetFree) backendTargetFree(backendTarget);
}

void RenderTexture::begin() {
    if (renderer_) {
        log("RenderTexture: begin() while already drawing");
        return;
    }
    renderer_ = pixelRenderer();
    if (!renderer_) {
        log("RenderTexture: no renderer can draw pixels");
        return;
    }
    renderer_->pushTarget(this);
}

void RenderTexture::beginWithClear(Color4B color) {
    begin();
    if (renderer_) renderer_->clearTarget(color);
}

void RenderTexture::end() {
    if (!renderer_) return;
    renderer_->popTarget();
    renderer_ = nullptr;
}

void RenderTexture::drawNode(Node* node) {
    if (!renderer_ || !node) return;
    Node* parent = node->getParent();
    // A node without a parent is visited as if its parent stood untransformed at the world's
    // origin.
    node->visit(*renderer_, parent ? parent->getNodeToWorldTransform() : AffineTransform::identity(), true);
}

bool RenderTexture::saveToFile(const std::string& path) const {
    std::string full = path;
    if (full.empty() || full[0] != '/') full = FileUtils::getInstance()->getWritablePath() + path;
    return savePremultipliedPng(full, texture_->getPixelsWide(), texture_->getPixelsHigh(), texture_->getPixels());
}

void RenderTexture::draw(Renderer& renderer, const AffineTransform& transform) {
    if (&renderer == renderer_) return;  // never sample the picture being drawn
    const Color3B& c = getDisplayedColor();
    Color4B color(c, getDisplayedOpacity());
    drawQuad(renderer, texture_.get(), transform, contentSize_, color, BlendMode::Normal);
}

} // namespace ve
