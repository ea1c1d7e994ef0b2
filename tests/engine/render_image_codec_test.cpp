// Screenshots are written with straight alpha: every premultiplied pixel,
// opaque or not, must come back from the file as its straight colour. A
// picture checked without decoding loads or fails as its decode does.
#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/render/ImageCodec.h"
#include "render_fixture.h"

namespace {

using ve::DecodedImage;

// Writes pixels as PNG files and reads them back, checking both the colours and the verdict on
// whether a file loads. The first test makes a premultiplied picture, saves it by both routes and
// compares the decoded bytes with colours worked out here. The second builds PNGs in memory,
// damages copies of one of them, and puts each through the full decode and the size check, which
// must agree. The chunk helpers work on raw byte offsets, so a file's layout can be altered at an
// exact place. The last test hands the savers input they must refuse.
class ImageCodec : public render_test::RenderTest {};

// Undoes premultiplication, rounding to the nearest value: adding half of `a` before dividing does
// the rounding, so 50 at alpha 100 gives (12750 + 50) / 100 = 128. Alpha 0 returns 0, which also
// keeps the division from being by zero. The savers must match this rounding exactly, since the
// test allows no tolerance.
uint8_t straightOf(uint8_t c, uint8_t a) {
    return a == 0 ? 0 : uint8_t(std::min(255u, (unsigned(c) * 255u + a / 2u) / a));
}

// Premultiplied pixels of `width` × `height` with the alpha `alphaAt` gives
// each; channels from nothing up to the alpha itself.
std::vector<uint8_t> premultipliedPicture(int width, int height, uint8_t (*alphaAt)(int x, int y, int width)) {
    std::vector<uint8_t> pixels(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t a = alphaAt(x, y, width);
            uint8_t* px = pixels.data() + (std::size_t(y) * width + x) * 4;
            // `y % 17` runs from 0 to 16, so dividing by 16 reaches both nothing and the full
            // alpha, and no channel exceeds its alpha. At alpha 128 in row 4, red is 128 * 4 / 16
            // = 32 and green is 128 * 12 / 16 = 96.
            px[0] = uint8_t(a * (y % 17) / 16);
            px[1] = uint8_t(a * (16 - y % 17) / 16);
            px[2] = uint8_t(a * ((x + y) % 17) / 16);
            px[3] = a;
        }
    return pixels;
}

TEST_F(ImageCodec, SavedPixelsDecodeToTheirStraightColours) {
    struct Case {
        const char* what;
        int width, height;
        uint8_t (*alphaAt)(int x, int y, int width);
    };
    // Both pictures hold an odd number of pixels: 257 * 17 = 4369 and 67 * 9 = 603. Seventeen rows
    // take red and green through each of their steps at every alpha.
    const Case cases[] = {
        // Every alpha across, then one translucent pixel more (an odd count,
        // so the last pixel has no partner).
        {"every alpha", 257, 17, [](int x, int, int) { return uint8_t(x < 256 ? x : 128); }},
        // Opaque but for one pixel in nine, which so falls on every place of
        // the blocks looked at together, and an odd last pixel.
        {"a few translucent", 67, 9,
         [](int x, int y, int width) { return uint8_t((y * width + x) % 9 == 4 ? 100 : 255); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int width = c.width, height = c.height;
        const std::vector<uint8_t> premultiplied = premultipliedPicture(width, height, c.alphaAt);
        // The expected bytes come from `straightOf` and not from either saver, so a mistake the
        // two savers shared would still show. Alpha itself is copied unchanged.
        std::vector<uint8_t> straight(premultiplied.size());
        for (std::size_t i = 0; i < premultiplied.size(); i += 4)
            for (int k = 0; k < 4; ++k)
                straight[i + k] =
                    k == 3 ? premultiplied[i + 3] : straightOf(premultiplied[i + k], premultiplied[i + 3]);

        // Saved from pixels kept as they were, and from pixels given up to be
        // made straight where they lie.
        std::vector<uint8_t> givenUp = premultiplied;
        const std::string kept = inFolder("kept.png"), inPlace = inFolder("in_place.png");
        ASSERT_TRUE(ve::savePremultipliedPng(kept, width, height, premultiplied));
        ASSERT_TRUE(ve::savePremultipliedPngInPlace(inPlace, width, height, givenUp));
        // The in-place saver works on the caller's own vector, so after the call `givenUp` no
        // longer holds premultiplied values. That is why it is a copy: `premultiplied` has to stay
        // intact as the source of the expectations.
        EXPECT_TRUE(givenUp == straight) << "pixels saved in place are left straight";
        for (const std::string& path : {kept, inPlace}) {
            DecodedImage decoded;
            std::string error;
            ASSERT_TRUE(ve::decodeImageFile(path, decoded, error)) << error;
            // The sizes are asserted before the bytes are compared, because an index into
            // `straight` names the same pixel in `decoded.rgba` only when the two pictures have
            // the same width.
            ASSERT_EQ(decoded.width, width);
            ASSERT_EQ(decoded.height, height);
            std::size_t wrong = 0;
            // `wrong++` is evaluated at each mismatch, so all of them are counted while only the
            // first five are reported one by one.
            for (std::size_t i = 0; i < straight.size(); ++i)
                if (decoded.rgba[i] != straight[i] && wrong++ < 5)
                    ADD_FAILURE() << path << ": pixel " << i / 4 << " channel " << i % 4 << ": "
                                  << int(decoded.rgba[i]) << ", expected " << int(straight[i]);
            EXPECT_EQ(wrong, 0u) << path;
        }
    }
}

// The bytes of a PNG of `format` (libpng's simplified writer), 5 × 3 pixels
// of a few colours.
std::string pngOf(png_uint_32 format) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 5;
    image.height = 3;
    image.format = format;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 37 % 251);
    // A palette picture stores indices as its pixels, so they are brought below the 8 entries of
    // the map. The entry count has to be set before `PNG_IMAGE_COLORMAP_SIZE` is used below, since
    // that macro reads it.
    if (format & PNG_FORMAT_FLAG_COLORMAP) {
        image.colormap_entries = 8;
        for (uint8_t& index : pixels) index %= 8;
    }
    std::vector<uint8_t> colours(format & PNG_FORMAT_FLAG_COLORMAP ? PNG_IMAGE_COLORMAP_SIZE(image) : 0);
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = uint8_t(i * 11);
    png_alloc_size_t size = 0;
    const void* map = colours.empty() ? nullptr : colours.data();
    // The first call has no buffer and just reports the size needed; the second writes into a
    // string of that size. The final resize trims the string to what was really written.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, map)) return {};
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, map)) return {};
    bytes.resize(size);
    return bytes;
}

