/*
 * Lays out the items a delegate describes as cells in a scrolling strip. A reload reads the
 * sections, sizes the container, gives each item a slot and then asks the delegate for cells. When
 * recycling, slots near the screen alone hold cells, which pass through pools keyed by reuse
 * identifier; otherwise every slot is filled and a timer shows or hides the cells. update() moves
 * pages and glides, then recycles, then applies perspective. While busy_ is set the delegate is
 * handing out cells, and both reloadData and recycleCells refuse to start.
 */
#include "widgets/SPCollectionView.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "widgets/SPCollectionViewCell.h"
#include "widgets/SPCollectionViewDelegate.h"
#include "widgets/SPInteligentSpritesDelegate.h"
#include "widgets/SPPerspectiveDelegate.h"
#include "widgets/ScreenInches.h"

namespace {

constexpr const char* kNoDelegate =
    "Could not load collectionview, delegate [_collectionViewDelegate == NULL] not assigned to controller";

// 40 checks a second, independent of the frame rate unless frames come slower than that.
constexpr float kVisibilityInterval = 0.025f;
constexpr const char* kVisibilityKey = "SPCollectionView.visibility";
constexpr const char* kDeletionKey = "SPCollectionView.deletion";

constexpr float kSelectedScale = 0.95f;
constexpr float kUnselectedScale = 1.0f;
// Marks the spring-back of a released cell, so that it can be stopped without stopping the cell's
// other actions.
constexpr int kCellScaleTag = 10;
constexpr float kReleaseTime = 0.5f;
constexpr float kReleasePeriod = 0.95f;

// A touch that wanders farther than this share of the screen width from where
// it began is no longer a tap.
constexpr float kTapRadius = 0.025f;
// A swipe turns a page: more than this many inches along the strip, in less
// than kSwipeTime seconds.
constexpr float kSwipeInches = 0.15f;
constexpr float kSwipeTime = 0.4f;

// Page (and scroll-to-cell) glide: each frame the progress p becomes
// (p + 0.001)^(1/1.4); at 0.99 it is taken as arrived (19 frames).
constexpr float kGlideNudge = 0.001f;
constexpr float kGlideCurve = 1.0f / 1.4f;
constexpr float kGlideArrived = 0.99f;

// More items than this (all sections together) are left out, so that a data
// source answering a huge count cannot exhaust memory.
constexpr int kMaxItems = 100000;

constexpr float kDeleteTime = 0.25f;  // the cell's own animation
constexpr float kMoveTime = 0.7f;     // the later cells' glide

// The nudge is needed because 0 raised to any positive power stays 0. From 0 the progress runs
// 0.007, 0.032, 0.088 and so on; the cap at 1 keeps it from overshooting.
float nextGlideProgress(float progress) { return std::pow(std::min(1.0f, progress + kGlideNudge), kGlideCurve); }

// readSections divides the view by the cell size, so zero must be refused as well as infinity and
// not-a-number.
bool isUsableSize(const ve::Size& s) {
    return std::isfinite(s.width) && std::isfinite(s.height) && s.width > 0 && s.height > 0;
}

ve::Rect rectAround(const ve::Vec2& centre, const ve::Size& size) {
    return ve::Rect(centre.x - size.width * 0.5f, centre.y - size.height * 0.5f, size.width, size.height);
}

bool visibleThroughAncestors(const ve::Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

// Shared by the views that have no perspective delegate of their own, and made when first needed.
SPPerspectiveDelegate& defaultPerspective() {
    static SPPerspectiveDelegate perspective;
    return perspective;
}

} // namespace

// ---- creation ----

SPCollectionView* SPCollectionView::createWithSize(const ve::Size& size) {
    return createPrepared<SPCollectionView>(size, ve::Size());
}

SPCollectionView::~SPCollectionView() = default;

bool SPCollectionView::init() { return SPScrollView::init(); }

void SPCollectionView::onEnter() {
    SPScrollView::onEnter();
    // A cleanup (removal from a parent) took the visibility timer with it.
    if (reloadedOnce_ && cellsAutoVisibility_ && !isScheduled(kVisibilityKey)) rescheduleVisibility();
}

// ---- simple properties with side effects ----

void SPCollectionView::setInteligentSprites(const SpriteList& sprites) {
    // Sprites are added one at a time so that nulls and duplicates are dropped.
    inteligentSprites_.clear();
    for (const auto& sprite : sprites) addInteligentSprite(sprite.get());
}

void SPCollectionView::setInteligentTargetCell(SPCollectionViewCell* cell) { targetCell_ = cell; }
void SPCollectionView::setTouchedCell(SPCollectionViewCell* cell) { touchedCell_ = cell; }
void SPCollectionView::setPageNow(SPCollectionViewCell* cell) { pageNow_ = cell; }
void SPCollectionView::setNextPage(SPCollectionViewCell* cell) { nextPage_ = cell; }

// ---- cell holding ----

void SPCollectionView::setRecycleCells(bool recycle) {
    if (recycleCells_ == recycle) return;
    recycleCells_ = recycle;
    // Pooled cells have no further use without recycling. Slots that are empty at this moment get
    // their cells at the next reload.
    if (!recycle) purgePools();
}

SPCollectionViewCell* SPCollectionView::dequeueReusableCell(std::string_view identifier) {
    // Null tells the delegate to make a new cell. A cell that is found is still a hidden child of
    // the container, so fillSlot does not add it again.
    auto it = pools_.find(identifier);
    if (it == pools_.end() || it->second.empty()) return nullptr;
    // The container still holds the cell, so it outlives the pool's reference.
    SPCollectionViewCell* cell = it->second.back().get();
    it->second.pop_back();
    return cell;
}

std::size_t SPCollectionView::getPooledCellCount() const {
    std::size_t count = 0;
    for (const auto& [identifier, cells] : pools_) count += cells.size();
    return count;
}

void SPCollectionView::purgePools() {
    for (auto& [identifier, cells] : pools_) {
        for (auto& cell : cells) deleteCell(cell.get());
        cells.clear();
    }
}

void SPCollectionView::listCell(SPCollectionViewCell* cell) {
    if (cell->listed_) return;
    cell->listed_ = true;
    // Remembers the reload in which the cell joined the list; fillSlot compares it with the
    // current serial to tell new cells from kept ones.
    cell->listedInReload_ = reloadSerial_;
    cells_.push_back(cell);
}

void SPCollectionView::unlistCell(SPCollectionViewCell* cell) {
    if (!cell->listed_) return;
    // The flag mirrors membership of cells_, which saves a search for cells that are not listed.
    cell->listed_ = false;
    auto it = std::find(cells_.begin(), cells_.end(), cell);
    if (it != cells_.end()) cells_.erase(it);
}

void SPCollectionView::deleteCell(SPCollectionViewCell* cell) {
    // Held because resetting the page pointers and leaving the parent may drop the last
    // references. The delegate is told while the cell is still in the container. Callers have
    // taken the cell off cells_ beforehand.
    ve::RefPtr<SPCollectionViewCell> keep(cell);
    if (delegate_) delegate_->willDeleteCell(this, cell);
    if (pageNow_ == cell) pageNow_.reset();
    if (nextPage_ == cell) nextPage_.reset();
    cell->removeFromParent();
}

bool SPCollectionView::isPinned(const SPCollectionViewCell* cell) const {
    // Cells that a touch or a page movement still points to must not go back to a pool, where
    // another item could take them over.
    return touchedCell_ == cell || pageNow_ == cell || nextPage_ == cell || targetCell_ == cell;
}

// ---- data ----

void SPCollectionView::reloadData() {
    if (!delegate_) {
        ve::log("%s", kNoDelegate);
        return;
    }
    // Starting over here would rebuild slots_ under the loops that are walking it.
    if (busy_) {
        ve::log("SPCollectionView: reloadData while cells are handed out is ignored");
        return;
    }
    reload();
}

void SPCollectionView::reloadData(bool reuse, std::function<void(std::vector<SPCollectionViewCell*>)> newCells) {
    if (!reuse) {
        reloadData();
        if (newCells) {
            // An ordinary reload counts every listed cell as new. When recycling, these are just
            // the cells near the screen.
            std::vector<SPCollectionViewCell*> all;
            for (const auto& cell : cells_) all.push_back(cell.get());
            newCells(all);
        }
        return;
    }
    newCellsCallback_ = std::move(newCells);
    reuseMode_ = true;
    reloadData();
    // reload() clears these too, but reloadData may have returned early without reaching it.
    reuseMode_ = false;
    newCellsCallback_ = nullptr;
}

void SPCollectionView::endTouchInProgress() {
    // The last known touch stands in for the finger. Ending it as Reloaded restores the cell's
    // look and focus without selecting anything.
    if (hasTouch_) finishTouch(previousTouch_, TouchEnd::Reloaded);
}

void SPCollectionView::reload() {
    // The delegate is called many times below and may let go of the view.
    ve::RefPtr<SPCollectionView> keep(this);
    busy_ = true;
    ++reloadSerial_;
    // Allows one complaint about the delegate's answers per reload.
    loggedBadAnswer_ = false;
    // The glide's target was worked out from the layout about to be thrown away.
    glide_.active = false;

    // Comes before the cells go, because ending the touch still uses the touched cell. The
    // listener returns once the new cells are in place.
    endTouchInProgress();
    removeTouchListener();

    // The page is remembered by its indexes because its cell may be pooled or deleted below; it is
    // looked up again at the end.
    int pageSection = -1, pageItem = -1;
    if (paging_ && pageNow_) {
        pageSection = pageNow_->getSectionIndex();
        pageItem = pageNow_->getItemIndex();
    }

    // fillSlot takes a slot_ of 0 or more to mean that the cell already serves an item in this
    // layout, so old numbers must go first.
    for (Slot& slot : slots_)
        if (slot.cell) slot.cell->slot_ = -1;
    // In reuse mode the old cells stay listed, so the delegate can find them with getCellAt and
    // return them.
    if (!reuseMode_) {
        inteligentSprites_.clear();
        targetSprite_.reset();
        targetCell_.reset();
        touchedCell_.reset();
        CellList old;
        // The list is emptied before the delegate hears of deletions, so getCellAt no longer finds
        // old cells and the loop runs on a list nobody else changes.
        old.swap(cells_);
        for (auto& cell : old) {
            cell->listed_ = false;
            // A cell without an identifier could not be found again in a pool, so it is deleted
            // even when recycling.
            if (recycleCells_ && !cell->getReuseIdentifier().empty()) {
                if (pageNow_ == cell.get()) pageNow_.reset();
                if (nextPage_ == cell.get()) nextPage_.reset();
                cell->setVisible(false);
                pools_[cell->getReuseIdentifier()].push_back(cell);
            } else {
                deleteCell(cell.get());
            }
        }
    }
    slots_.clear();

    // Taken out before the delegate is asked again, since it may return the same headers and
    // layOutSlots takes a header that has a parent for a duplicate.
    for (auto& header : sectionsBefore_) header->removeFromParent();
    sectionsBefore_.clear();

    // The order matters: the container's size comes from the sections, and the slots are laid
    // downwards from the container's top edge.
    readSections(sections_);
    setContainerSize(containerSizeOf(sections_));
    layOutSlots(getContainer()->getContentSize().height);

    newCells_.clear();
    if (recycleCells_) {
        // recycleCells does nothing while busy_ is set, so the flag is lowered for the call, which
        // raises it itself.
        busy_ = false;
        recycleCells();
        busy_ = true;
    } else {
        // Lets getCellAt give up early during an ordinary fill. In reuse mode it must go on to
        // search the kept cells.
        placing_ = !reuseMode_;
        for (std::size_t i = 0; i < slots_.size(); ++i) fillSlot(int(i));
        placing_ = false;
    }

    if (reuseMode_) {
        // Not called when the delegate returned nothing but kept cells.
        if (!newCells_.empty() && newCellsCallback_) newCellsCallback_(newCells_);
        reuseMode_ = false;
        newCellsCallback_ = nullptr;
    }
    newCells_.clear();

    if (cellsAutoVisibility_) {
        rescheduleVisibility();
    } else {
        // Walked by index because the delegate may add cells from the call, which would invalidate
        // an iterator.
        for (std::size_t i = 0; i < cells_.size(); ++i) {
            SPCollectionViewCell* cell = cells_[i].get();
            cell->setVisible(true);
            if (delegate_) delegate_->didBecomeVisible(this, cell->getSectionIndex(), cell->getItemIndex());
        }
    }
    if (delegate_) delegate_->doAfterRealoadData();
    // Null if that item no longer exists or, when recycling, has no cell at present.
    if (paging_ && pageSection >= 0) pageNow_ = getCellAt(pageSection, pageItem);
    reloadTouchListener();
    // Lowered last, so a reloadData from any delegate call above is ignored.
    busy_ = false;
    reloadedOnce_ = true;
}

void SPCollectionView::badAnswer(const char* what, int section, int item) {
    if (loggedBadAnswer_) return;
    loggedBadAnswer_ = true;
    ve::log("SPCollectionView: %s (section %d, item %d); shown without it", what, section, item);
}

ve::Size SPCollectionView::itemSize(int section, int item, ve::Size fallback) {
    // The section's cell size is already the answer for item 0, so the delegate is not asked
    // twice.
    if (item == 0) return fallback;
    const ve::Size size = delegate_->getCellSize(this, section, item);
    if (isUsableSize(size)) return size;
    badAnswer("a cell size that is not positive", section, item);
    return fallback;
}

void SPCollectionView::readSections(std::vector<Section>& out) {
    out.clear();
    const bool vertical = isDirectionVertical();
    const ve::Size view = getContentSize();
    int sections = delegate_->getNumberOfSections(this);
    if (sections < 0) {
        badAnswer("a negative number of sections", sections, 0);
        sections = 0;
    }
    sections = std::min(sections, kMaxItems);
    int total = 0;
    // A gap that cannot be used counts as 0, which keeps it from spoiling the positions of
    // everything after it.
    auto gap = [this](float g, int section) {
        if (std::isfinite(g) && g >= 0) return g;
        badAnswer("a gap that is negative or not a number", section, 0);
        return 0.0f;
    };
    for (int i = 0; i < sections; ++i) {
        Section s;
        int items = delegate_->getNumberOfItems(this, i);
        if (items < 0) {
            badAnswer("a negative number of items", i, items);
            items = 0;
        }
        // Written as a subtraction so that a huge count cannot overflow a sum. With 99,990 items
        // already taken, a section of 50 is cut to 10.
        if (items > kMaxItems - total) {
            badAnswer("more items than a list can hold", i, items);
            items = kMaxItems - total;
        }
        // An empty section is asked for neither a cell size nor a header, though its gaps still
        // count.
        if (items > 0) {
            s.cell = delegate_->getCellSize(this, i, 0);
            if (!isUsableSize(s.cell)) {
                badAnswer("a cell size that is not positive", i, 0);
                s.cell = {};
                items = 0;
            }
        }
        s.before = gap(delegate_->getSeperatorBefore(this, i), i);
        s.after = gap(delegate_->getSeperatorAfter(this, i), i);
        if (items > 0) {
            ve::Sprite* header = delegate_->getSectionBefore(this, i);
            // A child of another node cannot be added here. One already in the container passes,
            // and layOutSlots judges it.
            if (header && header->getParent() && header->getParent() != getContainer()) {
                badAnswer("a header that belongs elsewhere", i, 0);
                header = nullptr;
            }
            if (header) {
                s.header = header;
                const ve::Size box = header->getBoundingBox().size;
                // The header's room is counted as part of the gap, so sizing and layout both allow
                // for it without a separate term.
                s.before += vertical ? box.height : box.width;
            }
            // At least one per line: a cell larger than the view has a line of its own.
            const float fit = std::floor(vertical ? view.width / s.cell.width : view.height / s.cell.height);
            // Cells 100 wide in a view 320 wide fit 3 to a line, but a section of 2 items gets 2.
            // Clamping before the conversion keeps a very large quotient within int.
            s.perLine = int(std::clamp(fit, 1.0f, float(items)));
        }
        s.items = items;
        total += items;
        out.push_back(std::move(s));
    }
}

ve::Size SPCollectionView::containerSizeOf(const std::vector<Section>& sections) const {
    const ve::Size view = getContentSize();
    float width = 0, height = 0;
    for (const Section& s : sections) {
        // A part-filled line takes full room: 7 items at 3 per line make 3 lines. With cells 50
        // high and gaps of 10 and 5 that is 165.
        const float lines = std::ceil(float(s.items) / float(s.perLine));
        if (isDirectionVertical())
            height += s.before + lines * s.cell.height + s.after;
        else
            width += s.before + lines * s.cell.width + s.after;
    }
    // At least as large as the view, so a short list still fills it.
    return {std::max(width, view.width), std::max(height, view.height)};
}

// Places each item's slot in container coordinates, sections one after another from the top or
// from the left. It creates no cells, so positions are known for items that have none, which
// recycling and scrollToCellAt depend on.
void SPCollectionView::layOutSlots(float top) {
    slots_.clear();
    pages_.clear();
    const bool vertical = isDirectionVertical();
    const ve::Size view = getContentSize();
    ve::Sprite* box = getContainer();
    float x = 0, y = top;
    for (int i = 0; i < int(sections_.size()); ++i) {
        Section& s = sections_[i];
        s.firstSlot = int(slots_.size());
        const ve::Size headerBox = s.header ? s.header->getBoundingBox().size : ve::Size();
        if (vertical) {
            y -= s.before;
            // y has already dropped by the gap and the header's height, so the header stands
            // directly on the first row with the gap above it.
            if (s.header) s.header->setPosition(headerBox.width * 0.5f, y + headerBox.height * 0.5f);
            int inRow = 0;
            for (int j = 0; j < s.items; ++j) {
                const ve::Size own = itemSize(i, j, s.cell);
                // A single cell per line is centred across the view; several start from the left
                // edge.
                const float cx = s.perLine == 1 ? view.width * 0.5f : x + s.cell.width * 0.5f;
                slots_.push_back({i, j, {cx, y - s.cell.height * 0.5f}, own, nullptr});
                if (++inRow < s.perLine) {
                    x += own.width;
                } else {
                    x = 0;
                    y -= own.height;
                    inRow = 0;
                }
            }
            // A last row that is not full has not moved y yet. With 7 items at 3 per row, the
            // seventh leaves one cell in the row and its height is taken off here.
            if (inRow > 0) {
                y -= s.cell.height;
                x = 0;
            }
            y -= s.after;
        } else {
            x += s.before;
            // The header ends where the first column begins and rests on the bottom edge.
            if (s.header) s.header->setPosition(x - headerBox.width * 0.5f, headerBox.height * 0.5f);
            int inColumn = 0;
            for (int j = 0; j < s.items; ++j) {
                const ve::Size own = itemSize(i, j, s.cell);
                const float cy = s.perLine == 1 ? view.height * 0.5f : y - s.cell.height * 0.5f;
                slots_.push_back({i, j, {x + s.cell.width * 0.5f, cy}, own, nullptr});
                y -= own.height;
                // A section longer than a column goes on in the next one.
                if (++inColumn == s.perLine && j + 1 < s.items) {
                    // Not reached after the last item, so a section that exactly fills its columns
                    // gets no empty one; the step past the final column is made below.
                    y = top;
                    x += s.cell.width;
                    inColumn = 0;
                }
            }
            y = top;
            x += s.cell.width + s.after;
        }
        if (s.header) {
            // reload() has detached the old headers, so a parent here means an earlier section has
            // already claimed this one.
            if (s.header->getParent()) {
                badAnswer("the same header for two sections", i, 0);
            } else {
                box->addChild(s.header.get());
                sectionsBefore_.push_back(s.header);
            }
        }
        // A page is the first item of a section that has items; empty sections have none, so page
        // numbers can run behind section numbers.
        if (s.items > 0) pages_.push_back(s.firstSlot);
    }
}

bool SPCollectionView::fillSlot(int index) {
    const int section = slots_[index].section, item = slots_[index].item;
    // Held from the start, since a cell the delegate has just made may have no other owner until
    // it is added to the container.
    ve::RefPtr<SPCollectionViewCell> cell(delegate_->getCellItem(this, section, item));
    if (!cell) {
        badAnswer("no cell", section, item);
        // The slot stays empty. When recycling, the delegate is asked again at the next pass while
        // the slot is near the screen.
        return false;
    }
    if (cell->slot_ >= 0 && cell->slot_ != index) {
        badAnswer("one cell for two items", section, item);
        return false;
    }
    if (!cell->getParent()) addCell(cell.get(), section, item);
    listCell(cell.get());
    // True for a cell that joined the list during this reload, as opposed to one kept from before.
    const bool made = cell->listedInReload_ == reloadSerial_;
    Slot& slot = slots_[index];
    // Size and indexes are set before updateContent, so the cell can draw on them while it fills
    // itself.
    cell->setContentSize(slot.size);
    cell->setSectionIndex(section);
    cell->setItemIndex(item);
    cell->setItemsInSection(sections_[section].items);
    cell->updateContent();
    // Later items lie above earlier ones where cells overlap.
    cell->setLocalZOrder(item);
    cell->setPosition(slot.centre);
    slot.cell = cell.get();
    cell->slot_ = index;
    if (reuseMode_ && made) newCells_.push_back(cell.get());
    return true;
}

void SPCollectionView::emptySlot(int index) {
    Slot& slot = slots_[index];
    // Keeps the cell alive once the slot and the list have let go of it.
    ve::RefPtr<SPCollectionViewCell> cell(slot.cell);
    if (!cell) return;
    // Copied because the delegate is called before they are used for the last time.
    const int section = slot.section, item = slot.item;
    slot.cell = nullptr;
    cell->slot_ = -1;
    unlistCell(cell.get());
    // A press or perspective scale would otherwise go with the cell to the next item that takes
    // it.
    cell->stopActionByTag(kCellScaleTag);
    cell->setScale(kUnselectedScale);
    const bool wasShown = cell->isVisible();
    cell->setVisible(false);
    if (cell->getReuseIdentifier().empty())
        deleteCell(cell.get());
    else
        pools_[cell->getReuseIdentifier()].push_back(cell);
    // Told last, when slot, list and pool already agree with each other.
    if (wasShown && cellsVisibilityControl_ && delegate_) delegate_->didBecomeUnVisible(this, section, item);
}

void SPCollectionView::recycleCells() {
    // During an animated deletion the cells no longer stand where their slots say, so recycling
    // waits for the reload that follows.
    if (!delegate_ || busy_ || editing_ || slots_.empty()) return;
    busy_ = true;
    ve::Sprite* box = getContainer();
    // Slots are stored in container coordinates, so the area is brought there once instead of
    // taking every slot to the world.
    const ve::Rect area = box->getWorldToNodeTransform().apply(visibleArea());
    // Leaving cells first, so that the ones arriving can take them.
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const Slot& slot = slots_[i];
        if (slot.cell && !rectAround(slot.centre, slot.size).intersectsRect(area) && !isPinned(slot.cell))
            emptySlot(int(i));
    }
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const Slot& slot = slots_[i];
        if (slot.cell || !rectAround(slot.centre, slot.size).intersectsRect(area)) continue;
        // May fail when the delegate gives no usable cell; nothing is then shown or reported for
        // this item.
        if (!fillSlot(int(i))) continue;
        SPCollectionViewCell* cell = slots_[i].cell;
        cell->setVisible(true);
        if (cellsVisibilityControl_) delegate_->didBecomeVisible(this, slots_[i].section, slots_[i].item);
    }
    busy_ = false;
}

