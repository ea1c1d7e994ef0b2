#include "engine/render/SoftwarePixels.h"

#include <SDL.h>

#include <array>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ve::software_pixels {

namespace {

constexpr uint32_t kAlphaMask = 0xFF000000u;

// SDL divides by 255 truncating; x / 255 for x up to 255 × 255.
inline unsigned div255(unsigned x) { return (x + 1 + (x >> 8)) >> 8; }

uint32_t fillPixel(uint32_t d, unsigned inva, const unsigned add[4]) {
    uint32_t out = 0;
    for (int shift = 0, k = 0; shift < 32; shift += 8, ++k)
        out |= (div255(((d >> shift) & 0xFF) * inva) + add[k]) << shift;
    return out;
}

// SDL's blitter weighs colours by alpha / 256 and (255 − alpha) / 256, alpha
// itself by `alphaWeight` / 256; a pixel of no alpha leaves what is under it,
// one of full alpha replaces it.
uint32_t tinted(uint32_t s, const unsigned tint[4]) {
    uint32_t out = 0;
    for (int shift = 0, k = 0; shift < 32; shift += 8, ++k) out |= div255(((s >> shift) & 0xFF) * tint[k]) << shift;
    return out;
}

uint32_t copyPixel(uint32_t s, uint32_t d, unsigned alphaWeight) {
    const unsigned a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((((s >> shift) & 0xFF) * a >> 8) + (((d >> shift) & 0xFF) * (255 - a) >> 8)) << shift;
    return out | ((a * alphaWeight >> 8) + ((d >> 24) * (255 - a) >> 8)) << 24;
}

// How SDL's smoothing scaler steps through one axis of the picture: in 16.16
// fixed point from the first output pixel's centre, with the output pixels
// before the first texel's centre and after the last but one texel held to
// the edge.
struct Axis {
    int start = 0, step = 0, leadingEdge = 0, trailingEdge = 0;
};
constexpr int kFractionBits = 7, kWhole = 1 << kFractionBits;

Axis axisOf(int texels, int pixels) {
    Axis a;
    a.step = int((uint32_t(texels) << 16) / uint32_t(pixels));
    const int64_t half = int64_t(a.step) * 0x8000;
    a.start = int((half + 0x8000) >> 16) - 0x8000;
    int at = a.start;
    for (int i = 0; i < pixels; ++i, at += a.step) {
        if (at < 0)
            ++a.leadingEdge;
        else if (int(uint32_t(at) >> 16) > texels - 2)
            ++a.trailingEdge;
    }
    return a;
}

// The texel at or before output pixel `i` and the weight (of kWhole) of the
// one after it.
inline void texelAt(const Axis& a, int texels, int pixels, int i, int& index, int& weight) {
    if (i < a.leadingEdge) {
        index = 0, weight = 0;
    } else if (i >= pixels - a.trailingEdge) {
        index = texels - 2, weight = kWhole;
    } else {
        const int at = a.start + i * a.step;
        index = int(uint32_t(at) >> 16), weight = (at >> (16 - kFractionBits)) & (kWhole - 1);
    }
}

// (c × 255 + a / 2) / a, at most 255: a premultiplied channel made straight.
const std::array<std::array<uint8_t, 256>, 256>& straightTable() {
    static const auto table = [] {
        std::array<std::array<uint8_t, 256>, 256> t{};
        for (unsigned a = 1; a < 256; ++a)
            for (unsigned c = 0; c < 256; ++c) {
                const unsigned v = (c * 255u + a / 2u) / a;
                t[a][c] = static_cast<uint8_t>(v > 255u ? 255u : v);
            }
        return t;
    }();
    return table;
}

} // namespace

void blendFill(const Block& target, Color4B colour) {
    const unsigned a = colour.a, inva = 255u - a;
    // SDL premultiplies the colour first, truncating.
    const unsigned add[4] = {colour.b * a / 255u, colour.g * a / 255u, colour.r * a / 255u, a};
    for (int y = 0; y < target.high; ++y) {
        uint32_t* row = target.first + std::ptrdiff_t(y) * target.pitch;
        int x = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1);
        const __m128i weight = _mm_set1_epi16(short(inva));
        const __m128i plus = _mm_set_epi16(short(add[3]), short(add[2]), short(add[1]), short(add[0]), short(add[3]),
                                           short(add[2]), short(add[1]), short(add[0]));
        auto half = [&](__m128i v) {
            v = _mm_mullo_epi16(v, weight);
            v = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8);
            return _mm_add_epi16(v, plus);
        };
        for (; x + 4 <= target.wide; x += 4) {
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            const __m128i out = _mm_packus_epi16(half(_mm_unpacklo_epi8(d, zero)), half(_mm_unpackhi_epi8(d, zero)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), out);
        }