// A chunk begins with its four-byte length, just before the type, hence the step back by 4. The
// type must occur in `png`, and the first match is taken.
std::size_t chunkAt(const std::string& png, const char* type) { return png.find(type) - 4; }

// Overwrites four bytes in place, most significant first, as PNG stores its numbers: 5 becomes 0,
// 0, 0, 5. The string must already reach to `at + 4`.
void putBig(std::string& bytes, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = char(v >> (24 - 8 * i));
}

// A chunk of `type` with `data` and its check (a wrong one when asked).
std::string chunk(const char* type, const std::string& data, bool wrongCheck = false) {
    // The first 8 bytes are length and type. The length counts the data alone, while the check
    // covers type and data but not the length, so it starts at offset 4. With "abc" the chunk is 8
    // + 3 + 4 = 15 bytes long.
    std::string c(8, '\0');
    putBig(c, 0, uint32_t(data.size()));
    c.replace(4, 4, type);
    c += data;
    uint32_t check = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(c.data() + 4), uInt(data.size() + 4)));
    c += std::string(4, '\0');
    putBig(c, c.size() - 4, wrongCheck ? ~check : check);
    return c;
}

TEST_F(ImageCodec, APictureCheckedWithoutDecodingLoadsOrFailsAsItsDecodeDoes) {
    const std::string rgba = pngOf(PNG_FORMAT_RGBA);
    ASSERT_FALSE(rgba.empty());
    // Both offsets belong to the untouched `rgba`. They stay valid in every case because `edited`
    // changes a fresh copy each time.
    const std::size_t data = chunkAt(rgba, "IDAT"), end = chunkAt(rgba, "IEND");
    auto edited = [&](auto edit) {
        std::string b = rgba;
        edit(b);
        return b;
    };
    struct Case {
        const char* what;
        std::string bytes;
        bool loads;
    };
    // Offset 8 + 8 + 13 = 29 passes the signature, the header chunk's length and type, and its 13
    // bytes of data, landing on the first byte of its check. `data + 9` is the second byte of the
    // compressed data. A lower-case first letter, as in tEXt, marks a chunk decoders may skip,
    // whereas the capital in QUUX marks one they must understand. The text chunk's data is given
    // an explicit length of 7 because it contains a zero byte.
    const Case cases[] = {
        {"colour and alpha", rgba, true},
        {"grey", pngOf(PNG_FORMAT_GRAY), true},
        {"a palette", pngOf(PNG_FORMAT_RGB_COLORMAP), true},
        {"sixteen bits a channel", pngOf(PNG_FORMAT_LINEAR_RGB_ALPHA), true},
        {"an extra chunk failing its check",
         edited([&](std::string& b) { b.insert(data, chunk("tEXt", std::string("Title\0x", 7), true)); }), true},
        {"cut inside its data", rgba.substr(0, data + 10), false},
        {"ending with its data", rgba.substr(0, end), true},
        {"cut inside its end", rgba.substr(0, end + 6), true},
        {"a byte of its data changed", edited([&](std::string& b) { b[data + 9] ^= 0x10; }), false},
        {"its header's check wrong", edited([&](std::string& b) { b[8 + 8 + 13] ^= 1; }), false},
        {"no data", edited([&](std::string& b) { b.erase(data, end - data); }), false},
        {"a chunk no decoder knows", edited([&](std::string& b) { b.insert(data, chunk("QUUX", "abc")); }), false},
        {"not a PNG", "GIF89a and so on, long enough to be read", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = inFolder("p.png");
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is read. Each case overwrites the same file.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        DecodedImage decoded, sized;
        std::string decodeError, sizeError;
        const bool decodes = ve::decodeImageFile(path, decoded, decodeError);
        const bool checks = ve::readImageSize(path, sized, sizeError);
        // Both results are held against the same expectation, so a case passes only if the decode
        // and the check also agree with each other.
        EXPECT_EQ(decodes, c.loads) << decodeError;
        EXPECT_EQ(checks, c.loads) << sizeError;
        if (!checks) {
            EXPECT_FALSE(sizeError.empty());
            continue;
        }
        EXPECT_EQ(sized.width, 5);
        EXPECT_EQ(sized.height, 3);
        EXPECT_TRUE(sized.rgba.empty()) << "no pixels";
    }
    DecodedImage none;
    std::string error;
    EXPECT_FALSE(ve::readImageSize(inFolder("missing.png"), none, error));
    EXPECT_FALSE(error.empty());
}

TEST_F(ImageCodec, NothingToSaveIsAFailure) {
    // One byte short of the 64 that 4 × 4 pixels need. The folder case further down passes a
    // complete pixel, so the path is what makes it fail.
    const std::vector<uint8_t> tooFew(4 * 4 * 4 - 1);
    EXPECT_FALSE(ve::savePremultipliedPng(inFolder("a.png"), 4, 4, tooFew));
    EXPECT_FALSE(ve::savePremultipliedPng(inFolder("b.png"), 0, 4, {}));
    EXPECT_FALSE(ve::savePremultipliedPng(inFolder("no/such/folder/c.png"), 1, 1, {0, 0, 0, 255}));
    std::vector<uint8_t> none;
    EXPECT_FALSE(ve::savePremultipliedPngInPlace(inFolder("d.png"), 1, 1, none));
}

} // namespace
