#include "engine/render/SdlRenderer.h"

#include <SDL.h>

#include "engine/base/Log.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/RenderTexture.h"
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

} // namespace

struct SdlRenderer::Upload {
    SdlRenderer* owner;
    Texture2D* texture;
    SDL_Texture* sdl;
    uint32_t generation;
};

struct SdlRenderer::Target {
    SdlRenderer* owner;
    RenderTexture* renderTexture;
    SDL_Texture* sdl;
};

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer) {}

SdlRenderer::~SdlRenderer() { destroyRenderer(); }

void SdlRenderer::destroyRenderer() {
    for (Upload* u : uploads_) {
        u->texture->backendHandle = nullptr;
        u->texture->backendFree = nullptr;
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

void SdlRenderer::freeUpload(void* p) {
    auto* u = static_cast<Upload*>(p);
    u->owner->uploads_.erase(u);
    SDL_DestroyTexture(u->sdl);
    delete u;
}

void SdlRenderer::freeTarget(void* p) {
    auto* t = static_cast<Target*>(p);
    t->owner->targets_.erase(t);
    SDL_DestroyTexture(t->sdl);
    delete t;
}

void* SdlRenderer::textureFor(Texture2D* texture) {
    auto* upload = static_cast<Upload*>(texture->backendHandle);
    if (upload && upload->owner == this && upload->generation == texture->generation) return upload->sdl;
    if (upload && upload->owner != this) {
        texture->backendFree(upload);
        texture->backendHandle = nullptr;
        texture->backendFree = nullptr;
        upload = nullptr;
    }
    int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
    if (!upload) {
        SDL_Texture* sdlTexture = SDL_CreateTexture(renderer_, kDeviceFormat, SDL_TEXTUREACCESS_STATIC, w, h);
        if (!sdlTexture) {
            log("Renderer: cannot upload a %dx%d picture: %s", w, h, SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureScaleMode(sdlTexture, SDL_ScaleModeLinear);
        upload = new Upload{this, texture, sdlTexture, 0};
        uploads_.insert(upload);
        texture->backendHandle = upload;
        texture->backendFree = &SdlRenderer::freeUpload;
    }
    // Straight alpha on the SDL side (see kSdlBlend).
    const std::vector<uint8_t>& pixels = texture->getPixels();
    scratch_.resize(pixels.size());
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        uint8_t a = pixels[i + 3];
        for (int k = 0; k < 3; ++k) {
            unsigned c = a ? (pixels[i + k] * 255u + a / 2u) / a : 0u;
            scratch_[i + k] = static_cast<uint8_t>(c > 255u ? 255u : c);
        }
        scratch_[i + 3] = a;
    }
    std::vector<uint8_t> converted(pixels.size());
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, scratch_.data(), w * 4, kDeviceFormat, converted.data(), w * 4);
    SDL_UpdateTexture(upload->sdl, nullptr, converted.data(), w * 4);
    upload->generation = texture->generation;
    return upload->sdl;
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

void SdlRenderer::backendBeginFrame(Color4B clearColor) { backendClear(clearColor); }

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
    }
    SDL_SetRenderDrawBlendMode(renderer_, mode);
    const int stride = int(sizeof(Vertex));
    if (SDL_RenderGeometryRaw(renderer_, sdlTexture, &vertices[0].pos.x, stride,
                              reinterpret_cast<const SDL_Color*>(&vertices[0].color), stride,
                              sdlTexture ? &vertices[0].uv.x : nullptr, stride, int(vertexCount), indices,
                              int(indexCount), 2) != 0) {
        static bool logged = false;
        if (!logged) log("Renderer: drawing failed: %s", SDL_GetError());
        logged = true;
    }
}

void SdlRenderer::backendSetClip(const PixelRect* clip) {
    if (!clip) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    SDL_Rect rect{clip->x, clip->y, clip->w, clip->h};
    SDL_RenderSetClipRect(renderer_, &rect);
}

void SdlRenderer::backendSetTarget(RenderTexture* renderTexture) {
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
    : SdlRenderer(renderer), surface_(surface) {}

SurfaceRenderer::~SurfaceRenderer() {
    destroyRenderer();
    SDL_FreeSurface(surface_);
}

int SurfaceRenderer::getPixelsWide() const { return surface_->w; }
int SurfaceRenderer::getPixelsHigh() const { return surface_->h; }

void SurfaceRenderer::backendEndFrame() { SDL_RenderFlush(sdl()); }

std::vector<uint8_t> SurfaceRenderer::readPixels() const {
    SDL_RenderFlush(sdl());
    std::vector<uint8_t> rgba(std::size_t(surface_->w) * surface_->h * 4);
    SDL_LockSurface(surface_);
    SDL_ConvertPixels(surface_->w, surface_->h, kDeviceFormat, surface_->pixels, surface_->pitch,
                      SDL_PIXELFORMAT_RGBA32, rgba.data(), surface_->w * 4);
    SDL_UnlockSurface(surface_);
    return rgba;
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

bool SurfaceRenderer::saveToFile(const std::string& path) const {
    return savePremultipliedPng(path, surface_->w, surface_->h, readPixels());
}

} // namespace ve
