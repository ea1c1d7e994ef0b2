// A recycling collection view holds only the cells on screen, each showing
// the right item; a data source with bad answers leaves an empty view.
#include <cmath>
#include <limits>
#include <optional>

#include "collection_fixture.h"

namespace collection_test {
namespace {

TEST_F(CollectionTest, ARecyclingListOfAThousandHoldsOnlyTheCellsOnScreenAndShowsEveryItem) {
    constexpr int kItems = 1000;
    constexpr float kRow = 40;
    constexpr float kHeight = kItems * kRow;
    // The screen (800 high) meets at most 22 rows of 40 at once (two of them
    // only by an edge).
    constexpr int kOnScreen = 22;
    data.sections = {{kItems, {300, kRow}}};
    SPCollectionView* view = makeView(SPSCROLLVIEW::VERTICAL);
    view->setRecycleCells(true);
    view->reloadData();

    std::vector<bool> seen(kItems, false);
    int mostAlive = 0;
    // Runs after each stepped frame. The assertion in it leaves only this lambda, so the test body
    // goes on; it stands before the first use of item as an index into shownNow and seen.
    auto check = [&] {
        mostAlive = std::max(mostAlive, CountedCell::alive);
        // Live cells are either in use or waiting in the pool; a cell dropped without deletion
        // would make the two sides differ.
        EXPECT_EQ(std::size_t(CountedCell::alive), view->getCells().size() + view->getPooledCellCount());
        std::vector<bool> shownNow(kItems, false);
        for (const auto& cell : view->getCells()) {
            const int item = cell->getItemIndex();
            ASSERT_TRUE(item >= 0 && item < kItems);
            EXPECT_FALSE(shownNow[item]) << "two cells show item " << item;
            shownNow[item] = true;
            // Centres count down from the container's top at 40000: item 0 is at 39980 and item
            // 999 at 20. A reused cell left at its former place fails here.
            EXPECT_FLOAT_EQ(cell->getPositionY(), kHeight - kRow * 0.5f - kRow * float(item)) << "item " << item;
            if (cell->isVisible()) seen[item] = true;
        }
    };
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            step();
            check();
        }
    };
    check();
    // Drags of 200 points up, each held still before lifting (no fling).
    int drags = 0;
    // The container's y starts at 400, the view's height, and has 39600 to go, about 198 drags of
    // 200. The cap of 400 ends the loop if the list stops moving.
    while (containerPosition(view).y < kHeight - 0.5f && drags < 400) {
        press({225, 300});
        for (int m = 0; m < 10; ++m) {
            drag({0, 20});
            frames(1);
        }
        frames(5);
        lift();
        frames(2);
        ++drags;
    }
    // The loop ends once y is near the limit or beyond it, so two seconds of frames let an
    // overshoot settle before the two-sided check.
    frames(120);
    EXPECT_NEAR(containerPosition(view).y, kHeight, 0.5f) << "reached the bottom";
    EXPECT_EQ(std::count(seen.begin(), seen.end(), false), 0) << "items never shown";
    EXPECT_LE(mostAlive, kOnScreen + 2) << "cells alive at most";
    EXPECT_GE(mostAlive, kOnScreen - 1);
    // A view that deleted cells and made new ones would keep few alive and still pass the bounds
    // above; the count of cells made shows that they are reused.
    EXPECT_LE(data.made, kOnScreen + 2);
    RecordProperty("most_cells_alive", mostAlive);
}

TEST_F(CollectionTest, ARecycledCellForgetsItsPressAndIsReportedAsItComesAndGoes) {
    data.sections = {{100, {300, 50}}};
    SPCollectionView* view = makeView(SPSCROLLVIEW::VERTICAL);
    view->setRecycleCells(true);
    view->reloadData();
    const std::size_t first = data.shown.size();
    EXPECT_EQ(first, 13u) << "items 0..12 meet the screen";
    // The argument includes the view's height, so 1400 means 1000 below the top. Item 20 is then
    // at the view's top edge, with four more rows and one touching edge above it on the screen.
    view->scrollToHeight(400 + 1000);  // 20 rows on: items 15..32 meet the screen
    step();
    EXPECT_EQ(data.hidden.size(), 13u);
    EXPECT_EQ(data.shown.size(), first + 18);
    EXPECT_EQ(view->getCellAt(0, 0), nullptr) << "item 0 has no cell now";
    ASSERT_NE(view->getCellAt(0, 25), nullptr);
    EXPECT_EQ(view->getCells().size(), 18u);
    // Of the 18 cells needed, 13 come from the pool and 5 are made.
    EXPECT_EQ(data.made, 18);
    view->scrollToTop();
    step();
    EXPECT_EQ(view->getPooledCellCount(), 5u);
    // Switching recycling off deletes the waiting cells.
    const int pooled = int(view->getPooledCellCount());
    const int alive = CountedCell::alive;
    view->setRecycleCells(false);
    EXPECT_EQ(view->getPooledCellCount(), 0u);
    EXPECT_EQ(CountedCell::alive, alive - pooled);
}

