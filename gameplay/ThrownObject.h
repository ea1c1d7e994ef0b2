#pragma once
// Base of the odds and ends a kill or a hit throws onto the tower (drops,
// debris, coins, dropped guns and armour): a physics sprite on a dynamic body
// that belongs to one flight. The gameplay layer's contact filter lets it meet
// that flight and no other, whatever the masks say, so it lands on its own
// flight and falls past the rest.
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "gameplay/Stairs.h"
#include "physics/SPPhysicsSprite.h"

class b2World;

class ThrownObject : public SPPhysicsSprite {
public:
    // What the gameplay layer's contact filter knows every thrown object as.
    static constexpr int kContactKind = 2;

    virtual bool getMust_be_deleted() const { return Must_be_deleted; }
    virtual void setMust_be_deleted(bool value) { Must_be_deleted = value; }
    virtual b2World* getWorld() const { return World; }
    virtual void setWorld(b2World* value) { World = value; }

    // Texture, scale and body; position the object first. Needs a world.
    virtual void prepare() = 0;

    // The flight it belongs to (kept alive by this object so that the filter
    // never compares against a flight that has gone); null for none.
    Stairs* getFlight() const { return flight_.get(); }
    void setFlight(Stairs* flight) { flight_.reset(flight); }

    // The size asked at creation, points.
    ve::Size requested_size;

protected:
    // How one kind of object looks and moves: a round picture scaled to the
    // requested width on a circle of half that width.
    struct CircleRecipe {
        const char* texture;
        float friction, restitution, density;
        uint16_t category, mask;
        float gravity_scale;
        float linear_damping, angular_damping;
    };

    // How an object whose body is an outline of the shape file looks and
    // moves: its picture scaled to the requested height, the outline's
    // fixtures with these materials and filter (the file's group index stays).
    struct OutlineRecipe {
        float friction, restitution, density;
        uint16_t category, mask;
        float gravity_scale;
    };

    bool initWith(b2World* world, ve::Size size);
    // The picture (a blank box of the requested size when it is missing) and a
    // dynamic body at the current position with one circle fixture whose user
    // data is this object.
    void prepareCircle(const CircleRecipe& recipe);
    // The picture (a blank box of the requested size when it is missing) and
    // a dynamic body at the current position and rotation with the fixtures
    // of body `shape` of "physics/guns2.plist"; each fixture's user data is
    // this object. A shape the file lacks leaves the body without fixtures.
    void prepareOutline(const std::string& texture, const std::string& shape, const OutlineRecipe& recipe);

    // Lets the body come to rest where it lands. Its gravity is scaled up so
    // far that one step's fall is faster than Box2D's default bounce
    // threshold: a resting piece would bounce off its flight every step and
    // never sleep. Its fixtures bounce only above two steps' fall instead, a
    // rebound of under a pixel. Call after the fixtures are made.
    void settleWhenResting();

    // Shows `texture` scaled uniformly to the requested width (or height), or
    // a blank box of the requested size when the picture is missing.
    void showPicture(const char* texture, bool fitHeight);

    ThrownObject() { contact_kind_ = kContactKind; }
    ~ThrownObject() override = default;

    bool Must_be_deleted = false;
    b2World* World = nullptr;

private:
    ve::RefPtr<Stairs> flight_;
};
