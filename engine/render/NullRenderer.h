#pragma once
// The counting backend: batches like every renderer, draws nothing, keeps no
// pixels. Pure simulation runs and the batching checks use it.
#include <vector>

#include "engine/render/BatchRenderer.h"

namespace ve {

class NullRenderer : public BatchRenderer {
public:
    // One backend call as the batcher issued it.
    struct Call {
        Texture2D* texture;  // not owned; may be dead after the frame
        BlendMode blend;
        std::size_t triangles;
    };

    // `outputPixels` zero: the director's frame size at each frame start.
    explicit NullRenderer(Size outputPixels = Size()) : output_(outputPixels) {}

    // Calls since beginFrame().
    const std::vector<Call>& getCalls() const { return calls_; }

protected:
    Size outputPixelSize() const override;
    void backendBeginFrame(Color4B) override { calls_.clear(); }
    void backendEndFrame() override {}
    void backendDraw(Texture2D* texture, BlendMode blend, const Vertex*, std::size_t, const uint16_t*,
                     std::size_t indexCount) override {
        calls_.push_back({texture, blend, indexCount / 3});
    }
    void backendSetClip(const PixelRect*) override {}
    void backendSetTarget(RenderTexture*) override {}
    void backendResolveTarget(RenderTexture*) override {}
    void backendClear(Color4B) override {}

private:
    Size output_;
    std::vector<Call> calls_;
};

} // namespace ve
