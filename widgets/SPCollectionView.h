#pragma once
// A scroll view that lays out cells in sections: a vertical grid or list, or a
// horizontal strip of pages. The delegate supplies sections, item counts, cell
// sizes and the cells; the view places them, tracks the tapped cell (scaling
// it if asked), hides cells that are off screen, snaps a paged strip to whole
// pages on release and routes taps on small sprites inside cells to a second
// delegate.
//
// Two ways of holding cells:
// - By default every item gets its cell at reloadData and keeps it until the
//   next reload (the screens' lists are short).
// - With setRecycleCells(true) only the items in the visible area have cells;
//   a cell that leaves goes back to a pool under its reuse identifier and the
//   next item to appear takes it through dequeueReusableCell. Long lists cost
//   the cells on screen and a few more.
//
// The visible area is a screen-sized rectangle centred on the view. Game
// thread only; the delegates are not owned.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "widgets/SPScrollView.h"

class SPCollectionViewCell;
class SPCollectionViewDelegate;
class SPInteligentSpritesDelegate;
class SPPerspectiveDelegate;

enum CELL_SELECT_EFFECT {
    CELL_SELECT_EFFECT_SCALE = 0,    // the scale is set at once
    CELL_SELECT_EFFECT_ELASTIC = 1,  // pressed at once, released with an elastic scale
};

class SPCollectionView : public SPScrollView {
public:
    using CellList = std::vector<ve::RefPtr<SPCollectionViewCell>>;
    using SpriteList = std::vector<ve::RefPtr<ve::Sprite>>;

    // The scroll view's creation; the clipping size stays zero (set one to
    // clip). Autoreleased.
    static SPCollectionView* createWithSize(const ve::Size& size);

    bool init() override;
    void onEnter() override;
    void update(float dt) override;
    bool onTouchBegan(ve::Touch* touch) override;
    void onTouchMoved(ve::Touch* touch) override;
    void onTouchEnded(ve::Touch* touch) override;
    void onTouchCancelled(ve::Touch* touch) override;

    // ---- properties, in slot order ----
    SP_PROPERTY(SPCollectionViewDelegate*, CollectionViewDelegate, delegate_)
    SP_PROPERTY(SPInteligentSpritesDelegate*, InteligentSpritesDelegate, spritesDelegate_)
    // Null: the default curve (SPPerspectiveDelegate's).
    SP_PROPERTY(SPPerspectiveDelegate*, PerspectiveDelegate, perspectiveDelegate_)
    // Every cell placed (recycling: every cell on screen), in placement order.
    virtual const CellList& getCells() const { return cells_; }
    // Tappable sprites inside cells, no duplicates.
    virtual const SpriteList& getInteligentSprites() const { return inteligentSprites_; }
    virtual void setInteligentSprites(const SpriteList& sprites);
    // The section headers in the container.
    virtual const SpriteList& getSectionsBefore() const { return sectionsBefore_; }
    // The interactive sprite under the current touch, and its cell.
    virtual SPCollectionViewCell* getInteligentTargetCell() const { return targetCell_.get(); }
    virtual void setInteligentTargetCell(SPCollectionViewCell* cell);
    virtual ve::Sprite* getInteligentTargetSprite() const { return targetSprite_.get(); }
    virtual void setInteligentTargetSprite(ve::Sprite* sprite) { targetSprite_ = sprite; }
    // Cells shrink by their distance from the centre (see SPPerspectiveDelegate).
    SP_PROPERTY(bool, PerspectiveEnabled, perspectiveEnabled_)
    // Stored for the perspective's owner; the view does not consult it.
    SP_PROPERTY(float, InertionOffsetDecreaser, inertionOffsetDecreaser_)
    // Run the visibility check every 0.025 s (takes effect at the next reload).
    SP_PROPERTY(bool, CellsAutoVisibility, cellsAutoVisibility_)
    SP_PROPERTY(bool, ScaleCellonTouch, scaleCellOnTouch_)
    // The cell under a touch that has not wandered.
    virtual SPCollectionViewCell* getTouchedCell() const { return touchedCell_.get(); }
    virtual void setTouchedCell(SPCollectionViewCell* cell);
    // Interactive sprites answer only inside a cell.
    SP_PROPERTY(bool, InteligentSpriteOnlyInCells, inteligentSpriteOnlyInCells_)
    SP_PROPERTY(CELL_SELECT_EFFECT, Cell_select_effect, cellSelectEffect_)
    // The visibility check hides and shows cells.
    SP_PROPERTY(bool, CellsVisibilityControl, cellsVisibilityControl_)
    // The touch in progress (a copy), null when none.
    virtual const ve::Touch* getPreviousTouch() const { return hasTouch_ ? &previousTouch_ : nullptr; }
    // Snap to whole pages (horizontal strips).
    SP_PROPERTY(bool, Paging, paging_)
    virtual SPCollectionViewCell* getPageNow() const { return pageNow_.get(); }
    virtual void setPageNow(SPCollectionViewCell* cell);
    // The page being moved to; null when no page move is under way.
    virtual SPCollectionViewCell* getNextPage() const { return nextPage_.get(); }
    virtual void setNextPage(SPCollectionViewCell* cell);
    // Points, from the view's centre to that page (world x).
    SP_PROPERTY(float, Distance_to_next_page, distanceToNextPage_)
    // 0..1, progress of the page move.
    SP_PROPERTY(float, Page_moving_offset, pageMovingOffset_)
    // Control-node position when the page move began.
    SP_PROPERTY(ve::Vec2, Current_control_node_pos, currentControlNodePos_)
    // Seconds the current touch has lasted.
    SP_PROPERTY(float, SwipeTime, swipeTime_)

