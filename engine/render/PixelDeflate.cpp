#include "engine/render/PixelDeflate.h"

#include <cstring>
#include <initializer_list>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ve {

namespace {

constexpr uint32_t kAdlerModulus = 65521;
// The most bytes whose sums cannot overflow 32 bits before they are reduced.
constexpr std::size_t kAdlerRun = 5552;

uint32_t adlerScalar(uint32_t s1, uint32_t s2, const uint8_t* bytes, std::size_t size) {
    while (size) {
        std::size_t run = size < kAdlerRun ? size : kAdlerRun;
        size -= run;
        while (run--) {
            s1 += *bytes++;
            s2 += s1;
        }
        s1 %= kAdlerModulus;
        s2 %= kAdlerModulus;
    }
    return (s2 << 16) | s1;
}

} // namespace

uint32_t adler32Of(uint32_t adler, const uint8_t* bytes, std::size_t size) {
    uint32_t s1 = adler & 0xFFFF, s2 = adler >> 16;
#if defined(__SSE2__)
    // Sixteen bytes a step: s1 gains their sum, s2 gains 16 × s1 before the
    // step plus the bytes weighted 16 … 1, which is what sixteen single steps
    // would add.
    const __m128i zero = _mm_setzero_si128();
    const __m128i firstWeights = _mm_set_epi16(9, 10, 11, 12, 13, 14, 15, 16);
    const __m128i lastWeights = _mm_set_epi16(1, 2, 3, 4, 5, 6, 7, 8);
    while (size >= 16) {
        std::size_t block = (size < kAdlerRun ? size : kAdlerRun) & ~std::size_t(15);
        size -= block;
        const uint64_t before = s1;
        __m128i sums = zero, sumsBefore = zero, weighted = zero;
        for (std::size_t i = 0; i < block; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            sumsBefore = _mm_add_epi32(sumsBefore, sums);
            sums = _mm_add_epi32(sums, _mm_sad_epu8(v, zero));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), firstWeights));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), lastWeights));
        }
        bytes += block;
        auto total = [](__m128i lanes) {
            alignas(16) uint32_t l[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(l), lanes);
            return uint64_t(l[0]) + l[1] + l[2] + l[3];
        };
        s1 = uint32_t((before + total(sums)) % kAdlerModulus);
        s2 = uint32_t((s2 + before * block + 16 * total(sumsBefore) + total(weighted)) % kAdlerModulus);
    }
#endif
    return adlerScalar(s1, s2, bytes, size);
}

namespace {

// A deflate code and the extra bits after it, in the order they are written.
struct Code {
    uint32_t bits = 0;
    uint32_t count = 0;
};

uint32_t reversed(uint32_t code, uint32_t count) {
    uint32_t r = 0;
    for (uint32_t i = 0; i < count; ++i, code >>= 1) r = (r << 1) | (code & 1u);
    return r;
}

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,    65,    97,    129,
                                        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr std::size_t kLongestMatch = 258, kShortestMatch = 3, kFarthestMatch = 32768;
constexpr int kSymbols = 286, kDistances = 30, kEndOfBlock = 256, kLongestSymbol = 285;

template <std::size_t N>
int codeFor(const uint16_t (&bases)[N], std::size_t value) {
    int code = 0;
    while (code + 1 < int(N) && bases[code + 1] <= value) ++code;
    return code;
}

// Deflate's canonical code for the given lengths, bit-reversed into the
// stream's order (it writes codes from their first bit).
template <std::size_t N>
void canonicalCodes(const uint8_t (&lengths)[N], Code (&codes)[N]) {
    uint32_t count[16] = {}, next[16] = {};
    for (uint8_t l : lengths) ++count[l];
    count[0] = 0;
    for (int bits = 1, code = 0; bits < 16; ++bits) next[bits] = code = (code + count[bits - 1]) << 1;
    for (std::size_t n = 0; n < N; ++n)
        if (lengths[n]) codes[n] = {reversed(next[lengths[n]]++, lengths[n]), lengths[n]};
}

// The literal/length code every stream uses, written once in its block's
// header. Chosen for what the packer says most: a full-length copy (two
// bits), short copies of a pixel or a few (six), any byte (nine), the other
// lengths and the end (seven). The lengths fill the code space exactly
// (1/2 + 1/4 + 3/64 + 26/128 = 1): inflaters refuse a code that does not.
struct Codes {
    uint8_t lengths[kSymbols];
    Code symbol[kSymbols];
    Code length[kLongestMatch + 1];  // [3 … 258]: the length's code and its extra bits
    // The code-length code the header is written in.
    static constexpr uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    uint8_t headerLengths[19] = {};
    Code header[19];