SPCollectionViewCell* SPCollectionView::getCellAt(int section, int item) const {
    // The quick way goes through the slot. The cell's own indexes are checked as well, because
    // deleteCellAtIndex renumbers cells before the slots are rebuilt, and the search below then
    // finds the right one.
    if (section >= 0 && section < int(sections_.size()) && item >= 0 && item < sections_[section].items) {
        const std::size_t index = std::size_t(sections_[section].firstSlot + item);
        if (index < slots_.size()) {
            const Slot& slot = slots_[index];
            if (slot.section == section && slot.item == item && slot.cell &&
                slot.cell->getSectionIndex() == section && slot.cell->getItemIndex() == item)
                return slot.cell;
        }
    }
    // While an ordinary reload hands out cells, no listed cell can be this
    // item's yet: every one was made for an earlier item.
    if (placing_) return nullptr;
    for (const auto& cell : cells_)
        if (cell->getSectionIndex() == section && cell->getItemIndex() == item) return cell.get();
    return nullptr;
}

void SPCollectionView::addCell(SPCollectionViewCell* cell, int section, int item) {
    if (!cell) return;
    if (delegate_) {
        const ve::Size size = delegate_->getCellSize(this, section, item);
        // An unusable size leaves the cell at the size it already has.
        if (isUsableSize(size)) cell->setContentSize(size);
    }
    if (!cell->getParent()) getContainer()->addChild(cell);
    listCell(cell);
}

