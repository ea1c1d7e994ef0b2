#pragma once
// The daily reward screen: "DAILY REWARD" over the five days of the cycle,
// the days before today checked, today's reward collected with a burst
// about 1.05 s after the screen opens, then the OK button. Making the screen
// commits today's reward (the timer restarts); the collecting hands it to the
// owner's call-backs (coins, or day five's gun), which pay it.
//
// A reward committed but never handed over (the process went in between) is
// kept by DailyRewards; the next screen shows that reward again instead of
// committing another.
#include <functional>
#include <vector>

#include "progression/DailyRewards.h"
#include "scenes/GameLayer.h"
#include "widgets/SPCollectionViewDelegate.h"

class CoinsAmmountSprite;
class DailyRewardCell;
class SPCollectionView;

class DailyRewardLayer : public GameLayer, public SPCollectionViewDelegate {
public:
    static constexpr int kDays = 5;

    // Built and committed (or showing the kept reward), entry animation
    // running. Autoreleased; null when building fails.
    static DailyRewardLayer* create();
    bool init() override;

    // The popup pops in after 0.35 s; when it has grown, today's row is
    // collected and its reward handed over; OK shows 1 s later.
    void animateOnEnter() override;
    // The screen has no exit animation and never calls `done`.
    void animateOnExit(std::function<void()> done) override {}

    // Set by the owner: today's coins, or day five's gun.
    std::function<void(int)> onCollect;
    std::function<void(SHOP_ITEM)> onGiftGun;
    // Given by the owner; the screen does not use it.
    void setCoinCounter(CoinsAmmountSprite* counter);

    // ---- SPCollectionViewDelegate ----
    int getNumberOfSections(SPCollectionView* view) override { return 1; }
    int getNumberOfItems(SPCollectionView* view, int section) override { return int(items_.size()); }
    ve::Size getCellSize(SPCollectionView* view, int section, int item) override;
    SPCollectionViewCell* getCellItem(SPCollectionView* view, int section, int item) override;

    // ---- what the player sees ----
    SPButton* getOkButton() const { return ok_.get(); }
    bool getOkShown() const { return okShown_; }
    ve::Sprite* getPopup() const { return popup_.get(); }
    ve::Sprite* getFill() const { return fill_.get(); }
    SPCollectionView* getList() const { return list_.get(); }
    ve::Label* getSubtitle() const { return subtitle_.get(); }
    ve::Label* getHeading() const { return heading_.get(); }
    const std::vector<ve::RefPtr<DailyRewardItem>>& getItems() const { return items_; }
    DailyRewardCell* getCell(int day) const;
    // The row collected on entry (the first marked willCollect, else 0).
    int getFocus() const;

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    DailyRewardLayer() = default;
    ~DailyRewardLayer() override;

private:
    void animate_bg_focus(int focus);
    void grant(const DailyRewardItem& item);

    std::vector<ve::RefPtr<DailyRewardItem>> items_;
    bool okShown_ = false;
    bool granted_ = false;
    bool entered_ = false;
    ve::RefPtr<CoinsAmmountSprite> coinCounter_;
    ve::RefPtr<ve::Sprite> popup_, fill_;
    ve::RefPtr<SPCollectionView> list_;
    ve::RefPtr<ve::Label> subtitle_, heading_;
    ve::RefPtr<SPButton> ok_;
};
