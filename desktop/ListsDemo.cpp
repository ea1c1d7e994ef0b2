/*
 * Builds a scene with two collection views that share one delegate, the scene itself: a strip of
 * pages with dots and a grid of recycled tiles. The views ask it for counts, sizes and cells, and
 * its callbacks move the dots or redraw the picked tile. A timer plays a looping list of beats
 * through the event dispatcher, as if a finger were on the screen. Two listeners tell the player's
 * input from the script's by a touch id and a flag, and end the script. The application class at
 * the end hands the scene to the Director.
 */
#include "desktop/ListsDemo.h"

#include <string>
#include <vector>

#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/render/Label.h"
#include "engine/scene/Scene.h"
#include "widgets/SPCollectionView.h"
#include "widgets/SPCollectionViewCell.h"
#include "widgets/SPCollectionViewDelegate.h"
#include "widgets/SPPageControl.h"

namespace velvo {

namespace {

constexpr const char* kFont = "fonts/Blogger_Sans.otf";
constexpr const char* kTileReuse = "tile";
constexpr int kPages = 5;
constexpr int kTiles = 60;
constexpr ve::Color3B kPalette[] = {{232, 93, 117}, {247, 178, 43}, {88, 196, 140},
                                    {72, 149, 239}, {155, 109, 224}, {64, 190, 200}};
constexpr ve::Color3B kBackground{24, 28, 38};
constexpr ve::Color3B kDotOff{90, 96, 112}, kDotOn{252, 178, 43};

// The script's own finger, apart from the player's (the shell's is 0).
constexpr int kScriptFinger = 7;

// Anchored at its centre, so setPosition places the middle of the text whatever its length.
ve::Label* makeLabel(const std::string& text, float size) {
    ve::Label* label = ve::Label::createWithTTF(text, kFont, size);
    label->setAnchorPoint({0.5f, 0.5f});
    return label;
}

// A cell with a coloured box and a title; the colour and title follow the
// item it is given.
class DemoCell : public SPCollectionViewCell {
public:
    // The box and label are made once per cell; show and updateContent fill them later, so a
    // recycled cell changes its look without new children. The title's z-order keeps it in front
    // of the box.
    static DemoCell* create(float boxShare, float fontSize) {
        DemoCell* cell = ve::createObject<DemoCell>();
        if (cell) {
            cell->boxShare_ = boxShare;
            cell->box_ = ve::Sprite::create();
            cell->addChild(cell->box_);
            cell->setTitleLabel(makeLabel("", fontSize));
            cell->getTitleLabel()->setLocalZOrder(1);
        }
        return cell;
    }
    // Only stores the look; updateContent copies it to the box and the label. getCellItem calls
    // this before addCell, so the values are in place when the view gets the cell.
    void show(const std::string& title, ve::Color3B colour, ve::Color4B ink = {255, 255, 255, 255}) {
        title_ = title;
        colour_ = colour;
        ink_ = ink;
    }
    // Works from the cell's content size at the time of the call. With boxShare_ 0.9, a cell of
    // 100 by 80 gets a box of 90 by 72 placed at (50, 40).
    void updateContent() override {
        SPCollectionViewCell::updateContent();
        const ve::Size size = getContentSize();
        box_->setTextureRect(ve::Rect(0, 0, size.width * boxShare_, size.height * boxShare_));
        box_->setPosition(size.width * 0.5f, size.height * 0.5f);
        box_->setColor(colour_);
        getTitleLabel()->setString(title_);
        getTitleLabel()->setTextColor(ink_);
    }

protected:
    // createObject needs the friendship because the constructor is protected.
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    DemoCell() = default;

private:
    ve::Sprite* box_ = nullptr;  // a child
    float boxShare_ = 0.9f;
    std::string title_;
    ve::Color3B colour_;
    ve::Color4B ink_;
};

// One step of the script: a finger down, moved or up, or a wheel notch, at a
// frame of its cycle.
struct Beat {
    enum Kind { Down, Move, Up, Wheel } kind;
    int frame;
    ve::Vec2 point;  // fractions of the screen
};

// Swipes the strip, flings and taps the grid, and turns the wheel over it.
std::vector<Beat> scriptBeats() {
    std::vector<Beat> beats;
    // A drag lasts moves + 2 frames. The strip swipe at 50 with 6 moves goes down on 50, moves on
    // 51 to 56 and lifts on 57, while x runs from 0.5 to 0.3. The float cast matters: as an
    // integer division, i / moves would be 0 until the last move.
    auto drag = [&beats](int frame, ve::Vec2 from, ve::Vec2 by, int moves) {
        beats.push_back({Beat::Down, frame, from});
        for (int i = 1; i <= moves; ++i) beats.push_back({Beat::Move, frame + i, from + by * (float(i) / moves)});
        beats.push_back({Beat::Up, frame + moves + 1, from + by});
    };
    const ve::Vec2 strip{0.5f, 0.7f}, grid{0.5f, 0.24f};
    drag(50, strip, {-0.2f, 0}, 6);
    drag(120, grid, {0, 0.12f}, 4);
    drag(210, strip, {-0.2f, 0}, 6);
    // No move lies between this down and its up, so it is a tap and not a drag.
    beats.push_back({Beat::Down, 280, {0.5f, 0.3f}});
    beats.push_back({Beat::Up, 284, {0.5f, 0.3f}});
    drag(320, strip, {0.25f, 0}, 6);
    beats.push_back({Beat::Wheel, 380, grid});
    beats.push_back({Beat::Wheel, 390, grid});
    drag(430, grid, {0, -0.2f}, 4);
    return beats;
}
// Length of one round in frames; a beat at or past it would never play. The last drag lifts on
// frame 435, which leaves 84 frames without input before the round starts again.
constexpr int kScriptCycle = 520;

class ListsDemoScene : public ve::Scene, public SPCollectionViewDelegate {
public:
    static ListsDemoScene* create() { return ve::createObject<ListsDemoScene>(); }

