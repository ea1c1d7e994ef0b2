#pragma once
// SDL's OpenGL renderer drawing into a hidden window of SDL's off-screen video
// driver: no display and no X server, and where the machine has no GPU, Mesa's
// software OpenGL (llvmpipe, many threads, vector units) draws. Pictures are
// read back as from the software surface.
#include <memory>

#include "engine/render/SdlRenderer.h"

struct SDL_Window;

namespace ve {

class OffscreenGlRenderer : public PixelRenderer {
public:
    // Null (one log line) when the off-screen driver, an OpenGL context or
    // SDL's OpenGL renderer cannot be had (no Mesa libraries, no EGL).
    static std::unique_ptr<OffscreenGlRenderer> create(int pixelsWide, int pixelsHigh);
    ~OffscreenGlRenderer() override;

    int getPixelsWide() const override { return width_; }
    int getPixelsHigh() const override { return height_; }
    void readPixelsInto(std::vector<uint8_t>& rgba) const override;
    Color4B pixelAt(int x, int y) const override;

protected:
    void backendEndFrame() override;

private:
    OffscreenGlRenderer(SDL_Window* window, SDL_Renderer* renderer, int width, int height);
    SDL_Window* window_;
    int width_, height_;
};

} // namespace ve