TEST_F(CollectionTest, AHugeItemCountIsCutShortWithOneLogLine) {
    data.sections = {{2000000000, {100, 50}}};
    SPCollectionView* view = makeView(SPSCROLLVIEW::VERTICAL);
    view->setRecycleCells(true);
    // Opened after the view is set up, so that only lines from the reload are counted.
    velvo_test::LogCapture log;
    view->reloadData();
    EXPECT_EQ(log.lines.size(), 1u) << log.all();
    // 100,000 items, 3 a row.
    EXPECT_FLOAT_EQ(view->getContainer()->getContentSize().height, std::ceil(100000.0f / 3) * 50);
    EXPECT_LE(view->getCells().size(), 3u * 17);
}

TEST_F(CollectionTest, BadAnswersOfTheDataSourceLeaveAnEmptyViewThatStillWorks) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::optional<int> sections;
        std::vector<SectionRow> table;
        bool noCells = false;
    } cases[] = {
        {"no sections", 0, {}},
        {"a negative number of sections", -3, {}},
        {"no items", {}, {{0, {100, 50}}}},
        {"a negative number of items", {}, {{-4, {100, 50}}}},
        {"a cell of width 0", {}, {{5, {0, 50}}}},
        {"a cell of height 0", {}, {{5, {100, 0}}}},
        {"a cell of size 0", {}, {{5, {0, 0}}}},
        {"a negative cell size", {}, {{5, {-100, 50}}}},
        {"a cell size that is not a number", {}, {{5, {nan, 50}}}},
        {"a section with gaps but a cell of size 0", {}, {{5, {0, 50}, 30, 30, {300, 20}}}},
        {"no cells given", {}, {{5, {100, 50}}}, true},
    };
    for (SPSCROLLVIEW::DIRECTION direction : {SPSCROLLVIEW::VERTICAL, SPSCROLLVIEW::HORIZONTAL}) {
        for (const Case& c : cases) {
            velvo_test::LogCapture quiet;
            data.sections = c.table;
            data.sectionCount = c.sections;
            data.returnsNoCells = c.noCells;
            SPCollectionView* view = makeView(direction);
            view->setPaging(direction == SPSCROLLVIEW::HORIZONTAL);
            view->reloadData();
            const char* axis = direction == SPSCROLLVIEW::VERTICAL ? "vertical" : "horizontal";
            EXPECT_TRUE(view->getCells().empty()) << c.what << ", " << axis;
            EXPECT_TRUE(view->getSectionsBefore().empty()) << c.what << ", " << axis;
            // The container falls back to the view's size; even the section with gaps of 30 and a
            // header adds nothing.
            EXPECT_EQ(view->getContainer()->getContentSize(), kViewSize) << c.what << ", " << axis;
            step(5);
            tap(kCentre);
            press(kCentre);
            drag({-40, 40}, 4, 1);
            lift();
            events()->dispatchMouseWheel(kCentre, {0, -1});
            step(60);
            view->reloadData();
            EXPECT_TRUE(view->getCells().empty()) << c.what << ", " << axis;
            // Dividing by a zero cell or page size would leave infinity or not-a-number in the
            // position, which this check catches.
            EXPECT_TRUE(std::isfinite(containerPosition(view).x) && std::isfinite(containerPosition(view).y));
            view->removeFromParent();
        }
    }
}

TEST_F(CollectionTest, OneBadSectionDropsOnlyItsOwnCells) {
    data.sections = {{4, {0, 50}}, {3, {100, 50}}};
    SPCollectionView* view = makeView(SPSCROLLVIEW::VERTICAL);
    velvo_test::LogCapture log;
    view->reloadData();
    EXPECT_EQ(view->getCells().size(), 3u);
    EXPECT_EQ(view->getCellAt(0, 0), nullptr);
    ASSERT_NE(view->getCellAt(1, 0), nullptr);
    // The bad section takes no height, so the good row starts at the container's top, 400, with
    // its centre 25 lower.
    EXPECT_FLOAT_EQ(view->getCellAt(1, 0)->getPositionY(), 400 - 25);
    // One line for the section, not one for each of its four items.
    EXPECT_EQ(log.countContaining("cell size that is not positive"), 1u);
}

} // namespace
} // namespace collection_test