void SPCollectionView::reloadCell(int section, int item) {
    // A recycling view gives an item off the screen its content when it shows.
    if (!delegate_ || (recycleCells_ && !getCellAt(section, item))) return;
    // Asks the delegate to renew the item's content. The layout is untouched, so a changed size
    // needs a full reload.
    SPCollectionViewCell* cell = delegate_->getCellItem(this, section, item);
    if (!cell) return;
    cell->setSectionIndex(section);
    cell->updateContent();
    cell->setLocalZOrder(item);
}

void SPCollectionView::addInteligentSprite(ve::Sprite* sprite) {
    if (!sprite) return;
    if (std::find(inteligentSprites_.begin(), inteligentSprites_.end(), sprite) == inteligentSprites_.end())
        inteligentSprites_.push_back(sprite);
}

void SPCollectionView::removeInteligentSprite(ve::Sprite* sprite) {
    auto it = std::find(inteligentSprites_.begin(), inteligentSprites_.end(), sprite);
    if (it != inteligentSprites_.end()) inteligentSprites_.erase(it);
}

ve::Rect SPCollectionView::worldBoxOf(const ve::Node* node) const {
    const ve::Node* parent = node->getParent();
    // A bounding box is given in the parent's space, so it is the parent's transform that applies.
    return parent ? parent->getNodeToWorldTransform().apply(node->getBoundingBox()) : node->getBoundingBox();
}

