#pragma once
// One outfit of an outfits page: a small gunman wearing it on the slot (lit
// when owned, dark when not, the plain figure never dark), its name, and for
// the outfits that missions pay the mission's progress bar ("NEW!" on a
// pulsing yellow bar once the mission is done; the play-on-many-days missions
// count down their days, or their last hours). Game thread only.
#include <functional>

#include "progression/Missions.h"
#include "scenes/shop/ShopCellItemBase.h"

class Player;
namespace ve {
class ProgressTimer;
}

// One entry of an outfits page.
struct OutfitCellItem {
    SHOP_ITEM outfit = SHOP_ITEM_NONE;
    bool worn = false;
};

class OutfitsLayerCellItem : public ShopCellItemBase {
public:
    // Action tag of the "NEW!" bar's pulse; schedule key of the days' count.
    static constexpr int kBarPulseTag = 1;
    static constexpr const char* kTimeMissionsKey = "time_missions";

    // An item `side` points square. Autoreleased.
    static OutfitsLayerCellItem* create(float side);

    // The entry and the page it is shown on; worn sets the selection.
    void setItem(const OutfitCellItem& item, int page);
    SHOP_ITEM getShopItem() const override { return item_.outfit; }
    int getPage() const { return page_; }
    // Stores the flag only (the selection is drawn by updateContent); `done`
    // (when set) runs at once.
    void setSelected(bool selected, bool animated, const std::function<void()>& done);
    using ShopCellItemBase::setSelected;

    void updateContent() override;
    // The play-on-many-days missions' label: whole days as "%i/%i" (days
    // played of the days to play), the last day as a time left; once done
    // the count stops and the item is redrawn.
    void time_missions_update(float dt);

    // The mission that pays this outfit, or MISSION_NONE (pages other than 0 and 1).
    MISSION getMission() const;
    // The mission is done and the outfit not yet claimed.
    bool isClaimable() const;

    Player* getFigure() const { return figure_; }
    ve::Sprite* getBar() const { return bar_; }
    ve::ProgressTimer* getBarFill() const { return fill_; }
    ve::Label* getBarLabel() const { return barLabel_; }
    // Whether the figure is drawn lit (its own colours) or dark.
    bool isFigureLit() const { return figureLit_; }

    // The label of a play-on-many-days mission with `secondsLeft` to go of
    // `days` days.
    static std::string daysLabel(int secondsLeft, int days);

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    OutfitsLayerCellItem() = default;
    ~OutfitsLayerCellItem() override = default;

private:
    void makeFigure();
    void drawMission();
    void setFigure(float scale, ve::Vec2 place, bool lit);

    OutfitCellItem item_;
    int page_ = -1;
    bool figureLit_ = false;
    SHOP_ITEM dressed_ = SHOP_ITEM_NONE;
    // Children.
    Player* figure_ = nullptr;
    ve::Sprite* bar_ = nullptr;
    ve::ProgressTimer* fill_ = nullptr;
    ve::Label* barLabel_ = nullptr;
};
