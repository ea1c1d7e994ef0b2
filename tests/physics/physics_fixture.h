#pragma once
// Shared by the physics tests: a layer that records what its hooks were told,
// and quick ways to put a body-bound sprite into its world.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <box2d/box2d.h>

#include "core/WorldIds.h"
#include "engine/core_fixture.h"
#include "physics/SPPhysicsLayer.h"
#include "physics/SPPhysicsSprite.h"

namespace physics_test {

struct HookCall {
    bool began;
    SPPhysicsSprite* a;
    SPPhysicsSprite* b;
    ve::Vec2 point;
    SPPhysicsContact contact;
};

class RecordingLayer : public SPPhysicsLayer {
public:
    static RecordingLayer* create() { return ve::createObject<RecordingLayer>(); }

    void collisionContactDidBegin(SPPhysicsSprite* a, SPPhysicsSprite* b, ve::Vec2 point,
                                  SPPhysicsContact contact) override {
        calls.push_back({true, a, b, point, contact});
        if (onBegin) onBegin(a, b);
    }
    void collisionContactDidEnd(SPPhysicsSprite* a, SPPhysicsSprite* b, ve::Vec2 point,
                                SPPhysicsContact contact) override {
        calls.push_back({false, a, b, point, contact});
    }
    // What the world reported during steps, in its order.
    void BeginContact(b2Contact* contact) override {
        reported.push_back({contact->GetFixtureA(), contact->GetFixtureB()});
        SPPhysicsLayer::BeginContact(contact);
    }
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        return filter ? filter(a, b) : SPPhysicsLayer::ShouldCollide(a, b);
    }

    // Hook calls that name `sprite` on either side.
    std::size_t callsWith(const SPPhysicsSprite* sprite) const {
        std::size_t n = 0;
        for (const HookCall& c : calls) n += (c.a == sprite || c.b == sprite);
        return n;
    }

    std::vector<HookCall> calls;
    std::vector<std::pair<b2Fixture*, b2Fixture*>> reported;
    std::function<void(SPPhysicsSprite*, SPPhysicsSprite*)> onBegin;
    std::function<bool(b2Fixture*, b2Fixture*)> filter;
};

struct BoxPiece {
    ve::Vec2 position;            // points, in the parent's space
    b2BodyType type = b2_dynamicBody;
    float halfMetres = 0.25f;     // half the box side
    bool sensor = false;
    uint16 category = collision::kPlayerTorso;
    uint16 mask = 0xFFFF;
};

// A blank sprite of the box's size under `parent` with a body in the layer's
// world holding one box fixture.
inline SPPhysicsSprite* addBox(SPPhysicsLayer* layer, ve::Node* parent, const BoxPiece& piece) {
    SPPhysicsSprite* sprite = SPPhysicsSprite::create();
    const float side = piece.halfMetres * 2 * 32;
    sprite->setTextureRect(ve::Rect(0, 0, side, side));
    sprite->setPosition(piece.position);
    parent->addChild(sprite);
    b2BodyDef def;
    def.type = piece.type;
    sprite->createBody(layer->getWorld(), def);
    b2PolygonShape box;
    box.SetAsBox(piece.halfMetres, piece.halfMetres);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.density = 1;
    fixture.isSensor = piece.sensor;
    fixture.filter.categoryBits = piece.category;
    fixture.filter.maskBits = piece.mask;
    sprite->body->CreateFixture(&fixture);
    return sprite;
}

inline int bodyCount(b2World* world) { return world->GetBodyCount(); }

// A fresh recording layer in the running scene for every test.
class PhysicsLayerTest : public ve::coretest::GameSceneTest {
protected:
    void SetUp() override {
        ve::coretest::GameSceneTest::SetUp();
        layer = RecordingLayer::create();
        ASSERT_NE(layer, nullptr);
        scene_->addChild(layer);
    }
    void update(int frames = 1) {
        for (int i = 0; i < frames; ++i) layer->update(1.0f / 60.0f);
    }

    RecordingLayer* layer = nullptr;  // held by the scene
};

} // namespace physics_test
