#pragma once
// The "GUN STORE": the catalogue's guns nine to a page, in the page order
// 0, 1, 2, 5, 3, 4, 6, 7 and the page of guns to come. Tapping an owned gun
// selects it (its info panel opens; the selected gun tapped with its panel
// open shows its figures); on the pages sold for coins the get-new-gun button
// buys a random locked gun of the page after a slowing roulette, and the
// video button earns coins; the other pages show the social panel. A locked
// daily or black-list gun tells how it is earned.
//
// The main scene creates it, sets the call-backs (each skipped while unset)
// and removes it; it never calls another screen. Game thread only.
#include <functional>
#include <vector>

#include "progression/ShopManager.h"
#include "scenes/shop/GunInfoPopup.h"
#include "scenes/shop/PagedShopLayer.h"
#include "scenes/shop/ShopInfoLayer.h"
#include "scenes/shop/ShopLayerCell.h"

class ShopLayer : public PagedShopLayer {
public:
    static constexpr int kInfoLayerZ = 100;
    static constexpr int kGunInfoZ = 999;
    // reward_info_type of open_info_layer.
    static constexpr int kDailyRewardInfo = 0, kBlackListInfo = 1;

    // The pages in screen order.
    static const std::vector<int>& pageOrder();

    // Autoreleased; null when init fails.
    static ShopLayer* create();
    bool init() override;

    // ---- the owner's call-backs (besides those of PagedShopLayer) ----
    // The selected gun changed (the world refreshes the player's gun).
    std::function<void()> onGunSelected;
    // (page, first time): the page on screen changed (the world restyles its lamp).
    std::function<void(int page, bool first)> onPageChanged;

    // ---- the rules the screen follows ----
    // The page's guns with their pictures, owned and selected flags.
    static std::vector<ShopItem> get_items(int page);
    // Coins cover the page's price and one of its guns is locked.
    static bool can_buy_new_gun(int page);
    ShopLayerCell* get_cell(int page) const { return static_cast<ShopLayerCell*>(get_cell_by_type(page)); }
    void refresh_buy_gun_animation() { refreshBuyPulse(); }
    // The get-new-gun button: a random gun of the current page, paid and
    // handed over after the roulette; nothing when none can be bought.
    void unlock_random_weapon();
    // How the locked guns of a page are earned (kDailyRewardInfo or
    // kBlackListInfo); one at a time.
    void open_info_layer(int kind);
    void didSelect_info_layer_ok();
    // The figures of `gun`; one popup at a time.
    void didSelectGunInfo(SHOP_ITEM gun);
    void didSelectBackGunInfo();
    static void play_select_gun_sound(SHOP_ITEM gun);
    // The back key: the note or popup over the screen closes; false when none is open.
    bool closeTopLayer() override;

    // A tap on a gun (see the class comment).
    void inteligentSpriteStateOnDidSelect(SPCollectionView* view, ve::Sprite* sprite,
                                          SPCollectionViewCell* cell) override;

    ShopInfoLayer* getInfoLayer() const { return infoLayer_.get(); }
    GunInfoPopup* getGunInfoPopup() const { return gunInfo_.get(); }

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    ShopLayer() = default;
    ~ShopLayer() override = default;

    ShopGridCell* makeCell(int page) override;
    void fillCell(ShopGridCell* cell, int page) override;
    SHOP_ITEM selectedItem() const override;
    std::vector<SHOP_ITEM> itemsOf(int page) const override;
    void didOpenOnPage(int page) override;
    void didTurnToPage(int page) override;
    Bottom bottomOf(int page) const override;
    int priceOf(int page) const override;
    bool canBuy(int page) const override { return can_buy_new_gun(page); }
    ve::Color3B pageColour(int page) const override;
    void didPressBuy() override { unlock_random_weapon(); }

private:
    void selectGun(ShopLayerCellItem* item);
    void finishUnlock(ShopCellItemBase* winner);
    void pageChanged(int page, bool first);

    ve::RefPtr<ShopInfoLayer> infoLayer_;
    ve::RefPtr<GunInfoPopup> gunInfo_;
};