    // ---- cell holding ----
    // Off by default; switching it off deletes the pooled cells.
    void setRecycleCells(bool recycle);
    bool getRecycleCells() const { return recycleCells_; }
    // A cell that left the screen, last given under `identifier`, or null.
    // Its old item's content is still on it until updateContent.
    SPCollectionViewCell* dequeueReusableCell(std::string_view identifier);
    // Cells waiting in the pools (recycling).
    std::size_t getPooledCellCount() const;

    // ---- data ----
    // Asks the delegate for everything and lays out all cells. A touch in
    // progress ends first (as if the finger lifted). Without a delegate: one
    // log line, nothing changes.
    void reloadData();
    // `reuse` true: the placed cells stay (the delegate's dequeCellItem finds
    // them) and `newCells` hears the cells made by this reload, if any.
    // False: an ordinary reload, then `newCells` (if set) hears all cells.
    void reloadData(bool reuse, std::function<void(std::vector<SPCollectionViewCell*>)> newCells);
    // The placed cell with that section and item index, or null.
    SPCollectionViewCell* dequeCellItem(int section, int item) { return getCellAt(section, item); }
    SPCollectionViewCell* getCellAt(int section, int item) const;
    // Gives the cell the delegate's size for (section, item), adds it to the
    // container unless it has a parent, and lists it among the cells.
    void addCell(SPCollectionViewCell* cell, int section, int item);
    // Asks the delegate for that cell again and refreshes it.
    void reloadCell(int section, int item);
    void addInteligentSprite(ve::Sprite* sprite);
    void removeInteligentSprite(ve::Sprite* sprite);
    // `point` in world points, inside the sprite's box as drawn.
    bool isTouchingSprite(const ve::Vec2& point, const ve::Sprite* sprite) const;
    // The container height the data asks for (at least the view's height),
    // as reloadData would make it. Without a delegate: one log line, the
    // view's height.
    float getContainerSizeByData();

    // ---- paging ----
    // Moves to the page of `cell` (a glide of 19 frames, or at once).
    void set_next_page(SPCollectionViewCell* cell, bool immediately);

    // ---- cell effects ----
    void didSelectEffect(SPCollectionViewCell* cell);
    void didUnSelectEffect(SPCollectionViewCell* cell);
    // Hides cells that left the visible area and shows those that entered it,
    // telling the delegate (when CellsVisibilityControl is on).
    void visibilityUpdate(float dt);

    // ---- editing ----
    // Not animated: reloadData, then `done`. Animated: the reload, then the
    // new cell appears and the later cells of its section glide to their
    // places; `done` when it has appeared.
    void addNewCellAtIndex(int section, int item, bool animated, std::function<void()> done);
    // Not animated: reloadData, then `done`. Animated: touches off, the later
    // cells of the section glide one place back while the cell shrinks away;
    // then reloadData, touches on, `done`.
    void deleteCellAtIndex(int section, int item, bool animated, std::function<void()> done);
    // Scrolls so that the cell's leading edge (top, or left in a strip)
    // stands `offset` points inside the view, as far as the limits allow;
    // animated over the page glide. `done` when there.
    void scrollToCellAt(int section, int item, float offset, bool animated, std::function<void()> done);

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    friend class SPScrollView;  // createPrepared
    SPCollectionView() = default;
    ~SPCollectionView() override;

    void scrollByWheel(ve::Vec2 notches) override;

private:
    // One item's place in the layout, in the container's space.
    struct Slot {
        int section = 0, item = 0;
        ve::Vec2 centre;
        ve::Size size;
        SPCollectionViewCell* cell = nullptr;  // listed in cells_, which holds it
    };
    // One section as the delegate describes it, already made safe.
    struct Section {
        int items = 0;
        ve::Size cell;           // the first item's size
        float before = 0, after = 0;
        ve::RefPtr<ve::Sprite> header;
        int perLine = 1;         // cells per row (vertical) or column (horizontal)
        int firstSlot = 0;
    };

