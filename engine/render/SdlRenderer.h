#pragma once
// The SDL backends: a window (WindowRenderer, made by Window) and the
// renderers whose pictures are read back (PixelRenderer): an off-screen
// software surface (SurfaceRenderer), which needs no display and no video
// subsystem, and SDL's OpenGL renderer on a hidden window of the off-screen
// video driver (OffscreenGlRenderer). All draw textured, vertex-coloured
// triangles with SDL's built-in blend modes, clip rectangles and render targets.
//
// Pictures are uploaded on first draw and again when their pixels change; each
// renderer that draws a picture keeps its own upload of it. A software
// surface that has drawn a frame uploads each picture made after that as it
// is made (decoded, or a label's text laid out) instead: not in the middle of
// the frame that first shows it.
//
// Where the software renderer draws on pixels it can reach (the main output
// of a surface) it blends translucent fills and a picture's copies, plain,
// tinted and scaled, itself: to the bit as SDL does but several pixels at a
// time.
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/render/BatchRenderer.h"
#include "engine/render/SoftwarePixels.h"

struct SDL_Renderer;
struct SDL_Rect;
struct SDL_Surface;

namespace ve {

class SdlRenderer : public BatchRenderer {
public:
    ~SdlRenderer() override;
    bool producesPixels() const override { return true; }
    // Pictures uploaded (first draw, or changed pixels) since this renderer
    // was made, and since the frame began.
    std::size_t getUploads() const { return uploadCount_; }
    std::size_t getUploadsThisFrame() const { return uploadCount_ - uploadsAtFrameStart_; }
    // Returns once everything drawn so far is in the output: a renderer that
    // draws on threads of its own (OpenGL) is waited for (benchmarks).
    void finishDrawing();

protected:
    // Takes ownership of `renderer`.
    explicit SdlRenderer(SDL_Renderer* renderer);
    SDL_Renderer* sdl() const { return renderer_; }
    // Frees every upload and the SDL renderer; subclasses call it before they
    // free what the renderer draws on. Safe to call twice.
    void destroyRenderer();
    // From now on each picture made is uploaded at once (Texture2D::whenMade).
    void uploadWhenMade();

    // The pixels the software renderer draws the main output on, where this
    // backend may write them itself; null where it may not (a window).
    virtual SDL_Surface* directSurface() const { return nullptr; }

    Size outputPixelSize() const override;
    void backendBeginFrame(Color4B clearColor) override;
    void backendDraw(Texture2D* texture, BlendMode blend, const Vertex* vertices, std::size_t vertexCount,
                     const uint16_t* indices, std::size_t indexCount) override;
    void backendSetClip(const PixelRect* clip) override;
    void backendSetTarget(RenderTexture* target) override;
    void backendResolveTarget(RenderTexture* target) override;
    void backendClear(Color4B color) override;
    void backendSetDamage(const PixelRect* area) override;
    bool drawsAlikeWhereverCut(Texture2D* texture, BlendMode blend, const Vertex* vertices, std::size_t vertexCount,
                               const uint16_t* indices, std::size_t indexCount, const PixelRect* clip) override;

private:
    struct Upload;
    struct Target;
    // The software renderer's triangles are slow next to its rectangle fills
    // and copies: quads that are rectangles on screen (turned or not) go as
    // those, the rest as triangles, in the order drawn. (SDL's own shortcut
    // from triangles to copies also draws a picture turned a quarter and
    // mirrored transposed; these copies follow the picture's corners.)
    void drawAsRectangles(void* sdlTexture, Texture2D* texture, int mode, const Vertex* vertices,
                          std::size_t vertexCount, const uint16_t* indices, std::size_t indexCount);
    void sendTriangles(void* sdlTexture, const Vertex* vertices, std::size_t vertexCount, const uint16_t* indices,
                       std::size_t indexCount);
    // A solid rectangle in `mode`, `colour` straight.
    void fillRectangle(const SDL_Rect& area, Color4B colour, int mode);
    // `source` of a picture without flips or turns onto `area` in `mode`,
    // `colour` multiplied in as a tinted upload has it where `tinted`, else
    // as SDL multiplies it in; true when drawn here rather than by SDL.
    bool copyDirectly(Texture2D* texture, void* sdlTexture, const SDL_Rect& source, const SDL_Rect& area,
                      Color4B colour, bool tinted, int mode);
    // The pixels of a picture on the SDL side, locked (unlock with
    // SDL_UnlockTexture); none where they cannot be reached.
    static software_pixels::ConstBlock lockPixels(void* sdlTexture);
    // The pixels this backend may write itself, with the renderer's pending
    // work done, and the part of `area` that shows on them; null when it may
    // not write them.
    SDL_Surface* reachable(const SDL_Rect& area, SDL_Rect& shown);
    // The draws' clip within the damage: where they may write.
    std::optional<PixelRect> writableClip() const;
    void applyClip();
    // Whether SDL scales a picture drawn onto `area` by what the draws' clip
    // alone lets show of it (rather than whole): where it lies on the
    // output and the clip cuts it.
    bool scaledByWhatShows(const SDL_Rect& area) const;
    // Uploads the picture's pixels with `tint` multiplied in.
    void fill(void* sdlTexture, Texture2D* texture, Color4B tint);
    // A picture (or a tinted copy) on the SDL side, `texture`'s size.
    void* makeDeviceTexture(Texture2D* texture);
    // The picture with `colour` multiplied in, drawn in `mode` (software renderer).
    void* tintedFor(Texture2D* texture, Color4B colour, int mode);
    static constexpr int kTintedCopies = 2;
    static void freeUploads(void* first);
    static void uploadToEveryEager(Texture2D* texture);
    static void unlink(Upload* upload);
    static void freeTarget(void* target);
    void* textureFor(Texture2D* texture);
    // This renderer's upload of `texture`, or null.
    Upload* uploadOf(Texture2D* texture) const;

