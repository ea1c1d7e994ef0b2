// Cost of one engine frame with 1,000 sprites each running a move / fade /
// scale sequence, plus per-node updates and interval timers, and the heap
// allocations a steady frame makes (counted by replacing global operator new).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

#include "bench/support/AllocationCounter.h"
#include "bench/support/BenchMain.h"

namespace {

using namespace ve;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kSprites = 1000;
constexpr int kTimers = 50;

class Mover : public Sprite {
public:
    static Mover* create() { return createObject<Mover>(); }
    void update(float dt) override { elapsed_ += dt; }

private:
    float elapsed_ = 0;
};

// Builds the scene, runs it and steps past the first frames (pool drained,
// every list at its working size); Director::end() on destruction.
struct Stage {
    Stage() {
        Director* d = Director::getInstance();
        Scene* scene = Scene::create();
        for (int i = 0; i < kSprites; ++i) {
            Mover* s = Mover::create();
            s->setTextureRect(Rect(0, 0, 16, 16));
            s->setPosition(float(i % 40) * 11, float(i / 40) * 30);
            s->setColor({uint8_t(i), 128, 200});
            // Out of phase so that the sequences switch children on different frames.
            s->runAction(RepeatForever::create(Sequence::create({
                DelayTime::create(float(i % 17) * kFrame),
                MoveBy::create(0.5f, Vec2(20, 10)),
                FadeTo::create(0.25f, 100),
                ScaleTo::create(0.25f, 1.5f),
                MoveBy::create(0.5f, Vec2(-20, -10)),
                FadeTo::create(0.25f, 255),
                ScaleTo::create(0.25f, 1.0f),
            })));
            s->scheduleUpdate();
            if (i < kTimers) s->schedule([s](float) { s->setRotation(s->getRotation() + 1); }, 0.1f, "spin");
            scene->addChild(s, i % 3);
        }
        d->runWithScene(scene);
        for (int i = 0; i < 240; ++i) d->step(kFrame);
    }
    ~Stage() { Director::getInstance()->end(); }
};

void stepFrames(benchmark::State& state, Renderer* renderer) {
    const unsigned long long beforeStage = bench::allocationCount();
    Stage stage;
    // Building allocates plenty; shown so that a zero below is seen to be a count.
    state.counters["allocs_building"] = double(bench::allocationCount() - beforeStage);
    Director* d = Director::getInstance();
    d->setRenderer(renderer);
    d->step(kFrame);
    const unsigned long long before = bench::allocationCount();
    for (auto _ : state) d->step(kFrame);
    const unsigned long long allocations = bench::allocationCount() - before;
    d->setRenderer(nullptr);
    state.counters["allocs_per_frame"] = double(allocations) / double(state.iterations());
    state.counters["sprites"] = kSprites;
}

// Actions, scheduler and pool only: what a headless simulation pays.
void BM_EngineFrame_NoRenderer(benchmark::State& state) { stepFrames(state, nullptr); }
BENCHMARK(BM_EngineFrame_NoRenderer)->Unit(benchmark::kMicrosecond);

// The same plus visiting the scene into the counting backend (transforms,
// quads, batching), without pixels.
void BM_EngineFrame_CountingRenderer(benchmark::State& state) {
    NullRenderer renderer(Size(450, 800));
    stepFrames(state, &renderer);
}
BENCHMARK(BM_EngineFrame_CountingRenderer)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return bench::runInScratchFolder(argc, argv); }
