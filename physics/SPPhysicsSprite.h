#pragma once
// A sprite bound to a body of the physics layer's world. The layer keeps the
// two in step every update (in the direction `body_follows_sprite` says) and
// retires flagged bodies after the step; nothing else destroys a body.
#include <string>

#include "engine/scene/Sprite.h"

class b2Body;
class b2World;
struct b2BodyDef;

class SPPhysicsSprite : public ve::Sprite {
public:
    // A blank sprite (give it a size with setTextureRect).
    static SPPhysicsSprite* create();
    // A picture through the texture cache; null when it is missing.
    static SPPhysicsSprite* create(const std::string& file);
    static SPPhysicsSprite* createWithTexture(ve::Texture2D* texture);

    // The body, owned by the layer's world; null before one is made and after
    // the layer destroyed it (or the world went). Its user data is this sprite.
    b2Body* body = nullptr;
    // −1 none; 1 static, 2 dynamic, 3 kinematic: applied by the layer's next
    // update, after its step, then reset to −1.
    int body_type_request = -1;
    // The layer destroys the body at its next update (after one more step).
    bool must_remove_body = false;
    // With must_remove_body: the sprite is also removed from its parent.
    bool must_remove_sprite = false;
    // True: the body is moved to the sprite (sprites driven by actions);
    // false: the sprite is moved to the body.
    bool body_follows_sprite = false;

    virtual bool getIs_removed() const { return Is_removed; }
    virtual void setIs_removed(bool value) { Is_removed = value; }
    virtual bool getRemove_from_array() const { return Remove_from_array; }
    virtual void setRemove_from_array(bool value) { Remove_from_array = value; }
    virtual bool getBodyMoveBySprite() const { return BodyMoveBySprite; }
    virtual void setBodyMoveBySprite(bool value) { BodyMoveBySprite = value; }
    virtual ve::Vec2 getPreviousPosition() const { return PreviousPosition; }
    virtual void setPreviousPosition(const ve::Vec2& value) { PreviousPosition = value; }
    virtual int getUniqueId() const { return UniqueId; }
    virtual void setUniqueId(int value) { UniqueId = value; }

    // Flags the body for destruction at the layer's next update.
    void removeBody();
    // How every gameplay object is retired: stops the sprite's actions and its
    // per-frame update and flags body and sprite for removal.
    void removeBodyAndSprite();

    // Makes the body in `world` from `definition`, placed at the sprite's
    // position (parent space, taken as is) in metres, with this sprite as its
    // user data, and keeps it in `body`. Call only outside the world's step.
    b2Body* createBody(b2World* world, const b2BodyDef& definition);
    // Moves the body to `position` (points, taken as is) keeping its angle.
    // No effect without a body. Call only outside the world's step.
    void setBodyPosition(const ve::Vec2& position);

    using ve::Sprite::setPosition;
    // Moves the sprite; with BodyMoveBySprite and a body, the body too, at once.
    void setPosition(const ve::Vec2& position) override;
    // What the engine's move and jump actions call: never moves the body
    // (bodies of action-driven sprites follow through body_follows_sprite).
    // With BodyMoveBySprite the plain node position is set, else this
    // sprite's own setPosition (which then leaves the body alone).
    void setPositionFromAction(const ve::Vec2& position) override;

    // What the game's contact filter knows this sprite as, in a numbering of
    // the game's own (0: nothing in particular). The filter sees every new
    // pair of overlapping boxes; comparing a number costs less there than a
    // type test.
    int getContactKind() const { return contact_kind_; }

    // Adds the fixtures of body `name` of the shape file `file` to the existing
    // body, fitted to the sprite's size, anchor, scale and flips.
    void setBodyFixtureFrom(const std::string& file, const std::string& name);

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    SPPhysicsSprite() = default;
    // Leaves the body to its world; only unlinks this sprite from it.
    ~SPPhysicsSprite() override;

    bool Is_removed = false;
    bool Remove_from_array = false;
    bool BodyMoveBySprite = false;
    ve::Vec2 PreviousPosition;
    int UniqueId = 0;
    int contact_kind_ = 0;
};
