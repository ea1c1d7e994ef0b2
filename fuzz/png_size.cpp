// A picture's size read without decoding it: any bytes give a size or a
// reason, never a read outside them, and bytes both the check and the
// decoder take have the decoder's size. (Neither always takes what the other
// does: the check does not inflate the data, and the decoder stops reading
// where the data's stream ends.)
#include <png.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/render/ImageCodec.h"

namespace {

// Decodes only pictures small enough to be worth it: a header may promise a
// million pixels a side.
constexpr png_uint_32 kMostPixels = 1u << 20;

bool decodes(const uint8_t* data, std::size_t size, png_uint_32& width, png_uint_32& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return false;
    width = image.width;
    height = image.height;
    if (image.width == 0 || image.height == 0 || image.width > kMostPixels / image.height) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
}

// The same bytes with every whole chunk's check made right, so that changes
// the fuzzer makes inside chunks reach the rules behind the checks.
std::vector<uint8_t> withChecksMended(std::vector<uint8_t> bytes) {
    auto big = [&](std::size_t at) {
        return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
    };
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const uint32_t length = big(at);
        if (length > bytes.size() - at - 12) break;
        const uint32_t check = uint32_t(crc32(0, bytes.data() + at + 4, uInt(length + 4)));
        for (int i = 0; i < 4; ++i) bytes[at + 8 + length + i] = uint8_t(check >> (24 - 8 * i));
        at += 12 + std::size_t(length);
    }
    return bytes;
}

void checkOne(const std::vector<uint8_t>& bytes) {
    int width = 0, height = 0;
    std::string error;
    const bool checked = ve::readPngSize(bytes.data(), bytes.size(), width, height, error);
    fuzz::require(checked || !error.empty(), "a refusal says why");
    if (checked) fuzz::require(width > 0 && height > 0 && width <= 1000000 && height <= 1000000, "a sane size");
    png_uint_32 w = 0, h = 0;
    if (checked && decodes(bytes.data(), bytes.size(), w, h))
        fuzz::require(png_uint_32(width) == w && png_uint_32(height) == h, "the decoder's size");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::quietLog();
    // Copies of exactly the input's length, so that any read past it is seen.
    const std::vector<uint8_t> bytes(data, data + size);
    checkOne(bytes);
    checkOne(withChecksMended(bytes));
    return 0;
}
