#pragma once
// Internal to engine/render: the pixel loops the software renderer runs itself
// where SDL's own are slow, on 32-bit device pixels (0xAARRGGBB, straight
// alpha, as SDL's ARGB8888). Each gives, to the bit, what SDL's software
// renderer gives for the same drawing (the render tests compare them), only
// several pixels at a time.
#include <cstdint>

#include "engine/base/Types.h"

namespace ve::software_pixels {

// A block of device pixels: `pitch` pixels from one row to the next. Not owned.
struct Block {
    uint32_t* first = nullptr;
    int pitch = 0, wide = 0, high = 0;
};
struct ConstBlock {
    const uint32_t* first = nullptr;
    int pitch = 0, wide = 0, high = 0;
};

// `colour` (straight alpha) blended over every pixel of `target`, as SDL's
// software renderer fills a rectangle in its blend mode.
void blendFill(const Block& target, Color4B colour);

// How SDL's blitter weighs a pixel's own alpha where it blends a picture of
// its own alpha: by 255 / 256 in some versions, by 256 / 256 in others.
enum class AlphaWeight { Of255, Of256 };

// The pixels of `source` with `tint` multiplied in (truncating, as a tinted
// upload has it) blended over those of `target` (the same size), as SDL's
// software renderer copies a picture of its own alpha in its blend mode with
// no colour or alpha multiplied in.
void blendCopy(const ConstBlock& source, const Block& target, AlphaWeight weight,
               Color4B tint = Color4B(255, 255, 255, 255));

// Which of these loops give what the SDL this program runs with gives (asked
// of SDL once, with a few pixels of every sort). Where one does not, the
// renderer leaves that drawing to SDL.
struct SdlMatch {
    bool fills = false;
    bool copies = false;
    bool solidFills = false;
    bool scaledCopies = false;           // blendScaled (with copies)
    bool modulatedScaledCopies = false;  // blendScaled with a colour and alpha
    AlphaWeight weight = AlphaWeight::Of255;
};
const SdlMatch& sdlMatch();

// Tests: the loops four pixels at a time even where eight can be done.
void useNarrowLoops(bool narrow);

// `source` scaled to `wide` × `high` as SDL scales with smoothing, and the
// part of that from (`fromX`, `fromY`) the size of `target` blended over
// `target` as blendCopy blends, or with `modulate` (a colour and alpha,
// null for none) as SDL blends a picture with those multiplied in: the scaled
// picture SDL's software renderer blends, without making it first.
void blendScaled(const ConstBlock& source, int wide, int high, int fromX, int fromY, const Block& target,
                 AlphaWeight weight, const Color4B* modulate = nullptr);

// `pixel` into every pixel of `target`, as SDL fills a rectangle without
// blending.
void solidFill(const Block& target, uint32_t pixel);
// A straight-alpha colour as a device pixel.
constexpr uint32_t devicePixel(Color4B c) {
    return uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
}

// A picture's device pixels from its premultiplied RGBA8 ones (`rgba`, `wide`
// × `high`, rows packed), `tint` multiplied in as SDL's blitters multiply a
// colour and alpha in (truncating), into `target` (the same size).
void straightFromPremultiplied(const uint8_t* rgba, int wide, int high, Color4B tint, const Block& target);

} // namespace ve::software_pixels
