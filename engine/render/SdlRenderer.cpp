#include "engine/render/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/OffscreenGlRenderer.h"
#include "engine/render/QuadShape.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SoftwarePixels.h"
#include "engine/render/Texture2D.h"

namespace ve {

namespace {

// Only SDL's built-in modes work on every SDL renderer (the software one
// ignores composed modes). Pictures are uploaded with straight alpha, so source
// over with SRC_ALPHA gives the premultiplied result for Normal as well.
constexpr SDL_BlendMode kSdlBlend[] = {
    SDL_BLENDMODE_NONE,   // None
    SDL_BLENDMODE_BLEND,  // Normal
    SDL_BLENDMODE_BLEND,  // NonPremultiplied
    SDL_BLENDMODE_ADD,    // Additive
    SDL_BLENDMODE_MUL,    // Multiply
};
static_assert(sizeof(kSdlBlend) / sizeof(kSdlBlend[0]) == std::size_t(BlendMode::Multiply) + 1);

// The pixel format pictures and targets are kept in on the SDL side.
constexpr Uint32 kDeviceFormat = SDL_PIXELFORMAT_ARGB8888;

static_assert(sizeof(Vertex) == sizeof(SDL_Vertex), "vertices go to SDL without copying");

uint8_t premultiplied(uint8_t c, uint8_t a) { return static_cast<uint8_t>((c * a + 127) / 255); }

// Pixels by which the software renderer's rectangles may miss their edges:
// float rounding where their corners become a centre and a size.
constexpr float kSoftwareCentreMargin = 1.0f / 4096.0f;

bool contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

software_pixels::Block blockOf(SDL_Surface* surface, const SDL_Rect& area) {
    const int pitch = surface->pitch / 4;
    return {static_cast<uint32_t*>(surface->pixels) + std::ptrdiff_t(area.y) * pitch + area.x, pitch, area.w, area.h};
}

// The `size.w` × `size.h` pixels of `pixels` from (`x`, `y`).
software_pixels::ConstBlock within(const software_pixels::ConstBlock& pixels, int x, int y, const SDL_Rect& size) {
    return {pixels.first + std::ptrdiff_t(y) * pixels.pitch + x, pixels.pitch, size.w, size.h};
}

} // namespace

// A picture's uploads, one per renderer that drew it, chained from the
// picture's backend handle.
struct SdlRenderer::Upload {
    SdlRenderer* owner;
    Texture2D* texture;
    SDL_Texture* sdl;
    uint32_t generation;
    Upload* next;
    // Copies of the picture with a colour and opacity multiplied in (software
    // renderer), the most recently used first.
    struct Tinted {
        uint32_t colour = 0;
        SDL_Texture* sdl = nullptr;
    } tinted[kTintedCopies];
    void freeTinted() {
        for (Tinted& t : tinted) {
            if (t.sdl) SDL_DestroyTexture(t.sdl);
            t = {};
        }
    }
};

struct SdlRenderer::Target {
    SdlRenderer* owner;
    RenderTexture* renderTexture;
    SDL_Texture* sdl;
};

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
    setDropsHiddenDraws(true);
    SDL_RendererInfo info;
    software_ = renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    // The software renderer's clear is a fill of every pixel; most of them are
    // covered again at once.
    setClearsByDrawing(software_);
    // Its rectangles fill the pixels whose centres they cover, to the
    // rounding of the float arithmetic that finds their edges.
    if (software_) setCentreMargin(kSoftwareCentreMargin);
}

SdlRenderer::~SdlRenderer() { destroyRenderer(); }

namespace {

// The renderers that upload pictures as they are made.
std::vector<SdlRenderer*>& eagerRenderers() {
    static std::vector<SdlRenderer*> renderers;
    return renderers;
}

} // namespace

void SdlRenderer::uploadWhenMade() {
    std::vector<SdlRenderer*>& eager = eagerRenderers();
    if (std::find(eager.begin(), eager.end(), this) == eager.end()) eager.push_back(this);
    Texture2D::whenMade = &SdlRenderer::uploadToEveryEager;
}

void SdlRenderer::uploadToEveryEager(Texture2D* texture) {
    for (SdlRenderer* r : eagerRenderers())
        if (r->renderer_) r->textureFor(texture);
}

