/*
 * Turns Box2D's contact callbacks into records that are kept after the callback returns. Begin and
 * end callbacks each append two fixtures and one point to their own queue, and discard_end_reports
 * silences only the end side. PreSolve queues nothing; it adjusts the contact before the solver
 * reads it.
 */
#include "physics/SpContactListener.h"

#include <box2d/b2_collision.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

#include <algorithm>

namespace {

// Reserved once so that an ordinary frame never grows the queues.
constexpr std::size_t kQueueReserve = 512;

SPPhysicsContact recordOf(b2Contact* contact) {
    SPPhysicsContact record;
    record.fixtureA = contact->GetFixtureA();
    record.fixtureB = contact->GetFixtureB();
    // Initialize leaves the points untouched when the manifold is empty.
    b2WorldManifold manifold;
    manifold.points[0].SetZero();
    contact->GetWorldManifold(&manifold);
    // Sensor contacts have no manifold points, so their record keeps the point it was constructed
    // with.
    if (contact->GetManifold()->pointCount > 0) record.point = manifold.points[0];
    return record;
}

} // namespace

SpContactListener::SpContactListener() {
    began_contacts.reserve(kQueueReserve);
    ended_contacts.reserve(kQueueReserve);
}

void SpContactListener::BeginContact(b2Contact* contact) { began_contacts.push_back(recordOf(contact)); }

void SpContactListener::EndContact(b2Contact* contact) {
    if (discard_end_reports) return;
    ended_contacts.push_back(recordOf(contact));
}

void SpContactListener::PreSolve(b2Contact* contact, const b2Manifold*) { useLargerRestitutionThreshold(contact); }

void SpContactListener::useLargerRestitutionThreshold(b2Contact* contact) {
    // Thresholds of 1 and 5 m/s give 5 here, so an impact at 3 m/s does not bounce.
    const float wanted =
        std::max(contact->GetFixtureA()->GetRestitutionThreshold(), contact->GetFixtureB()->GetRestitutionThreshold());
    if (contact->GetRestitutionThreshold() != wanted) contact->SetRestitutionThreshold(wanted);
}

bool SpContactListener::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
    return b2ContactFilter::ShouldCollide(fixtureA, fixtureB);
}
