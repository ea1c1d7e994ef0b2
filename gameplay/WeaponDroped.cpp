/*
 * Makes a dropped gun in create; prepare then gives it the shop's picture, outline and material
 * and asks for settling at rest.
 */
#include "core/WorldIds.h"
#include "gameplay/WeaponDroped.h"

WeaponDroped* WeaponDroped::create(b2World* world, ve::Size size, SHOP_ITEM gun) {
    return ve::createObject<WeaponDroped>(world, size, gun);
}

void WeaponDroped::prepare() {
    prepareOutline(Shop::getItemImgPath(gun_), Shop::get_gun_info(gun_).shape_name,
                   {1.6f, 0.6f, 0.4f, collision::kLoosePart, collision::kDroppedItemMask, 10.5f});
    settleWhenResting();
}