#endif
        for (; x < target.wide; ++x) row[x] = fillPixel(row[x], inva, add);
    }
}

void blendCopy(const ConstBlock& source, const Block& target, AlphaWeight weight, Color4B tint) {
    const unsigned alphaWeight = weight == AlphaWeight::Of256 ? 256 : 255;
    const bool plain = tint == Color4B(255, 255, 255, 255);
    const unsigned tints[4] = {tint.b, tint.g, tint.r, tint.a};
    const int wide = source.wide < target.wide ? source.wide : target.wide;
    const int high = source.high < target.high ? source.high : target.high;
    for (int y = 0; y < high; ++y) {
        const uint32_t* from = source.first + std::ptrdiff_t(y) * source.pitch;
        uint32_t* to = target.first + std::ptrdiff_t(y) * target.pitch;
        int x = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i alphaMask = _mm_set1_epi32(int(kAlphaMask));
        const __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
        const __m128i alphaLane = _mm_set_epi16(short(alphaWeight), 0, 0, 0, short(alphaWeight), 0, 0, 0);
        const __m128i full = _mm_set1_epi16(255);
        auto half = [&](__m128i s, __m128i d) {
            const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
            const __m128i sourceWeight = _mm_or_si128(_mm_and_si128(a, colourLanes), alphaLane);
            const __m128i targetWeight = _mm_sub_epi16(full, a);
            return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s, sourceWeight), 8),
                                 _mm_srli_epi16(_mm_mullo_epi16(d, targetWeight), 8));
        };
        const __m128i one = _mm_set1_epi16(1);
        const __m128i tintLanes = _mm_set_epi16(short(tints[3]), short(tints[2]), short(tints[1]), short(tints[0]),
                                                short(tints[3]), short(tints[2]), short(tints[1]), short(tints[0]));
        auto tintHalf = [&](__m128i v) {
            v = _mm_mullo_epi16(v, tintLanes);
            return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8);
        };
        for (; x + 4 <= wide; x += 4) {
            __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
            if (!plain)
                s = _mm_packus_epi16(tintHalf(_mm_unpacklo_epi8(s, zero)), tintHalf(_mm_unpackhi_epi8(s, zero)));
            const __m128i alpha = _mm_and_si128(s, alphaMask);
            const int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero));
            if (clear == 0xFFFF) continue;
            const __m128i opaque = _mm_cmpeq_epi32(alpha, alphaMask);
            if (_mm_movemask_epi8(opaque) == 0xFFFF) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), s);
                continue;
            }
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + x));
            __m128i out = _mm_packus_epi16(half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                           half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
            out = _mm_or_si128(_mm_and_si128(opaque, s), _mm_andnot_si128(opaque, out));
            const __m128i keep = _mm_cmpeq_epi32(alpha, zero);
            out = _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, out));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), out);
        }
#endif
        for (; x < wide; ++x) to[x] = copyPixel(plain ? from[x] : tinted(from[x], tints), to[x], alphaWeight);
    }
}

