/*
 * Lends the director another renderer for one drawScene() and saves what it drew; the overload
 * taking a size first makes a software surface for that.
 */
#include "engine/render/Screenshot.h"

#include <cmath>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/render/SdlRenderer.h"

namespace ve {

bool saveScreenshot(PixelRenderer& surface, const std::string& path) {
    Director* director = Director::getInstance();
    Renderer* previous = director->getRenderer();
    director->setRenderer(&surface);
    director->drawScene();
    director->setRenderer(previous);
    return surface.saveToFile(path);
}

bool saveScreenshot(const std::string& path, Size pixels) {
    // One side of zero or less replaces both with the frame size.
    if (pixels.width <= 0 || pixels.height <= 0) pixels = Director::getInstance()->getFrameSize();
    auto surface = SurfaceRenderer::create(int(std::lround(pixels.width)), int(std::lround(pixels.height)));
    return surface && saveScreenshot(*surface, path);
}

} // namespace ve
