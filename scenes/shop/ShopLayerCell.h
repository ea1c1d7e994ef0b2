#pragma once
// One page of the weapon shop: its nine guns (ShopLayerCellItem), or the
// picture of guns to come on the last page. Game thread only.
#include <functional>
#include <vector>

#include "progression/ShopManager.h"
#include "scenes/shop/ShopGridCell.h"
#include "scenes/shop/ShopLayerCellItem.h"

class ShopLayerCell : public ShopGridCell {
public:
    static ShopLayerCell* create(int page);

    // The page's entries, drawn at the next updateContent.
    void setItems(std::vector<ShopItem> items) { entries_ = std::move(items); }
    const std::vector<ShopItem>& getItems() const { return entries_; }
    // Item j, or null.
    ShopLayerCellItem* itemAt(int j) const { return itemAs<ShopLayerCellItem>(j); }

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    ShopLayerCell() = default;
    ~ShopLayerCell() override = default;

    int itemCount() const override { return int(entries_.size()); }
    ShopCellItemBase* makeItem(int j, float side) override;
    void fillItem(ShopCellItemBase* item, int j) override;
    ve::Node* makeComingSoon() override;

private:
    std::vector<ShopItem> entries_;
};
