#include "engine/render/ImageCodec.h"

#include <SDL.h>
#include <SDL_image.h>

#include <png.h>
#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/PixelDeflate.h"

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

uint32_t bigEndianAt(const uint8_t* at) {
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | uint32_t(at[3]);
}

// Bit depths a PNG colour type may have, one bit per depth 1, 2, 4, 8, 16.
bool pngDepthAllowed(unsigned colourType, unsigned depth) {
    unsigned allowed = 0;
    switch (colourType) {
    case 0: allowed = 1 | 2 | 4 | 8 | 16; break;  // grey
    case 3: allowed = 1 | 2 | 4 | 8; break;       // palette
    case 2: case 4: case 6: allowed = 8 | 16; break;  // colour, grey + alpha, colour + alpha
    default: return false;
    }
    return depth != 0 && (depth & (depth - 1)) == 0 && (allowed & depth) != 0;
}

} // namespace

bool readPngSize(const uint8_t* bytes, std::size_t size, int& width, int& height, std::string& error) {
    static constexpr uint8_t kSignature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
    // The decoder's own limits on a picture's sides.
    constexpr uint32_t kMostPixelsASide = 1000000;
    auto fail = [&](const char* why) {
        error = why;
        return false;
    };
    if (size < 8 || std::memcmp(bytes, kSignature, 8) != 0) return fail("not a PNG file");
    bool header = false, paletteReady = false, data = false;
    for (std::size_t at = 8;;) {
        // The decoder reads no further than the picture's data.
        if (data && (size - at < 8 || std::memcmp(bytes + at + 4, "IDAT", 4) != 0)) return true;
        if (size - at < 12) return fail("the file ends inside a chunk");
        const uint32_t length = bigEndianAt(bytes + at);
        const uint8_t* type = bytes + at + 4;
        const uint8_t* field = type + 4;
        if (length > 0x7fffffffu || size - at - 12 < length) return fail("the file ends inside a chunk");
        for (int i = 0; i < 4; ++i)
            if ((type[i] | 0x20) < 'a' || (type[i] | 0x20) > 'z') return fail("a chunk without a name");
        auto is = [type](const char* name) { return std::memcmp(type, name, 4) == 0; };
        // The decoder passes over an extra chunk that fails its check; one it
        // needs must be whole.
        const bool critical = (type[0] & 0x20) == 0;  // an upper-case first letter
        if (critical && uint32_t(crc32(0, type, uInt(length + 4))) != bigEndianAt(field + length))
            return fail("a chunk fails its check");
        if (!header) {
            if (!is("IHDR") || length != 13) return fail("no header first");
            const uint32_t w = bigEndianAt(field), h = bigEndianAt(field + 4);
            if (w == 0 || h == 0 || w > kMostPixelsASide || h > kMostPixelsASide ||
                !pngDepthAllowed(field[9], field[8]) || field[10] != 0 || field[11] != 0 || field[12] > 1)
                return fail("a header no decoder takes");
            width = int(w);
            height = int(h);
            paletteReady = field[9] != 3;  // only a palette picture needs one
            header = true;
        } else if (is("PLTE")) {
            paletteReady = true;
        } else if (is("IDAT")) {
            if (!paletteReady) return fail("picture data before its palette");
            data = true;
        } else if (is("IEND")) {
            return fail("no picture data");
        } else if (critical) {
            return fail(is("IHDR") ? "a second header" : "a chunk no decoder knows");
        }
        at += 12 + std::size_t(length);
    }
}

bool readImageSize(const std::string& fullPath, DecodedImage& out, std::string& error) {
    out.rgba = {};
    std::string bytes;  // the reader logs why it could not
    if (!FileUtils::getInstance()->readWritableFile(fullPath, bytes)) {
        error = "cannot read the file";
        return false;
    }
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    if (bytes.size() >= 8 && png_sig_cmp(data, 0, 8) == 0)
        return readPngSize(data, bytes.size(), out.width, out.height, error);
    const bool decoded = decodeThroughLoader(fullPath, out, error);
    out.rgba = {};
    return decoded;
}

bool decodeImageFile(const std::string& fullPath, DecodedImage& out, std::string& error) {
    return isPng(fullPath) ? decodePng(fullPath, out, error) : decodeThroughLoader(fullPath, out, error);
}

void endDecoderThread() { SDL_TLSCleanup(); }