bool SPCollectionView::isTouchingSprite(const ve::Vec2& point, const ve::Sprite* sprite) const {
    return sprite && sprite->getParent() && worldBoxOf(sprite).containsPoint(point);
}

float SPCollectionView::getContainerSizeByData() {
    if (!delegate_) {
        ve::log("%s", kNoDelegate);
        return getContentSize().height;
    }
    // Measured into a local list, so the layout on show is not disturbed. The delegate is still
    // asked about every section.
    std::vector<Section> sections;
    readSections(sections);
    return containerSizeOf(sections).height;
}

// ---- visibility ----

ve::Vec2 SPCollectionView::worldCentre() const {
    const ve::Size size = getContentSize();
    return convertToWorldSpace({size.width * 0.5f, size.height * 0.5f});
}

// An area the size of the screen around the middle of the view, not the view's own box. On a
// screen 1000 wide, a view 400 wide counts cells up to 300 points beyond each side as visible.
ve::Rect SPCollectionView::visibleArea() const { return rectAround(worldCentre(), getScreenSize()); }

void SPCollectionView::rescheduleVisibility() {
    schedule([this](float dt) { visibilityUpdate(dt); }, kVisibilityInterval, kVisibilityKey);
}

void SPCollectionView::visibilityUpdate(float dt) {
    // Nothing of a hidden view can be seen, so nothing changes.
    if (!cellsVisibilityControl_ || !visibleThroughAncestors(this)) return;
    ve::RefPtr<SPCollectionView> keep(this);
    const ve::Rect area = visibleArea();
    const ve::Node* box = getContainer();
    // Worked out once per pass, because most cells are direct children of the container and share
    // it.
    const ve::AffineTransform boxToWorld = box->getNodeToWorldTransform();
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        SPCollectionViewCell* cell = cells_[i].get();
        const ve::Rect world = cell->getParent() == box ? boxToWorld.apply(cell->getBoundingBox()) : worldBoxOf(cell);
        const bool meets = world.intersectsRect(area);
        // The delegate hears of changes alone, not of the state at each tick.
        if (meets == cell->isVisible()) continue;
        cell->setVisible(meets);
        if (!delegate_) continue;
        if (meets)
            delegate_->didBecomeVisible(this, cell->getSectionIndex(), cell->getItemIndex());
        else
            delegate_->didBecomeUnVisible(this, cell->getSectionIndex(), cell->getItemIndex());
    }
}