    SDL_Renderer* renderer_;
    bool software_ = false;
    bool onMainOutput_ = true;  // no render target set
    std::optional<PixelRect> clip_;    // the draws' own
    std::optional<PixelRect> damage_;  // where the picture is drawn again
    std::size_t uploadCount_ = 0, uploadsAtFrameStart_ = 0, tintedCount_ = 0;
    std::vector<uint16_t> run_;  // triangles waiting between rectangles
    std::unordered_set<Upload*> uploads_;
    std::unordered_set<Target*> targets_;
    std::vector<uint32_t> scratch_;  // an upload on its way (renderers whose pictures cannot be written in place)
};

// A renderer whose picture can be read back: headless drawing and screenshots.
class PixelRenderer : public SdlRenderer {
public:
    enum class Kind {
        Software,  // SDL's software renderer on a surface: needs nothing but SDL
        OpenGL,    // SDL's OpenGL renderer off screen (Mesa's software OpenGL without a GPU)
    };
    // Null (one log line) when this kind cannot be made here.
    static std::unique_ptr<PixelRenderer> create(Kind kind, int pixelsWide, int pixelsHigh);
    // `preferred` where it can be made, else the software surface (one log line
    // says so). Null only when neither can be made.
    static std::unique_ptr<PixelRenderer> createPreferring(Kind preferred, int pixelsWide, int pixelsHigh);
    static const char* nameOf(Kind kind);

    Kind getKind() const { return kind_; }
    virtual int getPixelsWide() const = 0;
    virtual int getPixelsHigh() const = 0;
    // The picture as drawn so far (complete after endFrame): premultiplied
    // RGBA8, row 0 at the top.
    std::vector<uint8_t> readPixels() const;
    // The same into `rgba` (resized), which keeps its storage from call to call.
    virtual void readPixelsInto(std::vector<uint8_t>& rgba) const = 0;
    virtual Color4B pixelAt(int x, int y) const = 0;
    // PNG of readPixels(); false (one log line) on failure.
    bool saveToFile(const std::string& path) const;

protected:
    PixelRenderer(SDL_Renderer* renderer, Kind kind) : SdlRenderer(renderer), kind_(kind) {}

private:
    Kind kind_;
};

class SurfaceRenderer : public PixelRenderer {
public:
    // Null (one log line) when the surface cannot be made.
    static std::unique_ptr<SurfaceRenderer> create(int pixelsWide, int pixelsHigh);
    ~SurfaceRenderer() override;

    int getPixelsWide() const override;
    int getPixelsHigh() const override;
    void readPixelsInto(std::vector<uint8_t>& rgba) const override;
    Color4B pixelAt(int x, int y) const override;

protected:
    void backendEndFrame() override;
    SDL_Surface* directSurface() const override { return surface_; }

private:
    SurfaceRenderer(SDL_Surface* surface, SDL_Renderer* renderer);
    SDL_Surface* surface_;
};

} // namespace ve
