// The collection view's layout, selection, visibility, paging and reloads,
// driven through the engine's dispatcher on the fixed frame clock.
#include "collection_fixture.h"
#include "widgets/SPPerspectiveDelegate.h"
#include "widgets/ScreenInches.h"

namespace collection_test {
namespace {

using app_test::expectNear;

TEST_F(CollectionTest, AGridPutsAsManyCellsInARowAsFitAndItsRowsSetTheContainerHeight) {
    // 300 wide, 100 x 50 cells, 7 items, gaps 10 before and 20 after: 3 per
    // row, 3 rows, max(150 + 30, view height) high.
    struct Case {
        float viewHeight, containerHeight;
    } cases[] = {{100, 180}, {400, 400}};
    for (const Case& c : cases) {
        data.sections = {{7, {100, 50}, 10, 20}};
        SPCollectionView* view = makeView(SPSCROLLVIEW::VERTICAL, {300, c.viewHeight});
        view->reloadData();
        EXPECT_FLOAT_EQ(view->getContainer()->getContentSize().height, c.containerHeight);
        EXPECT_FLOAT_EQ(view->getContainerSizeByData(), c.containerHeight);
        ASSERT_EQ(view->getCells().size(), 7u);
        for (int i = 0; i < 7; ++i) {
            SPCollectionViewCell* cell = view->getCellAt(0, i);
            ASSERT_NE(cell, nullptr) << "item " << i;
            // Item 4 in the low view: column 1, row 1, so x = 150 and y = 180 - 10 - 25 - 50 = 95.
            // Heights count from the container's top, so in the taller container the same cells
            // stand 220 higher.
            expectNear(cell->getPosition(), {50 + 100.0f * (i % 3), c.containerHeight - 10 - 25 - 50.0f * (i / 3)});
            EXPECT_EQ(cell->getItemsInSection(), 7);
            EXPECT_EQ(cell->getContentSize(), ve::Size(100, 50));
        }
        EXPECT_TRUE(view->getCellAt(0, 0)->isFirstInSection());
        EXPECT_TRUE(view->getCellAt(0, 6)->isLastInSection());
        EXPECT_FALSE(view->getCellAt(0, 3)->isLastInSection());
        view->removeFromParent();
    }
}

TEST_F(CollectionTest, ACellAloneInItsRowIsCentred) {
    struct Case {
        ve::Size cell;
        float containerHeight;  // 10 items
    } cases[] = {
        {{300, 50}, 500},
        {{200, 50}, 500},  // only one fits
        {{400, 60}, 600},  // wider than the view: still one a row
    };
    // Ten items, one a row, give ten rows, 500 or 600 high. 300 / 400 rounds down to no cell at
    // all, so the count per row has to be held at one or more; that cell then reaches 50 past the
    // view on both sides.
    for (const Case& c : cases) {
        data.sections = {{10, c.cell}};
        SPCollectionView* view = makeView(SPSCROLLVIEW::VERTICAL);
        view->reloadData();
        EXPECT_FLOAT_EQ(view->getContainer()->getContentSize().height, c.containerHeight) << c.cell.width;
        for (const auto& cell : view->getCells()) EXPECT_FLOAT_EQ(cell->getPositionX(), 150) << c.cell.width;
        view->removeFromParent();
    }
}

TEST_F(CollectionTest, SectionsStackWithTheirGapsAndHeaders) {
    data.sections = {{2, {150, 40}, 5, 0}, {3, {100, 30}, 0, 10, {300, 20}}};
    SPCollectionView* view = makeView(SPSCROLLVIEW::VERTICAL, {300, 100});
    view->reloadData();
    // 5 + 40 | header 20 + 30 + 10 = 105 high.
    const float top = 105;
    EXPECT_FLOAT_EQ(view->getContainer()->getContentSize().height, top);
    expectNear(view->getCellAt(0, 0)->getPosition(), {75, top - 5 - 20});
    expectNear(view->getCellAt(0, 1)->getPosition(), {225, top - 5 - 20});
    ASSERT_EQ(view->getSectionsBefore().size(), 1u);
    expectNear(view->getSectionsBefore()[0]->getPosition(), {150, top - 45 - 10});
    // 105 - 45 for the first section, - 20 for the header, - 15 for half a cell gives y 25; the
    // third cell of 100 has its centre at x 250.
    expectNear(view->getCellAt(1, 2)->getPosition(), {250, top - 45 - 20 - 15});
    EXPECT_EQ(view->getCellAt(1, 2)->getSectionIndex(), 1);
}

// Each page is a section with a single cell as large as the view, so a page is found by its
// section index. One page and the header before the next take 300 + 15 = 315 points, the stride
// used in the tests.
class PagedStrip : public CollectionTest {
protected:
    void SetUp() override {
        CollectionTest::SetUp();
        // Four full-size pages; a header 5% of the view wide before all but the first.
        const SectionRow page{1, {300, 400}};
        SectionRow headed = page;
        headed.header = {15, 400};
        data.sections = {page, headed, headed, headed};
        view = makeView(SPSCROLLVIEW::HORIZONTAL);
        view->setPaging(true);
        view->reloadData();
        step();
    }
    SPCollectionViewCell* page(int i) const { return view->getCellAt(i, 0); }
    int pageNow() const { return view->getPageNow() ? view->getPageNow()->getSectionIndex() : -1; }
    // Container x that shows page i in the middle.
    static float shows(int i) { return -315.0f * float(i); }

