#pragma once
// The gun in a figure's hand: an invisible sprite carrying the gun picture,
// whose anchor is the grip, with the visible picture (which kicks back at each
// shot), the muzzle point bullets fly towards and the muzzle-flash sprite as
// children. A gun at rotation 90 lies horizontal pointing forward; smaller
// rotations lift the barrel. It has no body.
#include "engine/base/Types.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "physics/SPPhysicsSprite.h"
#include "progression/Shop.h"

// How a gun is held: its displayed height in figure heights, its grip as a
// fraction of the picture and the muzzle flash's x as a fraction of the
// picture's width (the flash always sits at the picture's full height).
struct WeaponHold {
    float height = 0;
    ve::Vec2 anchor{0.5f, 0};
    float flash_x = 0;
    bool has_flash_x = false;  // false: the figure keeps its flash_x
};

// What one pull looks like beside the bullets: the flash sprite, the glow at
// the muzzle and the empty shells.
struct GunEffects {
    bool flash_shown = true;       // the flash sprite is visible at all
    float flash_scale = 2.5f;      // flash width at its peak, in gun widths
    bool glow_bullet_color = false;  // the glow takes the gun's bullet colour
    ve::Color3B glow_color{255, 214, 90};
    float glow_scale = 5;          // glow width at its end, in gun widths (0: no glow)
    bool throws_shells = true;
};

class Weapon : public SPPhysicsSprite {
public:
    // The tag of the kick-back action on gun_sprite.
    static constexpr int kKickBackTag = 1;

    // Autoreleased, or null when initialisation fails. `hold` is the size the
    // figure asks for (only its height is used); `figures` start at defaults.
    static Weapon* createWithSize(ve::Size hold, SHOP_ITEM item);
    // Picture, scale (displayed height = hold height), figures, the visible
    // picture and the muzzle point.
    void prepare();
    // The kick-back of one shot: gun_sprite jumps back by the gun's recoil and
    // eases home in 0.25 s; a kick-back already running restarts.
    void shootEffect();

    // Guns 28..36.
    static bool is_space_gun(SHOP_ITEM item);
    // Guns 37..45.
    static bool is_post_apocaliptyc_gun(SHOP_ITEM item);
    // The gun's row of the hold table; height 0, anchor (0.5, 0) for any other item.
    static WeaponHold get_hold(SHOP_ITEM item);
    static const GunEffects& get_effects(SHOP_ITEM item);

    // ---- fields (children owned through the scene graph) ----
    ve::Node* muzzle_point = nullptr;
    SHOP_ITEM item = SHOP_ITEM_NONE;
    ve::Size hold_size;
    ve::Sprite* gun_sprite = nullptr;
    gun_info figures;

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    Weapon() = default;
    ~Weapon() override = default;
};
