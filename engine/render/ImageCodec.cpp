#include "engine/render/ImageCodec.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace ve {

namespace {

// rgb / (a / 255), rounded and clamped: the inverse of premultiplyAlpha up to rounding.
uint8_t unpremultiply(uint8_t c, uint8_t a) {
    if (a == 0) return 0;
    unsigned v = (unsigned(c) * 255u + a / 2u) / a;
    return static_cast<uint8_t>(v > 255u ? 255u : v);
}

// An SDL stream that appends everything written to `out` (which must outlive
// it); closing it frees only the stream.
SDL_RWops* memorySink(std::string& out) {
    SDL_RWops* ops = SDL_AllocRW();
    if (!ops) return nullptr;
    ops->type = SDL_RWOPS_UNKNOWN;
    ops->hidden.unknown.data1 = &out;
    ops->size = [](SDL_RWops* self) -> Sint64 {
        return Sint64(static_cast<std::string*>(self->hidden.unknown.data1)->size());
    };
    // Only "where am I" is answered: the encoder writes straight through.
    ops->seek = [](SDL_RWops* self, Sint64 offset, int whence) -> Sint64 {
        const Sint64 end = Sint64(static_cast<std::string*>(self->hidden.unknown.data1)->size());
        if ((whence == RW_SEEK_CUR || whence == RW_SEEK_END) && offset == 0) return end;
        if (whence == RW_SEEK_SET && offset == end) return end;
        return SDL_SetError("memory sink: cannot seek");
    };
    ops->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    ops->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
        static_cast<std::string*>(self->hidden.unknown.data1)->append(static_cast<const char*>(data), size * count);
        return count;
    };
    ops->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    return ops;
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
    // Encoded in memory first, then replaced like every other file we write
    // (temporary, fsync, rename, fsync of the folder).
    std::string encoded;
    SDL_RWops* sink = memorySink(encoded);
    const bool ok = sink && IMG_SavePNG_RW(surface, sink, 1) == 0;
    SDL_FreeSurface(surface);
    if (!ok) {
        log("image: cannot save %s: %s", path.c_str(), sink ? IMG_GetError() : SDL_GetError());
        return false;
    }
    std::string error;
    if (!FileUtils::getInstance()->writeFileAtomically(path, encoded, &error)) {
        log("image: cannot save %s (%s)", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

} // namespace ve
