#pragma once
// The base of the two shooting figures, the player's gunman and the enemy: a
// physics sprite drawn as two flat boxes (torso and head) with a gun in hand,
// an aim indicator, hit points, an armour flag and the flags that carry it
// through death and removal.
//
// The trigger pull (shoot) turns the held gun's figures into one bullet, a
// timed burst with a random spread, or one special-weapon shot. Every timed
// step of a pull is an action run by the figure itself, so stopping the
// figure's actions cancels what is still to come.
#include <cstdint>
#include <functional>
#include <string>

#include "combat/ObjectDelegate.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "physics/SPPhysicsSprite.h"
#include "progression/Shop.h"

class Stairs;
class Weapon;
class b2World;

class MainObject : public SPPhysicsSprite {
public:
    // ---- fields (children are owned by the figure through the scene graph) ----
    Weapon* weapon = nullptr;               // child at z-order 3; rebuilt by refresh_gun
    ObjectDelegate* delegate = nullptr;     // not owned; receives the fire requests
    b2World* world = nullptr;               // not owned; where the body is made
    ve::Sprite* muzzle_flash = nullptr;     // child of `weapon` at z-order −1
    bool shoot_from_right = false;          // side of the figure; copied into its shots
    bool aim_shown = false;                 // the aim indicator is shown (player)
    bool killed = false;                    // the fatal hit has been resolved
    bool armor = false;                     // the figure wears armour
    int shells_ejected = 0;                 // shells thrown since the gun last came to rest
    bool must_be_deleted = false;           // the death animation is over
    int hp = 0;                             // hit points (enemies)
    float flash_x = 0, flash_y = 0;         // muzzle flash place, fractions of the gun's size
    ve::ProgressTimer* aim_arc = nullptr;   // child at z-order −2
    ve::Sprite* aim_line = nullptr;         // child at z-order −1
    ve::Sprite* head_sprite = nullptr;
    ve::Sprite* torso_sprite = nullptr;
    ve::Sprite* head_armor_sprite = nullptr;   // child of head_sprite while armoured
    ve::Sprite* torso_armor_sprite = nullptr;  // child of torso_sprite while armoured
    Stairs* stairs = nullptr;               // not owned; the flight the figure stands on

    // ---- virtual operations ----
    virtual bool getMust_be_deleted() const { return must_be_deleted; }
    virtual void setMust_be_deleted(bool value) { must_be_deleted = value; }
    virtual int getHp() const { return hp; }
    virtual void setHp(int value) { hp = value; }
    // The trigger pull of the held gun. `perfect` has no effect on the pull.
    // `on_fired` (may be empty) runs once the pull has been dealt with: right
    // after the bullet of a single gun, at once for a burst (before its
    // bullets leave). The gun starts back to rest after the gun's settle delay.
    // Needs a gun and a delegate.
    virtual void shoot(bool perfect, std::function<void()> on_fired);
    virtual void on_object_kill() {}
    // Rebuilds the gun for get_gun(), its muzzle flash and the aim indicator.
    virtual void refresh_gun();
    // Zeroes the shell count and turns the gun back to 90° in 0.25 s; nothing
    // without a gun.
    virtual void reset_weapon();
    virtual void enemy_hit_effect() {}
    // The gun this figure holds; −1 for the base.
    virtual SHOP_ITEM get_gun() { return SHOP_ITEM_NONE; }
    virtual void enable_armor() { armor = true; }
    virtual void disable_armor() { armor = false; }
    // Per-frame work of the figure, dt in seconds.
    virtual void update_main_object(float dt) {}

    // ---- operations ----
    bool init() override;
    // A blank texture rectangle of the figure's own content size: a size, no
    // picture. Derived preparations call it first.
    void prepare();
    // Throws one empty shell into the figure's parent (the shot code calls it
    // once per shot), within the gun's shells-per-pull limit. Needs a parent
    // and a gun.
    void shellEffect();
    // Rebuilds the aim sector and line around the figure's centre.
    void add_aim();

    // World points of the gun's grip and of its muzzle point.
    ve::Vec2 getGunGripWorldPosition() const;
    ve::Vec2 getGunMuzzleWorldPosition() const;

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    MainObject() = default;
    ~MainObject() override = default;

    // A box of `size` points: the picture scaled uniformly to the box's width,
    // or a blank rectangle when there is no picture.
    static ve::Sprite* makeBox(const std::string& picture, ve::Size size);
    // Stands the torso on the figure's bottom edge and the head on the torso
    // (moved sideways by head_dx figure widths), adds both and keeps them as
    // torso_sprite and head_sprite.
    void stackBoxes(ve::Sprite* torso, ve::Sprite* head, float head_dx, int torso_z, int head_z);
    // With a world: a static body following the sprite, with one solid box
    // fixture per box sprite in the given collision categories.
    void createBoxesBody(uint16_t torso_category, uint16_t torso_mask, uint16_t head_category, uint16_t head_mask);

private:
    void fireBullet(float rotation, float base);
    void muzzleFlashEffect();
};
