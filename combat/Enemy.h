#pragma once
// An opponent on the stairs: an ordinary enemy drawn as two plain boxes with a
// torso of a random colour, or a semi-boss or boss drawn with pictures of its
// own. Each kind carries a gun of its own; an ordinary enemy shows its hit
// points as hearts above its head (bosses show theirs on the HUD).
#include <functional>

#include "core/GameIds.h"
#include "combat/MainObject.h"
#include "engine/base/Types.h"

class HeartsIndicator;

class Enemy : public MainObject {
public:
    // The tag of the hit flash on the torso and the head.
    static constexpr int kHitFlashTag = 1134;

    // Autoreleased, or null when initialisation fails. `world` not owned (null:
    // a figure for a screen, without a body); `size` in points.
    static Enemy* createWithSize(b2World* world, ve::Size size, int hp);
    bool init() override;

    // Builds the figure of `type`: boxes or pictures, body (with a world), gun.
    // A type outside the catalogue gets empty boxes, no pictures and gun 4.
    void prepare(ENEMY_TYPE type);

    static bool is_boss(ENEMY_TYPE type) { return type > 9999; }
    static bool is_semi_boss(ENEMY_TYPE type) { return type >= 10000 && type <= 10002; }
    // The gun a type carries (gun 4 for the ordinary enemies and unknown types).
    static SHOP_ITEM get_gun_of_type(ENEMY_TYPE type);

    // Both boxes fade to 100 and back (tag 1134), restarting a flash in progress.
    void enemy_hit_effect() override;
    SHOP_ITEM get_gun() override { return get_gun_of_type(enemy_type); }

    // The hearts show the hit points while there are any; the bar disappears
    // at 0. Nothing without a bar.
    void refresh_hearts_bar();
    void show_heart_bar(bool animated);
    void hide_heart_bar(bool animated);

    // The return-fire aim: the gun turns onto the player (the delegate's
    // getMainPlayerWorldPos) in 0.3 s, eased in-out, then `done` runs. At once
    // without a gun or a delegate. Stopping the gun's actions cancels `done`.
    void prepare_to_shoot(std::function<void()> done);

    // Mirrors the figure; the hearts of a mirrored enemy stay readable. Hides
    // the node's setter, so call it on an Enemy.
    void setScaleX(float scaleX) override;

    bool in_play = false;
    ENEMY_TYPE enemy_type = ENEMY_TYPE(0);
    bool moving_up = false;
    HeartsIndicator* hearts_bar = nullptr;  // child; null for bosses (type above 9999)

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    Enemy() = default;
    ~Enemy() override = default;
};