    // The order matters. The delegates are set before reloadData, which needs them for counts and
    // cells, and dots_ exists before the first page is chosen, because the page callbacks use it
    // without a null check.
    bool init() override {
        if (!ve::Scene::init()) return false;
        const ve::Size win = ve::Director::getInstance()->getWinSize();
        addLabel("Lists", 0.045f, 0.95f);
        addLabel("paged strip: swipe or turn the wheel", 0.022f, 0.885f);
        addLabel("grid of 60, its cells recycled: drag, flick, tap", 0.022f, 0.475f);

        strip_ = SPCollectionView::createWithSize({win.width, win.height * 0.3f});
        strip_->setClippingEnabled(false);
        strip_->setDirection(SPSCROLLVIEW::HORIZONTAL);
        strip_->setPaging(true);
        strip_->setPosition(win.width * 0.5f, win.height * 0.7f);
        strip_->setCollectionViewDelegate(this);
        addChild(strip_);

        const float dot = win.height * 0.018f;
        dots_ = SPPageControl::create(dot, dot * 0.7f, kPages, kDotOff, kDotOn);
        dots_->setPosition(win.width * 0.5f, win.height * 0.53f);
        dots_->setActiveDot(0, false);
        addChild(dots_);

        const ve::Size gridSize{win.width * 0.9f, win.height * 0.4f};
        grid_ = SPCollectionView::createWithSize(gridSize);
        grid_->setClippingSize(gridSize);  // clipped to its box, under the strip
        grid_->setRecycleCells(true);
        grid_->setIndicatorEnabled(true);
        grid_->setScaleCellonTouch(true);
        grid_->setCell_select_effect(CELL_SELECT_EFFECT_ELASTIC);
        grid_->setPosition(win.width * 0.5f, win.height * 0.24f);
        grid_->setCollectionViewDelegate(this);
        addChild(grid_);

        strip_->reloadData();
        // The cell comes from the reload just above, so these two lines cannot be swapped.
        strip_->set_next_page(strip_->getCellAt(0, 0), true);
        grid_->reloadData();
        listenForThePlayer();
        // An interval of 0 runs it on every frame; stopScript unschedules it by the same key.
        schedule([this](float) { playScript(); }, 0, "script");
        return true;
    }

