#pragma once
#include <cstdint>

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