void blendScaled(const ConstBlock& source, int wide, int high, int fromX, int fromY, const Block& target,
                 AlphaWeight weight) {
    if (target.wide <= 0 || target.high <= 0) return;
    const unsigned alphaWeight = weight == AlphaWeight::Of256 ? 256 : 255;
    const Axis across = axisOf(source.wide, wide), down = axisOf(source.high, high);
    const int lastColumn = source.wide - 1;
    // Where each output column samples: the texel before it (a pair of
    // texels from there) and the weight of the one after it.
    thread_local std::vector<int> columnTexel, columnWeight;
    columnTexel.resize(std::size_t(target.wide));
    columnWeight.resize(std::size_t(target.wide));
    int firstTexel = lastColumn, lastTexel = 0;
    for (int x = 0; x < target.wide; ++x) {
        int texel = 0, after = 0;
        texelAt(across, source.wide, wide, fromX + x, texel, after);
        texel = texel < 0 ? 0 : texel;
        columnTexel[std::size_t(x)] = texel;
        columnWeight[std::size_t(x)] = after;
        firstTexel = texel < firstTexel ? texel : firstTexel;
        lastTexel = texel > lastTexel ? texel : lastTexel;
    }
    // A row of the picture weighed between its two source rows, texel by
    // texel: each channel of a texel beside that of the next, as 16 bits.
    thread_local std::vector<uint16_t> pairs;
    pairs.resize(std::size_t(lastTexel - firstTexel + 1) * 8);
    for (int y = 0; y < target.high; ++y) {
        // Rows held to an edge take that row alone.
        const int row = fromY + y;
        int top = 0, lower = 0;
        texelAt(down, source.high, high, row, top, lower);
        int bottom = top + 1;
        if (row < down.leadingEdge || row >= high - down.trailingEdge) {
            top = bottom = row < down.leadingEdge ? 0 : source.high - 1;
            lower = 0;
        }
        const uint32_t* above = source.first + std::ptrdiff_t(top) * source.pitch;
        const uint32_t* below = source.first + std::ptrdiff_t(bottom) * source.pitch;
        const unsigned upper = unsigned(kWhole - lower);
        for (int t = firstTexel; t <= lastTexel; ++t) {
            const int next = t < lastColumn ? t + 1 : lastColumn;
            uint16_t* pair = &pairs[std::size_t(t - firstTexel) * 8];
            for (int k = 0, shift = 0; k < 4; ++k, shift += 8) {
                pair[2 * k] = uint16_t(upper * ((above[t] >> shift) & 0xFF) + unsigned(lower) * ((below[t] >> shift) & 0xFF));
                pair[2 * k + 1] =
                    uint16_t(upper * ((above[next] >> shift) & 0xFF) + unsigned(lower) * ((below[next] >> shift) & 0xFF));
            }
        }
        uint32_t* to = target.first + std::ptrdiff_t(y) * target.pitch;
        // Then the two texels of a column weighed, in full precision, as
        // SDL's scaler does on this processor.
        int x = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
        const __m128i alphaLane = _mm_set_epi16(short(alphaWeight), 0, 0, 0, short(alphaWeight), 0, 0, 0);
        const __m128i full = _mm_set1_epi16(255);
        auto scaled = [&](int at) {
            const int after = columnWeight[std::size_t(at)];
            const __m128i pair = _mm_loadu_si128(
                reinterpret_cast<const __m128i*>(&pairs[std::size_t(columnTexel[std::size_t(at)] - firstTexel) * 8]));
            const __m128i weights = _mm_set1_epi32(int(uint32_t(after) << 16 | uint32_t(kWhole - after)));
            return _mm_srli_epi32(_mm_madd_epi16(pair, weights), 2 * kFractionBits);
        };
        for (; x + 2 <= target.wide; x += 2) {
            const __m128i s = _mm_packs_epi32(scaled(x), scaled(x + 1));
            const __m128i d = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(to + x)), zero);
            const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
            const __m128i sourceWeight = _mm_or_si128(_mm_and_si128(a, colourLanes), alphaLane);
            __m128i out = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s, sourceWeight), 8),
                                        _mm_srli_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(full, a)), 8));
            const __m128i opaque = _mm_cmpeq_epi16(a, full), clear = _mm_cmpeq_epi16(a, zero);
            out = _mm_or_si128(_mm_and_si128(opaque, s), _mm_andnot_si128(opaque, out));
            out = _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, out));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(to + x), _mm_packus_epi16(out, zero));
        }
#endif
        for (; x < target.wide; ++x) {
            const int after = columnWeight[std::size_t(x)];
            const uint16_t* pair = &pairs[std::size_t(columnTexel[std::size_t(x)] - firstTexel) * 8];
            uint32_t pixel = 0;
            for (int k = 0; k < 4; ++k)
                pixel |= ((unsigned(pair[2 * k]) * unsigned(kWhole - after) + unsigned(pair[2 * k + 1]) * unsigned(after)) >>
                          (2 * kFractionBits))
                         << (8 * k);
            to[x] = copyPixel(pixel, to[x], alphaWeight);
        }
    }
}

void straightFromPremultiplied(const uint8_t* rgba, int wide, int high, Color4B tint, const Block& target) {
    const auto& straight = straightTable();
    const bool plain = tint == Color4B(255, 255, 255, 255);
    for (int y = 0; y < high; ++y) {
        const uint8_t* p = rgba + std::ptrdiff_t(y) * wide * 4;
        uint32_t* row = target.first + std::ptrdiff_t(y) * target.pitch;
        for (int x = 0; x < wide; ++x, p += 4) {
            const unsigned a = p[3];
            const auto& column = straight[a];
            unsigned r = column[p[0]], g = column[p[1]], b = column[p[2]], alpha = a;
            if (!plain) {
                r = r * tint.r / 255u, g = g * tint.g / 255u, b = b * tint.b / 255u;
                alpha = alpha * tint.a / 255u;
            }
            row[x] = alpha << 24 | r << 16 | g << 8 | b;
        }
    }
}

