// Cost of one physics frame at a busy moment of a run (12 flights of stairs,
// 10 bullets in flight, 40 pieces of debris falling on the stairs): the
// physics layer's whole update against a bare world step of the same bodies,
// and the heap allocations a steady update makes (global operator new counted).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include <box2d/box2d.h>

#include "engine/base/Ref.h"
#include "physics/PhysicsUnits.h"
#include "physics/SPPhysicsLayer.h"
#include "physics/SPPhysicsSprite.h"

#include "bench/support/AllocationCounter.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kStairs = 12, kBullets = 10, kDebris = 40;
// Bullets leave the stairs and debris comes to rest; the moment is set up
// again this often so that every measured step is a busy one.
constexpr int kStepsPerMoment = 90;

// One body of the moment: where it starts (points) and how it moves.
struct Piece {
    b2BodyType type;
    ve::Vec2 at;
    b2Vec2 half;      // metres
    b2Vec2 velocity;  // m/s
    bool bullet;
    uint16 category, mask;
};

std::vector<Piece> busyMoment() {
    std::vector<Piece> pieces;
    for (int i = 0; i < kStairs; ++i)
        pieces.push_back({b2_staticBody, {225.0f + (i % 2 ? 60.0f : -60.0f), 60.0f * i}, {4.0f, 0.3f}, {0, 0},
                          false, 0x0020, 0x0044});
    for (int i = 0; i < kBullets; ++i)
        pieces.push_back({b2_dynamicBody, {225.0f, 40.0f + 60.0f * i}, {0.08f, 0.04f},
                          {(i % 2 ? 30.0f : -30.0f), -4.0f}, true, 0x0004, 0x003B});
    for (int i = 0; i < kDebris; ++i)
        pieces.push_back({b2_dynamicBody, {120.0f + 6.0f * i, 400.0f + 7.0f * (i % 9)}, {0.06f, 0.06f},
                          {float(i % 7) - 3.0f, float(i % 5)}, false, 0x0040, 0x003B});
    return pieces;
}

b2Body* addPiece(b2World& world, const Piece& p, SPPhysicsSprite* sprite) {
    b2BodyDef def;
    def.type = p.type;
    def.bullet = p.bullet;
    def.gravityScale = p.bullet ? 0.0f : 1.0f;
    b2Body* body;
    if (sprite) {
        body = sprite->createBody(&world, def);
    } else {
        def.position = physics_units::toMetres(p.at);
        body = world.CreateBody(&def);
    }
    b2PolygonShape box;
    box.SetAsBox(p.half.x, p.half.y);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.density = 1;
    fixture.restitution = 0.3f;
    fixture.filter.categoryBits = p.category;
    fixture.filter.maskBits = p.mask;
    body->CreateFixture(&fixture);
    return body;
}

void restart(const std::vector<Piece>& pieces, const std::vector<b2Body*>& bodies) {
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        if (pieces[i].type == b2_staticBody) continue;
        bodies[i]->SetTransform(physics_units::toMetres(pieces[i].at), 0);
        bodies[i]->SetLinearVelocity(pieces[i].velocity);
        bodies[i]->SetAngularVelocity(0);
        bodies[i]->SetAwake(true);
    }
}

template <class StepFn>
void measure(benchmark::State& state, const b2World& world, const std::vector<Piece>& pieces,
             const std::vector<b2Body*>& bodies, StepFn stepOnce) {
    // One full moment first: queues and contact lists reach their working size.
    for (int i = 0; i < kStepsPerMoment; ++i) stepOnce();
    restart(pieces, bodies);
    int steps = 0;
    unsigned long long allocations = 0, contacts = 0;
    for (auto _ : state) {
        const unsigned long long before = bench::allocationCount();
        stepOnce();
        allocations += bench::allocationCount() - before;
        contacts += world.GetContactCount();
        if (++steps == kStepsPerMoment) {
            steps = 0;
            restart(pieces, bodies);
        }
    }
    state.counters["allocs_per_step"] = double(allocations) / double(state.iterations());
    state.counters["bodies"] = double(bodies.size());
    // Pairs whose boxes overlap, on average: shows the moment really is busy.
    state.counters["contacts"] = double(contacts) / double(state.iterations());
}

// Box2D alone: the floor under the physics layer's update.
void BM_BareWorldStep(benchmark::State& state) {
    const std::vector<Piece> pieces = busyMoment();
    b2World world(b2Vec2(0, -10));
    std::vector<b2Body*> bodies;
    for (const Piece& p : pieces) bodies.push_back(addPiece(world, p, nullptr));
    measure(state, world, pieces, bodies, [&] { world.Step(kFrame, 12, 8); });
}
BENCHMARK(BM_BareWorldStep)->Unit(benchmark::kMicrosecond);

// The same bodies bound to sprites of a physics layer: step plus contact
// queueing, the body walk, dispatch to the (empty) hooks and force clearing.
void BM_PhysicsLayerUpdate(benchmark::State& state) {
    const std::vector<Piece> pieces = busyMoment();
    ve::RefPtr<SPPhysicsLayer> layer(SPPhysicsLayer::create());
    std::vector<b2Body*> bodies;
    for (const Piece& p : pieces) {
        SPPhysicsSprite* sprite = SPPhysicsSprite::create();
        sprite->setTextureRect(ve::Rect(0, 0, p.half.x * 64, p.half.y * 64));
        sprite->setPosition(p.at);
        // Flights are moved by actions in a run; everything else by its body.
        sprite->body_follows_sprite = p.type == b2_staticBody;
        layer->addChild(sprite);
        bodies.push_back(addPiece(*layer->getWorld(), p, sprite));
    }
    ve::AutoreleasePool::current().drain();
    measure(state, *layer->getWorld(), pieces, bodies, [&] { layer->update(kFrame); });
}
BENCHMARK(BM_PhysicsLayerUpdate)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