namespace {

// A picture's way to its file, kept from one screenshot to the next and never
// shrunk: fresh buffers of this size are page faults first, and a vector
// grown again is zeroed again.
struct EncodeBuffers {
    std::vector<uint8_t> straight;
    std::vector<uint8_t> file;
};
thread_local EncodeBuffers tBuffers;

// Straight alpha, as a PNG holds it, in place. Most pixels of a frame are
// opaque and stay as they are; blending leaves a few that are not.
void straighten(uint8_t* straight, std::size_t pixels) {
    auto fix = [straight](std::size_t i) {
        uint8_t* px = straight + i * 4;
        if (px[3] != 255)
            for (int k = 0; k < 3; ++k) px[k] = unpremultiply(px[k], px[3]);
    };
    std::size_t i = 0;
#if defined(__SSE2__)
    // Eight pixels a look: the alphas of two blocks of four, all 255 or not.
    const __m128i alpha = _mm_set1_epi32(int(0xff000000u));
    for (; i + 8 <= pixels; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(straight + i * 4));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(straight + i * 4 + 16));
        const __m128i both = _mm_and_si128(_mm_and_si128(a, b), alpha);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(both, alpha)) == 0xffff) continue;
        for (std::size_t k = i; k < i + 8; ++k) fix(k);
    }
#endif
    static constexpr uint8_t kAlphaBytes[8] = {0, 0, 0, 255, 0, 0, 0, 255};
    uint64_t alphas;
    std::memcpy(&alphas, kAlphaBytes, 8);
    for (; i + 2 <= pixels; i += 2) {
        uint64_t two;
        std::memcpy(&two, straight + i * 4, 8);
        if ((two & alphas) != alphas) {
            fix(i);
            fix(i + 1);
        }
    }
    if (i < pixels) fix(i);
}

void putBigEndian(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// A chunk whose `size` bytes of data are in place after its length and type;
// returns the end of its check.
uint8_t* closeChunk(uint8_t* chunk, const char type[4], std::size_t size) {
    putBigEndian(chunk, uint32_t(size));
    std::memcpy(chunk + 4, type, 4);
    putBigEndian(chunk + 8 + size, uint32_t(crc32(0, chunk + 4, uInt(size + 4))));
    return chunk + 12 + size;
}

// Straight-alpha RGBA8 pixels as the bytes of a PNG file, at the start of
// tBuffers.file (which keeps its storage from picture to picture); returns
// how many.
std::size_t encode(int width, int height, const uint8_t* straight) {
    EncodeBuffers& b = tBuffers;
    constexpr std::size_t kSignature = 8, kChunk = 12, kHeader = 13;
    const std::size_t most = kSignature + kChunk + kHeader + kChunk + pixelRowsZlibBound(width, height) + kChunk;
    if (b.file.size() < most) b.file.resize(most);
    uint8_t* at = b.file.data();
    static constexpr uint8_t kPngSignature[kSignature] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::memcpy(at, kPngSignature, kSignature);
    at += kSignature;
    putBigEndian(at + 8, uint32_t(width));
    putBigEndian(at + 12, uint32_t(height));
    const uint8_t rest[5] = {8, 6, 0, 0, 0};  // 8 bits, RGBA, deflate, adaptive filters, no interlace
    std::memcpy(at + 16, rest, 5);
    at = closeChunk(at, "IHDR", kHeader);
    at = closeChunk(at, "IDAT", packPixelRowsZlib(straight, width, height, std::size_t(width) * 4, at + 8));
    at = closeChunk(at, "IEND", 0);
    return std::size_t(at - b.file.data());
}

bool picturePlausible(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    if (width > 0 && height > 0 && rgba.size() >= std::size_t(width) * height * 4) return true;
    log("image: nothing to save to %s (%dx%d)", path.c_str(), width, height);
    return false;
}

std::string_view encoded(std::size_t size) { return {reinterpret_cast<const char*>(tBuffers.file.data()), size}; }

bool writePng(const std::string& path, const std::string& png) {
    // Replaced like every other file we write (temporary, fsync, rename,
    // fsync of the folder), so a reader never sees a half-written picture.
    std::string error;
    if (!FileUtils::getInstance()->writeFileAtomically(path, png, &error)) {
        log("image: cannot save %s (%s)", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

} // namespace

bool savePremultipliedPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    if (!picturePlausible(path, width, height, rgba)) return false;
    const std::size_t bytes = std::size_t(width) * height * 4;
    std::vector<uint8_t>& straight = tBuffers.straight;
    if (straight.size() < bytes) straight.resize(bytes);
    std::memcpy(straight.data(), rgba.data(), bytes);
    straighten(straight.data(), bytes / 4);
    return writePng(path, std::string(encoded(encode(width, height, straight.data()))));
}

bool savePremultipliedPngInPlace(const std::string& path, int width, int height, std::vector<uint8_t>& rgba) {
    std::string png;
    return encodePremultipliedPngInPlace(path, width, height, rgba, png) && writePng(path, png);
}

bool encodePremultipliedPngInPlace(const std::string& path, int width, int height, std::vector<uint8_t>& rgba,
                                   std::string& png) {
    if (!picturePlausible(path, width, height, rgba)) return false;
    straighten(rgba.data(), std::size_t(width) * height);
    png.assign(encoded(encode(width, height, rgba.data())));
    return true;
}

} // namespace ve
