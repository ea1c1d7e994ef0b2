#pragma once
// Picture files <-> RGBA8 pixels (row 0 at the top). Engine-internal: the
// texture cache decodes with it, render textures and screenshots encode.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ve {

struct DecodedImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // straight alpha, as stored in the file
};

// Any format the image loader knows (PNG, JPEG). Safe on a worker thread.
// Returns false and sets `error` when the file cannot be read or decoded.
bool decodeImageFile(const std::string& fullPath, DecodedImage& out, std::string& error);

// A picture's size, and whether its file is whole, without decoding its
// pixels: `out` gets the width and height and no pixels. A PNG has its
// header and the chunks up to the end of its data read and checked as the
// decoder reads them, so a cut or broken file fails as its decode would
// (short of a data stream that is whole but wrong inside); any other format
// is decoded whole. Safe on a worker thread. Returns false and sets `error`
// as decodeImageFile does.
bool readImageSize(const std::string& fullPath, DecodedImage& out, std::string& error);
// The same for the bytes of a PNG file in memory.
bool readPngSize(const uint8_t* bytes, std::size_t size, int& width, int& height, std::string& error);

// A thread that decoded pictures calls this before it ends: the image
// loader keeps per-thread error text that nothing else frees.
void endDecoderThread();

// Writes premultiplied RGBA8 pixels as a PNG with straight alpha, packed for
// speed (PixelDeflate: pictures of the game are mostly flat colour, where
// more effort buys little). The file is replaced atomically
// (FileUtils::writeFileAtomically), so a reader never sees a half-written
// picture. Returns false (one log line) on failure.
bool savePremultipliedPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);
// The same for pixels the caller has no more use for: they are made straight
// where they lie (left so), which spares a copy of the picture.
bool savePremultipliedPngInPlace(const std::string& path, int width, int height, std::vector<uint8_t>& rgba);
// The file savePremultipliedPngInPlace would write, into `png`, for a caller
// that writes it itself; `path` names it in the log line of a failure.
bool encodePremultipliedPngInPlace(const std::string& path, int width, int height, std::vector<uint8_t>& rgba,
                                   std::string& png);

// In place: rgb *= a / 255, rounded.
void premultiplyAlpha(std::vector<uint8_t>& rgba);

} // namespace ve
