#include "gameplay/ThrownObject.h"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>

#include "physics/PhysicsUnits.h"

bool ThrownObject::initWith(b2World* world, ve::Size size) {
    if (!SPPhysicsSprite::init()) return false;
    World = world;
    requested_size = size;
    return true;
}

void ThrownObject::prepareCircle(const CircleRecipe& recipe) {
    if (setTexture(recipe.texture) && getContentSize().width > 0) {
        setScale(requested_size.width / getContentSize().width);
    } else {
        setTextureRect(ve::Rect(0, 0, requested_size.width, requested_size.height));
    }
    if (!World) return;

    b2BodyDef definition;
    definition.type = b2_dynamicBody;
    definition.gravityScale = recipe.gravity_scale;
    definition.linearDamping = recipe.linear_damping;
    definition.angularDamping = recipe.angular_damping;
    createBody(World, definition);

    b2CircleShape circle;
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
