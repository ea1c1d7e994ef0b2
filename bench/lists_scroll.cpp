// A grid of 1,000 cells (3 a row) scrolled by flings through the engine's
// dispatcher: the cost of one frame (the view's update, cell recycling, the
// visibility check, and the scene visited into the counting backend) and the
// heap allocations of those frames once the cells are reused. Measured over
// 600 frames; a new fling starts whenever the last one has stopped, turning
// round at either end of the list.
#include <benchmark/benchmark.h>

#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/Scene.h"
#include "widgets/SPCollectionView.h"
#include "widgets/SPCollectionViewCell.h"
#include "widgets/SPCollectionViewDelegate.h"

#include "bench/support/AllocationCounter.h"
#include "bench/support/BenchMain.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kCells = 1000;
constexpr int kFrames = 600;
constexpr ve::Size kScreen{450, 800};
constexpr ve::Size kCell{150, 80};
constexpr const char* kReuse = "tile";

// A tile whose colour follows its item (no text: the label's own rasterising
// would be measured instead of the list).
class Tile : public SPCollectionViewCell {
public:
    static Tile* create() { return ve::createObject<Tile>(); }
    void updateContent() override {
        SPCollectionViewCell::updateContent();
        if (!box_) {
            box_ = ve::Sprite::create();
            addChild(box_);
        }
        const ve::Size size = getContentSize();
        box_->setTextureRect(ve::Rect(0, 0, size.width - 4, size.height - 4));
        box_->setPosition(size.width * 0.5f, size.height * 0.5f);
        const int item = getItemIndex();
        box_->setColor({uint8_t(item * 37), uint8_t(item * 91), uint8_t(item * 13)});
    }

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    Tile() = default;

private:
    ve::Sprite* box_ = nullptr;  // a child
};

struct Grid : SPCollectionViewDelegate {
    int getNumberOfSections(SPCollectionView*) override { return 1; }
    int getNumberOfItems(SPCollectionView*, int) override { return kCells; }
    ve::Size getCellSize(SPCollectionView*, int, int) override { return kCell; }
    SPCollectionViewCell* getCellItem(SPCollectionView* view, int section, int item) override {
        SPCollectionViewCell* cell = view->dequeCellItem(section, item);
        if (!cell) cell = view->dequeueReusableCell(kReuse);
        if (!cell) {
            cell = Tile::create();
            cell->setReuseIdentifier(kReuse);
            ++made;
        }
        view->addCell(cell, section, item);
        return cell;
    }
    int made = 0;
};

// The grid on a full screen, built and run; Director::end() on destruction.
struct Stage {
    explicit Stage(bool recycle) {
        ve::Director* d = ve::Director::getInstance();
        d->setFrameSize(kScreen);
        ve::Scene* scene = ve::Scene::create();
        view = SPCollectionView::createWithSize(kScreen);
        view->setClippingEnabled(false);
        view->setPosition(kScreen.width * 0.5f, kScreen.height * 0.5f);
        view->setRecycleCells(recycle);
        view->setCollectionViewDelegate(&grid);
        scene->addChild(view);
        d->runWithScene(scene);
        view->reloadData();
        d->step(kFrame);
    }
    ~Stage() { ve::Director::getInstance()->end(); }

    // A flick of three quick moves: 1,600 points of inertia (the cap), towards
    // the far end of the list.
    void fling() {
        const float y = view->getContainer()->getPositionY();
        if (y >= view->getMaxBottom() - 1) down = false;
        if (y <= view->getMaxTop() + 1) down = true;
        ve::EventDispatcher* events = ve::Director::getInstance()->getEventDispatcher();
        const ve::Vec2 centre{kScreen.width * 0.5f, kScreen.height * 0.5f};
        const float step = down ? 40.0f : -40.0f;
        events->dispatchTouchBegan(0, centre);
        for (int i = 1; i <= 3; ++i) events->dispatchTouchMoved(0, centre + ve::Vec2(0, step * float(i)));
        events->dispatchTouchEnded(0, centre + ve::Vec2(0, step * 3));
        ++flings;
    }
    bool still() const { return view->getInertionPoint() == ve::Vec2(); }

    Grid grid;
    SPCollectionView* view = nullptr;  // held by the scene
    bool down = true;
    int flings = 0;
};

void scrollFrames(benchmark::State& state, bool recycle) {
    const unsigned long long beforeStage = bench::allocationCount();
    Stage stage(recycle);
    ve::NullRenderer renderer(kScreen);
    ve::Director* d = ve::Director::getInstance();
    d->setRenderer(&renderer);
    // One pass down the list and back, so that pools and lists have their
    // working size and every cell there will be has been made.
    for (int i = 0; i < 20000 && stage.flings < 40; ++i) {
        if (stage.still()) stage.fling();
        d->step(kFrame);
    }
    state.counters["allocs_building"] = double(bench::allocationCount() - beforeStage);

    unsigned long long inFrames = 0, inFlings = 0;
    const int flingsBefore = stage.flings;
    for (auto _ : state) {
        if (stage.still()) {
            const unsigned long long before = bench::allocationCount();
            stage.fling();
            inFlings += bench::allocationCount() - before;
        }
        const unsigned long long before = bench::allocationCount();
        d->step(kFrame);
        inFrames += bench::allocationCount() - before;
    }
    d->setRenderer(nullptr);
    const int flings = stage.flings - flingsBefore;
    state.counters["allocs_per_frame"] = double(inFrames) / double(state.iterations());
    state.counters["allocs_per_fling"] = flings ? double(inFlings) / double(flings) : 0.0;
    state.counters["flings"] = flings;
    state.counters["cells_alive"] = double(stage.view->getCells().size() + stage.view->getPooledCellCount());
    state.counters["cells_made"] = stage.grid.made;
}

// Only the cells on screen exist; the others are recycled as they scroll in.
void BM_GridFling_RecycledCells(benchmark::State& state) { scrollFrames(state, true); }
BENCHMARK(BM_GridFling_RecycledCells)->Iterations(kFrames)->Repetitions(5)->Unit(benchmark::kMicrosecond);

// Every item has its cell for good: what a short list of a screen does, for
// comparison.
void BM_GridFling_AllCells(benchmark::State& state) { scrollFrames(state, false); }
BENCHMARK(BM_GridFling_AllCells)->Iterations(kFrames)->Repetitions(5)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return bench::runInScratchFolder(argc, argv); }