    // ---- the data of both views ----
    int getNumberOfSections(SPCollectionView* view) override { return view == strip_ ? kPages : 1; }
    // Each page is a section with a single item, so the section number in the callbacks is also
    // the page and dot number.
    int getNumberOfItems(SPCollectionView* view, int) override { return view == strip_ ? 1 : kTiles; }
    // A tile takes a third of the width and a quarter of the height, so the grid's box has room
    // for 12 of the 60.
    ve::Size getCellSize(SPCollectionView* view, int, int) override {
        const ve::Size size = view->getContentSize();
        return view == strip_ ? size : ve::Size(size.width / 3, size.width / 4);
    }
    // Looks first for a cell the view already holds for this place, then, for the grid, for a
    // spare one, and only then makes one. show runs in all three cases, because a spare tile still
    // carries the title and colour of its former item. The casts rely on this method giving both
    // views nothing but DemoCell objects.
    SPCollectionViewCell* getCellItem(SPCollectionView* view, int section, int item) override {
        const float fontSize = view->getScreenSize().height * (view == strip_ ? 0.05f : 0.03f);
        auto* cell = static_cast<DemoCell*>(view->dequeCellItem(section, item));
        if (!cell && view == grid_) cell = static_cast<DemoCell*>(view->dequeueReusableCell(kTileReuse));
        if (!cell) {
            cell = DemoCell::create(view == strip_ ? 0.84f : 0.9f, fontSize);
            // Must be the identifier asked for above, or the tile could not be found for reuse.
            if (view == grid_) cell->setReuseIdentifier(kTileReuse);
        }
        if (view == strip_) {
            cell->show("Page " + std::to_string(section + 1), kPalette[section % std::size(kPalette)]);
        } else {
            // Compared here and not kept in the cell, so the mark follows the item when cells are
            // recycled. The other colours shift from row to row: items 0, 1, 2 take palette
            // entries 0, 1, 2 and items 3, 4, 5 take 4, 5, 0, so with three to a row no tile
            // matches the one beside or below it.
            const bool picked = item == picked_;
            if (picked)
                cell->show("picked", ve::Color3B::white(), {kBackground.r, kBackground.g, kBackground.b, 255});
            else
                cell->show(std::to_string(item + 1), kPalette[(item / 3 + item) % std::size(kPalette)]);
        }
        view->addCell(cell, section, item);
        return cell;
    }
    // Pages stand apart by a gap of 5% of the strip's width.
    ve::Sprite* getSectionBefore(SPCollectionView* view, int section) override {
        // Nothing goes before the first page, so five pages have four gaps.
        if (view != strip_ || section == 0) return nullptr;
        ve::Sprite* gap = ve::Sprite::create();
        gap->setTextureRect(ve::Rect(0, 0, view->getContentSize().width * 0.05f, view->getContentSize().height));
        // Fully transparent: the sprite is there for its width alone.
        gap->setOpacity(0);
        return gap;
    }
    // Both page callbacks set the dot the same way, so it ends on the page reported last.
    void didPageStop(SPCollectionView* view, SPCollectionViewCell*, int section) override {
        if (view == strip_) dots_->setActiveDot(section, true);
    }
    void willPageStop(SPCollectionView* view, SPCollectionViewCell*, int section) override {
        if (view == strip_) dots_->setActiveDot(section, true);
    }
    // picked_ changes before the reloads because getCellItem compares items with it. With item 4
    // picked, a tap on item 7 turns 4 back to its title "5" and 7 to "picked". On the first pick,
    // before is -1 and is skipped.
    void didSelectCell(SPCollectionView* view, SPCollectionViewCell* cell) override {
        if (view != grid_) return;
        const int before = picked_;
        picked_ = cell->getItemIndex();
        for (int item : {before, picked_})
            if (item >= 0) grid_->reloadCell(0, item);
    }

private:
    void addLabel(const std::string& text, float size, float y) {
        const ve::Size win = ve::Director::getInstance()->getWinSize();
        ve::Label* label = makeLabel(text, win.height * size);
        label->setPosition(win.width * 0.5f, win.height * y);
        addChild(label);
    }