// ---- cell effects ----

void SPCollectionView::didSelectEffect(SPCollectionViewCell* cell) {
    if (!cell) return;
    const float scale = delegate_ ? delegate_->getSelectedCellScale(this, cell) : kSelectedScale;
    switch (cellSelectEffect_) {
    case CELL_SELECT_EFFECT_ELASTIC:
        // A spring-back still running from the last release would overwrite the pressed scale.
        cell->stopActionByTag(kCellScaleTag);
        [[fallthrough]];
    case CELL_SELECT_EFFECT_SCALE:
        cell->setScale(scale);
        break;
    }
}

void SPCollectionView::didUnSelectEffect(SPCollectionViewCell* cell) {
    if (!cell) return;
    const float scale = delegate_ ? delegate_->getUnselectedCellScale(this, cell) : kUnselectedScale;
    switch (cellSelectEffect_) {
    case CELL_SELECT_EFFECT_SCALE:
        cell->setScale(scale);
        break;
    case CELL_SELECT_EFFECT_ELASTIC: {
        // An earlier spring-back is replaced, so two never pull at the same cell.
        cell->stopActionByTag(kCellScaleTag);
        ve::Action* release = ve::EaseElasticOut::create(ve::ScaleTo::create(kReleaseTime, scale), kReleasePeriod);
        release->setTag(kCellScaleTag);
        cell->runAction(release);
        break;
    }
    }
}

// ---- touches ----

bool SPCollectionView::withinTapRadius(const ve::Touch& touch) const {
    // Measured from where the touch began: on a screen 1000 points wide, 25 points are still a
    // tap.
    return touch.getLocation().distance(touch.getStartLocation()) <= kTapRadius * getScreenSize().width;
}

bool SPCollectionView::hasInteligentTarget() const {
    // A sprite hit outside a cell counts when sprites are not limited to cells.
    return targetSprite_ && spritesDelegate_ && (targetCell_ || !inteligentSpriteOnlyInCells_);
}

void SPCollectionView::clearTargets() {
    targetCell_.reset();
    targetSprite_.reset();
}

