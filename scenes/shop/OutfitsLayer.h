#pragma once
// The "OUTFITS" screen: the catalogue's outfits nine to a page, each worn by
// a small gunman, in the page order 0, 1, 3, 4, 6, 7, 5 and the page of
// outfits to come. Tapping an owned outfit wears it; the outfits missions pay
// are claimed with a tap once the mission is done, and the others tell which
// mission pays them; on the pages sold for coins the buy button buys a
// random locked outfit of the page after the roulette (pages 3, 4, 6 and 7
// open only with enough guns or levels); the legendary outfits tell how they
// are earned.
//
// The main scene creates it, sets the call-backs (each skipped while unset)
// and removes it; it never calls another screen. Game thread only.
#include <functional>
#include <vector>

#include "scenes/shop/MissionInfoLayer.h"
#include "scenes/shop/OutfitsLayerCell.h"
#include "scenes/shop/PagedShopLayer.h"
#include "scenes/shop/ShopInfoLayer.h"

class OutfitsLayer : public PagedShopLayer {
public:
    static constexpr int kInfoLayerZ = 100;

    static const std::vector<int>& pageOrder();

    // Autoreleased; null when init fails.
    static OutfitsLayer* create();
    bool init() override;

    // ---- the owner's call-backs (besides those of PagedShopLayer) ----
    // Bound by the main scene; the screen never calls it.
    std::function<void()> onItemDoubleSelected;
    // An outfit was bought or claimed and is worn: the world plays its
    // put-on animation, which gives touches back when it ends.
    std::function<void()> onOutfitBought;
    // (page, flag, lights): the page on screen changed (the world restyles its lockers).
    std::function<void(int page, bool flag, bool lights)> onRuby;

    // ---- the rules the screen follows ----
    static std::vector<OutfitCellItem> get_items(int page);
    // Coins cover the page's price and one of its outfits is locked.
    static bool can_buy_new_outfit(int page);
    OutfitsLayerCell* get_cell(int page) const { return static_cast<OutfitsLayerCell*>(get_cell_by_type(page)); }
    void refresh_buy_outfit_animation() { refreshBuyPulse(); }
    // The buy button: a random outfit of the current page, paid and handed
    // over after the roulette; nothing on a locked page or when none can be bought.
    void unlock_random_outfit();
    // What the mission of `outfit` asks for; one at a time.
    void open_mission_info_layer(SHOP_ITEM outfit);
    void didSelect_missioninfo_ok();
    // How the legendary outfits are earned; one at a time.
    void open_legendary_info_layer();
    void didSelect_legendary_info_layer_ok();
    // The back key: the note or popup over the screen closes; false when none is open.
    bool closeTopLayer() override;

    // A tap on an outfit (see the class comment).
    void inteligentSpriteStateOnDidSelect(SPCollectionView* view, ve::Sprite* sprite,
                                          SPCollectionViewCell* cell) override;

    MissionInfoLayer* getMissionInfoLayer() const { return missionInfo_.get(); }
    ShopInfoLayer* getLegendaryInfoLayer() const { return legendaryInfo_.get(); }

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    OutfitsLayer() = default;
    ~OutfitsLayer() override = default;

    ShopGridCell* makeCell(int page) override;
    void fillCell(ShopGridCell* cell, int page) override;
    SHOP_ITEM selectedItem() const override;
    std::vector<SHOP_ITEM> itemsOf(int page) const override;
    void didOpenOnPage(int page) override;
    void didTurnToPage(int page) override;
    Bottom bottomOf(int page) const override;
    int priceOf(int page) const override;
    bool canBuy(int page) const override { return can_buy_new_outfit(page); }
    bool pageLocked(int page) const override;
    ve::Color3B pageColour(int page) const override;
    void didPressBuy() override { unlock_random_outfit(); }

private:
    void wear(OutfitsLayerCellItem* item);
    void claim(OutfitsLayerCellItem* item);
    void finishUnlock(ShopCellItemBase* winner);
    void ruby(int page, bool flag, bool lights);
    // The owner hears of the purchase; without one, touches come back here.
    void reportOutfitBought(bool touchesAreOff);

    ve::RefPtr<MissionInfoLayer> missionInfo_;
    ve::RefPtr<ShopInfoLayer> legendaryInfo_;
};
