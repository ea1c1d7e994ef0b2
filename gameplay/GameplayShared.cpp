/*
 * Turns angles into unit vectors and wraps two lookups the gameplay code shares: the outfit
 * selected in the shop, and the haptic setting that gates the platform's vibration.
 */
#include "gameplay/GameplayShared.h"

#include <cmath>

#include "core/Settings.h"
#include "platform/PlatformManager.h"
#include "progression/ShopManager.h"

namespace gameplay_shared {

ve::Vec2 directionOf(float degrees) {
    const float radians = ve::degToRad(degrees);
    return {std::sin(radians), std::cos(radians)};
}

SHOP_ITEM selectedOutfit() { return ShopManager::getInstance()->get_item_selected(SHOP_ITEMS_CATEGORY_OUTFITS); }

void vibrateIfAllowed(int strength) {
    if (Settings::getStateOn(SETTINGS_TYPE_HAPTIC)) PlatformManager::vibrate(strength);
}

} // namespace gameplay_shared
