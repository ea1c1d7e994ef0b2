#pragma once
// The SDL backends: a window (WindowRenderer, made by Window) and an
// off-screen software surface (SurfaceRenderer) for headless screenshots, which
// needs no display and no video subsystem. Both draw textured, vertex-coloured
// triangles with SDL's built-in blend modes, clip rectangles and render targets.
//
// Pictures are uploaded on first draw and again when their pixels change; an
// upload belongs to one renderer, so a picture drawn by another renderer is
// uploaded again there.
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/render/BatchRenderer.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace ve {

class SdlRenderer : public BatchRenderer {
public:
    ~SdlRenderer() override;
    bool producesPixels() const override { return true; }

protected:
    // Takes ownership of `renderer`.
    explicit SdlRenderer(SDL_Renderer* renderer);
    SDL_Renderer* sdl() const { return renderer_; }
    // Frees every upload and the SDL renderer; subclasses call it before they
    // free what the renderer draws on. Safe to call twice.
    void destroyRenderer();

    Size outputPixelSize() const override;
    void backendBeginFrame(Color4B clearColor) override;
    void backendDraw(Texture2D* texture, BlendMode blend, const Vertex* vertices, std::size_t vertexCount,
                     const uint16_t* indices, std::size_t indexCount) override;
    void backendSetClip(const PixelRect* clip) override;
    void backendSetTarget(RenderTexture* target) override;
    void backendResolveTarget(RenderTexture* target) override;
    void backendClear(Color4B color) override;

private:
    struct Upload;
    struct Target;
    static void freeUpload(void* upload);
    static void freeTarget(void* target);
    void* textureFor(Texture2D* texture);

    SDL_Renderer* renderer_;
    std::unordered_set<Upload*> uploads_;
    std::unordered_set<Target*> targets_;
    std::vector<uint8_t> scratch_;
};

class SurfaceRenderer : public SdlRenderer {
public:
    // Null (one log line) when the surface cannot be made.
    static std::unique_ptr<SurfaceRenderer> create(int pixelsWide, int pixelsHigh);
    ~SurfaceRenderer() override;

    int getPixelsWide() const;
    int getPixelsHigh() const;
    // The picture as drawn so far (complete after endFrame): RGBA8, row 0 at the top.
    std::vector<uint8_t> readPixels() const;
    Color4B pixelAt(int x, int y) const;
    // PNG of readPixels(); false (one log line) on failure.
    bool saveToFile(const std::string& path) const;

protected:
    void backendEndFrame() override;

private:
    SurfaceRenderer(SDL_Surface* surface, SDL_Renderer* renderer);
    SDL_Surface* surface_;
};

} // namespace ve
