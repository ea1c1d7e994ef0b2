#include "physics/SPPhysicsLayer.h"

#include <algorithm>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_timer.h>
#include <box2d/b2_world.h>

#include "core/ScreenLayout.h"
#include "physics/PhysicsUnits.h"
#include "physics/SPPhysicsSprite.h"

namespace {

constexpr int kVelocityIterations = 12;
constexpr int kPositionIterations = 8;
constexpr float kGravityY = -10.0f;
// Room for every body of a busy moment, so that retiring them never allocates.
constexpr std::size_t kDoomedReserve = 64;
constexpr int kContainerZOrder = 1;

SPPhysicsSprite* spriteOf(const b2Body* body) {
    return reinterpret_cast<SPPhysicsSprite*>(const_cast<b2Body*>(body)->GetUserData().pointer);
}

// Index = body_type_request; 0 is not a request.
constexpr b2BodyType kRequestedTypes[] = {b2_staticBody, b2_staticBody, b2_dynamicBody, b2_kinematicBody};

// Boxes of the warm-up row, each touching the next two: past the busiest
// moment of a level (about 190 proxies and 170 contacts) by a wide margin,
// the tree's node pool at 1024 and room for some 640 contacts.
constexpr int kWarmUpBoxes = 320;
// Boxes piled on one spot, every two of them a pair of the broad phase (2016
// pairs, room for 2048) but never a contact: a step in which many pieces move
// among many others finds that many pairs.
constexpr int kWarmUpPile = 64;

// Box2D keeps what its proxy tree, broad-phase buffers and block allocator
// have grown to for the life of a world, and grows them (a heap allocation
// each time) in whichever step first needs more: often a frame that makes
// nothing, when a piece slides into a new contact or an enemy's body is
// switched on. So a new world is grown at once past what a level reaches: a
// row of overlapping boxes (every one a proxy, every two near ones a
// contact) and a pile of boxes that never collide are made, their pairs and
// contacts found by a step of no time (which moves nothing and leaves the
// world's step history as it was), and the boxes destroyed newest first.
// Taken apart in that order the tree gives its nodes out again in the order a
// fresh tree would, so proxy numbers, contact order and with them every
// seeded result stay as they were; the physics tests step a grown world and a
// fresh one side by side. Call before the listener is installed.
void growWorld(b2World& world) {
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.density = 1;
    for (int i = 0; i < kWarmUpBoxes + kWarmUpPile; ++i) {
        const bool piled = i >= kWarmUpBoxes;
        b2BodyDef def;
        def.type = b2_dynamicBody;
        // In the row 0.45 m apart: each box overlaps the next two.
        def.position.Set(piled ? -10.0f : 0.45f * float(i), 0);
        // One negative group: pairs, but no contacts.
        fixture.filter.groupIndex = piled ? -1 : 0;
        world.CreateBody(&def)->CreateFixture(&fixture);
    }
    world.Step(0, kVelocityIterations, kPositionIterations);
    // The body list starts with the newest body.
    while (b2Body* newest = world.GetBodyList()) world.DestroyBody(newest);
}

} // namespace

SPPhysicsLayer* SPPhysicsLayer::create() { return ve::createObject<SPPhysicsLayer>(); }

SPPhysicsLayer::SPPhysicsLayer() { doomed_.reserve(kDoomedReserve); }

SPPhysicsLayer::~SPPhysicsLayer() {
    if (!world) return;
    // Sprites may outlive the layer (an owner holding one); they must not keep
    // pointing at bodies that go with the world.
    for (b2Body* b = world->GetBodyList(); b; b = b->GetNext()) {
        if (SPPhysicsSprite* sprite = spriteOf(b)) sprite->body = nullptr;
    }
    discard_end_reports = true;
    delete world;
    world = nullptr;
}

bool SPPhysicsLayer::init() {
    if (!ve::Layer::init()) return false;
    world = new b2World(b2Vec2(0.0f, kGravityY));
    growWorld(*world);
    world->SetContactListener(this);
    world->SetContactFilter(this);
    return true;
}

bool SPPhysicsLayer::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
    return SpContactListener::ShouldCollide(fixtureA, fixtureB);
}

ve::Sprite* SPPhysicsLayer::getContainer() {
    if (container) return container;
    const ve::Size layer = getContentSize();
    const ve::Size size = screen_layout::containerSize(layer);
    container = ve::Sprite::create();
    container->setColor(ve::Color3B::white());
    container->setOpacity(0);
    container->setContentSize(size);
    container->setAnchorPoint({0.5f, 0.5f});
    container->setPosition(layer.width * 0.5f, layer.height * 0.5f);
    addChild(container, kContainerZOrder);
    return container;
}

