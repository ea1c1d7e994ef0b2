#pragma once
// How a mission outfit is earned, over the outfits screen: the mission's
// title and its progress bar on a small popup with a close button. The owner
// removes it when the close button is tapped. Swallows every other tap while
// it shows. Game thread only.
#include <functional>

#include "core/GameIds.h"
#include "scenes/shop/ShopPopupLayer.h"

namespace ve {
class ProgressTimer;
}

class MissionInfoLayer : public ShopPopupLayer {
public:
    // The popup for the mission that pays `outfit`. Autoreleased.
    static MissionInfoLayer* create(SHOP_ITEM outfit);

    MISSION getMission() const { return mission_; }
    ve::Label* getTitle() const { return title_.get(); }
    ve::Label* getCount() const { return count_.get(); }
    ve::ProgressTimer* getFill() const { return fill_.get(); }

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    MissionInfoLayer() = default;
    ~MissionInfoLayer() override = default;

private:
    void build(SHOP_ITEM outfit);

    MISSION mission_ = MISSION_NONE;
    ve::RefPtr<ve::Label> title_, count_;
    ve::RefPtr<ve::ProgressTimer> fill_;
};
