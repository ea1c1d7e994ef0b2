#include "engine/render/ImageCodec.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>

#include "engine/base/Log.h"

namespace ve {

namespace {

// rgb / (a / 255), rounded and clamped: the inverse of premultiplyAlpha up to rounding.
uint8_t unpremultiply(uint8_t c, uint8_t a) {
    if (a == 0) return 0;
    unsigned v = (unsigned(c) * 255u + a / 2u) / a;
    return static_cast<uint8_t>(v > 255u ? 255u : v);
}

} // namespace

void premultiplyAlpha(std::vector<uint8_t>& rgba) {
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        unsigned a = rgba[i + 3];
        if (a == 255) continue;
        for (int k = 0; k < 3; ++k) rgba[i + k] = static_cast<uint8_t>((rgba[i + k] * a + 127u) / 255u);
    }
}

bool decodeImageFile(const std::string& fullPath, DecodedImage& out, std::string& error) {
    SDL_Surface* loaded = IMG_Load(fullPath.c_str());
    if (!loaded) {
        error = IMG_GetError();
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        error = SDL_GetError();
        return false;
    }
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(std::size_t(out.width) * out.height * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < out.height; ++y)
        std::memcpy(out.rgba.data() + std::size_t(y) * out.width * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + std::size_t(y) * rgba->pitch,
                    std::size_t(out.width) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

void endDecoderThread() { SDL_TLSCleanup(); }

bool savePremultipliedPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < std::size_t(width) * height * 4) {
        log("image: nothing to save to %s (%dx%d)", path.c_str(), width, height);
        return false;
    }
    std::vector<uint8_t> straight(rgba.begin(), rgba.begin() + std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < straight.size(); i += 4) {
        uint8_t a = straight[i + 3];
        if (a == 255) continue;
        for (int k = 0; k < 3; ++k) straight[i + k] = unpremultiply(straight[i + k], a);
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(straight.data(), width, height, 32, width * 4,
                                                              SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        log("image: cannot save %s: %s", path.c_str(), SDL_GetError());
        return false;
    }
    std::string temporary = path + ".part";
    bool ok = IMG_SavePNG(surface, temporary.c_str()) == 0;
    SDL_FreeSurface(surface);
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        log("image: cannot save %s: %s", path.c_str(), ok ? std::strerror(errno) : IMG_GetError());
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace ve
