// Cost of one frame of 500 textured 64 × 64 sprites (one picture, so one batch)
// at 720 × 1280, plain, turned or tinted: drawn by the SDL software renderer
// into an off-screen surface (the headless screenshot path, no GPU), by SDL's
// OpenGL renderer off screen (Mesa's software OpenGL without a GPU; skipped
// where there is none), waited for until the picture is complete, and through
// the counting backend (scene walk, vertex generation and batching alone).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/base/Director.h"
#include "engine/base/Random.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

constexpr int kSprites = 500, kWidth = 720, kHeight = 1280, kSide = 64;

enum Look { Plain = 0, Rotated = 1, Tinted = 2 };

ve::Texture2D* picture() {
    std::vector<uint8_t> rgba(kSide * kSide * 4);
    for (int i = 0; i < kSide * kSide; ++i) {
        int x = i % kSide, y = i / kSide;
        uint8_t* p = &rgba[std::size_t(i) * 4];
        p[0] = uint8_t(x * 4), p[1] = uint8_t(y * 4), p[2] = 160, p[3] = (x + y) % 16 < 12 ? 255 : 96;
    }
    return ve::Texture2D::createWithPixels(kSide, kSide, std::move(rgba), false);
}

// A scene of kSprites sprites scattered over the frame; kept alive by the caller.
ve::Scene* scene(Look look) {
    ve::Director::getInstance()->setFrameSize({float(kWidth), float(kHeight)});
    ve::Director::getInstance()->setContentScaleFactor(1);
    ve::Random::seed(7);
    ve::Scene* s = ve::Scene::create();
    s->retain();
    ve::Texture2D* texture = picture();
    for (int i = 0; i < kSprites; ++i) {
        ve::Sprite* sprite = ve::Sprite::createWithTexture(texture);
        sprite->setPosition(ve::Random::realRange(0, kWidth), ve::Random::realRange(0, kHeight));
        if (look == Rotated) sprite->setRotation(ve::Random::realRange(0, 360));
        if (look == Tinted) {
            sprite->setColor({255, 200, 120});
            sprite->setOpacity(200);
        }
        s->addChild(sprite);
    }
    return s;
}

void frames(benchmark::State& state, ve::Renderer& renderer, ve::Scene* s) {
    auto* sdl = dynamic_cast<ve::SdlRenderer*>(&renderer);
    for (auto _ : state) {
        renderer.beginFrame({0, 0, 0, 255});
        s->visit(renderer, ve::AffineTransform::identity(), true);
        renderer.endFrame();
        if (sdl) sdl->finishDrawing();
    }
    state.counters["draw_calls"] = double(renderer.getDrawCalls());
    state.counters["sprites"] = kSprites;
}

const char* const kLookNames[] = {"plain", "rotated", "tinted+alpha"};

void pixels(benchmark::State& state, ve::PixelRenderer::Kind kind) {
    Look look = Look(state.range(0));
    state.SetLabel(std::string(kind == ve::PixelRenderer::Kind::OpenGL ? "SDL OpenGL renderer off screen"
                                                                         : "SDL software renderer, surface") +
                   ", 720x1280, " + kLookNames[look]);
    auto surface = ve::PixelRenderer::create(kind, kWidth, kHeight);
    if (!surface) {
        state.SkipWithError("this renderer cannot be made here");
        return;
    }
    // Every frame drawn whole: what drawing the sprites costs, not what a
    // frame that changes nothing costs (the software surface draws nothing
    // again then).
    surface->setRedrawsOnlyChanges(false);
    ve::Scene* s = scene(look);
    frames(state, *surface, s);
    s->release();
}

void SoftwareSurface(benchmark::State& state) { pixels(state, ve::PixelRenderer::Kind::Software); }
void OpenGLOffscreen(benchmark::State& state) { pixels(state, ve::PixelRenderer::Kind::OpenGL); }

void CountingBackend(benchmark::State& state) {
    Look look = Look(state.range(0));
    state.SetLabel(std::string("counting backend (no pixels), ") + kLookNames[look]);
    ve::NullRenderer renderer({float(kWidth), float(kHeight)});
    ve::Scene* s = scene(look);
    frames(state, renderer, s);
    s->release();
}

} // namespace

BENCHMARK(SoftwareSurface)->DenseRange(Plain, Tinted)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(OpenGLOffscreen)->DenseRange(Plain, Tinted)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(CountingBackend)->DenseRange(Plain, Tinted)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
