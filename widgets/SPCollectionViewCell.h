#pragma once
// One cell of a collection view: a sprite the view sizes, places and numbers
// (section, item, items in its section). Screen cells derive from it and draw
// their content in updateContent, which the view calls every time it gives
// the cell an item.
#include <functional>
#include <string>

#include "engine/base/Ref.h"
#include "engine/render/Label.h"
#include "engine/scene/Sprite.h"
#include "widgets/SPProperty.h"

namespace ve {
class FiniteTimeAction;
}
class SPCollectionView;

class SPCollectionViewCell : public ve::Sprite {
public:
    // A blank cell; the view gives it its size. Autoreleased.
    static SPCollectionViewCell* create();
    // A blank cell marked for reuse under `reuseIdentifier` (see
    // SPCollectionView::dequeueReusableCell). Autoreleased.
    static SPCollectionViewCell* create(const std::string& reuseIdentifier);

    // The base makes the cell itself transparent, centres the title label and
    // gives the select background the cell's size and centre.
    virtual void updateContent();
    virtual bool isFirstInSection() const { return itemIndex_ == 0; }
    virtual bool isLastInSection() const { return itemIndex_ + 1 == itemsInSection_; }

    // ---- properties, in slot order ----
    SP_PROPERTY(int, ItemIndex, itemIndex_)
    SP_PROPERTY(int, ItemsInSection, itemsInSection_)
    // Made on first use: a system-font label of size 100, centred.
    virtual ve::Label* getTitleLabel();
    virtual ve::Label* getTitleLabel() const { return titleLabel_.get(); }
    // Replaces the label (null removes it); the cell keeps it as a child.
    virtual void setTitleLabel(ve::Label* label);
    SP_PROPERTY(int, RowIndex, rowIndex_)
    SP_PROPERTY(int, SectionIndex, sectionIndex_)
    SP_PROPERTY(int, RowsInSection, rowsInSection_)
    // Made on first use: a sprite of the cell's size, opacity 0, centred.
    virtual ve::Sprite* getSelectBackground();
    virtual ve::Sprite* getSelectBackground() const { return selectBackground_.get(); }
    virtual void setSelectBackground(ve::Sprite* background);
    // The view does not scale this cell under a touch.
    SP_PROPERTY(bool, ForceDisableScaleOnTouch, forceDisableScaleOnTouch_)

    // Cells with the same identifier are interchangeable: a view that recycles
    // cells hands one that left the screen to the next item asking for it.
    // Empty: never reused.
    const std::string& getReuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(const std::string& identifier) { reuseIdentifier_ = identifier; }

    // ---- animations; `done` (may be empty) runs at the end ----
    // Scale 0 to 1 in 0.55 s, elastic out (period 1).
    void animationAppearCell(std::function<void()> done);
    // To `position` in 0.7 s, elastic in-out (period 1.4).
    void animateMoveCell(const ve::Vec2& position, std::function<void()> done);
    // Scale to 0 in 0.25 s, ease in (rate 1.5).
    void animateDeleteCell(std::function<void()> done);

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    SPCollectionViewCell() = default;
    ~SPCollectionViewCell() override;

private:
    friend class SPCollectionView;
    void runWithCompletion(ve::FiniteTimeAction* action, std::function<void()> done);

    int itemIndex_ = 0;
    int itemsInSection_ = 0;
    int rowIndex_ = 0;
    int sectionIndex_ = 0;
    int rowsInSection_ = 0;
    bool forceDisableScaleOnTouch_ = false;
    ve::RefPtr<ve::Label> titleLabel_;
    ve::RefPtr<ve::Sprite> selectBackground_;
    std::string reuseIdentifier_;

    // Kept by the view that placed the cell: its place in the view's layout
    // (-1: none), whether it is in the view's list of cells, and the reload
    // that listed it.
    int slot_ = -1;
    bool listed_ = false;
    unsigned listedInReload_ = 0;
};
