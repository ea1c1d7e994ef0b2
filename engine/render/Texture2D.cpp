#include "engine/render/Texture2D.h"

#include <atomic>
#include <cassert>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/render/ImageCodec.h"

namespace ve {

Texture2D* Texture2D::createWithPixels(int pixelsWide, int pixelsHigh, std::vector<uint8_t> rgba,
                                       bool premultiplied) {
    if (pixelsWide <= 0 || pixelsHigh <= 0 || rgba.size() != std::size_t(pixelsWide) * pixelsHigh * 4) {
        log("Texture2D: bad pixel data (%dx%d, %zu bytes)", pixelsWide, pixelsHigh, rgba.size());
        return nullptr;
    }
    if (!premultiplied) premultiplyAlpha(rgba);
    static std::atomic<uint64_t> made{0};
    auto* texture = new Texture2D();
    texture->serial_ = ++made;
    texture->width_ = pixelsWide;
    texture->height_ = pixelsHigh;
    texture->pixels_ = std::move(rgba);
    texture->autorelease();
    if (whenMade) whenMade(texture);
    return texture;
}

void (*Texture2D::whenMade)(Texture2D*) = nullptr;

Size Texture2D::getContentSize() const {
    float scale = Director::getInstance()->getContentScaleFactor();
    if (scale <= 0) scale = 1;
    return {width_ / scale, height_ / scale};
}

Texture2D::~Texture2D() {
    if (backendHandle && backendFree) backendFree(backendHandle);
}

} // namespace ve
