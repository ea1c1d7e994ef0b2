/*
 * Sets up a dropped armour piece in two stages: create and init fix its kind, and prepare later
 * uses that kind to choose the picture and outline.
 */
#include "core/WorldIds.h"
#include "gameplay/DroppedArmor.h"

namespace {

struct ArmorLook {
    const char* picture;
    const char* outline;
};

// Index: ARMOR_TYPE − 1.
constexpr ArmorLook kLooks[] = {
    {"items/armor_head_0.png", "armor_head_0"},
    {"items/armor_body_0.png", "armor_body_0"},
};

} // namespace

DroppedArmor* DroppedArmor::create(b2World* world, ve::Size size, ARMOR_TYPE kind) {
    return ve::createObject<DroppedArmor>(world, size, kind);
}

bool DroppedArmor::init(b2World* world, ve::Size size, ARMOR_TYPE kind) {
    // Anything but body becomes head, so kind_ - 1 in prepare is 0 or 1, a valid index into
    // kLooks.
    kind_ = kind == ARMOR_TYPE_BODY ? ARMOR_TYPE_BODY : ARMOR_TYPE_HEAD;
    return initWith(world, size);
}

void DroppedArmor::prepare() {
    const ArmorLook& look = kLooks[kind_ - 1];
    prepareOutline(look.picture, look.outline, {1.6f, 0.6f, 0.4f, collision::kLoosePart, collision::kDroppedItemMask, 11.5f});
    settleWhenResting();
}