    // The script stops for good at the player's first touch or wheel turn.
    // These listeners hear everything first and take nothing.
    void listenForThePlayer() {
        ve::EventDispatcher* events = ve::Director::getInstance()->getEventDispatcher();
        playerTouches_ = ve::EventListenerTouchOneByOne::create();
        playerTouches_->onTouchBegan = [this](ve::Touch* t) {
            if (t->getId() != kScriptFinger) stopScript();
            return false;
        };
        events->addEventListenerWithFixedPriority(playerTouches_.get(), -1);
        playerWheel_ = ve::EventListenerMouseWheel::create();
        playerWheel_->onScroll = [this](ve::Vec2, ve::Vec2) {
            // A wheel turn carries no id as a touch does, so playScript raises this flag around
            // its own.
            if (!scriptWheel_) stopScript();
            return false;
        };
        events->addEventListenerWithFixedPriority(playerWheel_.get(), -1);
    }

public:
    // Both callbacks hold a bare this, so they must leave the dispatcher before the scene is gone.
    // The null checks cover a scene whose init ended before the listeners were made.
    void cleanup() override {
        ve::EventDispatcher* events = ve::Director::getInstance()->getEventDispatcher();
        if (playerTouches_) events->removeEventListener(playerTouches_.get());
        if (playerWheel_) events->removeEventListener(playerWheel_.get());
        ve::Scene::cleanup();
    }

private:

    // Acts once: scripted_ is cleared first, so later touches and wheel turns return at the top.
    void stopScript() {
        if (!scripted_) return;
        scripted_ = false;
        unschedule("script");
        // The script may be in the middle of a drag; without the cancel, the widget under it would
        // wait for a finger that never lifts.
        if (fingerDown_) ve::Director::getInstance()->getEventDispatcher()->dispatchTouchCancelled(kScriptFinger, {});
    }

    // Counts frames and not time, so a given frame plays the same beats in every run. frame_ keeps
    // growing and the remainder gives the place in the round: a count of 570 is frame 50, the
    // first swipe again.
    void playScript() {
        const ve::Size win = ve::Director::getInstance()->getWinSize();
        ve::EventDispatcher* events = ve::Director::getInstance()->getEventDispatcher();
        const int frame = frame_++ % kScriptCycle;
        for (const Beat& beat : beats_) {
            if (beat.frame != frame) continue;
            // Beats hold fractions, so the script fits any screen: 0.7 of a height of 800 is 560.
            const ve::Vec2 at{beat.point.x * win.width, beat.point.y * win.height};
            switch (beat.kind) {
            case Beat::Down: events->dispatchTouchBegan(kScriptFinger, at); fingerDown_ = true; break;
            case Beat::Move: events->dispatchTouchMoved(kScriptFinger, at); break;
            case Beat::Up: events->dispatchTouchEnded(kScriptFinger, at); fingerDown_ = false; break;
            case Beat::Wheel:
                // This relies on the dispatch calling the listeners before it returns, so that the
                // flag is up for the script's own notch alone.
                scriptWheel_ = true;
                events->dispatchMouseWheel(at, {0, -1});
                scriptWheel_ = false;
                break;
            }
        }
    }

    ve::RefPtr<ve::EventListenerTouchOneByOne> playerTouches_;
    ve::RefPtr<ve::EventListenerMouseWheel> playerWheel_;
    SPCollectionView* strip_ = nullptr;  // children
    SPCollectionView* grid_ = nullptr;
    SPPageControl* dots_ = nullptr;
    // Item index of the picked tile, -1 while there is none.
    int picked_ = -1;
    std::vector<Beat> beats_ = scriptBeats();
    int frame_ = 0;
    bool scripted_ = true, fingerDown_ = false, scriptWheel_ = false;
};

class ListsDemoApplication : public ve::Application {
public:
    bool applicationDidFinishLaunching() override {
        ve::Director* director = ve::Director::getInstance();
        director->setClearColor({kBackground.r, kBackground.g, kBackground.b, 255});
        director->runWithScene(ListsDemoScene::create());
        return true;
    }
    // While the animation is stopped, the shell's window loop takes no steps, so the script halts
    // too and later goes on from the same beat.
    void applicationDidEnterBackground() override { ve::Director::getInstance()->stopAnimation(); }
    void applicationWillEnterForeground() override { ve::Director::getInstance()->startAnimation(); }
};

} // namespace

ve::Application* createListsDemo() { return new ListsDemoApplication(); }

} // namespace velvo
