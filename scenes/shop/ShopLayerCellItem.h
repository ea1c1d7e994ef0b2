#pragma once
// One gun of a weapon-shop page: the slot in the page's colour, the gun lying
// on it, its name, the frame, and the info panel with its info button. An
// owned gun shows its own colours and a frame in the page's colour; a locked
// one is dark and grey, and a daily or black-list gun blinks how it is earned
// in place of its name. Game thread only.
#include "progression/ShopManager.h"
#include "scenes/shop/ShopCellItemBase.h"

class ShopLayerCellItem : public ShopCellItemBase {
public:
    // An item `side` points square. Autoreleased.
    static ShopLayerCellItem* create(float side);

    // The entry and the page it is shown on; the flags follow the entry.
    void setItem(const ShopItem& item, int page);
    SHOP_ITEM getShopItem() const override { return item_.item; }
    const ShopItem& getItem() const { return item_; }
    int getPage() const { return page_; }

    void updateContent() override;

    ve::Sprite* getGunPicture() const { return gun_; }
    // The gun picture's width as a share of the slot's (0.5 for anything but a gun).
    static float gunWidthShare(SHOP_ITEM gun);
    // What a locked gun shows in place of its name ("" for none).
    static const char* rewardNameOf(SHOP_ITEM gun);

    static const ve::Color3B kLockedPicture;

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    ShopLayerCellItem() = default;
    ~ShopLayerCellItem() override = default;

private:
    ShopItem item_;
    int page_ = -1;
    std::string shownPicture_;
    ve::Sprite* gun_ = nullptr;  // a child
};