void SdlRenderer::unlink(Upload* upload) {
    Texture2D* texture = upload->texture;
    for (Upload** link = reinterpret_cast<Upload**>(&texture->backendHandle); *link; link = &(*link)->next) {
        if (*link != upload) continue;
        *link = upload->next;
        break;
    }
    if (!texture->backendHandle) texture->backendFree = nullptr;
}

void SdlRenderer::destroyRenderer() {
    std::vector<SdlRenderer*>& eager = eagerRenderers();
    eager.erase(std::remove(eager.begin(), eager.end(), this), eager.end());
    if (eager.empty() && Texture2D::whenMade == &SdlRenderer::uploadToEveryEager) Texture2D::whenMade = nullptr;
    for (Upload* u : uploads_) {
        unlink(u);
        u->freeTinted();
        SDL_DestroyTexture(u->sdl);
        delete u;
    }
    uploads_.clear();
    for (Target* t : targets_) {
        t->renderTexture->backendTarget = nullptr;
        t->renderTexture->backendTargetFree = nullptr;
        SDL_DestroyTexture(t->sdl);
        delete t;
    }
    targets_.clear();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
}

void SdlRenderer::freeUploads(void* first) {
    for (auto* u = static_cast<Upload*>(first); u;) {
        Upload* next = u->next;
        u->owner->uploads_.erase(u);
        u->freeTinted();
        SDL_DestroyTexture(u->sdl);
        delete u;
        u = next;
    }
}

void SdlRenderer::freeTarget(void* p) {
    auto* t = static_cast<Target*>(p);
    t->owner->targets_.erase(t);
    SDL_DestroyTexture(t->sdl);
    delete t;
}

SdlRenderer::Upload* SdlRenderer::uploadOf(Texture2D* texture) const {
    auto* upload = static_cast<Upload*>(texture->backendHandle);
    while (upload && upload->owner != this) upload = upload->next;
    return upload;
}

