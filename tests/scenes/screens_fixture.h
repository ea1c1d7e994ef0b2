#pragma once
// Shared by the screen tests: the widget tests' fresh process state (empty
// writable folder and store, the generated pack, silent audio, a running
// scene) plus a fresh shop record and a seeded shared generator, a screen of
// a chosen size, touches at a node's place and frames of the fixed clock.
// Every test ends with no missing picture unless it clears the misses itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/app_testing.h"
#include "core/SoundDirector.h"
#include "engine/base/Random.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/TextureCache.h"
#include "progression/ShopManager.h"
#include "widgets/SPButton.h"

namespace screens_test {

constexpr ve::Size kPortrait(450, 800);  // the window's size, 9:16
constexpr ve::Size kThreeByFour(600, 800);

class ScreenTest : public app_test::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        ve::FileUtils::getInstance()->clearMisses();
        ShopManager::getInstance()->setDelegate(nullptr);
        ShopManager::getInstance()->preload();
        SoundDirector::setSoundEffectsOn(true);
        ve::Random::seed(20240611);
    }

    void TearDown() override {
        EXPECT_EQ(ve::FileUtils::getInstance()->getMissCount(), 0u)
            << "missing: " << (ve::FileUtils::getInstance()->getMisses().empty()
                                   ? std::string()
                                   : ve::FileUtils::getInstance()->getMisses().front());
        ve::TextureCache::getInstance()->removeAllTextures();
        GameTest::TearDown();
    }

    // A fresh running scene on a window of `size` (points = pixels).
    void useScreen(ve::Size size) {
        // A main scene's refused time request answers through the game
        // thread's queue, which ending the director empties.
        velvo_test::drainHttpRequests();
        director()->end();
        director()->setFrameSize(size);
        scene = ve::Scene::create();
        director()->runWithScene(scene);
        step();
    }

    // Adds the screen to the running scene and lets one frame enter it.
    template <class T>
    T* show(T* layer, int z = 0) {
        EXPECT_NE(layer, nullptr);
        if (layer) scene->addChild(layer, z);
        step();
        return layer;
    }

    // The middle of the node's box in world points.
    static ve::Vec2 placeOf(const ve::Node* node) {
        const ve::Rect box = node->getBoundingBox();
        const ve::Vec2 middle(box.getMidX(), box.getMidY());
        return node->getParent() ? node->getParent()->convertToWorldSpace(middle) : middle;
    }
    static void tapOn(const ve::Node* node) { tap(placeOf(node)); }
    static void seconds(float s) { stepSeconds(s); }

    // A listener under every node that counts the touches that reach it.
    int* catchFallThrough() {
        auto* catcher = ve::EventListenerTouchOneByOne::create();
        catcher->setSwallowTouches(true);
        catcher->onTouchBegan = [this](ve::Touch*) { return ++fellThrough_, true; };
        events()->addEventListenerWithFixedPriority(catcher, 1);
        return &fellThrough_;
    }

    // The running scene drawn by the software renderer, saved beside the build
    // as "<name>.png" for a person to look at.
    std::unique_ptr<ve::SurfaceRenderer> render(const std::string& name = "") {
        const ve::Size size = director()->getFrameSize();
        auto surface = ve::SurfaceRenderer::create(int(size.width), int(size.height));
        if (!surface) return surface;
        director()->setClearColor(ve::Color4B(30, 30, 40, 255));
        ve::Renderer* previous = director()->getRenderer();
        director()->setRenderer(surface.get());
        director()->drawScene();
        director()->setRenderer(previous);
        if (!name.empty()) {
            const std::string folder = std::string(VELVO_BINARY_DIR) + "/screens/";
            std::filesystem::create_directories(folder);
            surface->saveToFile(folder + name + ".png");
        }
        return surface;
    }
    // A pixel at a world point (y up) of a rendered picture.
    static ve::Color4B pixelAt(const ve::SurfaceRenderer& surface, ve::Vec2 at) {
        return surface.pixelAt(int(at.x), surface.getPixelsHigh() - 1 - int(at.y));
    }

private:
    int fellThrough_ = 0;
};

inline void expectRectNear(const ve::Rect& actual, const ve::Rect& expected, float tolerance = 1e-3f) {
    app_test::expectNear(actual.origin, expected.origin, tolerance);
    EXPECT_NEAR(actual.size.width, expected.size.width, tolerance) << "width";
    EXPECT_NEAR(actual.size.height, expected.size.height, tolerance) << "height";
}

inline ::testing::AssertionResult near(ve::Color4B actual, ve::Color3B expected, int tolerance) {
    auto off = [&](int a, int e) { return a - e > tolerance || e - a > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b))
        return ::testing::AssertionFailure() << "got (" << int(actual.r) << ", " << int(actual.g) << ", "
                                             << int(actual.b) << "), expected (" << int(expected.r) << ", "
                                             << int(expected.g) << ", " << int(expected.b) << ") within " << tolerance;
    return ::testing::AssertionSuccess();
}

} // namespace screens_test