    Codes() {
        for (int n = 0; n < kSymbols; ++n) lengths[n] = n < 256 ? 9 : 7;
        lengths[kLongestSymbol] = 2;
        for (std::size_t copy : {4u, 8u, 12u}) lengths[257 + codeFor(kLengthBase, copy)] = 6;
        canonicalCodes(lengths, symbol);
        for (std::size_t n = kShortestMatch; n <= kLongestMatch; ++n) {
            const int code = codeFor(kLengthBase, n);
            const Code c = symbol[257 + code];
            length[n] = {c.bits | (uint32_t(n - kLengthBase[code]) << c.count), c.count + kLengthExtra[code]};
        }
        // Lengths 0, 1, 2, 6, 7 and 9 are all the header says.
        for (int l : {0, 9}) headerLengths[l] = 2;
        for (int l : {1, 2, 6, 7}) headerLengths[l] = 3;
        canonicalCodes(headerLengths, header);
    }
};

const Codes& codes() {
    static const Codes made;
    return made;
}

// Bits from the lowest up, as deflate packs them; four bytes at a time.
class BitWriter {
public:
    explicit BitWriter(uint8_t* at) : at_(at) {}

    void put(uint32_t bits, uint32_t count) {  // count <= 32
        pending_ |= uint64_t(bits) << filled_;
        filled_ += count;
        if (filled_ >= 32) {
            for (int i = 0; i < 4; ++i) at_[i] = static_cast<uint8_t>(pending_ >> (8 * i));
            at_ += 4;
            pending_ >>= 32;
            filled_ -= 32;
        }
    }
    void put(const Code& c) { put(c.bits, c.count); }
    void put(const Code& a, const Code& b) { put(a.bits | (b.bits << a.count), a.count + b.count); }

    // Pads the last byte with zeros; returns the end of what was written.
    uint8_t* finish() {
        for (; filled_ > 0; filled_ = filled_ > 8 ? filled_ - 8 : 0) {
            *at_++ = static_cast<uint8_t>(pending_);
            pending_ >>= 8;
        }
        return at_;
    }

private:
    uint8_t* at_;
    uint64_t pending_ = 0;
    uint32_t filled_ = 0;
};

// The only two distances a stream copies from: the pixel to the left and,
// where the window reaches it, the pixel above (a row of the stream back,
// filter byte included).
struct Distances {
    uint8_t lengths[kDistances] = {};
    Code left, up;  // up.count is 0 where the window does not reach

    explicit Distances(std::size_t streamRow) {
        constexpr int kLeft = 3;  // distance 4, no extra bits
        const bool above = streamRow <= kFarthestMatch;
        const int upCode = above ? codeFor(kDistanceBase, streamRow) : kLeft + 1;
        lengths[kLeft] = lengths[upCode] = 1;
        Code codes[kDistances];
        canonicalCodes(lengths, codes);
        left = codes[kLeft];
        if (above)
            up = {codes[upCode].bits | (uint32_t(streamRow - kDistanceBase[upCode]) << 1), 1u + kDistanceExtra[upCode]};
    }
};

// The one block's header: last block, codes of its own, then the two code
// tables written in the code-length code.
void putHeader(BitWriter& w, const Codes& c, const Distances& d) {
    w.put(1, 1);
    w.put(2, 2);
    w.put(kSymbols - 257, 5);
    w.put(kDistances - 1, 5);
    constexpr int kHeaderLengths = 18;  // the order's last, length 15, is not used
    w.put(kHeaderLengths - 4, 4);
    for (int i = 0; i < kHeaderLengths; ++i) w.put(c.headerLengths[Codes::kOrder[i]], 3);
    for (uint8_t l : c.lengths) w.put(c.header[l]);
    for (uint8_t l : d.lengths) w.put(c.header[l]);
}

uint32_t pixelAt(const uint8_t* row, int x) {
    uint32_t v;
    std::memcpy(&v, row + std::size_t(x) * 4, 4);
    return v;
}

// How many pixels from x on are `pixel`: two at a time while there are two.
int runOf(const uint8_t* row, int x, int width, uint32_t pixel) {
    const uint64_t two = uint64_t(pixel) | (uint64_t(pixel) << 32);
    int n = 0;
    for (uint64_t v; x + n + 2 <= width; n += 2) {
        std::memcpy(&v, row + std::size_t(x + n) * 4, 8);
        if (v != two) break;
    }
    while (x + n < width && pixelAt(row, x + n) == pixel) ++n;
    return n;
}

// `size` bytes (a whole number of pixels, so never 1 or 2) copied from
// `distance` back, in pieces deflate can say.
void putCopy(BitWriter& w, const Codes& c, std::size_t size, const Code& distance) {
    while (size) {
        std::size_t piece = size < kLongestMatch ? size : kLongestMatch;
        if (size - piece != 0 && size - piece < kShortestMatch) piece = size - kShortestMatch;
        w.put(c.length[piece]);
        w.put(distance);
        size -= piece;
    }
}

// A full piece copied from the left costs three bits, one from above three
// and the distance's extra bits (ten at 720 pixels wide): a copy from above
// ends where this many pixels in a row repeat their left neighbour, to be
// copied from the left instead.
constexpr int kLeftRunWorthASwitch = 16;

} // namespace