void* SdlRenderer::makeDeviceTexture(Texture2D* texture) {
    const int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
    // The software renderer's pictures are written, and read, where they lie.
    const int access = software_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC;
    SDL_Texture* made = SDL_CreateTexture(renderer_, kDeviceFormat, access, w, h);
    if (!made) {
        log("Renderer: cannot upload a %dx%d picture: %s", w, h, SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureScaleMode(made, SDL_ScaleModeLinear);
    return made;
}

void* SdlRenderer::textureFor(Texture2D* texture) {
    Upload* upload = uploadOf(texture);
    if (upload && upload->generation == texture->generation) return upload->sdl;
    if (!upload) {
        auto* sdlTexture = static_cast<SDL_Texture*>(makeDeviceTexture(texture));
        if (!sdlTexture) return nullptr;
        upload = new Upload();
        upload->owner = this;
        upload->texture = texture;
        upload->sdl = sdlTexture;
        upload->next = static_cast<Upload*>(texture->backendHandle);
        uploads_.insert(upload);
        texture->backendHandle = upload;
        texture->backendFree = &SdlRenderer::freeUploads;
    }
    upload->freeTinted();
    fill(upload->sdl, texture, Color4B(255, 255, 255, 255));
    upload->generation = texture->generation;
    ++uploadCount_;
    return upload->sdl;
}

// Straight alpha on the SDL side (see kSdlBlend), in one pass from the
// picture's pixels to where SDL keeps them.
void SdlRenderer::fill(void* sdlTexture, Texture2D* texture, Color4B tint) {
    auto* t = static_cast<SDL_Texture*>(sdlTexture);
    const int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
    const uint8_t* rgba = texture->getPixels().data();
    void* pixels = nullptr;
    int pitch = 0;
    if (software_ && SDL_LockTexture(t, nullptr, &pixels, &pitch) == 0) {
        software_pixels::straightFromPremultiplied(rgba, w, h, tint, {static_cast<uint32_t*>(pixels), pitch / 4, w, h});
        SDL_UnlockTexture(t);
        return;
    }
    scratch_.resize(std::size_t(w) * h);
    software_pixels::straightFromPremultiplied(rgba, w, h, tint, {scratch_.data(), w, w, h});
    SDL_UpdateTexture(t, nullptr, scratch_.data(), w * 4);
}

// SDL's software copies that multiply a colour in are several times slower
// than plain ones. A picture drawn no smaller than it is (labels, mostly) is
// tinted once into a copy of its own instead, with the blitter's own
// arithmetic, and the copy drawn plainly: the same picture but for rounding
// (a few levels of a channel where it is blended), whether the copy is new or
// kept from an earlier frame, and only the texture's pixels are tinted, never
// more than the copy then covers.
void* SdlRenderer::tintedFor(Texture2D* texture, Color4B colour, int mode) {
    Upload* upload = uploadOf(texture);
    if (!upload) return nullptr;
    const uint32_t key = uint32_t(colour.r) << 24 | uint32_t(colour.g) << 16 | uint32_t(colour.b) << 8 | colour.a;
    Upload::Tinted* slot = nullptr;
    for (Upload::Tinted& t : upload->tinted)
        if (t.sdl && t.colour == key) slot = &t;
    if (!slot) {
        // The oldest copy is the picture's size: it takes the new colour.
        Upload::Tinted& oldest = upload->tinted[kTintedCopies - 1];
        if (!oldest.sdl) oldest.sdl = static_cast<SDL_Texture*>(makeDeviceTexture(texture));
        if (!oldest.sdl) return upload->sdl;
        fill(oldest.sdl, texture, colour);
        oldest.colour = key;
        slot = &oldest;
        ++tintedCount_;
    }
    // Most recently used first.
    const Upload::Tinted used = *slot;
    for (Upload::Tinted* t = slot; t != upload->tinted; --t) *t = *(t - 1);
    upload->tinted[0] = used;
    SDL_SetTextureBlendMode(used.sdl, SDL_BlendMode(mode));
    return used.sdl;
}

void SdlRenderer::finishDrawing() {
    SDL_RenderFlush(renderer_);
    // Reading a pixel back waits for every command before it.
    uint8_t pixel[4];
    const SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(renderer_, &one, SDL_PIXELFORMAT_RGBA32, pixel, 4);
}

Size SdlRenderer::outputPixelSize() const {
    int w = 0, h = 0;
    // The main output, whatever target is current.
    SDL_Texture* current = SDL_GetRenderTarget(renderer_);
    if (current) SDL_SetRenderTarget(renderer_, nullptr);
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (current) SDL_SetRenderTarget(renderer_, current);
    return {float(w), float(h)};
}

void SdlRenderer::backendBeginFrame(Color4B clearColor) {
    if (!drawsTheClear()) backendClear(clearColor);
    uploadsAtFrameStart_ = uploadCount_;
}

void SdlRenderer::backendClear(Color4B c) {
    // Targets hold premultiplied pixels, so the fill is premultiplied too.
    SDL_SetRenderDrawColor(renderer_, premultiplied(c.r, c.a), premultiplied(c.g, c.a), premultiplied(c.b, c.a), c.a);
    SDL_RenderClear(renderer_);
}

void SdlRenderer::backendDraw(Texture2D* texture, BlendMode blend, const Vertex* vertices, std::size_t vertexCount,
                              const uint16_t* indices, std::size_t indexCount) {
    SDL_BlendMode mode = kSdlBlend[std::size_t(blend)];
    SDL_Texture* sdlTexture = texture ? static_cast<SDL_Texture*>(textureFor(texture)) : nullptr;
    if (texture && !sdlTexture) return;
    if (sdlTexture) {
        // The software renderer leaves the vertex colour of an axis-aligned
        // single-colour quad behind as the texture's colour and alpha mod.
        SDL_SetTextureColorMod(sdlTexture, 255, 255, 255);
        SDL_SetTextureAlphaMod(sdlTexture, 255);
        SDL_SetTextureBlendMode(sdlTexture, mode);
    } else if (mode == SDL_BLENDMODE_BLEND) {
        // Solid colours that cover what is under them need no blending.
        bool opaque = true;
        for (std::size_t i = 0; i < vertexCount && opaque; ++i) opaque = vertices[i].color.a == 255;
        if (opaque) mode = SDL_BLENDMODE_NONE;
    }
    SDL_SetRenderDrawBlendMode(renderer_, mode);
    if (software_)
        drawAsRectangles(sdlTexture, texture, int(mode), vertices, vertexCount, indices, indexCount);
    else
        sendTriangles(sdlTexture, vertices, vertexCount, indices, indexCount);
}

void SdlRenderer::sendTriangles(void* sdlTexture, const Vertex* vertices, std::size_t vertexCount,
                                const uint16_t* indices, std::size_t indexCount) {
    if (indexCount == 0) return;
    auto* t = static_cast<SDL_Texture*>(sdlTexture);
    const int stride = int(sizeof(Vertex));
    if (SDL_RenderGeometryRaw(renderer_, t, &vertices[0].pos.x, stride,
                              reinterpret_cast<const SDL_Color*>(&vertices[0].color), stride,
                              t ? &vertices[0].uv.x : nullptr, stride, int(vertexCount), indices, int(indexCount),
                              2) != 0) {
        static bool logged = false;
        if (!logged) log("Renderer: drawing failed: %s", SDL_GetError());
        logged = true;
    }
}

namespace {

// The pixels whose centres lie in [from, to).
void pixelSpan(float from, float to, int& first, int& count) {
    first = int(std::ceil(from - 0.5f));
    count = std::max(0, int(std::ceil(to - 0.5f)) - first);
}

// The quad of the six indices at `q`: two triangles sharing an edge, (a b c)
// (c b d) as sprites draw them, or a fan (a b d) (a d c) round the corners as
// progress bars do. Kind::Other for anything else.
quad_shape::Shape quadAt(const Vertex* vertices, const uint16_t* q) {
    if (q[3] == q[2] && q[4] == q[1] && q[5] != q[0])
        return quad_shape::classify(vertices[q[0]], vertices[q[1]], vertices[q[2]], vertices[q[5]]);
    if (q[3] == q[0] && q[4] == q[2] && q[5] != q[1])
        return quad_shape::classify(vertices[q[0]], vertices[q[1]], vertices[q[5]], vertices[q[2]]);
    return {};
}

// The output pixels an axis-aligned quad covers.
SDL_Rect areaOf(const quad_shape::Shape& shape) {
    SDL_Rect r;
    pixelSpan(shape.centre.x - shape.width * 0.5f, shape.centre.x + shape.width * 0.5f, r.x, r.w);
    pixelSpan(shape.centre.y - shape.height * 0.5f, shape.centre.y + shape.height * 0.5f, r.y, r.h);
    return r;
}

// The texels of a `wide` × `high` picture a quad shows.
SDL_Rect sourceOf(const quad_shape::Shape& shape, float wide, float high) {
    SDL_Rect source;
    source.x = int(std::lround(shape.u0 * wide));
    source.y = int(std::lround(shape.v0 * high));
    source.w = int(std::lround(shape.u1 * wide)) - source.x;
    source.h = int(std::lround(shape.v1 * high)) - source.y;
    return source;
}

// A picture drawn no smaller than it is with a colour multiplied in is drawn
// as a tinted upload (see tintedFor).
bool drawnTinted(const quad_shape::Shape& shape, const SDL_Rect& source) {
    return shape.kind == quad_shape::Shape::Kind::AxisAligned && !(shape.color == Color4B(255, 255, 255, 255)) &&
           float(source.w) * float(source.h) <= shape.width * shape.height;
}

} // namespace

void SdlRenderer::drawAsRectangles(void* sdlTexture, Texture2D* texture, int mode, const Vertex* vertices,
                                   std::size_t vertexCount, const uint16_t* indices, std::size_t indexCount) {
    auto* t = static_cast<SDL_Texture*>(sdlTexture);
    const float tw = texture ? float(texture->getPixelsWide()) : 1.0f;
    const float th = texture ? float(texture->getPixelsHigh()) : 1.0f;
    run_.clear();
    std::size_t i = 0;
    for (; i + 6 <= indexCount; i += 6) {
        const uint16_t* q = indices + i;
        const quad_shape::Shape shape = quadAt(vertices, q);
        const bool asRectangle = shape.kind == quad_shape::Shape::Kind::AxisAligned ||
                                 (t && shape.kind == quad_shape::Shape::Kind::Turned);
        if (!asRectangle) {
            run_.insert(run_.end(), q, q + 6);
            continue;
        }
        sendTriangles(sdlTexture, vertices, vertexCount, run_.data(), run_.size());
        run_.clear();
        const Color4B c = shape.color;
        if (!t) {
            const SDL_Rect r = areaOf(shape);
            if (r.w > 0 && r.h > 0) fillRectangle(r, c, mode);
            continue;
        }
        const SDL_Rect source = sourceOf(shape, tw, th);
        if (source.w <= 0 || source.h <= 0) continue;
        const bool tinted = drawnTinted(shape, source);
        const int flip = (shape.flipX ? SDL_FLIP_HORIZONTAL : 0) | (shape.flipY ? SDL_FLIP_VERTICAL : 0);
        if (shape.kind == quad_shape::Shape::Kind::AxisAligned) {
            const SDL_Rect r = areaOf(shape);
            if (r.w <= 0 || r.h <= 0) continue;
            if (flip == 0 && copyDirectly(texture, t, source, r, c, tinted, mode)) continue;
            SDL_Texture* drawn = tinted ? static_cast<SDL_Texture*>(tintedFor(texture, c, mode)) : t;
            if (drawn == t) {
                SDL_SetTextureColorMod(t, c.r, c.g, c.b);
                SDL_SetTextureAlphaMod(t, c.a);
            }
            if (flip == 0)
                SDL_RenderCopy(renderer_, drawn, &source, &r);
            else
                SDL_RenderCopyEx(renderer_, drawn, &source, &r, 0, nullptr, SDL_RendererFlip(flip));
        } else {
            const SDL_FRect r{shape.centre.x - shape.width * 0.5f, shape.centre.y - shape.height * 0.5f, shape.width,
                              shape.height};
            SDL_SetTextureColorMod(t, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(t, c.a);
            // Turned without smoothing, as SDL's triangles sample too: more
            // than twice as fast as the triangles, and the same picture to
            // within a pixel at the edges.
            SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
            SDL_RenderCopyExF(renderer_, t, &source, &r, shape.degrees, nullptr, SDL_RendererFlip(flip));
            SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        }
    }
    run_.insert(run_.end(), indices + i, indices + indexCount);
    sendTriangles(sdlTexture, vertices, vertexCount, run_.data(), run_.size());
    if (t) {
        SDL_SetTextureColorMod(t, 255, 255, 255);
        SDL_SetTextureAlphaMod(t, 255);
    }
}

// Rectangle fills and copies as large as the picture are cut exactly; a scaled
// picture too where it is scaled whole (drawn here, or partly off the output);
// SDL's turned, mirrored and triangle drawing is not known to be.
bool SdlRenderer::drawsAlikeWhereverCut(Texture2D* texture, BlendMode blend, const Vertex* vertices,
                                        std::size_t vertexCount, const uint16_t* indices, std::size_t indexCount,
                                        const PixelRect* clip) {
    if (!software_ || indexCount % 6 != 0) return false;
    const std::optional<PixelRect> drawnClip = clip ? std::optional<PixelRect>(*clip) : std::nullopt;
    const std::optional<PixelRect> current = clip_;
    clip_ = drawnClip;
    bool alike = true;
    for (std::size_t i = 0; i < indexCount && alike; i += 6) {
        const quad_shape::Shape shape = quadAt(vertices, indices + i);
        if (shape.kind != quad_shape::Shape::Kind::AxisAligned) {
            alike = false;
        } else if (texture) {
            const SDL_Rect source = sourceOf(shape, float(texture->getPixelsWide()), float(texture->getPixelsHigh()));
            const SDL_Rect area = areaOf(shape);
            const bool scaled = source.w != area.w || source.h != area.h;
            const software_pixels::SdlMatch& match = software_pixels::sdlMatch();
            const bool modulated = !(shape.color == Color4B(255, 255, 255, 255)) && !drawnTinted(shape, source);
            const bool ours = kSdlBlend[std::size_t(blend)] == SDL_BLENDMODE_BLEND && match.copies &&
                              (modulated ? match.modulatedScaledCopies : match.scaledCopies);
            alike = !shape.flipX && !shape.flipY && (!scaled || (ours && !scaledByWhatShows(area)));
        }
    }
    clip_ = current;
    return alike;
}

void SdlRenderer::fillRectangle(const SDL_Rect& area, Color4B colour, int mode) {
    SDL_Rect shown;
    const software_pixels::SdlMatch& match = software_pixels::sdlMatch();
    const bool ours = (mode == SDL_BLENDMODE_BLEND && match.fills) || (mode == SDL_BLENDMODE_NONE && match.solidFills);
    SDL_Surface* surface = ours ? reachable(area, shown) : nullptr;
    if (surface) {
        if (shown.w <= 0 || shown.h <= 0) return;
        if (mode == SDL_BLENDMODE_NONE)
            software_pixels::solidFill(blockOf(surface, shown), software_pixels::devicePixel(colour));
        else
            software_pixels::blendFill(blockOf(surface, shown), colour);
        return;
    }
    // An opaque colour over Normal blending was made a plain fill already.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BlendMode(mode));
    SDL_SetRenderDrawColor(renderer_, colour.r, colour.g, colour.b, colour.a);
    SDL_RenderFillRect(renderer_, &area);
}

SDL_Surface* SdlRenderer::reachable(const SDL_Rect& area, SDL_Rect& shown) {
    SDL_Surface* surface = onMainOutput_ ? directSurface() : nullptr;
    if (!surface) return nullptr;
    SDL_Rect bounds{0, 0, surface->w, surface->h};
    if (const std::optional<PixelRect> writable = writableClip()) {
        const SDL_Rect clip{writable->x, writable->y, writable->w, writable->h};
        if (!SDL_IntersectRect(&bounds, &clip, &bounds)) bounds = {};
    }
    if (!SDL_IntersectRect(&area, &bounds, &shown)) shown = {};
    // Whatever SDL has yet to draw lies under this.
    SDL_RenderFlush(renderer_);
    return surface;
}

bool SdlRenderer::copyDirectly(Texture2D* texture, void* sdlTexture, const SDL_Rect& source, const SDL_Rect& area,
                               Color4B colour, bool tinted, int mode) {
    auto* t = static_cast<SDL_Texture*>(sdlTexture);
    SDL_Surface* surface = onMainOutput_ ? directSurface() : nullptr;
    const software_pixels::SdlMatch& match = software_pixels::sdlMatch();
    Upload* upload = uploadOf(texture);
    if (mode != SDL_BLENDMODE_BLEND || !surface || !match.copies || !upload) return false;
    if (!contains({0, 0, texture->getPixelsWide(), texture->getPixelsHigh()}, source)) return false;
    const bool white = colour == Color4B(255, 255, 255, 255);
    SDL_Rect shown;
    if (source.w == area.w && source.h == area.h) {
        if (!white && !tinted) return false;
        reachable(area, shown);
        if (shown.w <= 0 || shown.h <= 0) return true;
        const software_pixels::ConstBlock pixels = lockPixels(t);
        if (!pixels.first) return false;
        // A tinted upload is the picture's pixels with the colour multiplied
        // in: the same multiplied in on the way.
        software_pixels::blendCopy(within(pixels, source.x + shown.x - area.x, source.y + shown.y - area.y, shown),
                                   blockOf(surface, shown), match.weight, colour);
        SDL_UnlockTexture(t);
        return true;
    }
    // SDL scales a picture that the clip alone cuts by what shows of it:
    // that SDL draws.
    if (scaledByWhatShows(area)) return false;
    // A picture shrunk with a colour multiplied in SDL scales, then blends
    // with the colour; a tinted picture's tinted upload it scales.
    const bool modulated = !white && !tinted;
    if (!(modulated ? match.modulatedScaledCopies : match.scaledCopies)) return false;
    SDL_Texture* from = white || modulated ? t : static_cast<SDL_Texture*>(tintedFor(texture, colour, mode));
    reachable(area, shown);
    if (shown.w <= 0 || shown.h <= 0) return true;
    const software_pixels::ConstBlock pixels = lockPixels(from);
    if (!pixels.first) return false;
    software_pixels::blendScaled(within(pixels, source.x, source.y, source), area.w, area.h, shown.x - area.x,
                                 shown.y - area.y, blockOf(surface, shown), match.weight, modulated ? &colour : nullptr);
    SDL_UnlockTexture(from);
    return true;
}

software_pixels::ConstBlock SdlRenderer::lockPixels(void* sdlTexture) {
    auto* t = static_cast<SDL_Texture*>(sdlTexture);
    void* pixels = nullptr;
    int pitch = 0, wide = 0, high = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &wide, &high);
    if (SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) return {};
    return {static_cast<const uint32_t*>(pixels), pitch / 4, wide, high};
}

void SdlRenderer::backendSetClip(const PixelRect* clip) {
    clip_.reset();
    if (clip) clip_ = *clip;
    applyClip();
}

void SdlRenderer::backendSetDamage(const PixelRect* area) {
    damage_.reset();
    if (area) damage_ = *area;
    applyClip();
}

std::optional<BatchRenderer::PixelRect> SdlRenderer::writableClip() const {
    if (!clip_ || !damage_) return clip_ ? clip_ : damage_;
    const int x0 = std::max(clip_->x, damage_->x), y0 = std::max(clip_->y, damage_->y);
    const int x1 = std::min(clip_->x + clip_->w, damage_->x + damage_->w);
    const int y1 = std::min(clip_->y + clip_->h, damage_->y + damage_->h);
    return PixelRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void SdlRenderer::applyClip() {
    const std::optional<PixelRect> clip = writableClip();
    if (!clip) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    // SDL takes an empty clip for none; nothing is drawn under one anyway.
    SDL_Rect rect{clip->x, clip->y, std::max(1, clip->w), std::max(1, clip->h)};
    SDL_RenderSetClipRect(renderer_, &rect);
}

bool SdlRenderer::scaledByWhatShows(const SDL_Rect& area) const {
    SDL_Surface* surface = onMainOutput_ ? directSurface() : nullptr;
    const bool onSurface = !surface || contains({0, 0, surface->w, surface->h}, area);
    return onSurface && clip_ && !contains({clip_->x, clip_->y, clip_->w, clip_->h}, area);
}

void SdlRenderer::backendSetTarget(RenderTexture* renderTexture) {
    onMainOutput_ = renderTexture == nullptr;
    if (!renderTexture) {
        SDL_SetRenderTarget(renderer_, nullptr);
        return;
    }
    auto* target = static_cast<Target*>(renderTexture->backendTarget);
    if (target && target->owner != this) {
        renderTexture->backendTargetFree(target);
        renderTexture->backendTarget = nullptr;
        renderTexture->backendTargetFree = nullptr;
        target = nullptr;
    }
    Texture2D* texture = renderTexture->getTexture();
    if (!target) {
        int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
        SDL_Texture* sdlTexture = SDL_CreateTexture(renderer_, kDeviceFormat, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!sdlTexture) {
            log("Renderer: cannot make a %dx%d render target: %s", w, h, SDL_GetError());
            SDL_SetRenderTarget(renderer_, nullptr);
            onMainOutput_ = true;
            return;
        }
        target = new Target{this, renderTexture, sdlTexture};
        targets_.insert(target);
        renderTexture->backendTarget = target;
        renderTexture->backendTargetFree = &SdlRenderer::freeTarget;
        // The target starts with what the texture holds.
        SDL_SetRenderTarget(renderer_, sdlTexture);
        std::vector<uint8_t> converted(texture->getPixels().size());
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, texture->getPixels().data(), w * 4, kDeviceFormat,
                          converted.data(), w * 4);
        SDL_UpdateTexture(sdlTexture, nullptr, converted.data(), w * 4);
    }
    SDL_SetRenderTarget(renderer_, target->sdl);
}

void SdlRenderer::backendResolveTarget(RenderTexture* renderTexture) {
    auto* target = static_cast<Target*>(renderTexture->backendTarget);
    if (!target || SDL_GetRenderTarget(renderer_) != target->sdl) return;
    Texture2D* texture = renderTexture->getTexture();
    // Drawn with source-over onto the target, the pixels are premultiplied already.
    std::vector<uint8_t>& pixels = texture->mutablePixels();
    clip_.reset();
    damage_.reset();
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(),
                             texture->getPixelsWide() * 4) != 0)
        log("Renderer: cannot read a render target back: %s", SDL_GetError());
}

