// Screenshots are written with straight alpha: every premultiplied pixel,
// opaque or not, must come back from the file as its straight colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/ImageCodec.h"
#include "render_fixture.h"

namespace {

using ve::DecodedImage;

class ImageCodec : public render_test::RenderTest {};

uint8_t straightOf(uint8_t c, uint8_t a) {
    return a == 0 ? 0 : uint8_t(std::min(255u, (unsigned(c) * 255u + a / 2u) / a));
}

TEST_F(ImageCodec, SavedPixelsDecodeToTheirStraightColours) {
    // Every alpha across, then one translucent pixel more (an odd count, so the
    // last pixel has no partner); premultiplied channels from nothing up to
    // the alpha itself.
    const int width = 257, height = 17;
    std::vector<uint8_t> premultiplied(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t a = uint8_t(x < 256 ? x : 128);
            uint8_t* px = premultiplied.data() + (std::size_t(y) * width + x) * 4;
            px[0] = uint8_t(a * y / 16);
            px[1] = uint8_t(a * (16 - y) / 16);
            px[2] = uint8_t(a * ((x + y) % 17) / 16);
            px[3] = a;
        }
    const std::string path = inFolder("every_alpha.png");
    ASSERT_TRUE(ve::savePremultipliedPng(path, width, height, premultiplied));

    DecodedImage decoded;
    std::string error;
    ASSERT_TRUE(ve::decodeImageFile(path, decoded, error)) << error;
    ASSERT_EQ(decoded.width, width);
    ASSERT_EQ(decoded.height, height);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < premultiplied.size(); i += 4)
        for (int k = 0; k < 4; ++k) {
            const uint8_t want = k == 3 ? premultiplied[i + 3] : straightOf(premultiplied[i + k], premultiplied[i + 3]);
            if (decoded.rgba[i + k] != want && wrong++ < 5)
                ADD_FAILURE() << "pixel " << i / 4 << " channel " << k << ": " << int(decoded.rgba[i + k])
                              << ", expected " << int(want);
        }
    EXPECT_EQ(wrong, 0u);
}

TEST_F(ImageCodec, NothingToSaveIsAFailure) {
    const std::vector<uint8_t> tooFew(4 * 4 * 4 - 1);
    EXPECT_FALSE(ve::savePremultipliedPng(inFolder("a.png"), 4, 4, tooFew));
    EXPECT_FALSE(ve::savePremultipliedPng(inFolder("b.png"), 0, 4, {}));
    EXPECT_FALSE(ve::savePremultipliedPng(inFolder("no/such/folder/c.png"), 1, 1, {0, 0, 0, 255}));
}

} // namespace
