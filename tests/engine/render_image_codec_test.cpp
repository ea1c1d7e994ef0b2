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
    std::vector<uint8_t> straight(premultiplied.size());
    for (std::size_t i = 0; i < premultiplied.size(); i += 4)
        for (int k = 0; k < 4; ++k)
            straight[i + k] = k == 3 ? premultiplied[i + 3] : straightOf(premultiplied[i + k], premultiplied[i + 3]);

    // Saved from pixels kept as they were, and from pixels given up to be
    // made straight where they lie.
    std::vector<uint8_t> givenUp = premultiplied;
    const std::string kept = inFolder("kept.png"), inPlace = inFolder("in_place.png");
    ASSERT_TRUE(ve::savePremultipliedPng(kept, width, height, premultiplied));
    ASSERT_TRUE(ve::savePremultipliedPngInPlace(inPlace, width, height, givenUp));
    EXPECT_TRUE(givenUp == straight) << "pixels saved in place are left straight";
    for (const std::string& path : {kept, inPlace}) {
        DecodedImage decoded;
        std::string error;
        ASSERT_TRUE(ve::decodeImageFile(path, decoded, error)) << error;
        ASSERT_EQ(decoded.width, width);
        ASSERT_EQ(decoded.height, height);
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < straight.size(); ++i)
            if (decoded.rgba[i] != straight[i] && wrong++ < 5)
                ADD_FAILURE() << path << ": pixel " << i / 4 << " channel " << i % 4 << ": " << int(decoded.rgba[i])
                              << ", expected " << int(straight[i]);
        EXPECT_EQ(wrong, 0u) << path;
    }
}

TEST_F(ImageCodec, NothingToSaveIsAFailure) {
    const std::vector<uint8_t> tooFew(4 * 4 * 4 - 1);
    EXPECT_FALSE(ve::savePremultipliedPng(inFolder("a.png"), 4, 4, tooFew));
    EXPECT_FALSE(ve::savePremultipliedPng(inFolder("b.png"), 0, 4, {}));
    EXPECT_FALSE(ve::savePremultipliedPng(inFolder("no/such/folder/c.png"), 1, 1, {0, 0, 0, 255}));
    std::vector<uint8_t> none;
    EXPECT_FALSE(ve::savePremultipliedPngInPlace(inFolder("d.png"), 1, 1, none));
}

} // namespace