void SPPhysicsLayer::update(float dt) {
    ve::Layer::update(dt);
    world->Step(dt, kVelocityIterations, kPositionIterations);
    synchroniseBodies();
    dispatch(began_contacts, true);
    dispatch(ended_contacts, false);
    destroyDoomedBodies();
    world->ClearForces();
}

void SPPhysicsLayer::synchroniseBodies() {
    doomed_.clear();
    // Computed on first need: most sprites are the layer's own children, whose
    // parent space is the layer's space.
    bool haveLayerTransforms = false;
    ve::AffineTransform layerToWorld, worldToLayer;
    auto layerTransforms = [&] {
        if (!haveLayerTransforms) {
            layerToWorld = getNodeToWorldTransform();
            worldToLayer = layerToWorld.inverse();
            haveLayerTransforms = true;
        }
    };

    for (b2Body* b = world->GetBodyList(); b; b = b->GetNext()) {
        SPPhysicsSprite* sprite = spriteOf(b);
        if (!sprite) continue;
        if (sprite->must_remove_body) {
            if (!isDoomed(b)) doomed_.push_back(b);
            continue;
        }
        const int request = sprite->body_type_request;
        if (request >= 1 && request <= 3) {
            b->SetType(kRequestedTypes[request]);
            sprite->body_type_request = -1;
        }

        const ve::Node* parent = sprite->getParent();
        const bool nested = parent && parent != this;
        if (sprite->body_follows_sprite) {
            ve::Vec2 inLayer = sprite->getPosition();
            if (nested) {
                layerTransforms();
                inLayer = worldToLayer.apply(parent->getNodeToWorldTransform().apply(inLayer));
            }
            // Only when the sprite moved or turned: a transform set is a
            // broad-phase update and a search for new contacts in the next
            // step, and most of these sprites (the flights) stand still.
            const b2Vec2 position = physics_units::toMetres(inLayer);
            const float angle = physics_units::bodyAngleFromRotation(sprite->getRotation());
            if (!(b->GetPosition() == position) || b->GetAngle() != angle) b->SetTransform(position, angle);
        } else {
            ve::Vec2 inParent = physics_units::toPoints(b->GetPosition());
            if (nested) {
                layerTransforms();
                inParent = parent->getWorldToNodeTransform().apply(layerToWorld.apply(inParent));
            }
            // The plain setter: the body is where it should be already.
            sprite->ve::Sprite::setPosition(inParent);
            sprite->setRotation(physics_units::rotationFromBodyAngle(b->GetAngle()));
        }
        sprite->setPreviousPosition(sprite->getPosition());
    }
}

bool SPPhysicsLayer::isDoomed(const b2Body* body) const {
    return std::find(doomed_.begin(), doomed_.end(), body) != doomed_.end();
}

void SPPhysicsLayer::dispatch(std::vector<SPPhysicsContact>& queue, bool began) {
    // By index and by copy: a hook that switches a body off makes the world
    // append end reports to the queue being drained.
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const SPPhysicsContact record = queue[i];
        b2Body* bodyA = record.fixtureA->GetBody();
        b2Body* bodyB = record.fixtureB->GetBody();
        if (isDoomed(bodyA) || isDoomed(bodyB)) continue;
        SPPhysicsSprite* a = spriteOf(bodyA);
        SPPhysicsSprite* b = spriteOf(bodyB);
        if (!a || !b) continue;
        const ve::Vec2 point(record.point.x, record.point.y);
        if (began)
            collisionContactDidBegin(a, b, point, record);
        else
            collisionContactDidEnd(a, b, point, record);
    }
    queue.clear();
}

void SPPhysicsLayer::destroyDoomedBodies() {
    discard_end_reports = true;
    for (b2Body* b : doomed_) {
        if (SPPhysicsSprite* sprite = spriteOf(b)) {
            sprite->body = nullptr;
            b->GetUserData().pointer = 0;
            if (sprite->must_remove_sprite) sprite->removeFromParentAndCleanup(true);
        }
        world->DestroyBody(b);
    }
    discard_end_reports = false;
    doomed_.clear();
}

// Box2D times the phases of every step for its b2Profile with the wall clock:
// five readings per awake island, a few hundred a step in a busy level, about
// a seventh of a bot-played run's CPU time. Nothing in the game reads that
// profile, so the timer is defined here as one that never reads the clock.
// Any program that steps a world through this layer links these definitions,
// and they take precedence over the shared library's own, which its steps
// call through the dynamic symbol table.
b2Timer::b2Timer() : m_start_sec(0), m_start_usec(0) {}

void b2Timer::Reset() {}

float b2Timer::GetMilliseconds() const { return 0.0f; }