std::size_t pixelRowsZlibBound(int width, int height) {
    // No piece is longer than its bytes as literals, nine bits each; the
    // header takes fewer than 200 bytes; then the check and a spare word.
    return 2 + 200 + ((std::size_t(width) * 4 + 1) * std::size_t(height) * 9 + 7) / 8 + 4 + 8;
}

std::size_t packPixelRowsZlib(const uint8_t* pixels, int width, int height, std::size_t pitch, uint8_t* into) {
    const Codes& c = codes();
    const std::size_t rowBytes = std::size_t(width) * 4, streamRow = rowBytes + 1;
    const Distances d(streamRow);
    uint8_t* at = into;
    at[0] = 0x78;  // deflate with a 32 KiB window
    at[1] = 0x01;  // no dictionary, the fastest level; a multiple of 31 with the byte before
    BitWriter w(at + 2);
    putHeader(w, c, d);
    static constexpr uint8_t kFilterNone = 0;
    uint32_t adler = 1;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + pitch * std::size_t(y);
        const uint8_t* prev = (d.up.count && y > 0) ? row - pitch : nullptr;
        adler = adler32Of(adler32Of(adler, &kFilterNone, 1), row, rowBytes);
        w.put(c.symbol[kFilterNone]);
        for (int x = 0; x < width;) {
            const int sameLeft = x > 0 ? runOf(row, x, width, pixelAt(row, x - 1)) : 0;
            int sameUp = 0;
            if (prev && sameLeft < kLeftRunWorthASwitch)
                for (int streak = 0; x + sameUp < width && pixelAt(row, x + sameUp) == pixelAt(prev, x + sameUp);
                     ++sameUp) {
                    const int i = x + sameUp;
                    streak = i > 0 && pixelAt(row, i) == pixelAt(row, i - 1) ? streak + 1 : 0;
                    if (streak == kLeftRunWorthASwitch) {
                        sameUp -= kLeftRunWorthASwitch - 1;
                        break;
                    }
                }
            if (sameLeft >= kLeftRunWorthASwitch || (sameLeft > 0 && sameLeft >= sameUp)) {
                putCopy(w, c, std::size_t(sameLeft) * 4, d.left);
                x += sameLeft;
            } else if (sameUp > 0) {
                putCopy(w, c, std::size_t(sameUp) * 4, d.up);
                x += sameUp;
            } else {
                const uint8_t* px = row + std::size_t(x) * 4;
                w.put(c.symbol[px[0]], c.symbol[px[1]]);
                w.put(c.symbol[px[2]], c.symbol[px[3]]);
                ++x;
            }
        }
    }
    w.put(c.symbol[kEndOfBlock]);
    uint8_t* end = w.finish();
    for (int i = 0; i < 4; ++i) end[i] = static_cast<uint8_t>(adler >> (24 - 8 * i));
    return std::size_t(end + 4 - into);
}

} // namespace ve
