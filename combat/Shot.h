#pragma once
// A bullet in flight: a small sensor circle on a dynamic bullet body, with the
// decorations of the gun that fired it, an optional trail (a motion streak
// kept beside it in its parent) and, for a few rocket guns, a smoke wake.
// The gameplay layer creates, advances (update_shot once per frame) and
// retires shots; the body is driven by physics (body_follows_sprite false).
#include <functional>
#include <string>

#include "engine/base/Types.h"
#include "physics/SPPhysicsSprite.h"
#include "progression/Shop.h"

class CustomMotionStreak;
class b2World;

class Shot : public SPPhysicsSprite {
public:
    // Autoreleased, or null when initialisation fails. `world` not owned;
    // `size` in points (the gun's bullet size times the container); the
    // content size is set to it. The body is made by prepare().
    static Shot* create(b2World* world, ve::Size size, SHOP_ITEM gun);

    // Picture "circle_0.png" scaled to the asked width, the body (dynamic,
    // bullet, no sleep; gravity scale 0 for guns 2 and 3) with one sensor
    // circle (category collision::kShot, mask collision::kShotMask, no fixture user data) and the gun's
    // decorations. Set the shot's colour, position and `angle` first; the shot
    // must already have its parent when the gun draws a trail. Needs a world.
    virtual void prepare();

    virtual SHOP_ITEM getWeapon_type() const { return Weapon_type; }
    virtual void setWeapon_type(SHOP_ITEM value) { Weapon_type = value; }
    virtual b2World* getWorld() const { return World; }
    virtual void setWorld(b2World* value) { World = value; }
    virtual ve::Vec2 getShoot_vector() const { return Shoot_vector; }
    virtual void setShoot_vector(ve::Vec2 value) { Shoot_vector = value; }
    virtual ve::Size getStart_size() const { return Start_size; }
    virtual void setStart_size(ve::Size value) { Start_size = value; }
    virtual bool getMust_be_deleted() const { return Must_be_deleted; }
    virtual void setMust_be_deleted(bool value) { Must_be_deleted = value; }
    virtual bool getColided_object() const { return Colided_object; }
    virtual void setColided_object(bool value) { Colided_object = value; }
    virtual bool getHit_head() const { return Hit_head; }
    virtual void setHit_head(bool value) { Hit_head = value; }
    virtual bool getShoot_from_right() const { return Shoot_from_right; }
    virtual void setShoot_from_right(bool value) { Shoot_from_right = value; }

    // One frame of in-flight effects, dt in seconds (the loop passes 1/60):
    // the trail follows and is advanced, the rocket guns (64, 69, 71) puff
    // smoke into the shot's parent.
    void update_shot(float dt);

    // Starts a trail in the shot's parent one z-order below the shot, or, when
    // one exists, only recolours it and renews its time to destroy. `fade`
    // seconds, `stroke` points; `done` runs when the trail has run down (may be
    // empty). Needs a parent.
    void tailEnable(const std::string& texture, float fade, float stroke, ve::Color3B color,
                    float time_to_destroy, std::function<void()> done);
    // Removes the trail from its parent and forgets it.
    void tailDisable();

    // Removes the trail first, then the shot.
    void removeFromParentAndCleanup(bool cleanup) override;
    // A shot taken away with clean-up by any path also takes its trail away.
    void cleanup() override;

    // The trail, a sibling in the shot's parent, retained by the shot; null when none.
    CustomMotionStreak* tail = nullptr;
    // Flight angle in rotation degrees (90 − bearing of the fire request).
    float angle = 0;
    // Seconds of flight, and since the last smoke puff.
    float smoke_age = 0;
    float smoke_since = 0;

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    Shot() = default;
    ~Shot() override;

    SHOP_ITEM Weapon_type = SHOP_ITEM_NONE;
    b2World* World = nullptr;
    ve::Vec2 Shoot_vector;
    ve::Size Start_size;
    bool Must_be_deleted = false;
    bool Colided_object = false;
    bool Hit_head = false;
    bool Shoot_from_right = false;
};
