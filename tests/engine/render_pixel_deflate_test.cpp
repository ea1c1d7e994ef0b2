// The screenshot packer's stream must inflate to exactly the rows it was
// given, each led by filter byte 0, for every shape of picture: flat colour,
// noise, repeats from above, runs longer than one deflate match, rows wider
// than the window, rows with a gap between them.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/render/PixelDeflate.h"

namespace {

using ve::adler32Of;
using ve::packPixelRowsZlib;
using ve::pixelRowsZlibBound;

struct Picture {
    std::string what;
    int width, height;
    std::size_t pitch;  // bytes from one row to the next, >= width * 4
    std::function<uint32_t(int x, int y)> pixel;
};

std::vector<uint8_t> bytesOf(const Picture& p) {
    std::vector<uint8_t> bytes(p.pitch * p.height, 0xEE);  // the gap between rows must not reach the stream
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint32_t v = p.pixel(x, y);
            std::memcpy(bytes.data() + p.pitch * y + std::size_t(x) * 4, &v, 4);
        }
    return bytes;
}

// What the stream must hold: each row led by a zero byte.
std::vector<uint8_t> expectedStream(const Picture& p, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> rows;
    for (int y = 0; y < p.height; ++y) {
        rows.push_back(0);
        rows.insert(rows.end(), bytes.begin() + p.pitch * y, bytes.begin() + p.pitch * y + std::size_t(p.width) * 4);
    }
    return rows;
}

uint32_t noise(int x, int y) {
    uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u;
    h ^= h >> 15;
    return h * 0xC2B2AE3Du;
}

std::vector<Picture> pictures() {
    return {
        {"one pixel", 1, 1, 4, [](int, int) { return 0x80402010u; }},
        {"flat colour, 720 x 1280", 720, 1280, 720 * 4, [](int, int) { return 0xFF336699u; }},
        {"noise", 97, 31, 97 * 4, noise},
        {"vertical stripes (repeats from above)", 333, 40, 333 * 4, [](int x, int) { return noise(x, 0); }},
        {"horizontal bands (repeats to the left)", 300, 50, 300 * 4, [](int, int y) { return noise(0, y / 3); }},
        {"runs of every length around one match", 260, 70, 260 * 4,
         [](int x, int y) { return x < y || x > 64 + y ? 0xFF000000u : noise(x, y); }},
        {"flat blocks in noise", 128, 128, 128 * 4,
         [](int x, int y) { return ((x / 16 + y / 16) % 2) ? 0xFFFFFFFFu : noise(x, y); }},
        {"rows with a gap between them", 50, 20, 50 * 4 + 12, [](int x, int y) { return (x + y) % 7 ? 0u : noise(x, y); }},
        {"rows as wide as the window allows", 8191, 3, 8191 * 4, [](int x, int) { return x % 100 ? 0xFF00FF00u : noise(x, 1); }},
        {"rows wider than the window", 8192, 3, 8192 * 4, [](int x, int) { return x % 100 ? 0xFF00FF00u : noise(x, 1); }},
    };
}

TEST(PixelDeflate, StreamsInflateToTheRowsTheyWereGiven) {
    for (const Picture& p : pictures()) {
        const std::vector<uint8_t> bytes = bytesOf(p);
        const std::vector<uint8_t> expected = expectedStream(p, bytes);
        // Room for the bound and a few more bytes that must stay untouched.
        const std::size_t bound = pixelRowsZlibBound(p.width, p.height);
        std::vector<uint8_t> stream(bound + 16, 0xAB);
        const std::size_t size = packPixelRowsZlib(bytes.data(), p.width, p.height, p.pitch, stream.data());
        ASSERT_LE(size, bound) << p.what;
        EXPECT_EQ(std::vector<uint8_t>(stream.begin() + bound, stream.end()), std::vector<uint8_t>(16, 0xAB))
            << p.what << ": written past the bound";
        // One byte more room than needed: a stream that holds more than the rows fails.
        std::vector<uint8_t> inflated(expected.size() + 1);
        uLongf inflatedSize = uLongf(inflated.size());
        ASSERT_EQ(uncompress(inflated.data(), &inflatedSize, stream.data(), uLong(size)), Z_OK) << p.what;
        inflated.resize(inflatedSize);
        EXPECT_TRUE(inflated == expected) << p.what << ": the stream inflates to other bytes";
    }
}

TEST(PixelDeflate, FlatColourAndRepeatsPackSmall) {
    // A packer that stopped finding repeats would still inflate correctly.
    struct Case {
        std::size_t picture;
        double mostPerPixelByte;
    } cases[] = {{1, 0.005}, {3, 0.05}, {4, 0.05}, {8, 0.05}, {9, 0.05}};
    const std::vector<Picture> all = pictures();
    for (const Case& c : cases) {
        const Picture& p = all[c.picture];
        std::vector<uint8_t> stream(pixelRowsZlibBound(p.width, p.height));
        const std::size_t size = packPixelRowsZlib(bytesOf(p).data(), p.width, p.height, p.pitch, stream.data());
        EXPECT_LT(double(size), c.mostPerPixelByte * p.width * p.height * 4) << p.what << ": " << size << " bytes";
    }
}

TEST(PixelDeflate, AdlerChecksumsAgreeWithZlibInAnyPieces) {
    std::mt19937 random(3);
    std::vector<uint8_t> bytes(200000);
    for (auto& b : bytes) b = uint8_t(random());
    std::vector<uint8_t> ones(70000, 0xFF);  // the largest sums
    for (const std::vector<uint8_t>* data : {&bytes, &ones})
        for (std::size_t size : {0u, 1u, 15u, 16u, 17u, 5551u, 5552u, 5553u, 5568u, 65535u, 70000u}) {
            const uLong want = adler32(adler32(0, nullptr, 0), data->data(), uInt(size));
            EXPECT_EQ(adler32Of(1, data->data(), size), want) << size << " bytes";
            // In pieces of uneven sizes, each continuing the last.
            uint32_t chained = 1;
            for (std::size_t at = 0, piece = 1; at < size; at += piece, piece = piece * 3 + 1)
                chained = adler32Of(chained, data->data() + at, std::min(piece, size - at));
            EXPECT_EQ(chained, want) << size << " bytes in pieces";
        }
}

} // namespace
