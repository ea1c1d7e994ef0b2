#include "engine/render/SoftwarePixels.h"

#include <SDL.h>

#include <array>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace ve::software_pixels {

namespace {

constexpr uint32_t kAlphaMask = 0xFF000000u;

// SDL divides by 255 truncating; x / 255 for x up to 255 × 255, also as
// (x × kDiv255) >> 23.
inline unsigned div255(unsigned x) { return (x + 1 + (x >> 8)) >> 8; }
constexpr unsigned kDiv255 = 0x8081;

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

// SDL's blend of a picture with a colour and alpha multiplied in (`mods`,
// blue first): those multiplied in, the colour then by the alpha, and what is
// under it kept by what that leaves.
uint32_t modulatedPixel(uint32_t s, uint32_t d, const unsigned mods[4]) {
    const unsigned a = div255((s >> 24) * mods[3]);
    uint32_t out = 0;
    for (int shift = 0, k = 0; shift < 24; shift += 8, ++k) {
        const unsigned c = div255(div255(((s >> shift) & 0xFF) * mods[k]) * a);
        out |= (c + div255((255 - a) * ((d >> shift) & 0xFF))) << shift;
    }
    return out | (a + div255((255 - a) * (d >> 24))) << 24;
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

#if defined(__SSE2__)
// The vector loops, four pixels at a time with SSE2 (every x86-64) and eight
// with AVX2 where the processor has it. The same integer arithmetic either way.
//
// The lanes' operations both widths spell alike but for the prefix (_mm,
// _mm256) and the whole-register suffix (si128, si256). Unpacking and packing
// go by 128-bit halves alike, so pixels come back where they were.
#define VELVO_COMMON_LANES(P, S)                                                                 \
    static V load(const uint32_t* p) { return P##_loadu_##S(reinterpret_cast<const V*>(p)); }   \
    static void store(uint32_t* p, V v) { P##_storeu_##S(reinterpret_cast<V*>(p), v); }         \
    static V zero() { return P##_setzero_##S(); }                                               \
    static V set16(short v) { return P##_set1_epi16(v); }                                       \
    static V set32(uint32_t v) { return P##_set1_epi32(int(v)); }                               \
    static V low(V v) { return P##_unpacklo_epi8(v, zero()); }                                  \
    static V high(V v) { return P##_unpackhi_epi8(v, zero()); }                                 \
    static V pack(V lowHalf, V highHalf) { return P##_packus_epi16(lowHalf, highHalf); }        \
    static V mullo(V a, V b) { return P##_mullo_epi16(a, b); }                                  \
    static V mulhi(V a, V b) { return P##_mulhi_epu16(a, b); }                                  \
    static V add(V a, V b) { return P##_add_epi16(a, b); }                                      \
    static V sub(V a, V b) { return P##_sub_epi16(a, b); }                                      \
    template <int n> static V shr16(V v) { return P##_srli_epi16(v, n); }                       \
    static V bitAnd(V a, V b) { return P##_and_##S(a, b); }                                     \
    static V bitOr(V a, V b) { return P##_or_##S(a, b); }                                       \
    static V equal16(V a, V b) { return P##_cmpeq_epi16(a, b); }                                \
    static V equal32(V a, V b) { return P##_cmpeq_epi32(a, b); }                                \
    /* Each pixel's alpha in all four of its 16-bit lanes. */                                   \
    static V alphaOf(V v) { return P##_shufflehi_epi16(P##_shufflelo_epi16(v, 0xFF), 0xFF); }   \
    template <int n> static V shr32(V v) { return P##_srli_epi32(v, n); }                       \
    template <int n> static V shl32(V v) { return P##_slli_epi32(v, n); }                       \
    static V shr32v(V v, int n) { return P##_srl_epi32(v, _mm_cvtsi32_si128(n)); }              \
    static V add32(V a, V b) { return P##_add_epi32(a, b); }                                    \
    static V times255(V v) { return P##_sub_epi32(P##_slli_epi32(v, 8), v); }                  \
    static V greater32(V a, V b) { return P##_cmpgt_epi32(a, b); }                              \
    /* Whole-number quotients of 32-bit lanes below 2^24. */                                    \
    static V quotient(V n, V d) { return P##_cvttps_epi32(P##_div_ps(P##_cvtepi32_ps(n), P##_cvtepi32_ps(d))); }

namespace sse2 {
struct L {
    using V = __m128i;
    static constexpr int kPixels = 4;
    VELVO_COMMON_LANES(_mm, si128)
    // One value per channel of each pixel, blue first, as 16-bit lanes.
    static V pixel16(short b, short g, short r, short a) { return _mm_set_epi16(a, r, g, b, a, r, g, b); }
    static V select(V mask, V yes, V no) { return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no)); }
    static bool allSet(V mask) { return _mm_movemask_epi8(mask) == 0xFFFF; }
    // Scaled pixels, as 16-bit lanes: two at a time.
    static constexpr int kSampled = 2;
    static V sampleOne(const uint16_t* pairs, int texel, uint32_t weights) {
        const V pair = _mm_loadu_si128(reinterpret_cast<const V*>(pairs + std::size_t(texel) * 8));
        return _mm_srli_epi32(_mm_madd_epi16(pair, _mm_set1_epi32(int(weights))), 2 * kFractionBits);
    }
    static V sample(const uint16_t* pairs, const int* texels, const uint32_t* weights) {
        return _mm_packs_epi32(sampleOne(pairs, texels[0], weights[0]), sampleOne(pairs, texels[1], weights[1]));
    }
    static V loadSampled(const uint32_t* p) { return low(_mm_loadl_epi64(reinterpret_cast<const V*>(p))); }
    static void storeSampled(uint32_t* p, V v) { _mm_storel_epi64(reinterpret_cast<V*>(p), pack(v, zero())); }
    // kPaired texels weighed between two rows, and the next ones, into
    // `pairs`: channel by channel, each texel's beside its next one's.
    static constexpr int kPaired = 1;
    static void weighPairs(const uint32_t* above, const uint32_t* below, V upper, V lower, uint16_t* pairs) {
        const V v = add(mullo(low(_mm_loadl_epi64(reinterpret_cast<const V*>(above))), upper),
                        mullo(low(_mm_loadl_epi64(reinterpret_cast<const V*>(below))), lower));
        _mm_storeu_si128(reinterpret_cast<V*>(pairs), _mm_unpackhi_epi16(_mm_slli_si128(v, 8), v));
    }
};
#include "engine/render/SoftwarePixelsLoops.h"
} // namespace sse2

#if defined(__x86_64__) || defined(__i386__)
#define VELVO_AVX2_LOOPS 1
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace avx2 {
struct L {
    using V = __m256i;
    static constexpr int kPixels = 8;
    VELVO_COMMON_LANES(_mm256, si256)
    static V pixel16(short b, short g, short r, short a) {
        return _mm256_set_epi16(a, r, g, b, a, r, g, b, a, r, g, b, a, r, g, b);
    }
    static V select(V mask, V yes, V no) { return _mm256_blendv_epi8(no, yes, mask); }
    static bool allSet(V mask) { return _mm256_movemask_epi8(mask) == -1; }
    // Scaled pixels, as 16-bit lanes: four at a time, the first two in the
    // low half (as loadSampled has them).
    static constexpr int kSampled = 4;
    static __m128i pairAt(const uint16_t* pairs, int texel) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs + std::size_t(texel) * 8));
    }
    static V twoSampled(const uint16_t* pairs, int lowTexel, int highTexel, uint32_t lowWeights, uint32_t highWeights) {
        const V pair = _mm256_set_m128i(pairAt(pairs, highTexel), pairAt(pairs, lowTexel));
        const V weights = _mm256_set_epi32(int(highWeights), int(highWeights), int(highWeights), int(highWeights),
                                           int(lowWeights), int(lowWeights), int(lowWeights), int(lowWeights));
        return _mm256_srli_epi32(_mm256_madd_epi16(pair, weights), 2 * kFractionBits);
    }
    static V sample(const uint16_t* pairs, const int* texels, const uint32_t* weights) {
        // Packing goes by halves: pixels 0 and 2, then 1 and 3, come out 0 1 | 2 3.
        return _mm256_packs_epi32(twoSampled(pairs, texels[0], texels[2], weights[0], weights[2]),
                                  twoSampled(pairs, texels[1], texels[3], weights[1], weights[3]));
    }
    static V loadSampled(const uint32_t* p) {
        return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    }
    static void storeSampled(uint32_t* p, V v) {
        const V packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(v, zero()), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(packed));
    }
    // Four texels: those from the first (0 1 | 2 3) and from the second
    // (1 2 | 3 4) make the pairs 0 and 2, and 1 and 3.
    static constexpr int kPaired = 4;
    static void weighPairs(const uint32_t* above, const uint32_t* below, V upper, V lower, uint16_t* pairs) {
        auto weighed = [&](int from) {
            const V a = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(above + from)));
            const V b = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(below + from)));
            return add(mullo(a, upper), mullo(b, lower));
        };
        const V even = weighed(0), odd = weighed(1);
        const V evenPairs = _mm256_unpackhi_epi16(_mm256_slli_si256(even, 8), even);
        const V oddPairs = _mm256_unpackhi_epi16(_mm256_slli_si256(odd, 8), odd);
        _mm256_storeu_si256(reinterpret_cast<V*>(pairs), _mm256_permute2x128_si256(evenPairs, oddPairs, 0x20));
        _mm256_storeu_si256(reinterpret_cast<V*>(pairs + 16), _mm256_permute2x128_si256(evenPairs, oddPairs, 0x31));
    }
};
#include "engine/render/SoftwarePixelsLoops.h"
} // namespace avx2
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
#endif

namespace {

bool narrowLoops = false;

#if defined(VELVO_AVX2_LOOPS)
bool wideLoops() {
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported && !narrowLoops;
}
#endif

// Each row loop below runs the widest version the processor has: AVX2, then
// SSE2; without either the callers draw every pixel one by one.
#if defined(VELVO_AVX2_LOOPS)
#define VELVO_WIDEST(loop, ...) (wideLoops() ? avx2::loop(__VA_ARGS__) : sse2::loop(__VA_ARGS__))
#elif defined(__SSE2__)
#define VELVO_WIDEST(loop, ...) sse2::loop(__VA_ARGS__)
#else
template <class... Args>
int noVectors(const Args&...) {
    return 0;
}
#define VELVO_WIDEST(loop, ...) noVectors(__VA_ARGS__)
#endif

// The pixels of a row the vector loops draw (the rest are drawn one by one).
int fillVectors(uint32_t* row, int wide, unsigned inva, const unsigned add[4]) {
    return VELVO_WIDEST(fillRow, row, wide, inva, add);
}

int copyVectors(const uint32_t* from, uint32_t* to, int wide, unsigned alphaWeight, bool plain,
                const unsigned tints[4]) {
    return VELVO_WIDEST(copyRow, from, to, wide, alphaWeight, plain, tints);
}

int pairVectors(const uint32_t* above, const uint32_t* below, unsigned upper, unsigned lower, uint16_t* pairs,
                int count) {
    return VELVO_WIDEST(pairRow, above, below, upper, lower, pairs, count);
}

int scaledVectors(const uint16_t* pairs, const int* columnTexel, const uint32_t* columnWeights, uint32_t* to, int wide,
                  unsigned alphaWeight, const unsigned* mods) {
    return VELVO_WIDEST(scaledRow, pairs, columnTexel, columnWeights, to, wide, alphaWeight, mods);
}

int solidVectors(uint32_t* row, int wide, uint32_t pixel) {
    return VELVO_WIDEST(solidRow, row, wide, pixel);
}

int straightVectors(const uint8_t* rgba, uint32_t* to, int wide, bool plain, const unsigned tints[4]) {
    return VELVO_WIDEST(straightRow, rgba, to, wide, plain, tints);
}
#undef VELVO_WIDEST

} // namespace

void useNarrowLoops(bool narrow) { narrowLoops = narrow; }

void blendFill(const Block& target, Color4B colour) {
    const unsigned a = colour.a, inva = 255u - a;
    // SDL premultiplies the colour first, truncating.
    const unsigned add[4] = {colour.b * a / 255u, colour.g * a / 255u, colour.r * a / 255u, a};
    for (int y = 0; y < target.high; ++y) {
        uint32_t* row = target.first + std::ptrdiff_t(y) * target.pitch;
        for (int x = fillVectors(row, target.wide, inva, add); x < target.wide; ++x) row[x] = fillPixel(row[x], inva, add);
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
        for (int x = copyVectors(from, to, wide, alphaWeight, plain, tints); x < wide; ++x)
            to[x] = copyPixel(plain ? from[x] : tinted(from[x], tints), to[x], alphaWeight);
    }
}

void blendScaled(const ConstBlock& source, int wide, int high, int fromX, int fromY, const Block& target,
                 AlphaWeight weight, const Color4B* modulate) {
    if (target.wide <= 0 || target.high <= 0) return;
    const unsigned alphaWeight = weight == AlphaWeight::Of256 ? 256 : 255;
    const unsigned mods[4] = {modulate ? modulate->b : 255u, modulate ? modulate->g : 255u,
                              modulate ? modulate->r : 255u, modulate ? modulate->a : 255u};
    const Axis across = axisOf(source.wide, wide), down = axisOf(source.high, high);
    const int lastColumn = source.wide - 1;
    // Where each output column samples: the texel before it (a pair of
    // texels from there) and the weights of the two, as one 32-bit word.
    thread_local std::vector<int> columnTexel;
    thread_local std::vector<uint32_t> columnWeights;
    columnTexel.resize(std::size_t(target.wide));
    columnWeights.resize(std::size_t(target.wide));
    int firstTexel = lastColumn, lastTexel = 0;
    for (int x = 0; x < target.wide; ++x) {
        int texel = 0, after = 0;
        texelAt(across, source.wide, wide, fromX + x, texel, after);
        texel = texel < 0 ? 0 : texel;
        columnWeights[std::size_t(x)] = uint32_t(after) << 16 | uint32_t(kWhole - after);
        firstTexel = texel < firstTexel ? texel : firstTexel;
        lastTexel = texel > lastTexel ? texel : lastTexel;
        columnTexel[std::size_t(x)] = texel;
    }
    for (int& t : columnTexel) t -= firstTexel;
    // A row of the picture weighed between its two source rows, texel by
    // texel: each channel of a texel beside that of the next, as 16 bits.
    thread_local std::vector<uint16_t> pairs;
    const int pairCount = lastTexel - firstTexel + 1;
    pairs.resize(std::size_t(pairCount) * 8);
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
        const uint32_t* above = source.first + std::ptrdiff_t(top) * source.pitch + firstTexel;
        const uint32_t* below = source.first + std::ptrdiff_t(bottom) * source.pitch + firstTexel;
        const unsigned upper = unsigned(kWhole - lower);
        // The last texel of the picture pairs with itself.
        const int paired = firstTexel + pairCount - 1 < lastColumn ? pairCount : pairCount - 1;
        int t = pairVectors(above, below, upper, unsigned(lower), pairs.data(), paired);
        for (; t < pairCount; ++t) {
            const int next = firstTexel + t < lastColumn ? t + 1 : t;
            uint16_t* pair = &pairs[std::size_t(t) * 8];
            for (int k = 0, shift = 0; k < 4; ++k, shift += 8) {
                pair[2 * k] = uint16_t(upper * ((above[t] >> shift) & 0xFF) + unsigned(lower) * ((below[t] >> shift) & 0xFF));
                pair[2 * k + 1] =
                    uint16_t(upper * ((above[next] >> shift) & 0xFF) + unsigned(lower) * ((below[next] >> shift) & 0xFF));
            }
        }
        uint32_t* to = target.first + std::ptrdiff_t(y) * target.pitch;
        // Then the two texels of a column weighed, in full precision, as
        // SDL's scaler does on this processor.
        int x = scaledVectors(pairs.data(), columnTexel.data(), columnWeights.data(), to, target.wide, alphaWeight,
                              modulate ? mods : nullptr);
        for (; x < target.wide; ++x) {
            const uint32_t weights = columnWeights[std::size_t(x)];
            const unsigned before = weights & 0xFFFF, after = weights >> 16;
            const uint16_t* pair = &pairs[std::size_t(columnTexel[std::size_t(x)]) * 8];
            uint32_t pixel = 0;
            for (int k = 0; k < 4; ++k)
                pixel |= ((unsigned(pair[2 * k]) * before + unsigned(pair[2 * k + 1]) * after) >> (2 * kFractionBits))
                         << (8 * k);
            to[x] = modulate ? modulatedPixel(pixel, to[x], mods) : copyPixel(pixel, to[x], alphaWeight);
        }
    }
}



void solidFill(const Block& target, uint32_t pixel) {
    for (int y = 0; y < target.high; ++y) {
        uint32_t* row = target.first + std::ptrdiff_t(y) * target.pitch;
        for (int x = solidVectors(row, target.wide, pixel); x < target.wide; ++x) row[x] = pixel;
    }
}

void straightFromPremultiplied(const uint8_t* rgba, int wide, int high, Color4B tint, const Block& target) {
    const auto& straight = straightTable();
    const bool plain = tint == Color4B(255, 255, 255, 255);
    const unsigned tints[4] = {tint.b, tint.g, tint.r, tint.a};
    for (int y = 0; y < high; ++y) {
        const uint8_t* line = rgba + std::ptrdiff_t(y) * wide * 4;
        uint32_t* row = target.first + std::ptrdiff_t(y) * target.pitch;
        const int done = straightVectors(line, row, wide, plain, tints);
        const uint8_t* p = line + std::ptrdiff_t(done) * 4;
        for (int x = done; x < wide; ++x, p += 4) {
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
bool scalesAsSdl(AlphaWeight weight, const Color4B* mods) {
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
        std::vector<uint32_t> sdl(scaled.size()), ours;
        scatter(sdl, 17);
        ours = sdl;
        // SDL blends the scaled picture as it blends any: with the colour
        // and alpha multiplied in, through its general blitter.
        SDL_Surface* onto = SDL_CreateRGBSurfaceWithFormatFrom(sdl.data(), c.wide, c.high, 32, c.wide * 4,
                                                               SDL_PIXELFORMAT_ARGB8888);
        bool blended = stretched && onto && SDL_SetSurfaceBlendMode(to, SDL_BLENDMODE_BLEND) == 0;
        if (blended && mods)
            blended = SDL_SetSurfaceColorMod(to, mods->r, mods->g, mods->b) == 0 && SDL_SetSurfaceAlphaMod(to, mods->a) == 0;
        if (blended && mods) blended = SDL_BlitSurface(to, nullptr, onto, nullptr) == 0;
        SDL_FreeSurface(onto);
        SDL_FreeSurface(from);
        SDL_FreeSurface(to);
        if (!blended) return false;
        if (!mods) {
            blendCopy({scaled.data(), c.wide, c.wide, c.high}, {sdl.data(), c.wide, c.wide, c.high}, weight);
        }
        // All of it, then a part away from its corner into the same place.
        const ConstBlock texels{picture.data(), c.texelsWide, c.texelsWide, c.texelsHigh};
        blendScaled(texels, c.wide, c.high, 0, 0, {ours.data(), c.wide, c.wide / 2, c.high}, weight, mods);
        blendScaled(texels, c.wide, c.high, c.wide / 2, 1,
                    {ours.data() + c.wide + c.wide / 2, c.wide, c.wide - c.wide / 2, c.high - 1}, weight, mods);
        blendScaled(texels, c.wide, c.high, c.wide / 2, 0, {ours.data() + c.wide / 2, c.wide, c.wide - c.wide / 2, 1},
                    weight, mods);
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
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(r, veil.r, veil.g, veil.b, veil.a);
            return SDL_RenderFillRect(r, nullptr) == 0;
        })) {
        std::vector<uint32_t> ours = under;
        solidFill({ours.data(), kWide, kWide, kHigh}, devicePixel(veil));
        match.solidFills = ours == sdl;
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
    if (match.copies) {
        match.scaledCopies = scalesAsSdl(match.weight, nullptr);
        const Color4B mods(200, 255, 17, 130);
        match.modulatedScaledCopies = scalesAsSdl(match.weight, &mods);
    }
    return match;
}

} // namespace

const SdlMatch& sdlMatch() {
    static const SdlMatch match = askSdl();
    return match;
}

} // namespace ve::software_pixels
