#pragma once
// The numbers every layer of the game passes around: items, enemy kinds,
// missions and shop pages. A leaf header, so that naming one of them never
// pulls in the table or the service that gives it meaning.
#include <cstdint>

// Every ownable item. Guns are 1..72, outfits 10000..10062 (10000 is the plain
// figure without outfit pictures); 0 or below is no item. Other numbers are
// built with SHOP_ITEM(n). The catalogue (progression/Shop.h) describes them.
enum SHOP_ITEM : int32_t {
    SHOP_ITEM_NONE = -1,
    SHOP_ITEM_FIRST_GUN = 1,
    SHOP_ITEM_LAST_GUN = 72,
    SHOP_ITEM_FIRST_OUTFIT = 10000,
    SHOP_ITEM_LAST_OUTFIT = 10062,
};

// Which kind of item a query means; ALL only for a query of everything owned.
enum SHOP_ITEMS_CATEGORY : int32_t {
    SHOP_ITEMS_CATEGORY_ALL = -1,
    SHOP_ITEMS_CATEGORY_GUNS = 0,
    SHOP_ITEMS_CATEGORY_OUTFITS = 1,
};

// The eight pages of the weapon shop, 0..7.
enum SHOP_PAGE_TYPE : int32_t {
    SHOP_PAGE_TYPE_COUNT = 8,
};

// The pages of the outfit shop, 0..7; page 2 holds no outfits.
enum OUTFITS_PAGE_TYPE : int32_t {
    OUTFITS_PAGE_TYPE_COUNT = 8,
};

// The kind of an enemy: 1..3 ordinary enemies, 10000..10002 semi-bosses,
// 20000..20059 the sixty bosses. Above 9999 counts as a boss. Other numbers
// are built with ENEMY_TYPE(n).
enum ENEMY_TYPE : int32_t {
    ENEMY_TYPE_ORDINARY_1 = 1,
    ENEMY_TYPE_ORDINARY_2 = 2,
    ENEMY_TYPE_ORDINARY_3 = 3,
    ENEMY_TYPE_SEMI_BOSS_1 = 10000,
    ENEMY_TYPE_SEMI_BOSS_2 = 10001,
    ENEMY_TYPE_SEMI_BOSS_3 = 10002,
    ENEMY_TYPE_FIRST_BOSS = 20000,
    ENEMY_TYPE_LAST_BOSS = 20059,
};

// Missions 0..16; any other value has target 1 and no reward.
enum MISSION : int32_t {
    MISSION_NONE = -1,
    MISSION_COUNT = 17,
};
