#pragma once
// Shared set-up for the rendering tests: a known director state, generated
// pictures and colour comparisons.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Director.h"
#include "engine/base/Ref.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Sprite.h"
#include "support/ServiceFixture.h"

namespace render_test {

// The colours the picture tests draw and probe with.
namespace colours {
constexpr ve::Color4B kBackground{20, 20, 20, 255};
constexpr ve::Color4B kRed{230, 30, 30, 255}, kGreen{30, 200, 60, 255}, kBlue{0, 0, 255, 255};
constexpr ve::Color4B kWhite{255, 255, 255, 255}, kMagenta{220, 0, 220, 255}, kCyan{0, 220, 220, 255};
constexpr ve::Color4B kOrange{250, 140, 0, 255}, kYellow{255, 230, 0, 255};
} // namespace colours

// A w × h picture of one straight-alpha colour.
inline ve::Texture2D* solidTexture(int w, int h, ve::Color4B c) {
    std::vector<uint8_t> rgba(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = c.r;
        rgba[i + 1] = c.g;
        rgba[i + 2] = c.b;
        rgba[i + 3] = c.a;
    }
    return ve::Texture2D::createWithPixels(w, h, std::move(rgba), false);
}

// `inner` with a border `border` pixels wide of colour `edge`.
inline ve::Texture2D* framedTexture(int size, int border, ve::Color4B edge, ve::Color4B inner) {
    std::vector<uint8_t> rgba(std::size_t(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            bool onEdge = x < border || y < border || x >= size - border || y >= size - border;
            ve::Color4B c = onEdge ? edge : inner;
            uint8_t* p = &rgba[(std::size_t(y) * size + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    return ve::Texture2D::createWithPixels(size, size, std::move(rgba), false);
}

// A clip over the `size` points from `bottomLeft` (in `parent`), added to it.
inline ve::ClippingNode* clipOver(ve::Node* parent, ve::Vec2 bottomLeft, ve::Size size) {
    ve::Sprite* stencil = ve::Sprite::create();
    stencil->setTextureRect(ve::Rect(ve::Vec2(), size));
    stencil->setAnchorPoint({0, 0});
    ve::ClippingNode* clip = ve::ClippingNode::create(stencil);
    clip->setPosition(bottomLeft);
    parent->addChild(clip);
    return clip;
}

inline ve::Color4B pixelOf(const std::vector<uint8_t>& rgba, int width, int x, int y) {
    const uint8_t* p = &rgba[(std::size_t(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

inline std::string describe(ve::Color4B c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}

inline ::testing::AssertionResult near(ve::Color4B actual, ve::Color4B expected, int tolerance) {
    auto off = [&](uint8_t a, uint8_t e) { return std::abs(int(a) - int(e)) > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b) ||
        off(actual.a, expected.a))
        return ::testing::AssertionFailure() << "got " << describe(actual) << ", expected " << describe(expected)
                                             << " within " << tolerance;
    return ::testing::AssertionSuccess();
}

// Fresh engine services with the director at a square design size mapped
// 1:1, no scene; everything made is released again afterwards.
class RenderTest : public velvo_test::EngineServicesTest {
protected:
    velvo_test::ServiceOptions serviceOptions() const override {
        velvo_test::ServiceOptions options;
        options.frameSize = {float(kSide), float(kSide)};
        return options;
    }
    static ve::Director* director() { return ve::Director::getInstance(); }
    static constexpr int kSide = 400;
};

} // namespace render_test
