#pragma once
// One page of the outfits screen: its nine outfits (OutfitsLayerCellItem)
// under the lock cover while the page is still locked, or the picture of
// outfits to come on the last page. Game thread only.
#include <functional>
#include <vector>

#include "scenes/shop/OutfitsLayerCellItem.h"
#include "scenes/shop/OutfitsLockedLayer.h"
#include "scenes/shop/ShopGridCell.h"

class OutfitsLayerCell : public ShopGridCell {
public:
    static constexpr int kLockedZ = 10;

    static OutfitsLayerCell* create(int page);

    // The page's entries, drawn at the next updateContent.
    void setItems(std::vector<OutfitCellItem> items) { entries_ = std::move(items); }
    const std::vector<OutfitCellItem>& getItems() const { return entries_; }
    OutfitsLayerCellItem* itemAt(int j) const { return itemAs<OutfitsLayerCellItem>(j); }
    // The lock cover; null while the page is open.
    OutfitsLockedLayer* getLockedLayer() const { return locked_.get(); }
    bool isLocked() const { return locked_ != nullptr; }

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    OutfitsLayerCell() = default;
    ~OutfitsLayerCell() override = default;

    int itemCount() const override { return int(entries_.size()); }
    ShopCellItemBase* makeItem(int j, float side) override;
    void fillItem(ShopCellItemBase* item, int j) override;
    ve::Node* makeComingSoon() override;
    // The lock test, each time the page is filled.
    void afterLayout() override;

private:
    std::vector<OutfitCellItem> entries_;
    ve::RefPtr<OutfitsLockedLayer> locked_;
};
