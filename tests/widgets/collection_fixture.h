/*
 * Lets a test describe a collection as rows of data and then check what the view did with it. The
 * view pulls counts, sizes and cells from DataSource, which answers out of its section table and
 * logs the view's notifications in plain counters, lists and a string. CollectionTest owns one
 * DataSource and one finger, and each view it makes is wired to that same source. Tests fill in
 * the sections, make a view, drive it by touch and read the logs.
 */
#pragma once
// Shared by the collection view tests: a data source described by a table of
// sections that records what the view tells it, cells that count themselves,
// and a fixture with a view on the screen and a finger to drive it.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/app_testing.h"
#include "widget_finger.h"
#include "widgets/SPCollectionView.h"
#include "widgets/SPCollectionViewCell.h"
#include "widgets/SPCollectionViewDelegate.h"
#include "widgets/SPInteligentSpritesDelegate.h"

namespace collection_test {

// A cell that counts the live ones of its kind.
class CountedCell : public SPCollectionViewCell {
public:
    static CountedCell* create() { return ve::createObject<CountedCell>(); }
    // Shared by the whole process, so the fixture sets it to zero before each test.
    static inline int alive = 0;

protected:
    // The constructor and destructor are protected, and this lets the engine's factory reach them
    // for create().
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    CountedCell() { ++alive; }
    ~CountedCell() override { --alive; }
};

// Every item of a section has the same cell size. The float values are the separators before and
// after the section.
struct SectionRow {
    SectionRow(int items_, ve::Size cell_, float before_ = 0, float after_ = 0, ve::Size header_ = {})
        : items(items_), cell(cell_), before(before_), after(after_), header(header_) {}
    int items;
    ve::Size cell;
    float before, after;
    ve::Size header;  // zero: none
};

constexpr const char* kReuse = "cell";

class DataSource : public SPCollectionViewDelegate, public SPInteligentSpritesDelegate {
public:
    // With sectionCount set, the view can be told a number that disagrees with the table. If it
    // then asks about a section past the end, at() throws std::out_of_range.
    int getNumberOfSections(SPCollectionView*) override {
        return sectionCount.value_or(int(sections.size()));
    }
    int getNumberOfItems(SPCollectionView*, int s) override { return sections.at(s).items; }
    ve::Size getCellSize(SPCollectionView*, int s, int) override { return sections.at(s).cell; }
    // Tries three sources in order: the cell the view already has for this place, a spare one for
    // reuse, then a new one. The first is returned as it is, without a second addCell(). Only new
    // cells raise `made`, so 20 items served with `made` at 8 means that cells were reused.
    SPCollectionViewCell* getCellItem(SPCollectionView* view, int s, int i) override {
        if (returnsNoCells) return nullptr;
        if (SPCollectionViewCell* placed = view->dequeCellItem(s, i)) return placed;
        SPCollectionViewCell* cell = view->dequeueReusableCell(kReuse);
        if (!cell) {
            cell = CountedCell::create();
            cell->setReuseIdentifier(kReuse);
            ++made;
        }
        view->addCell(cell, s, i);
        return cell;
    }
    float getSeperatorBefore(SPCollectionView*, int s) override { return sections.at(s).before; }
    float getSeperatorAfter(SPCollectionView*, int s) override { return sections.at(s).after; }
    ve::Sprite* getSectionBefore(SPCollectionView*, int s) override {
        const ve::Size size = sections.at(s).header;
        // Only the width decides: a zero or negative width means no header, whatever the height.
        if (size.width <= 0) return nullptr;
        ve::Sprite* header = ve::Sprite::create();
        header->setTextureRect(ve::Rect(ve::Vec2::zero(), size));
        return header;
    }
    void willDeleteCell(SPCollectionView*, SPCollectionViewCell*) override { ++deleted; }
    // Only the item index is kept, so item 0 of section 0 and item 0 of section 1 both log a plain
    // 0.
    void didBecomeVisible(SPCollectionView*, int, int item) override { shown.push_back(item); }
    void didBecomeUnVisible(SPCollectionView*, int, int item) override { hidden.push_back(item); }
    void didSelectCell(SPCollectionView* view, SPCollectionViewCell* cell) override {
        // The index is read before the optional reload, and the cell is not touched after it,
        // since reloading from inside the call-back may replace the cells.
        selected.push_back(cell->getItemIndex());
        if (reloadOnSelect) view->reloadData();
    }
    void didPageStop(SPCollectionView*, SPCollectionViewCell*, int section) override { pageStops.push_back(section); }
    void willPageStop(SPCollectionView*, SPCollectionViewCell*, int section) override { pageStarts.push_back(section); }
    void doAfterRealoadData() override { ++reloads; }

    void inteligentSpriteStateOnFocus(SPCollectionView*, ve::Sprite*, SPCollectionViewCell*) override {
        // Each event appends one word and a space, so the string keeps their order: focus followed
        // by selection reads "focus select ".
        sprites += "focus ";
    }
    void inteligentSpriteStateLooseFocus(SPCollectionView*, ve::Sprite*, SPCollectionViewCell*) override {
        sprites += "loose ";
    }
    void inteligentSpriteStateOnDidSelect(SPCollectionView*, ve::Sprite*, SPCollectionViewCell*) override {
        sprites += "select ";
    }

    std::vector<SectionRow> sections;
    std::optional<int> sectionCount;  // answered instead of the table's size
    bool returnsNoCells = false;
    bool reloadOnSelect = false;
    int made = 0, deleted = 0, reloads = 0;
    std::vector<int> shown, hidden, selected, pageStops, pageStarts;
    std::string sprites;
};

// A 300 x 400 view centred at (225, 400) on the 450 x 800 screen: its box
// spans x 75..375 and y 200..600.
constexpr ve::Size kViewSize{300, 400};
constexpr ve::Vec2 kCentre{225, 400};

// Gives each test its own data source, finger and holder node in the scene of the base fixture.
class CollectionTest : public app_test::GameTest {
protected:
    void SetUp() override {
        // The base set-up must run first, as `scene` is used below.
        GameTest::SetUp();
        CountedCell::alive = 0;
        holder = ve::Node::create();
        scene->addChild(holder);
    }

    // Every view made here reports to the same `data`, so with two views in one test their counts
    // and lists run together. Fill data.sections before the view first asks for it. The position
    // does not depend on the size: a 100 x 100 view spans x 175..275 and y 350..450.
    SPCollectionView* makeView(SPSCROLLVIEW::DIRECTION direction, ve::Size size = kViewSize) {
        SPCollectionView* view = SPCollectionView::createWithSize(size);
        view->setClippingEnabled(false);
        view->setDirection(direction);
        view->setPosition(kCentre);
        view->setCollectionViewDelegate(&data);
        holder->addChild(view);
        return view;
    }

    void press(ve::Vec2 at) { finger.press(at); }
    void drag(ve::Vec2 by, int moves = 1, int framesBetween = 0) { finger.drag(by, moves, framesBetween); }
    void lift() { finger.lift(); }

    static ve::Vec2 containerPosition(SPCollectionView* view) { return view->getContainer()->getPosition(); }

    DataSource data;
    ve::Node* holder = nullptr;
    widget_test::Finger finger;
};

} // namespace collection_test
