#pragma once
// How strong a boss is and which guns the boss list pays out. A boss's hit
// points follow the level and the best gun the player owns: right after a
// better gun is bought they start from the old best gun's strength and climb
// to the new one's over the next seven completed levels.
#include <vector>

#include "core/GameIds.h"
#include "progression/Shop.h"

class BlackList {
public:
    // The hit points a boss starts the current level with. Reads the level
    // index, the owned guns and the better-gun ramp from the stores (creates
    // the shop state on first use); call once, when the boss is created.
    static int get_boss_hp(ENEMY_TYPE type);
    // The boss's hit-point factor at the current level: its table factor from
    // level index 4 on, 1 before and for anything but a boss of 20000..20059.
    static float get_boss_hp_offset(ENEMY_TYPE type);
    // The guns won through the boss list, in the order its machine offers them.
    static const std::vector<SHOP_ITEM>& getBlackListGuns();
};
