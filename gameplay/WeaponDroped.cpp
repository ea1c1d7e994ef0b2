#include "gameplay/WeaponDroped.h"

WeaponDroped* WeaponDroped::create(b2World* world, ve::Size size, SHOP_ITEM gun) {
    return ve::createObject<WeaponDroped>(world, size, gun);
}

void WeaponDroped::prepare() {
    prepareOutline(Shop::getItemImgPath(gun_), Shop::get_gun_info(gun_).shape_name,
                   {1.6f, 0.6f, 0.4f, 0x0040, 0x0020, 10.5f});
    settleWhenResting();
}
