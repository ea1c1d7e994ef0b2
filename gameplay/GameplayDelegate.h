#pragma once
// What the gameplay layer tells the scene that hosts it. Every report does
// nothing by default; the layer skips them all while no delegate is set.
#include "core/GameIds.h"

class GameplayDelegate {
public:
    virtual ~GameplayDelegate() = default;

    // The run has ended (the player was shot without armour).
    virtual void gameplay_gameover(bool) {}
    virtual void gameplay_score_did_changed() {}
    // An enemy was hit; `head` when in the head.
    virtual void gameplay_shooted_enemy(bool head) {}
    virtual void gameplay_perfect_shot_start() {}
    virtual void gameplay_perfect_shot_end() {}
    // Shake the picture; 1 light, 2 heavy.
    virtual void gameplay_shake_screen(int strength) {}
    virtual void gameplay_zoom_effect(int kind) {}
    virtual void gameplay_collect_coin() {}
    virtual void gameplay_level_completed() {}
    virtual void gameplay_did_shoot_last_enemy() {}
    virtual void gameplay_update_level_bar() {}
    // The boss has arrived with `hp` hit points.
    virtual void gameplay_enable_boss_hearts_bar(int hp, ENEMY_TYPE type) {}
    virtual void gameplay_refresh_boss_hearts_bar(int hp) {}
};
