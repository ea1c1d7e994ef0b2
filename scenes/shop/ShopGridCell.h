#pragma once
// One page of a shop: nine items in a 3 × 3 grid of squares a third of the
// page wide, row by row from the top left, each item 0.9 of its square and
// popping in one after another. The page that has no items shows a picture
// of things to come instead. The weapon shop's and the outfits screen's cells
// derive and make and draw their own items. Game thread only.
#include <functional>
#include <vector>

#include "engine/base/Ref.h"
#include "scenes/shop/ShopCellItemBase.h"
#include "widgets/SPCollectionViewCell.h"

class ShopGridCell : public SPCollectionViewCell {
public:
    // Items per row and rows per page.
    static constexpr int kColumns = 3;
    // Share of its square an item fills.
    static constexpr float kItemShare = 0.9f;
    // The page that has no items.
    static constexpr int kComingSoonPage = 999;

    int getPage() const { return page_; }
    // The page's items, in page order (empty before the first updateContent).
    const std::vector<ve::RefPtr<ShopCellItemBase>>& getItemSprites() const { return items_; }

    // Set by the screen: called with each item so the view routes its taps.
    std::function<void(ve::Sprite*)> registerSprite;
    // Set by the screen: an item's info button was tapped.
    std::function<void(SHOP_ITEM item)> onItemInfo;
    // Item j as the page's own kind, or null.
    template <class Item>
    Item* itemAs(int j) const {
        return j >= 0 && j < int(items_.size()) ? static_cast<Item*>(items_[j].get()) : nullptr;
    }

    // Lays the items out (made on the first call) and pops them in.
    void updateContent() override;

    // Where item j sits in the cell, and the side of its square.
    ve::Vec2 itemCentre(int j) const;
    float squareSide() const { return getContentSize().width / kColumns; }

protected:
    ShopGridCell() = default;
    ~ShopGridCell() override = default;
    void setPage(int page) { page_ = page; }

    // How many items the page has now.
    virtual int itemCount() const = 0;
    // A new item for square j, `side` points square (null skips the square).
    virtual ShopCellItemBase* makeItem(int j, float side) = 0;
    // Gives item j its entry and draws it.
    virtual void fillItem(ShopCellItemBase* item, int j) = 0;
    // The picture of the page without items, made once (null: none).
    virtual ve::Node* makeComingSoon() = 0;
    // After the items are drawn (the outfits screen's lock test).
    virtual void afterLayout() {}

private:
    int page_ = -1;
    std::vector<ve::RefPtr<ShopCellItemBase>> items_;
    ve::RefPtr<ve::Node> comingSoon_;
};