bool SPCollectionView::onTouchBegan(ve::Touch* touch) {
    // A copy is kept so that a reload in the middle of the touch can end it at its last position.
    previousTouch_ = *touch;
    hasTouch_ = true;
    if (!SPScrollView::onTouchBegan(touch)) {
        hasTouch_ = false;
        return false;
    }
    ve::RefPtr<SPCollectionView> keep(this);
    // The finger takes over from a running scrollToCellAt glide.
    glide_.active = false;
    if (paging_) {
        // Stops a page in motion and starts the clock that settlePage uses to recognise a swipe.
        nextPage_.reset();
        swipeTime_ = 0;
    }
    const ve::Vec2 at = touch->getLocation();
    touchedCell_.reset();
    for (const auto& cell : cells_) {
        if (!cell->isVisible() || !isTouchingSprite(at, cell.get())) continue;
        // The first visible cell in list order under the finger gets the touch; the rest are not
        // looked at.
        touchedCell_ = cell;
        if (scaleCellOnTouch_ && !cell->getForceDisableScaleOnTouch()) didSelectEffect(cell.get());
        break;
    }
    if (spritesDelegate_) touchInteligentSprites(*touch);
    return true;
}

void SPCollectionView::touchInteligentSprites(const ve::Touch& touch) {
    clearTargets();
    const ve::Vec2 at = touch.getLocation();
    // A copy: the delegate may add or remove sprites while it is asked.
    const SpriteList sprites = inteligentSprites_;
    for (const auto& sprite : sprites) {
        if (!visibleThroughAncestors(sprite.get()) || !isTouchingSprite(at, sprite.get())) continue;
        // Sprites that need no cell are offered on their own first; if the delegate declines, the
        // cells under the finger are tried.
        if (!inteligentSpriteOnlyInCells_ && spritesDelegate_->inteligentSpriteEnableTouch(this, sprite.get(), nullptr)) {
            targetSprite_ = sprite;
            spritesDelegate_->inteligentSpriteStateOnFocus(this, sprite.get(), nullptr);
            return;
        }
        ve::RefPtr<SPCollectionViewCell> found;
        // Copied for the same reason as the sprites: the delegate is asked inside the loop.
        const CellList cells = cells_;
        for (const auto& cell : cells) {
            if (!cell->isVisible() || !isTouchingSprite(at, cell.get())) continue;
            setTapDetected(false);
            if (spritesDelegate_->inteligentSpriteEnableTouch(this, sprite.get(), cell.get())) {
                found = cell;
                break;
            }
        }
        targetSprite_ = sprite;
        targetCell_ = found;
        if (found) {
            spritesDelegate_->inteligentSpriteStateOnFocus(this, sprite.get(), found.get());
            return;
        }
    }
}

void SPCollectionView::onTouchMoved(ve::Touch* touch) {
    ve::RefPtr<SPCollectionView> keep(this);
    previousTouch_ = *touch;
    SPScrollView::onTouchMoved(touch);
    const ve::Vec2 at = touch->getLocation();
    const bool within = withinTapRadius(*touch);

    if (hasInteligentTarget()) {
        ve::RefPtr<ve::Sprite> sprite = targetSprite_;
        ve::RefPtr<SPCollectionViewCell> cell = targetCell_;
        if (within && isTouchingSprite(at, sprite.get())) {
            spritesDelegate_->inteligentSpriteStateOnFocus(this, sprite.get(), cell.get());
        } else {
            // Cleared before the delegate is told, so a call back into the view finds no target.
            // Focus lost this way does not return during the same touch.
            clearTargets();
            spritesDelegate_->inteligentSpriteStateLooseFocus(this, sprite.get(), cell.get());
        }
    }
    // Leaving the cell or the tap radius gives up the selection for this touch, even if the finger
    // comes back.
    if (touchedCell_ && !(within && isTouchingSprite(at, touchedCell_.get()))) {
        ve::RefPtr<SPCollectionViewCell> cell = touchedCell_;
        touchedCell_.reset();
        if (scaleCellOnTouch_ && !cell->getForceDisableScaleOnTouch()) didUnSelectEffect(cell.get());
    }
}

void SPCollectionView::onTouchEnded(ve::Touch* touch) { finishTouch(*touch, TouchEnd::Lifted); }

// Ends a touch, whether lifted or cut short by a reload. The touch is taken by value because the
// caller may pass previousTouch_, which calls from in here can change.
void SPCollectionView::finishTouch(ve::Touch touch, TouchEnd how) {
    ve::RefPtr<SPCollectionView> keep(this);
    // Forgotten first: a delegate that reloads from here must not end it again.
    hasTouch_ = false;
    SPScrollView::onTouchEnded(&touch);
    if (paging_ && !nextPage_) settlePage(touch);

    if (delegate_ && touchedCell_) {
        ve::RefPtr<SPCollectionViewCell> cell = touchedCell_;
        // Reset before the delegate hears of the selection, so a reload from there can pool or
        // delete the cell freely; the local reference keeps it alive.
        touchedCell_.reset();
        if (scaleCellOnTouch_ && !cell->getForceDisableScaleOnTouch()) didUnSelectEffect(cell.get());
        // The strip should not drift on after a tap on a cell.
        setInertionPoint({});
        if (how == TouchEnd::Lifted) delegate_->didSelectCell(this, cell.get());
    }

    if (hasInteligentTarget()) {
        ve::RefPtr<ve::Sprite> sprite = targetSprite_;
        ve::RefPtr<SPCollectionViewCell> cell = targetCell_;
        clearTargets();
        spritesDelegate_->inteligentSpriteStateLooseFocus(this, sprite.get(), cell.get());
        if (how == TouchEnd::Lifted && withinTapRadius(touch) && isTouchingSprite(touch.getLocation(), sprite.get()))
            spritesDelegate_->inteligentSpriteStateOnDidSelect(this, sprite.get(), cell.get());
    }
    // Also drops a sprite that was hit without an accepted cell and so did not count as a target.
    clearTargets();
}

void SPCollectionView::onTouchCancelled(ve::Touch* touch) { onTouchEnded(touch); }

// ---- paging ----

int SPCollectionView::pageIndexOf(const SPCollectionViewCell* cell) const {
    if (!cell) return -1;
    // The slot gives the section while the cell has one; a cell outside the slots falls back on
    // its own index. If section 1 of 0 to 2 is empty, a cell of section 2 is on page 1.
    const int section = cell->slot_ >= 0 && cell->slot_ < int(slots_.size()) ? slots_[cell->slot_].section
                                                                           : cell->getSectionIndex();
    for (std::size_t p = 0; p < pages_.size(); ++p)
        if (slots_[pages_[p]].section == section) return int(p);
    return -1;
}