namespace {

// Pixels of every sort: colours and alphas spread over their ranges.
void scatter(std::vector<uint32_t>& pixels, uint32_t seed) {
    for (uint32_t& p : pixels) {
        seed = seed * 1664525u + 1013904223u;
        p = seed ^ (seed >> 13);
    }
}

// What SDL's software renderer leaves on `under` (`wide` × `high`) after `draw`.
template <class Draw>
bool sdlDraws(std::vector<uint32_t>& under, int wide, int high, Draw draw) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(under.data(), wide, high, 32, wide * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    const bool drawn = renderer && draw(renderer);
    if (renderer) {
        SDL_RenderFlush(renderer);
        SDL_DestroyRenderer(renderer);
    }
    SDL_FreeSurface(surface);
    return drawn;
}

// SDL's scaling (then blendCopy) against blendScaled, up and down, by
// whole and by odd ratios, the scaled picture whole and in part.
bool scalesAsSdl(AlphaWeight weight) {
    struct Case {
        int texelsWide, texelsHigh, wide, high;
    };
    const Case cases[] = {{7, 5, 23, 11}, {40, 30, 13, 9}, {3, 2, 5, 7}, {64, 64, 63, 65}, {2, 9, 17, 3}, {1, 4, 6, 9}};
    for (const Case& c : cases) {
        std::vector<uint32_t> picture(std::size_t(c.texelsWide) * c.texelsHigh), scaled(std::size_t(c.wide) * c.high);
        scatter(picture, uint32_t(c.wide * 31 + c.high));
        SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(picture.data(), c.texelsWide, c.texelsHigh, 32,
                                                               c.texelsWide * 4, SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(scaled.data(), c.wide, c.high, 32, c.wide * 4,
                                                             SDL_PIXELFORMAT_ARGB8888);
        const bool stretched = from && to && SDL_SoftStretchLinear(from, nullptr, to, nullptr) == 0;
        SDL_FreeSurface(from);
        SDL_FreeSurface(to);
        if (!stretched) return false;
        std::vector<uint32_t> sdl(scaled.size()), ours;
        scatter(sdl, 17);
        ours = sdl;
        blendCopy({scaled.data(), c.wide, c.wide, c.high}, {sdl.data(), c.wide, c.wide, c.high}, weight);
        // All of it, then a part away from its corner into the same place.
        const ConstBlock texels{picture.data(), c.texelsWide, c.texelsWide, c.texelsHigh};
        blendScaled(texels, c.wide, c.high, 0, 0, {ours.data(), c.wide, c.wide / 2, c.high}, weight);
        blendScaled(texels, c.wide, c.high, c.wide / 2, 1, {ours.data() + c.wide + c.wide / 2, c.wide, c.wide - c.wide / 2, c.high - 1}, weight);
        blendScaled(texels, c.wide, c.high, c.wide / 2, 0, {ours.data() + c.wide / 2, c.wide, c.wide - c.wide / 2, 1}, weight);
        if (ours != sdl) return false;
    }
    return true;
}

SdlMatch askSdl() {
    SdlMatch match;
    // Every alpha once per column, over pixels of every sort.
    constexpr int kWide = 256, kHigh = 3;
    std::vector<uint32_t> picture(kWide * kHigh), sdl(kWide * kHigh);
    scatter(picture, 1);
    scatter(sdl, 2);
    for (int i = 0; i < kWide * kHigh; ++i) picture[std::size_t(i)] = (picture[std::size_t(i)] & 0x00FFFFFFu) | uint32_t(i % kWide) << 24;
    const std::vector<uint32_t> under = sdl;
    const Color4B veil(90, 200, 17, 77);
    if (sdlDraws(sdl, kWide, kHigh, [&](SDL_Renderer* r) {
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(r, veil.r, veil.g, veil.b, veil.a);
            return SDL_RenderFillRect(r, nullptr) == 0;
        })) {
        std::vector<uint32_t> ours = under;
        blendFill({ours.data(), kWide, kWide, kHigh}, veil);
        match.fills = ours == sdl;
    }
    sdl = under;
    if (sdlDraws(sdl, kWide, kHigh, [&](SDL_Renderer* r) {
            SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kWide, kHigh);
            const bool copied = t && SDL_UpdateTexture(t, nullptr, picture.data(), kWide * 4) == 0 &&
                                SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND) == 0 &&
                                SDL_RenderCopy(r, t, nullptr, nullptr) == 0 && SDL_RenderFlush(r) == 0;
            if (t) SDL_DestroyTexture(t);
            return copied;
        })) {
        for (const AlphaWeight weight : {AlphaWeight::Of255, AlphaWeight::Of256}) {
            std::vector<uint32_t> ours = under;
            blendCopy({picture.data(), kWide, kWide, kHigh}, {ours.data(), kWide, kWide, kHigh}, weight);
            if (ours != sdl) continue;
            match.copies = true;
            match.weight = weight;
        }
    }
    if (match.copies) match.scaledCopies = scalesAsSdl(match.weight);
    return match;
}

} // namespace

const SdlMatch& sdlMatch() {
    static const SdlMatch match = askSdl();
    return match;
}

} // namespace ve::software_pixels