// ---- the software surface ---------------------------------------------------

std::unique_ptr<SurfaceRenderer> SurfaceRenderer::create(int pixelsWide, int pixelsHigh) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, pixelsWide, pixelsHigh, 32, kDeviceFormat);
    if (!surface) {
        log("SurfaceRenderer: cannot make a %dx%d surface: %s", pixelsWide, pixelsHigh, SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        log("SurfaceRenderer: no software renderer: %s", SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::unique_ptr<SurfaceRenderer>(new SurfaceRenderer(surface, renderer));
}

SurfaceRenderer::SurfaceRenderer(SDL_Surface* surface, SDL_Renderer* renderer)
    : PixelRenderer(renderer, Kind::Software), surface_(surface) {
    // The surface keeps the last frame's picture.
    setRedrawsOnlyChanges(true);
}

SurfaceRenderer::~SurfaceRenderer() {
    destroyRenderer();
    SDL_FreeSurface(surface_);
}

int SurfaceRenderer::getPixelsWide() const { return surface_->w; }
int SurfaceRenderer::getPixelsHigh() const { return surface_->h; }

void SurfaceRenderer::backendEndFrame() {
    SDL_RenderFlush(sdl());
    // A surface that shows frames (not one that only ever draws render
    // textures) has the pictures made from now on ready before they show.
    uploadWhenMade();
}

void SurfaceRenderer::readPixelsInto(std::vector<uint8_t>& rgba) const {
    SDL_RenderFlush(sdl());
    rgba.resize(std::size_t(surface_->w) * surface_->h * 4);
    SDL_LockSurface(surface_);
    if (SDL_BYTEORDER == SDL_LIL_ENDIAN) {
        // Red and blue trade places: a loop the compiler widens, where the
        // general converter takes a screenshot's pixels one by one.
        static_assert(kDeviceFormat == SDL_PIXELFORMAT_ARGB8888);
        const int w = surface_->w, h = surface_->h;
        const std::size_t pitch = std::size_t(surface_->pitch);
        const auto* pixels = static_cast<const uint8_t*>(surface_->pixels);
        for (int y = 0; y < h; ++y) {
            const auto* from = reinterpret_cast<const Uint32*>(pixels + std::size_t(y) * pitch);
            uint8_t* to = rgba.data() + std::size_t(y) * w * 4;
            for (int x = 0; x < w; ++x) {
                const Uint32 argb = from[x];
                const Uint32 abgr = (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
                std::memcpy(to + std::size_t(x) * 4, &abgr, 4);
            }
        }
    } else {
        SDL_ConvertPixels(surface_->w, surface_->h, kDeviceFormat, surface_->pixels, surface_->pitch,
                          SDL_PIXELFORMAT_RGBA32, rgba.data(), surface_->w * 4);
    }
    SDL_UnlockSurface(surface_);
}

Color4B SurfaceRenderer::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {0, 0, 0, 0};
    SDL_RenderFlush(sdl());
    SDL_LockSurface(surface_);
    Uint32 value = *reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(surface_->pixels) +
                                                   std::size_t(y) * surface_->pitch + std::size_t(x) * 4);
    SDL_UnlockSurface(surface_);
    Color4B c;
    SDL_GetRGBA(value, surface_->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

// ---- every kind ---------------------------------------------------------------

std::unique_ptr<PixelRenderer> PixelRenderer::create(Kind kind, int pixelsWide, int pixelsHigh) {
    if (kind == Kind::OpenGL) return OffscreenGlRenderer::create(pixelsWide, pixelsHigh);
    return SurfaceRenderer::create(pixelsWide, pixelsHigh);
}

std::unique_ptr<PixelRenderer> PixelRenderer::createPreferring(Kind preferred, int pixelsWide, int pixelsHigh) {
    if (std::unique_ptr<PixelRenderer> made = create(preferred, pixelsWide, pixelsHigh)) return made;
    if (preferred == Kind::Software) return nullptr;
    log("Renderer: no %s renderer here; drawing with the %s one", nameOf(preferred), nameOf(Kind::Software));
    return create(Kind::Software, pixelsWide, pixelsHigh);
}

const char* PixelRenderer::nameOf(Kind kind) { return kind == Kind::OpenGL ? "OpenGL" : "software"; }

std::vector<uint8_t> PixelRenderer::readPixels() const {
    std::vector<uint8_t> rgba;
    readPixelsInto(rgba);
    return rgba;
}

bool PixelRenderer::saveToFile(const std::string& path) const {
    // Screenshots come one after another; their pixels reuse one buffer.
    thread_local std::vector<uint8_t> rgba;
    readPixelsInto(rgba);
    return savePremultipliedPngInPlace(path, getPixelsWide(), getPixelsHigh(), rgba);
}

} // namespace ve
