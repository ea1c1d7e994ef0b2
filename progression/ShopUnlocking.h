#pragma once
// What a player gets for coins in the two shops: whether a random unlock is
// possible on a page and which item the draw hands out. The screens pay and
// hand the item over (ShopManager::set_item_purchase) only for a locked cell.
// Draws use the engine's shared random generator. Game thread only.
#include <vector>

#include "progression/Shop.h"

class ShopUnlocking {
public:
    // Coins cover the page's price and one of its guns is not in the record.
    static bool can_buy_new_gun(SHOP_PAGE_TYPE page, int coins);
    static bool can_buy_new_outfit(OUTFITS_PAGE_TYPE page, int coins);

    // The guns a draw on weapon page `page` chooses from: the page's guns not
    // owned, replaced by the scripted picks of a page's first draws. Pages
    // other than 3, 4, 6 and 7 draw from page 0.
    static std::vector<SHOP_ITEM> random_gun_candidates(SHOP_PAGE_TYPE page);
    // A uniformly drawn candidate, or SHOP_ITEM_NONE when there is no candidate
    // or the coins are below the page's price.
    static SHOP_ITEM draw_random_gun(SHOP_PAGE_TYPE page, int coins);

    // The outfits not owned of outfit page `page`; pages other than 4, 6 and 7
    // draw from page 3.
    static std::vector<SHOP_ITEM> random_outfit_candidates(OUTFITS_PAGE_TYPE page);
    static SHOP_ITEM draw_random_outfit(OUTFITS_PAGE_TYPE page, int coins);
};