    void reload();
    // The finger never lifted when a reload ends its touch: the content is
    // released as usual, but nothing under it counts as tapped (every cell is
    // about to be replaced).
    enum class TouchEnd { Lifted, Reloaded };
    void finishTouch(ve::Touch touch, TouchEnd how);
    void endTouchInProgress();
    void dropCells();
    void readSections(std::vector<Section>& out);
    ve::Size containerSizeOf(const std::vector<Section>& sections) const;
    // The delegate's size for the item, or `fallback` when it is not positive.
    ve::Size itemSize(int section, int item, ve::Size fallback);
    // One log line per reload about answers of the delegate that cannot be used.
    void badAnswer(const char* what, int section, int item);
    void layOutSlots(float containerHeight);
    // Gives the slot a cell from the delegate; false when it answered none.
    bool fillSlot(int slot);
    void emptySlot(int slot);
    void listCell(SPCollectionViewCell* cell);
    void unlistCell(SPCollectionViewCell* cell);
    void deleteCell(SPCollectionViewCell* cell);
    // Recycling: cells for the slots in the visible area, none for the others.
    void recycleCells();
    bool isPinned(const SPCollectionViewCell* cell) const;
    void purgePools();
    void rescheduleVisibility();
    ve::Rect visibleArea() const;
    ve::Rect worldBoxOf(const ve::Node* node) const;
    ve::Vec2 worldCentre() const;

    // Pages are the first cells of the non-empty sections, in order.
    int pageIndexOf(const SPCollectionViewCell* cell) const;
    SPCollectionViewCell* pageCell(int page);
    // The page a swipe in that direction leads to (`forward`: to the left).
    SPCollectionViewCell* swipeTarget(bool forward);
    SPCollectionViewCell* nearestVisibleCell() const;
    // A released touch: a swipe turns a page, anything else snaps to the nearest.
    void settlePage(const ve::Touch& touch);
    void movePage();
    void moveGlide();
    void applyPerspective();

    void touchInteligentSprites(const ve::Touch& touch);
    bool withinTapRadius(const ve::Touch& touch) const;
    // An interactive sprite holds the touch and may hear about it.
    bool hasInteligentTarget() const;
    void clearTargets();

    SPCollectionViewDelegate* delegate_ = nullptr;
    SPInteligentSpritesDelegate* spritesDelegate_ = nullptr;
    SPPerspectiveDelegate* perspectiveDelegate_ = nullptr;
    CellList cells_;
    SpriteList inteligentSprites_;
    SpriteList sectionsBefore_;
    ve::RefPtr<SPCollectionViewCell> targetCell_;
    ve::RefPtr<ve::Sprite> targetSprite_;
    bool perspectiveEnabled_ = false;
    float inertionOffsetDecreaser_ = 0;
    bool cellsAutoVisibility_ = true;
    bool scaleCellOnTouch_ = false;
    ve::RefPtr<SPCollectionViewCell> touchedCell_;
    bool inteligentSpriteOnlyInCells_ = true;
    CELL_SELECT_EFFECT cellSelectEffect_ = CELL_SELECT_EFFECT_SCALE;
    bool cellsVisibilityControl_ = true;
    ve::Touch previousTouch_;
    bool hasTouch_ = false;
    bool paging_ = false;
    ve::RefPtr<SPCollectionViewCell> pageNow_, nextPage_;
    float distanceToNextPage_ = 0;
    float pageMovingOffset_ = 0;
    ve::Vec2 currentControlNodePos_;
    float swipeTime_ = 0;

    // reloadData(true, cb): keep the placed cells, report the new ones.
    bool reuseMode_ = false;
    std::function<void(std::vector<SPCollectionViewCell*>)> newCellsCallback_;
    std::vector<SPCollectionViewCell*> newCells_;

    bool recycleCells_ = false;
    std::map<std::string, CellList, std::less<>> pools_;
    std::vector<Section> sections_;
    std::vector<Slot> slots_;
    std::vector<int> pages_;          // slot of each page
    bool busy_ = false;               // handing out cells: no reload now
    bool placing_ = false;            // an ordinary reload is handing out cells
    bool editing_ = false;            // an animated deletion runs: no recycling
    unsigned reloadSerial_ = 0;
    bool reloadedOnce_ = false;
    bool loggedBadAnswer_ = false;    // one line per reload about bad answers

    // scrollToCellAt's animated glide along the view's axis.
    struct Glide {
        bool active = false;
        ve::Vec2 from, to;
        float progress = 0;
        std::function<void()> done;
    } glide_;
};
