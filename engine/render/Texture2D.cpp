/*
 * Makes pictures either from pixels in hand or from a file's size alone, and fills the second kind
 * from its file when the pixels are first asked for. Both factories check their input and go
 * through make(), which numbers the picture and autoreleases it. A non-empty onDemand_ marks
 * pixels still to be read; readOnDemand() empties it whatever the outcome, so the file is tried
 * once.
 */
#include "engine/render/Texture2D.h"

#include <atomic>
#include <cassert>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/render/ImageCodec.h"

namespace ve {

Texture2D* Texture2D::createWithPixels(int pixelsWide, int pixelsHigh, std::vector<uint8_t> rgba,
                                       bool premultiplied) {
    // The cast comes first so that the product is computed in std::size_t, not int. A 2x3 picture
    // needs exactly 24 bytes.
    if (pixelsWide <= 0 || pixelsHigh <= 0 || rgba.size() != std::size_t(pixelsWide) * pixelsHigh * 4) {
        log("Texture2D: bad pixel data (%dx%d, %zu bytes)", pixelsWide, pixelsHigh, rgba.size());
        return nullptr;
    }
    if (!premultiplied) premultiplyAlpha(rgba);
    Texture2D* texture = make(pixelsWide, pixelsHigh);
    texture->pixels_ = std::move(rgba);
    // Comes after pixels_ is set, so that a backend uploading here finds them.
    if (whenMade) whenMade(texture);
    return texture;
}

Texture2D* Texture2D::createFromFileOnDemand(int pixelsWide, int pixelsHigh, std::string fullPath) {
    if (pixelsWide <= 0 || pixelsHigh <= 0 || fullPath.empty()) {
        log("Texture2D: bad picture on demand (%dx%d, \"%s\")", pixelsWide, pixelsHigh, fullPath.c_str());
        return nullptr;
    }
    // No upload as it is made: that would read the pixels this is for not reading.
    Texture2D* texture = make(pixelsWide, pixelsHigh);
    texture->onDemand_ = std::move(fullPath);
    return texture;
}

Texture2D* Texture2D::make(int pixelsWide, int pixelsHigh) {
    static std::atomic<uint64_t> made{0};
    auto* texture = new Texture2D();
    texture->serial_ = ++made;
    texture->width_ = pixelsWide;
    texture->height_ = pixelsHigh;
    texture->autorelease();
    return texture;
}

void Texture2D::readOnDemand() const {
    DecodedImage image;
    std::string error;
    const std::size_t bytes = std::size_t(width_) * height_ * 4;
    if (!decodeImageFile(onDemand_, image, error)) {
        log("Texture2D: cannot read %s again (%s); it shows transparent", onDemand_.c_str(), error.c_str());
        // A buffer of full size keeps readers that index by width and height in range.
        pixels_.assign(bytes, 0);
    } else if (image.width != width_ || image.height != height_) {
        log("Texture2D: %s changed size (%dx%d, was %dx%d); it shows transparent", onDemand_.c_str(), image.width,
            image.height, width_, height_);
        pixels_.assign(bytes, 0);
    } else {
        premultiplyAlpha(image.rgba);
        pixels_ = std::move(image.rgba);
    }
    onDemand_.clear();
}

void (*Texture2D::whenMade)(Texture2D*) = nullptr;

Size Texture2D::getContentSize() const {
    float scale = Director::getInstance()->getContentScaleFactor();
    // A scale of zero or less counts as 1. At scale 2, 100 pixels are 50 points.
    if (scale <= 0) scale = 1;
    return {width_ / scale, height_ / scale};
}

Texture2D::~Texture2D() {
    if (backendHandle && backendFree) backendFree(backendHandle);
}

} // namespace ve