    SPCollectionView* view = nullptr;
};

TEST_F(PagedStrip, PagesLieSideBySideWithTheHeadersAsGaps) {
    EXPECT_FLOAT_EQ(view->getContainer()->getContentSize().width, 4 * 300 + 3 * 15);
    for (int i = 0; i < 4; ++i) expectNear(page(i)->getPosition(), {150 + 315.0f * i, 200});
    ASSERT_EQ(view->getSectionsBefore().size(), 3u);
    for (int i = 0; i < 3; ++i) expectNear(view->getSectionsBefore()[i]->getPosition(), {307.5f + 315.0f * i, 200});
}

TEST_F(PagedStrip, ASwipeTurnsOnePageOnlyWhenQuickAndLongEnoughAlongTheStrip) {
    const float inch = screenInchesToPoints(1);
    // Read together, the rows put the time limit between 0.3 and 0.5 seconds and the least length
    // between 0.1 and 0.2 inch; the last row shows that movement across the strip doesn't count.
    struct Case {
        const char* what;
        ve::Vec2 by;
        int frames;
        int lands;  // from page 1
    } cases[] = {
        {"0.2 inch left in 0.3 s", {-0.2f * inch, 0}, 18, 2},
        {"0.2 inch left in 0.5 s", {-0.2f * inch, 0}, 30, 1},
        {"0.1 inch left, quick", {-0.1f * inch, 0}, 6, 1},
        {"0.2 inch right, quick", {0.2f * inch, 0}, 6, 0},
        {"0.2 inch upwards, quick", {0, 0.2f * inch}, 6, 1},
    };
    for (const Case& c : cases) {
        // The second argument, true, places the page at once. Clearing the push keeps the previous
        // swipe from carrying on into this case.
        view->set_next_page(page(1), true);
        view->setInertionPoint({});
        step();
        ASSERT_EQ(pageNow(), 1);
        press(kCentre);
        drag(c.by, c.frames, 1);
        lift();
        step(60);
        EXPECT_EQ(pageNow(), c.lands) << c.what;
        EXPECT_NEAR(containerPosition(view).x, shows(c.lands), 0.01f) << c.what;
    }
}

TEST_F(PagedStrip, APageMoveTakesNineteenFramesAndIsAnnounced) {
    view->set_next_page(page(0), true);
    view->set_next_page(page(2), false);
    EXPECT_EQ(data.pageStarts, std::vector<int>{2});
    int frames = 0;
    // Waits for the announced stop, not for a position; the cap of 100 ends the loop if none
    // comes.
    while (data.pageStops.empty() && frames < 100) {
        step();
        ++frames;
    }
    EXPECT_EQ(frames, 19);
    EXPECT_EQ(data.pageStops, std::vector<int>{2});
    EXPECT_FLOAT_EQ(containerPosition(view).x, shows(2));
    EXPECT_EQ(view->getNextPage(), nullptr);
}

TEST_F(PagedStrip, ASwipeLeftOnTheLastPageKeepsIt) {
    view->set_next_page(page(3), true);
    step();
    EXPECT_FLOAT_EQ(containerPosition(view).x, shows(3));
    press(kCentre);
    drag({-0.2f * screenInchesToPoints(1), 0}, 6, 1);
    lift();
    // Read before another frame runs: with no page to go to, the stop is announced by the time the
    // finger has lifted.
    EXPECT_EQ(data.pageStops, std::vector<int>{3});
    step(300);
    EXPECT_EQ(pageNow(), 3);
    EXPECT_NEAR(containerPosition(view).x, shows(3), 0.01f);
}

TEST_F(PagedStrip, ANotchOfTheWheelTurnsOnePage) {
    view->set_next_page(page(0), true);
    events()->dispatchMouseWheel(kCentre, {0, -1});
    // 20 frames just cover a move of 19, so the next notch meets a view at rest.
    step(20);
    EXPECT_EQ(pageNow(), 1);
    events()->dispatchMouseWheel(kCentre, {0, 1});
    step(20);
    EXPECT_EQ(pageNow(), 0);
    EXPECT_FLOAT_EQ(containerPosition(view).x, shows(0));
}

class List : public CollectionTest {
protected:
    // `items` cells of 300 x 50 in a vertical view; item i is centred at
    // world y 575 - 50 i while the list is at the top.
    SPCollectionView* makeList(int items) {
        data.sections = {{items, {300, 50}}};
        SPCollectionView* view = makeView(SPSCROLLVIEW::VERTICAL);
        view->reloadData();
        step();
        return view;
    }
    static ve::Vec2 itemAt(int i) { return {225, 575.0f - 50.0f * float(i)}; }
};

TEST_F(List, AFingerWanderingMoreThanATapRadiusCancelsTheCellsSelection) {
    SPCollectionView* view = makeList(5);
    view->setScaleCellonTouch(true);
    SPCollectionViewCell* cell = view->getCellAt(0, 1);
    struct Case {
        float wander;  // the tap radius is 2.5% of 450 = 11.25
        bool selects;
    } cases[] = {{10, true}, {12, false}, {-11, true}, {-12, false}};
    // 10 and 12 lie on either side of 11.25, and both directions are tried. The list of selections
    // is emptied first, since it would otherwise grow from case to case.
    for (const Case& c : cases) {
        data.selected.clear();
        press(itemAt(1));
        EXPECT_FLOAT_EQ(cell->getScale(), 0.95f);
        drag({c.wander, 0}, 2);
        EXPECT_FLOAT_EQ(cell->getScale(), c.selects ? 0.95f : 1.0f) << c.wander;
        lift();
        EXPECT_EQ(data.selected, c.selects ? std::vector<int>{1} : std::vector<int>{}) << c.wander;
        // No frame is stepped here between the lift and this check: the default release restores
        // the scale at once, unlike the elastic one.
        EXPECT_FLOAT_EQ(cell->getScale(), 1.0f);
    }
}

TEST_F(List, TheElasticReleaseSpringsTheCellBackOverHalfASecond) {
    SPCollectionView* view = makeList(5);
    view->setScaleCellonTouch(true);
    view->setCell_select_effect(CELL_SELECT_EFFECT_ELASTIC);
    SPCollectionViewCell* cell = view->getCellAt(0, 0);
    press(itemAt(0));
    EXPECT_FLOAT_EQ(cell->getScale(), 0.95f);
    lift();
    EXPECT_FLOAT_EQ(cell->getScale(), 0.95f) << "the release has only begun";
    step(15);
    // 15 frames are 0.25 seconds, half way. An elastic curve can pass 1 and swing back, so the
    // check asks only that the scale has left 0.95.
    EXPECT_NE(cell->getScale(), 0.95f);
    step(20);
    EXPECT_FLOAT_EQ(cell->getScale(), 1.0f);
    EXPECT_EQ(data.selected, std::vector<int>{0});

    // A cell that refuses the scaling stays as it is.
    cell->setForceDisableScaleOnTouch(true);
    press(itemAt(0));
    EXPECT_FLOAT_EQ(cell->getScale(), 1.0f);
    lift();
}

TEST_F(List, ReloadingDuringADragFinishesTheDragFirst) {
    SPCollectionView* view = makeList(40);
    press(itemAt(3));
    drag({0, 30}, 3);
    const float push = view->getInertionPoint().y;
    const int made = data.made;
    view->reloadData();
    EXPECT_FALSE(view->getIsTouching());
    EXPECT_EQ(view->getPreviousTouch(), nullptr);
    // The reload treats the drag as if the finger had lifted and multiplies its push by 20.
    EXPECT_NEAR(view->getInertionPoint().y, push * 20, 1e-3f) << "released as a flick";
    EXPECT_EQ(data.made, made + 40) << "every cell made again";
    // Taken after the reload, so that what the old finger does next is all that this comparison
    // judges.
    const ve::Vec2 control = view->getControlNode()->getPosition();
    drag({0, 100}, 5);
    lift();
    EXPECT_EQ(view->getControlNode()->getPosition(), control) << "the old finger moves nothing";
    EXPECT_TRUE(data.selected.empty());

    // A finger resting on a cell is not taken for a tap.
    step(120);
    // The frames just run let the flick die out first; a list still moving could leave the top
    // again, and itemAt would then miss its item.
    view->scrollToTop();
    step();
    press(itemAt(2));
    view->reloadData();
    lift();
    EXPECT_TRUE(data.selected.empty());
    tap(itemAt(2));
    EXPECT_EQ(data.selected, std::vector<int>{2});
}

TEST_F(List, ADelegateMayReloadFromTheTapItself) {
    SPCollectionView* view = makeList(5);
    data.reloadOnSelect = true;
    // The delegate reloads from inside its own call, which replaces the tapped cell while its tap
    // is still being handled. 5 cells made by makeList and 5 by this reload give 10.
    tap(itemAt(4));
    EXPECT_EQ(data.selected, std::vector<int>{4});
    EXPECT_EQ(data.made, 10);
    EXPECT_EQ(view->getCells().size(), 5u);
    tap(itemAt(0));
    EXPECT_EQ(data.selected, (std::vector<int>{4, 0}));
}

TEST_F(List, CellsOffTheScreenAreHiddenAndReportedAsTheListMoves) {
    SPCollectionView* view = makeList(30);
    step(2);
    // Items 0..12 meet the screen (item 12's box ends on its bottom edge).
    std::vector<int> offScreen;
    for (int i = 13; i < 30; ++i) offScreen.push_back(i);
    EXPECT_EQ(data.hidden, offScreen);
    EXPECT_TRUE(data.shown.empty()) << "cells start shown";

    // Emptied so that the next comparison hears only of this move; items 5..12 stay on the screen
    // and appear in neither list.
    data.hidden.clear();
    // 900 is the view's 400 and 500 of scrolling, or ten rows: item 10 reaches the view's top, and
    // the 200 points of screen above it hold items 6..9 and the edge of item 5.
    view->scrollToHeight(900);  // 500 up: items 5..22 meet the screen
    step(2);
    EXPECT_EQ(data.shown, (std::vector<int>{13, 14, 15, 16, 17, 18, 19, 20, 21, 22}));
    EXPECT_EQ(data.hidden, (std::vector<int>{0, 1, 2, 3, 4}));
    for (const auto& cell : view->getCells()) {
        const int i = cell->getItemIndex();
        EXPECT_EQ(cell->isVisible(), i >= 5 && i <= 22) << "item " << i;
    }
}

TEST_F(List, WithoutAutomaticVisibilityEveryCellIsShownAndReported) {
    data.sections = {{30, {300, 50}}};
    SPCollectionView* view = makeView(SPSCROLLVIEW::VERTICAL);
    // Set before the reload, so that the cells are made under this mode. All 30 are reported as
    // shown, where automatic visibility reports changes alone.
    view->setCellsAutoVisibility(false);
    view->reloadData();
    step(5);
    EXPECT_EQ(data.shown.size(), 30u);
    EXPECT_TRUE(data.hidden.empty());
}

TEST_F(List, AnInteractiveSpriteInACellHearsFocusAndATap) {
    SPCollectionView* view = makeList(3);
    view->setInteligentSpritesDelegate(&data);
    ve::Sprite* badge = ve::Sprite::create();
    badge->setTextureRect(ve::Rect(0, 0, 20, 20));
    badge->setPosition(150, 25);
    view->getCellAt(0, 0)->addChild(badge);
    view->addInteligentSprite(badge);
    view->addInteligentSprite(badge);
    EXPECT_EQ(view->getInteligentSprites().size(), 1u);

    tap(itemAt(0));
    EXPECT_EQ(data.sprites, "focus loose select ");
    data.sprites.clear();
    press(itemAt(0));
    drag({20, 0}, 2);
    lift();
    // 20 points over two frames: the first move ends at the badge's edge, inside the radius of
    // 11.25, and gives focus again; the second is off both. The lift then adds no select.
    EXPECT_EQ(data.sprites, "focus focus loose ") << "on it and within the radius, then off";
    data.sprites.clear();
    tap(itemAt(0) + ve::Vec2(40, 0));  // on the cell, not the badge
    EXPECT_EQ(data.sprites, "");
}

TEST_F(List, AKeepingReloadHandsOnlyTheNewCellsToItsCallBack) {
    SPCollectionView* view = makeList(3);
    // Holding references keeps the old cells alive, so a new cell can't be given an old one's
    // address. Without that, the pointer comparison at the end would prove nothing.
    const std::vector<ve::RefPtr<SPCollectionViewCell>> before = {view->getCellAt(0, 0), view->getCellAt(0, 1),
                                                                  view->getCellAt(0, 2)};
    data.sections[0].items = 5;
    std::vector<int> fresh;
    view->reloadData(true, [&fresh](std::vector<SPCollectionViewCell*> cells) {
        for (SPCollectionViewCell* cell : cells) fresh.push_back(cell->getItemIndex());
    });
    EXPECT_EQ(fresh, (std::vector<int>{3, 4}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(view->getCellAt(0, i), before[i].get()) << "item " << i;
    EXPECT_EQ(view->getCells().size(), 5u);

    // An ordinary reload with a call-back hears every cell, all of them new.
    std::size_t all = 0;
    view->reloadData(false, [&all](std::vector<SPCollectionViewCell*> cells) { all = cells.size(); });
    EXPECT_EQ(all, 5u);
    EXPECT_NE(view->getCellAt(0, 0), before[0].get());
}

TEST_F(List, WithoutADelegateAReloadLogsAndChangesNothing) {
    SPCollectionView* view = makeView(SPSCROLLVIEW::VERTICAL);
    view->setCollectionViewDelegate(nullptr);
    velvo_test::LogCapture log;
    view->reloadData();
    EXPECT_FLOAT_EQ(view->getContainerSizeByData(), 400);
    EXPECT_EQ(log.countContaining("delegate [_collectionViewDelegate == NULL] not assigned to controller"), 2u);
    EXPECT_TRUE(view->getCells().empty());
}

TEST_F(List, AnimatedDeletionGlidesTheLaterCellsBackThenReloads) {
    SPCollectionView* view = makeList(4);
    // The references let both cells be looked at after the view has dropped them.
    const ve::RefPtr<SPCollectionViewCell> doomed(view->getCellAt(0, 1)), later(view->getCellAt(0, 2));
    bool done = false;
    // The data source must already have the smaller count, because the reload that ends the
    // animation asks it again.
    data.sections[0].items = 3;
    view->deleteCellAtIndex(0, 1, true, [&done] { done = true; });
    // Touches are off from the call until the animation is over, and the later cell takes its new
    // index at once, before it has moved.
    EXPECT_FALSE(view->getTouchEnabled());
    EXPECT_EQ(later->getItemIndex(), 1);
    // 20 frames are 0.33 seconds: past the shrinking of 0.25, short of the glide's end. The 30
    // after that make 0.83 in all.
    step(20);
    EXPECT_EQ(doomed->getParent(), nullptr) << "shrunk away after 0.25 s";
    EXPECT_NE(later->getParent(), nullptr) << "still gliding";
    EXPECT_FALSE(done);
    step(30);
    EXPECT_TRUE(done);
    EXPECT_TRUE(view->getTouchEnabled());
    EXPECT_EQ(view->getCells().size(), 3u);
    expectNear(view->getCellAt(0, 1)->getPosition(), {150, 400 - 75});
}

TEST_F(List, AnAnimatedInsertionGrowsTheNewCellAndGlidesTheLaterOnes) {
    SPCollectionView* view = makeList(3);
    const ve::Vec2 oldSecond = view->getCellAt(0, 1)->getPosition();
    data.sections[0].items = 4;
    bool done = false;
    view->addNewCellAtIndex(0, 1, true, [&done] { done = true; });
    EXPECT_FLOAT_EQ(view->getCellAt(0, 1)->getScale(), 0);
    // Item 2 stands for the former item 1: it begins at that item's old place, 400 - 75, then
    // glides one row down to 400 - 125.
    SPCollectionViewCell* moved = view->getCellAt(0, 2);
    expectNear(moved->getPosition(), oldSecond);
    step(45);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(view->getCellAt(0, 1)->getScale(), 1);
    expectNear(moved->getPosition(), {150, 400 - 125});
}

TEST_F(List, PerspectiveShrinksCellsByTheirDistanceFromTheCentre) {
    SPCollectionView* view = makeList(8);
    view->setPerspectiveEnabled(true);
    step();
    // Item 4 stands 25 below the centre (offset -0.125), item 0 175 above (0.875).
    EXPECT_NEAR(view->getCellAt(0, 4)->getScale(), 1 - 0.15f * 0.125f, 1e-4f);
    EXPECT_NEAR(view->getCellAt(0, 0)->getScale(), 1 - 0.15f * 0.875f, 1e-4f);
    // The delegate gets the offset with its sign, positive above the centre, so the two cells end
    // up with different scales.
    struct Flat : SPPerspectiveDelegate {
        float getPerspectiveScale(SPCollectionView*, SPCollectionViewCell*, float offset) override {
            return offset > 0 ? 0.5f : 2.0f;
        }
    } flat;
    view->setPerspectiveDelegate(&flat);
    step();
    EXPECT_FLOAT_EQ(view->getCellAt(0, 0)->getScale(), 0.5f);
    EXPECT_FLOAT_EQ(view->getCellAt(0, 4)->getScale(), 2.0f);
    // flat lives only in this test's body, while the view stays in the scene; unset, the view
    // keeps no pointer to it.
    view->setPerspectiveDelegate(nullptr);
}

TEST_F(List, ScrollingToACellPutsItsTopAtTheOffsetWithinTheLimits) {
    SPCollectionView* view = makeList(40);  // 2000 high
    struct Case {
        int item;
        float offset;
        float containerY;
    } cases[] = {{10, 0, 400 + 500}, {10, 50, 400 + 450}, {0, 0, 400}, {39, 0, 2000}, {1, 100, 400}};
    // y is 400 plus the item's top minus the offset, held between 400 and 2000. Item 10 with 50:
    // 400 + 500 - 50 = 850. Item 39 would give 2350 and item 1 with 100 would give 350, so both
    // stop at a limit.
    for (const Case& c : cases) {
        bool done = false;
        view->scrollToCellAt(0, c.item, c.offset, false, [&done] { done = true; });
        EXPECT_TRUE(done);
        EXPECT_FLOAT_EQ(containerPosition(view).y, c.containerY) << "item " << c.item << " offset " << c.offset;
    }
    bool arrived = false;
    view->scrollToCellAt(0, 20, 0, true, [&arrived] { arrived = true; });
    step(18);
    EXPECT_FALSE(arrived);
    step();
    EXPECT_TRUE(arrived);
    EXPECT_FLOAT_EQ(containerPosition(view).y, 400 + 1000);
}

} // namespace
} // namespace collection_test