SPCollectionViewCell* SPCollectionView::pageCell(int page) {
    if (page < 0 || page >= int(pages_.size())) return nullptr;
    const int slot = pages_[page];
    // When recycling, the page may lie too far off to have a cell. It is made now, because a page
    // movement needs a cell to measure and aim at.
    if (!slots_[slot].cell && recycleCells_ && delegate_ && !busy_) {
        busy_ = true;
        if (fillSlot(slot)) slots_[slot].cell->setVisible(true);
        busy_ = false;
    }
    return slots_[slot].cell;
}

SPCollectionViewCell* SPCollectionView::swipeTarget(bool forward) {
    const int count = int(pages_.size());
    if (count == 0) return nullptr;
    const int now = pageIndexOf(pageNow_.get());
    int page;
    if (now < 0)
        page = forward ? std::min(1, count - 1) : 0;
    else
        page = forward ? std::min(now + 1, count - 1) : std::max(now - 1, 0);
    return pageCell(page);
}

SPCollectionViewCell* SPCollectionView::nearestVisibleCell() const {
    const ve::Vec2 centre = worldCentre();
    // Starts at the view's width, so a cell farther away than that is not picked and the result
    // may be null.
    float best = getContentSize().width;
    SPCollectionViewCell* nearest = nullptr;
    for (const auto& cell : cells_) {
        if (!cell->isVisible() || !cell->getParent()) continue;
        const float d = cell->getParent()->convertToWorldSpace(cell->getPosition()).distance(centre);
        if (d < best) {
            best = d;
            nearest = cell.get();
        }
    }
    return nearest;
}

void SPCollectionView::settlePage(const ve::Touch& touch) {
    // Measured along the strip: a finger drawn up or down turns no page.
    const float along = touch.getLocation().x - touch.getStartLocation().x;
    const bool swipe = screenPointsToInches(std::fabs(along)) > kSwipeInches && swipeTime_ < kSwipeTime;
    // A finger moving left pulls the next page in, so a negative distance means forward. A slow or
    // short drag settles on whatever is nearest.
    SPCollectionViewCell* target = swipe ? swipeTarget(along < 0) : nearestVisibleCell();
    if (target) set_next_page(target, false);
}

void SPCollectionView::set_next_page(SPCollectionViewCell* cell, bool immediately) {
    if (!cell || !cell->getParent()) return;
    ve::RefPtr<SPCollectionView> keep(this);
    ve::RefPtr<SPCollectionViewCell> page(cell);
    nextPage_.reset();
    // How far the strip must travel for the cell to reach the middle. movePage works from this
    // distance and the starting position stored next to it.
    distanceToNextPage_ = cell->getParent()->convertToWorldSpace(cell->getPosition()).x - worldCentre().x;
    currentControlNodePos_ = getControlNode()->getPosition();
    pageMovingOffset_ = 0;

    const int index = pageIndexOf(cell);
    const bool first = index == 0, last = index >= 0 && index == int(pages_.size()) - 1;
    // The strip has been pulled past its first or last page, so no glide is started.
    if ((first && distanceToNextPage_ > 0) || (last && distanceToNextPage_ < 0)) {
        // The spring-back settles the edge.
        if (delegate_) delegate_->didPageStop(this, cell, cell->getSectionIndex());
        return;
    }
    if (immediately) {
        // Jumps the whole distance in one step. Neither willPageStop nor didPageStop is sent on
        // this path.
        getControlNode()->setPosition(currentControlNodePos_.x - distanceToNextPage_, currentControlNodePos_.y);
        applyControlPosition();
        pageNow_ = page;
        if (recycleCells_) recycleCells();
        return;
    }
    // Sent before pageNow_ changes, so the delegate can still see which page is being left.
    if (delegate_) delegate_->willPageStop(this, cell, cell->getSectionIndex());
    pageNow_ = page;
    nextPage_ = page;
}

void SPCollectionView::movePage() {
    ve::RefPtr<SPCollectionViewCell> page = nextPage_;
    pageMovingOffset_ = nextGlideProgress(pageMovingOffset_);
    const bool arrived = pageMovingOffset_ >= kGlideArrived;
    if (arrived) {
        // Set to exactly 1 so the page lands on its place and not 1% short. nextPage_ is cleared
        // before didPageStop, so the delegate can start another movement from there.
        pageMovingOffset_ = 1;
        nextPage_.reset();
        setInertionPoint({});
    }
    ve::Sprite* control = getControlNode();
    // Taken from the stored start each time, so rounding does not build up. From x -100 with a
    // distance of 300, progress 0.5 gives -250 and the end is -400.
    control->setPosition(currentControlNodePos_.x - distanceToNextPage_ * pageMovingOffset_, control->getPositionY());
    applyControlPosition();
    if (arrived && delegate_) delegate_->didPageStop(this, page.get(), page->getSectionIndex());
}

void SPCollectionView::scrollByWheel(ve::Vec2 notches) {
    if (!paging_) {
        SPScrollView::scrollByWheel(notches);
        return;
    }
    // A notch turns one page: away from the user (or tilted left) back, the
    // other way on.
    const float along = notches.x != 0 ? notches.x : -notches.y;
    if (along == 0) return;
    if (SPCollectionViewCell* target = swipeTarget(along > 0)) set_next_page(target, false);
}

// ---- the frame ----

void SPCollectionView::update(float dt) {
    // Read before the base class runs, so the frame is judged by the state it began in.
    const bool asleep = isAsleep();
    SPScrollView::update(dt);
    if (asleep || getDisableContentUpdate()) return;
    ve::RefPtr<SPCollectionView> keep(this);
    const bool touching = getIsTouching();
    if (touching) swipeTime_ += dt;
    // A finger on the view holds back both movements, and a page movement goes before a glide.
    if (paging_ && !touching && nextPage_)
        movePage();
    else if (glide_.active && !touching)
        moveGlide();
    // After the strip has moved, so the cells match where it now stands, and before perspective,
    // so cells just filled get their scale in the same frame.
    if (recycleCells_) recycleCells();
    if (perspectiveEnabled_) applyPerspective();
    setScrollSpeed(getPrevContainerPoint() - getContainer()->getPosition());
}

void SPCollectionView::moveGlide() {
    glide_.progress = nextGlideProgress(glide_.progress);
    const bool arrived = glide_.progress >= kGlideArrived;
    if (arrived) glide_.progress = 1;
    getControlNode()->setPosition(glide_.from + (glide_.to - glide_.from) * glide_.progress);
    applyControlPosition();
    if (!arrived) return;
    glide_.active = false;
    setInertionPoint({});
    // Moved out first because the call-back may start a new glide, which overwrites glide_.
    auto done = std::move(glide_.done);
    glide_.done = nullptr;
    if (done) done();
}

