#include "engine/render/ImageCodec.h"

#include <SDL.h>
#include <SDL_image.h>

#include <png.h>
#include <zlib.h>

#include <cerrno>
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

} // namespace

void premultiplyAlpha(std::vector<uint8_t>& rgba) {
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        unsigned a = rgba[i + 3];
        if (a == 255) continue;
        for (int k = 0; k < 3; ++k) rgba[i + k] = static_cast<uint8_t>((rgba[i + k] * a + 127u) / 255u);
    }
}

namespace {

bool isPng(const std::string& fullPath) {
    unsigned char signature[8];
    FILE* file = std::fopen(fullPath.c_str(), "rb");
    if (!file) return false;
    const bool read = std::fread(signature, 1, sizeof signature, file) == sizeof signature;
    std::fclose(file);
    return read && png_sig_cmp(signature, 0, sizeof signature) == 0;
}

// Straight into the picture's own buffer: a decode holds one copy of the
// pixels, where going through the image loader's surfaces held three.
bool decodePng(const std::string& fullPath, DecodedImage& out, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, fullPath.c_str())) {
        error = image.message;
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    out.width = int(image.width);
    out.height = int(image.height);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        error = image.message;
        png_image_free(&image);
        out.rgba.clear();
        return false;
    }
    return true;
}

// Any other format the image loader knows (JPEG).
bool decodeThroughLoader(const std::string& fullPath, DecodedImage& out, std::string& error) {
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

} // namespace

bool decodeImageFile(const std::string& fullPath, DecodedImage& out, std::string& error) {
    return isPng(fullPath) ? decodePng(fullPath, out, error) : decodeThroughLoader(fullPath, out, error);
}

void endDecoderThread() { SDL_TLSCleanup(); }

namespace {

void putBigEndian(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void putChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, std::size_t size) {
    putBigEndian(out, uint32_t(size));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    putBigEndian(out, uint32_t(crc32(0, out.data() + start, uInt(size + 4))));
}

} // namespace

namespace {

// Buffers a picture passes through on its way to a file, kept from one
// screenshot to the next: fresh ones of this size are page faults first.
thread_local std::vector<uint8_t> tFiltered;

// Row filter type 1 ("Sub"): each byte less the one four to its left.
// Flat colour becomes runs of zeros, which even the fastest deflate packs
// tightly.
constexpr uint8_t kSubFilter = 1;

// Premultiplied RGBA8 pixels as the bytes of a PNG file with straight alpha.
bool encode(int width, int height, const uint8_t* rgba, std::vector<uint8_t>& out) {
    const std::size_t row = std::size_t(width) * 4;
    tFiltered.resize((row + 1) * height);
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = rgba + row * y;
        uint8_t* line = tFiltered.data() + (row + 1) * y;
        line[0] = kSubFilter;
        uint8_t left[4] = {0, 0, 0, 0};
        for (std::size_t i = 0; i < row; i += 4) {
            uint8_t px[4] = {in[i], in[i + 1], in[i + 2], in[i + 3]};
            if (px[3] != 255)
                for (int k = 0; k < 3; ++k) px[k] = unpremultiply(px[k], px[3]);
            for (int k = 0; k < 4; ++k) {
                line[1 + i + k] = static_cast<uint8_t>(px[k] - left[k]);
                left[k] = px[k];
            }
        }
    }
    // Runs only: the fastest deflate there is, and as tight as any on flat colour.
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK) return false;
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.assign(kSignature, kSignature + 8);
    uint8_t header[13];
    const uint8_t rest[5] = {8, 6, 0, 0, 0};  // 8 bits, RGBA, deflate, adaptive filters, no interlace
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<uint8_t>(uint32_t(width) >> (24 - 8 * i));
        header[4 + i] = static_cast<uint8_t>(uint32_t(height) >> (24 - 8 * i));
    }
    std::memcpy(header + 8, rest, 5);
    putChunk(out, "IHDR", header, sizeof header);
    // The image data chunk is packed in place: length, type, data, check.
    const std::size_t chunkAt = out.size();
    out.resize(chunkAt + 8 + deflateBound(&z, uLong(tFiltered.size())));
    z.next_in = tFiltered.data();
    z.avail_in = uInt(tFiltered.size());
    z.next_out = out.data() + chunkAt + 8;
    z.avail_out = uInt(out.size() - chunkAt - 8);
    const bool packedAll = deflate(&z, Z_FINISH) == Z_STREAM_END;
    const std::size_t packed = z.total_out;
    deflateEnd(&z);
    if (!packedAll) return false;
    out.resize(chunkAt + 8 + packed);
    std::vector<uint8_t> length;
    putBigEndian(length, uint32_t(packed));
    std::memcpy(out.data() + chunkAt, length.data(), 4);
    std::memcpy(out.data() + chunkAt + 4, "IDAT", 4);
    putBigEndian(out, uint32_t(crc32(0, out.data() + chunkAt + 4, uInt(packed + 4))));
    putChunk(out, "IEND", nullptr, 0);
    return true;
}

} // namespace

bool savePremultipliedPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < std::size_t(width) * height * 4) {
        log("image: nothing to save to %s (%dx%d)", path.c_str(), width, height);
        return false;
    }
    thread_local std::vector<uint8_t> png;
    if (!encode(width, height, rgba.data(), png)) {
        log("image: cannot encode %s", path.c_str());
        return false;
    }
    // Replaced like every other file we write (temporary, fsync, rename,
    // fsync of the folder), so a reader never sees a half-written picture.
    std::string error;
    if (!FileUtils::getInstance()->writeFileAtomically(path, std::string(png.begin(), png.end()), &error)) {
        log("image: cannot save %s (%s)", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

} // namespace ve
