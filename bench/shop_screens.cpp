// The weapon shop over the menu of a real main scene, drawn each frame into
// the counting backend:
//   - opening it: the screen with all nine pages' cells built, and the frames
//     up to its opening (0.3 s later: dots, bottom buttons, the jump to the
//     selected gun's page), whole cost and heap allocations;
//   - a page turn: a finger swipe across the pages and the frames of the
//     glide until the page has settled, whole cost and allocations;
//   - one frame while a page scrolls (the finger dragging, then the glide),
//     against a frame of the plain menu measured first in the same run:
//     the target is at most 2 × the menu frame. Measured twice: drawn into
//     the null renderer (the scene's own work: updates, the visit, batching)
//     and into SDL's software renderer on a 450 × 800 surface (the pixels
//     too, as a headless frame costs; a phone draws them on its GPU).
// Times are the thread's CPU time.
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

#include "app/SpaceDirector.h"
#include "core/Game.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Random.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Scene.h"
#include "progression/ShopManager.h"
#include "scenes/GameScene.h"
#include "scenes/shop/ShopLayer.h"

#include "bench/support/AllocationCounter.h"
#include "bench/support/BenchMain.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr ve::Size kScreen{450, 800};
constexpr int kMenuFrames = 600;
constexpr int kOpeningFrames = 30;  // past the 0.3 s opening
constexpr int kGlideFrames = 40;    // a page glide takes 19
constexpr int kDragMoves = 8;
constexpr int kSettleFrames = 120;

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

ve::Director* director() { return ve::Director::getInstance(); }
void frame() { director()->step(kFrame); }

// A fresh main scene on the menu, drawn into the null renderer or SDL's
// software one; the store in the bench's scratch folder. Director::end() on
// destruction.
struct Menu {
    explicit Menu(bool software = false) {
        ve::FileUtils* files = ve::FileUtils::getInstance();
        files->setResourceRoots({VELVO_DEFAULT_RESOURCES});
        files->setSearchPaths({});
        ve::UserDefault::reset();
        ve::AudioEngine::setBackend(ve::AudioEngine::Backend::Silent);
        ve::AudioEngine::destroyInstance();
        SpaceDirector::destroyInstance();
        ShopManager::getInstance()->preload();
        Game::getInstance()->setDidShowLoading(true);
        ve::Random::seed(20240611);
        director()->setContentScaleFactor(1);
        director()->setFrameSize(kScreen);
        if (software) surface = ve::SurfaceRenderer::create(int(kScreen.width), int(kScreen.height));
        director()->setRenderer(surface ? static_cast<ve::Renderer*>(surface.get()) : &renderer);
        director()->runWithScene(GameScene::createScene());
        for (int i = 0; i < 60; ++i) frame();
        scene = GameScene::find(director()->getRunningScene());
    }
    ~Menu() {
        director()->setRenderer(nullptr);
        director()->end();
    }

    ShopLayer* open() {
        scene->didSelect_menu_shop();
        for (int i = 0; i < kOpeningFrames; ++i) frame();
        return scene->shopLayer();
    }
    void close() {
        scene->didSelect_back_shop();
        for (int i = 0; i < 60; ++i) frame();
    }

    ve::NullRenderer renderer{kScreen};
    std::unique_ptr<ve::SurfaceRenderer> surface;
    GameScene* scene = nullptr;
};

// A swipe across the pages, each move followed by a frame; `frames` after
// the lift. Towards later pages when `forward`.
void swipe(ShopLayer* shop, bool forward, int frames) {
    SPCollectionView* view = shop->getCollectionView();
    ve::Vec2 at = view->getParent()->convertToWorldSpace(view->getPosition());
    const float step = 0.045f * view->getContentSize().width * (forward ? -1 : 1);
    ve::EventDispatcher* events = director()->getEventDispatcher();
    events->dispatchTouchBegan(0, at);
    for (int i = 0; i < kDragMoves; ++i) {
        at.x += step;
        events->dispatchTouchMoved(0, at);
        frame();
    }
    events->dispatchTouchEnded(0, at);
    for (int i = 0; i < frames; ++i) frame();
}

// Between the first and the last page, back and forth.
struct Shuttle {
    bool forward = true;
    bool next(ShopLayer* shop) {
        const int index = shop->indexOfPage(shop->getCurrentPage());
        if (index >= int(shop->getPages().size()) - 1) forward = false;
        if (index <= 0) forward = true;
        return forward;
    }
};

