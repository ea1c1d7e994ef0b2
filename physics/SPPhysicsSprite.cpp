/*
 * Ties a sprite to a Box2D body from both ends: the sprite keeps the body pointer, and the body's
 * user data holds the sprite's address. createBody sets up both ends, and the destructor clears
 * the body's. The removal methods only raise flags, so the body stays in the world and keeps
 * colliding until the layer acts on them.
 */
#include "physics/SPPhysicsSprite.h"

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include "engine/render/Texture2D.h"
#include "physics/GB2ShapeCache.h"
#include "physics/PhysicsUnits.h"

SPPhysicsSprite* SPPhysicsSprite::create() { return ve::createObject<SPPhysicsSprite>(); }

SPPhysicsSprite* SPPhysicsSprite::create(const std::string& file) {
    auto* sprite = new SPPhysicsSprite();
    return ve::finishCreate(sprite, sprite->initWithFile(file));
}

SPPhysicsSprite* SPPhysicsSprite::createWithTexture(ve::Texture2D* texture) {
    auto* sprite = new SPPhysicsSprite();
    // A null texture gives an empty rectangle here and stops the && below before initWithTexture
    // is reached.
    const ve::Rect whole = texture ? ve::Rect(ve::Vec2(), texture->getContentSize()) : ve::Rect();
    return ve::finishCreate(sprite, texture && sprite->initWithTexture(texture, whole));
}

SPPhysicsSprite::~SPPhysicsSprite() {
    // A sprite dropped without being retired leaves its body in the world; the
    // body must not point at freed memory, so the layer then treats it as a
    // body without a sprite.
    if (body) body->GetUserData().pointer = 0;
}

void SPPhysicsSprite::removeBody() { must_remove_body = true; }

void SPPhysicsSprite::removeBodyAndSprite() {
    stopAllActions();
    unscheduleUpdate();
    must_remove_body = true;
    must_remove_sprite = true;
}

b2Body* SPPhysicsSprite::createBody(b2World* world, const b2BodyDef& definition) {
    // Works on a copy, so the caller's definition is left unchanged and can serve for several
    // sprites.
    b2BodyDef placed = definition;
    placed.position = physics_units::toMetres(getPosition());
    placed.userData.pointer = reinterpret_cast<uintptr_t>(this);
    body = world->CreateBody(&placed);
    return body;
}

void SPPhysicsSprite::setBodyPosition(const ve::Vec2& position) {
    if (!body) return;
    body->SetTransform(physics_units::toMetres(position), body->GetAngle());
}

void SPPhysicsSprite::setPosition(const ve::Vec2& position) {
    ve::Sprite::setPosition(position);
    if (BodyMoveBySprite && body) setBodyPosition(position);
}

void SPPhysicsSprite::setPositionFromAction(const ve::Vec2& position) {
    // Names the base class on purpose: this class's own override would move the body as well.
    if (BodyMoveBySprite)
        ve::Sprite::setPosition(position);
    else
        setPosition(position);
}

void SPPhysicsSprite::setBodyFixtureFrom(const std::string& file, const std::string& name) {
    GB2ShapeCache::sharedGB2ShapeCache()->addShapesWitNameAndSprite(file, name, this);
}
