#pragma once
// Box2D's contact listener and contact filter in one: contacts that begin or
// end inside a step are only queued, in the order the world reports them, and
// handed out later by the physics layer. Nothing here touches the world, a body
// or a sprite.
#include <vector>

#include <box2d/b2_world_callbacks.h>

#include "physics/SPPhysicsContact.h"

class SpContactListener : public b2ContactListener, public b2ContactFilter {
public:
    SpContactListener();
    ~SpContactListener() override = default;

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    // Applies useLargerRestitutionThreshold to every touching contact.
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    // The contact bounces only above the larger of its two fixtures'
    // restitution thresholds (Box2D's own mixing takes the smaller), so a
    // piece that asks to come to rest does so on whatever it lands on.
    static void useLargerRestitutionThreshold(b2Contact* contact);
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override {}
    // Box2D's standard rule: group index first, then category/mask both ways.
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;

    // Reused from frame to frame (cleared, never shrunk).
    std::vector<SPPhysicsContact> began_contacts;
    std::vector<SPPhysicsContact> ended_contacts;

protected:
    // While set, end reports are dropped: the owner is destroying bodies, and
    // what ends there concerns a body that no longer exists.
    bool discard_end_reports = false;
};
