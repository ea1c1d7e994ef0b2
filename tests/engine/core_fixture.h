#pragma once
// Shared by the engine core tests: a renderer that records what the scene
// graph asks it to draw, and a fixture that checks every test frees what it made.
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/Director.h"
#include "engine/base/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "support/ServiceFixture.h"

namespace ve::coretest {

class RecordingRenderer : public Renderer {
public:
    struct Draw {
        Texture2D* texture;
        std::vector<Vertex> vertices;
        std::vector<uint16_t> indices;
        BlendMode blend;
        std::vector<Rect> clips;  // the clip stack at the time of the draw
    };

    void beginFrame(Color4B) override {
        draws.clear();
        ++frames;
    }
    void endFrame() override { EXPECT_TRUE(clips.empty()) << "clip stack not balanced at frame end"; }
    void drawTriangles(Texture2D* texture, const Vertex* vertices, std::size_t vertexCount, const uint16_t* indices,
                       std::size_t indexCount, BlendMode blend) override {
        for (std::size_t i = 0; i < indexCount; ++i) EXPECT_LT(indices[i], vertexCount) << "index out of range";
        draws.push_back({texture, {vertices, vertices + vertexCount}, {indices, indices + indexCount}, blend, clips});
    }
    void drawTriangleStrip(Texture2D*, const Vertex*, std::size_t, BlendMode) override { ADD_FAILURE(); }
    void pushClip(const Rect& worldRect) override { clips.push_back(worldRect); }
    void popClip() override {
        ASSERT_FALSE(clips.empty()) << "popClip without pushClip";
        clips.pop_back();
    }
    void pushTarget(RenderTexture*) override {}
    void popTarget() override {}
    std::size_t getDrawCalls() const override { return draws.size(); }

    std::vector<Draw> draws;
    std::vector<Rect> clips;
    int frames = 0;
};

// Fresh services (the engine's, or with the game's for tests above the
// engine) and a running scene per test; at the end the director releases
// everything and the live-object count must be back where it started.
template <class Services>
class SceneTest : public Services {
protected:
    void SetUp() override {
        Services::SetUp();
        AutoreleasePool::current().drain();
        baseline_ = Ref::liveCount();
        scene_ = Scene::create();
        director()->runWithScene(scene_);
    }
    void TearDown() override {
        director()->setRenderer(nullptr);
        director()->end();
        EXPECT_EQ(Ref::liveCount(), baseline_) << "objects leaked by the test";
        Services::TearDown();
    }

    static Director* director() { return Director::getInstance(); }
    static void step(int frames = 1, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < frames; ++i) director()->step(dt);
    }
    // Draws the running scene once into `renderer`.
    static void draw(RecordingRenderer& renderer) {
        director()->setRenderer(&renderer);
        director()->drawScene();
        director()->setRenderer(nullptr);
    }

    std::size_t baseline_ = 0;
    Scene* scene_ = nullptr;  // held by the director
};

using CoreTest = SceneTest<velvo_test::EngineServicesTest>;
using GameSceneTest = SceneTest<velvo_test::GameServicesTest>;

inline void expectNear(Vec2 actual, Vec2 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x of (" << actual.x << ", " << actual.y << ")";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y of (" << actual.x << ", " << actual.y << ")";
}

inline void expectNear(const Rect& actual, const Rect& expected, float tolerance = 1e-3f) {
    expectNear(actual.origin, expected.origin, tolerance);
    EXPECT_NEAR(actual.size.width, expected.size.width, tolerance);
    EXPECT_NEAR(actual.size.height, expected.size.height, tolerance);
}

} // namespace ve::coretest