void SPCollectionView::applyPerspective() {
    SPPerspectiveDelegate& perspective = perspectiveDelegate_ ? *perspectiveDelegate_ : defaultPerspective();
    const ve::Vec2 centre = worldCentre();
    const ve::Size size = getContentSize();
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        SPCollectionViewCell* cell = cells_[i].get();
        // The touched cell is passed over, as its pressed scale would be overwritten.
        if (!cell->isVisible() || cell == touchedCell_.get() || !cell->getParent()) continue;
        const ve::Vec2 at = cell->getParent()->convertToWorldSpace(cell->getPosition());
        // 0 in the middle of the view and 1 or -1 at its edges: a cell 100 points right of centre
        // in a view 400 wide gets 0.5.
        const float offset = isDirectionVertical() ? (at.y - centre.y) / (size.height * 0.5f)
                                                   : (at.x - centre.x) / (size.width * 0.5f);
        cell->setScale(perspective.getPerspectiveScale(this, cell, offset));
    }
}

// ---- editing ----

void SPCollectionView::addNewCellAtIndex(int section, int item, bool animated, std::function<void()> done) {
    if (!animated || !delegate_) {
        reloadData();
        if (done) done();
        return;
    }
    // Where the later cells of the section stood, by the index they will have.
    std::vector<std::pair<int, ve::Vec2>> before;
    if (section >= 0 && section < int(sections_.size()))
        for (int j = std::max(0, item); j < sections_[section].items; ++j)
            if (SPCollectionViewCell* cell = getCellAt(section, j)) before.push_back({j + 1, cell->getPosition()});
    reloadData();
    for (const auto& [index, position] : before) {
        SPCollectionViewCell* cell = getCellAt(section, index);
        if (!cell) continue;
        const ve::Vec2 place = cell->getPosition();
        cell->setPosition(position);
        cell->animateMoveCell(place, nullptr);
    }
    // The new item may have no cell, for instance when recycling off the screen; done then runs at
    // once instead of after the animation.
    if (SPCollectionViewCell* cell = getCellAt(section, item))
        cell->animationAppearCell(std::move(done));
    else if (done)
        done();
}

// Animates a cell away and reloads afterwards. The delegate's data must be without the item by the
// time of that reload, which without animation happens right here.
void SPCollectionView::deleteCellAtIndex(int section, int item, bool animated, std::function<void()> done) {
    SPCollectionViewCell* doomed = animated && delegate_ ? getCellAt(section, item) : nullptr;
    if (!doomed || editing_) {
        reloadData();
        if (done) done();
        return;
    }
    ve::RefPtr<SPCollectionViewCell> cell(doomed);
    delegate_->willDeleteCell(this, cell.get());
    // Touches and recycling are held off until the reload, because cells and slots disagree while
    // the gap closes.
    setTouchEnabled(false);
    editing_ = true;
    const Section& s = sections_[section];
    bool anyMoved = false;
    for (int j = item + 1; j < s.items; ++j) {
        SPCollectionViewCell* later = getCellAt(section, j);
        if (!later) continue;
        // Each later cell takes the place of the one before it: when item 1 of 4 goes, item 2
        // moves to slot 1 and item 3 to slot 2.
        later->animateMoveCell(slots_[s.firstSlot + j - 1].centre, nullptr);
        later->setItemIndex(j - 1);
        anyMoved = true;
    }
    // Slot, list and pointers let go of the cell now, while the container keeps it until its
    // animation has ended.
    if (cell->slot_ >= 0) slots_[cell->slot_].cell = nullptr;
    cell->slot_ = -1;
    unlistCell(cell.get());
    if (pageNow_ == cell.get()) pageNow_.reset();
    if (touchedCell_ == cell.get()) touchedCell_.reset();
    SPCollectionViewCell* raw = cell.get();
    cell->animateDeleteCell([raw] { raw->removeFromParent(); });
    // The timer's reference keeps the view alive until the deletion is finished.
    ve::RefPtr<SPCollectionView> self(this);
    scheduleOnce(
        [self, done = std::move(done)](float) {
            // Must come before the reload, in which recycleCells would otherwise refuse to fill a
            // slot.
            self->editing_ = false;
            self->reloadData();
            self->setTouchEnabled(true);
            if (done) done();
        },
        anyMoved ? kMoveTime : kDeleteTime, kDeletionKey);
}

void SPCollectionView::scrollToCellAt(int section, int item, float offset, bool animated, std::function<void()> done) {
    // An item that does not exist moves nothing, but the caller still gets its call-back.
    if (section < 0 || section >= int(sections_.size()) || item < 0 || item >= sections_[section].items) {
        if (done) done();
        return;
    }
    // The slot is enough to aim at, so the item need not have a cell yet.
    const Slot& slot = slots_[sections_[section].firstSlot + item];
    const ve::Size view = getContentSize();
    ve::Vec2 target;
    if (isDirectionVertical()) {
        const float top = slot.centre.y + slot.size.height * 0.5f;
        // offset is the gap wanted between the view's top and the cell's. With a view 400 high, a
        // container of 1000, a cell top at 600 and no offset, y is 800: 400 above the position
        // that shows the container's top.
        const float y = view.height - offset - top + getContainer()->getContentSize().height;
        target = {0, ve::clampf(y, getMaxTop(), getMaxBottom())};
    } else {
        // A cell whose left edge is at 300, wanted 20 from the view's left, gives -280. Clamping
        // keeps the strip from going beyond its ends.
        const float x = offset - (slot.centre.x - slot.size.width * 0.5f);
        target = {ve::clampf(x, getMaxRight(), getMaxLeft()), view.height};
    }
    if (!animated) {
        getControlNode()->setPosition(target);
        applyControlPosition();
        setInertionPoint({});
        // The jump may land where no slot is filled, so cells are fetched before done runs.
        if (recycleCells_) recycleCells();
        if (done) done();
        return;
    }
    // update() carries this on from the next frame without a touch. A touch or a reload ends the
    // glide without running done.
    glide_ = {true, getControlNode()->getPosition(), target, 0, std::move(done)};
}
