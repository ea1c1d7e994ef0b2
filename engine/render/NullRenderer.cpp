/*
 * Picks between a fixed output size and the director's.
 */
#include "engine/render/NullRenderer.h"

#include "engine/base/Director.h"

namespace ve {

Size NullRenderer::outputPixelSize() const {
    // A half-set size such as 640x0 counts as unset.
    if (output_.width > 0 && output_.height > 0) return output_;
    return Director::getInstance()->getFrameSize();
}

} // namespace ve
