#pragma once
// What a collection view asks of its owner (the data source: sections, item
// counts, cell sizes and the cells) and what it tells it. Only the first four
// operations must be given; the others answer their default or do nothing.
// Called on the game thread, inside reloadData, the touch dispatch or the
// view's update. Counts below 0 count as 0; a section whose cell size is not
// positive shows no cells.
#include "engine/base/Types.h"

namespace ve {
class Sprite;
}
class SPCollectionView;
class SPCollectionViewCell;

class SPCollectionViewDelegate {
public:
    virtual ~SPCollectionViewDelegate() = default;

    virtual int getNumberOfSections(SPCollectionView* view) = 0;
    virtual int getNumberOfItems(SPCollectionView* view, int section) = 0;
    // Points. The first item's size stands for its whole section in the layout.
    virtual ve::Size getCellSize(SPCollectionView* view, int section, int item) = 0;
    // The cell showing (section, item): the view's dequeCellItem (or, in a
    // recycling view, dequeueReusableCell) first, else a new cell handed to
    // addCell. A null answer leaves the item empty.
    virtual SPCollectionViewCell* getCellItem(SPCollectionView* view, int section, int item) = 0;
    // Before the view removes the cell.
    virtual void willDeleteCell(SPCollectionView* view, SPCollectionViewCell* cell) {}
    // Gaps before and after a section, points along the scrolling axis.
    virtual float getSeperatorBefore(SPCollectionView* view, int section) { return 0; }
    virtual float getSeperatorAfter(SPCollectionView* view, int section) { return 0; }
    virtual void didBecomeVisible(SPCollectionView* view, int section, int item) {}
    virtual void didBecomeUnVisible(SPCollectionView* view, int section, int item) {}
    // A tap on the cell (the finger did not wander off it).
    virtual void didSelectCell(SPCollectionView* view, SPCollectionViewCell* cell) {}
    // A paged view settled on (or stayed at) this page.
    virtual void didPageStop(SPCollectionView* view, SPCollectionViewCell* cell, int section) {}
    // A paged view starts moving to this page.
    virtual void willPageStop(SPCollectionView* view, SPCollectionViewCell* cell, int section) {}
    // A header placed before the section's cells (null: none). The view adds
    // it to its container, so it must not have a parent.
    virtual ve::Sprite* getSectionBefore(SPCollectionView* view, int section) { return nullptr; }
    virtual void doAfterRealoadData() {}
    // The scale of a touched cell, and of a released one.
    virtual float getSelectedCellScale(SPCollectionView* view, SPCollectionViewCell* cell) { return 0.95f; }
    virtual float getUnselectedCellScale(SPCollectionView* view, SPCollectionViewCell* cell) { return 1.0f; }
};
