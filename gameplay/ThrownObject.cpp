/*
 * Gives a thrown piece its picture and then a dynamic Box2D body, either a single circle or an
 * outline loaded from the shape file. initWith must come first, because both prepare functions use
 * the world and size it stores; without a world they stop after the picture. settleWhenResting
 * works on finished fixtures, so it belongs after them.
 */
#include "gameplay/ThrownObject.h"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cmath>

#include "physics/PhysicsUnits.h"

namespace {

constexpr const char* kShapeFile = "physics/guns2.plist";
// The gameplay layer steps the world by a fixed sixtieth of a second.
constexpr float kStepSeconds = 1.0f / 60.0f;
// Approach speeds, in steps of the body's own fall, below which it does not bounce.
constexpr float kRestingFallSteps = 2.0f;

} // namespace

bool ThrownObject::initWith(b2World* world, ve::Size size) {
    if (!SPPhysicsSprite::init()) return false;
    World = world;
    requested_size = size;
    return true;
}

// One factor scales both sides, so the picture keeps its proportions: 80 wide with 20 requested
// gives 0.25. A picture that fails to load or has no extent on the chosen side falls through to
// the blank box.
void ThrownObject::showPicture(const char* texture, bool fitHeight) {
    if (setTexture(texture)) {
        const ve::Size own = getContentSize();
        const float side = fitHeight ? own.height : own.width;
        if (side > 0) {
            setScale((fitHeight ? requested_size.height : requested_size.width) / side);
            return;
        }
    }
    setTextureRect(ve::Rect(0, 0, requested_size.width, requested_size.height));
}

void ThrownObject::prepareCircle(const CircleRecipe& recipe) {
    showPicture(recipe.texture, false);
    if (!World) return;

    b2BodyDef definition;
    definition.type = b2_dynamicBody;
    definition.gravityScale = recipe.gravity_scale;
    definition.linearDamping = recipe.linear_damping;
    definition.angularDamping = recipe.angular_damping;
    createBody(World, definition);

    b2CircleShape circle;
    // Taken from the scaled bounding box, so the circle matches what is drawn: 20 points wide
    // gives a radius of 10 points, then converted to metres.
    circle.m_radius = getBoundingBox().size.width * 0.5f * physics_units::kMetresPerPoint;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.friction = recipe.friction;
    fixture.restitution = recipe.restitution;
    fixture.density = recipe.density;
    fixture.filter.categoryBits = recipe.category;
    fixture.filter.maskBits = recipe.mask;
    fixture.userData.pointer = reinterpret_cast<uintptr_t>(static_cast<SPPhysicsSprite*>(this));
    body->CreateFixture(&fixture);
}

void ThrownObject::prepareOutline(const std::string& texture, const std::string& shape, const OutlineRecipe& recipe) {
    showPicture(texture.c_str(), true);
    if (!World) return;

    b2BodyDef definition;
    definition.type = b2_dynamicBody;
    definition.gravityScale = recipe.gravity_scale;
    // The body drives the sprite from the first step on, so it starts turned
    // as the sprite was thrown.
    definition.angle = physics_units::bodyAngleFromRotation(getRotation());
    createBody(World, definition);
    setBodyFixtureFrom(kShapeFile, shape);

    for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext()) {
        fixture->SetDensity(recipe.density);
        fixture->SetFriction(recipe.friction);
        fixture->SetRestitution(recipe.restitution);
        fixture->GetUserData().pointer = reinterpret_cast<uintptr_t>(static_cast<SPPhysicsSprite*>(this));
        // Starts from the fixture's present filter so that the group index survives when category
        // and mask are replaced.
        b2Filter filter = fixture->GetFilterData();
        filter.categoryBits = recipe.category;
        filter.maskBits = recipe.mask;
        fixture->SetFilterData(filter);
    }
    // SetDensity alone leaves the body's mass unchanged; Box2D recomputes it from the new
    // densities only here.
    body->ResetMassData();
}

void ThrownObject::settleWhenResting() {
    if (!body || !World) return;
    // The speed gravity adds in one step: gravity 10 with scale 6 gives 1 m/s, so thresholds are
    // raised to at least 2 m/s. A higher one already set is kept.
    const float stepFall = World->GetGravity().Length() * std::fabs(body->GetGravityScale()) * kStepSeconds;
    for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext())
        fixture->SetRestitutionThreshold(std::max(fixture->GetRestitutionThreshold(), kRestingFallSteps * stepFall));
}
