#pragma once
// What the gameplay layer's own sources share: small helpers and the few
// numbers more than one of them needs. Internal to gameplay/.
#include "core/GameIds.h"
#include "engine/base/Types.h"

namespace gameplay_shared {

// The skeleton track a travelling companion's flight plays on.
constexpr int kTravelTrack = 5;
// Outfits whose companions behave unlike the others.
constexpr SHOP_ITEM kSkullsOutfit = SHOP_ITEM(10038);  // its skulls stop at once
constexpr SHOP_ITEM kForceOutfit = SHOP_ITEM(10039);   // stays with the player

// (sin, cos) of an angle in degrees: 0 is straight up, positive to the right.
// The direction of a rotation angle and of the angles thrown objects are given.
ve::Vec2 directionOf(float degrees);
// The outfit the player wears.
SHOP_ITEM selectedOutfit();
// A buzz of `strength`, only while the player has vibration on.
void vibrateIfAllowed(int strength);

} // namespace gameplay_shared