void BM_OpenWeaponShop(benchmark::State& state) {
    Menu menu;
    unsigned long long allocations = 0;
    for (auto _ : state) {
        const unsigned long long before = bench::allocationCount();
        ShopLayer* shop = menu.open();
        allocations += bench::allocationCount() - before;
        if (!shop || !shop->isOpened()) state.SkipWithError("the shop did not open");
        state.PauseTiming();
        menu.close();
        state.ResumeTiming();
    }
    state.counters["allocs_per_open"] = double(allocations) / double(state.iterations());
}
BENCHMARK(BM_OpenWeaponShop)->Iterations(20)->Repetitions(3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_ShopPageTurn(benchmark::State& state) {
    Menu menu;
    ShopLayer* shop = menu.open();
    Shuttle shuttle;
    unsigned long long allocations = 0;
    int turned = 0;
    for (auto _ : state) {
        const int page = shop->getCurrentPage();
        const unsigned long long before = bench::allocationCount();
        swipe(shop, shuttle.next(shop), kGlideFrames);
        allocations += bench::allocationCount() - before;
        turned += shop->getCurrentPage() != page;
    }
    state.counters["allocs_per_turn"] = double(allocations) / double(state.iterations());
    state.counters["pages_turned"] = turned;
}
BENCHMARK(BM_ShopPageTurn)->Iterations(40)->Repetitions(3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void scrollFrames(benchmark::State& state, bool software) {
    Menu menu(software);
    if (software && !menu.surface) {
        state.SkipWithError("no software renderer");
        return;
    }
    double menuSeconds = 0;
    const unsigned long long menuBefore = bench::allocationCount();
    for (int i = 0; i < kMenuFrames; ++i) {
        const double start = threadSeconds();
        frame();
        menuSeconds += threadSeconds() - start;
    }
    state.counters["allocs_per_menu_frame"] = double(bench::allocationCount() - menuBefore) / kMenuFrames;
    auto countDraws = [&](const char* calls, const char* triangles) {
        if (software) return;
        std::size_t all = 0;
        for (const auto& call : menu.renderer.getCalls()) all += call.triangles;
        state.counters[calls] = double(menu.renderer.getCalls().size());
        state.counters[triangles] = double(all);
    };
    countDraws("menu_calls", "menu_triangles");
    ShopLayer* shop = menu.open();
    for (int i = 0; i < kSettleFrames; ++i) frame();  // the items' pop-in is over
    const unsigned long long stillBefore = bench::allocationCount();
    for (int i = 0; i < kSettleFrames; ++i) frame();
    state.counters["allocs_per_still_frame"] = double(bench::allocationCount() - stillBefore) / kSettleFrames;
    SPCollectionView* view = shop->getCollectionView();
    ve::EventDispatcher* events = director()->getEventDispatcher();
    Shuttle shuttle;
    ve::Vec2 at;
    float step = 0;
    int phase = 0;
    double shopSeconds = 0;
    unsigned long long allocations = 0;
    for (auto _ : state) {
        // One frame of a swipe: touch, eight moves, the lift and the glide.
        const double start = threadSeconds();
        const unsigned long long before = bench::allocationCount();
        if (phase == 0) {
            at = view->getParent()->convertToWorldSpace(view->getPosition());
            step = 0.045f * view->getContentSize().width * (shuttle.next(shop) ? -1 : 1);
            events->dispatchTouchBegan(0, at);
        } else if (phase <= kDragMoves) {
            at.x += step;
            events->dispatchTouchMoved(0, at);
        } else if (phase == kDragMoves + 1) {
            events->dispatchTouchEnded(0, at);
        }
        frame();
        allocations += bench::allocationCount() - before;
        shopSeconds += threadSeconds() - start;
        phase = (phase + 1) % (kDragMoves + 2 + 20);
    }
    countDraws("shop_calls", "shop_triangles");
    const double menuFrame = menuSeconds / kMenuFrames;
    const double shopFrame = shopSeconds / double(state.iterations());
    state.counters["menu_frame_us"] = menuFrame * 1e6;
    state.counters["scroll_frame_us"] = shopFrame * 1e6;
    state.counters["vs_menu_frame"] = shopFrame / menuFrame;
    state.counters["allocs_per_frame"] = double(allocations) / double(state.iterations());
}

void BM_ShopScrollFrame_NullRenderer(benchmark::State& state) { scrollFrames(state, false); }
BENCHMARK(BM_ShopScrollFrame_NullRenderer)->Iterations(3000)->Repetitions(3)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_ShopScrollFrame_SoftwareRenderer(benchmark::State& state) { scrollFrames(state, true); }
BENCHMARK(BM_ShopScrollFrame_SoftwareRenderer)->Iterations(300)->Repetitions(3)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv) { return bench::runInScratchFolder(argc, argv); }
