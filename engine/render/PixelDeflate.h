#pragma once
// Rows of 4-byte pixels packed as a zlib stream, the way a PNG's image data
// holds them (each row led by filter byte 0, "None"). Engine-internal: the
// screenshot writer packs with it.
//
// Pictures of the game are mostly flat colour, so the packer looks for one
// thing only: pixels that repeat the pixel to their left or the one above.
// Those become deflate copies; every other byte is a literal, all in one
// block under a code table of its own that never changes (written in the
// block's header, so any inflater reads it). A 720 × 1280 frame packs about
// nine times faster than zlib's fastest level did, into a stream a little
// smaller on the game's pictures (larger on photographs, which nothing here
// writes).
#include <cstddef>
#include <cstdint>

namespace ve {

// Adler-32 of `size` bytes, continuing from `adler` (1 for a new stream).
uint32_t adler32Of(uint32_t adler, const uint8_t* bytes, std::size_t size);

// The most bytes packPixelRowsZlib writes for a picture of this size.
std::size_t pixelRowsZlibBound(int width, int height);

// Writes at `into` (room for pixelRowsZlibBound bytes) the zlib stream of
// `height` rows of `width` pixels (4 bytes each), row y starting at
// pixels + y * pitch; returns the bytes written. `width` and `height` must
// be > 0.
std::size_t packPixelRowsZlib(const uint8_t* pixels, int width, int height, std::size_t pitch, uint8_t* into);

} // namespace ve
