// A layer's world is grown at its creation past a busy level: it must then
// step exactly as a fresh world does (seeded runs depend on it) and need no
// more heap for what a level puts in it.
#include "physics_fixture.h"

#include <array>
#include <cstring>
#include <memory>

#include "bench/support/AllocationCounter.h"

namespace physics_test {
namespace {

// The same listener on both worlds, recording which bodies (by the number
// they were made with) begin to touch, in the order the world says so.
class OrderRecorder : public SpContactListener {
public:
    void BeginContact(b2Contact* contact) override {
        begins.emplace_back(number(contact->GetFixtureA()), number(contact->GetFixtureB()));
    }
    static int number(b2Fixture* fixture) { return int(fixture->GetBody()->GetUserData().pointer); }
    std::vector<std::pair<int, int>> begins;
};

struct Trace {
    std::vector<std::pair<int, int>> begins;
    std::vector<float> bodies;  // after every step: x, y, angle, vx, vy of each body alive
};

b2Body* addPiece(b2World& world, int number, float x, float y, bool round, bool bullet) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(x, y);
    def.angle = 0.05f * float(number % 7);
    def.bullet = bullet;
    def.userData.pointer = uintptr_t(number);
    b2Body* body = world.CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(0.2f + 0.01f * float(number % 5), 0.15f);
    b2CircleShape ball;
    ball.m_radius = 0.18f;
    b2FixtureDef fixture;
    fixture.shape = round ? static_cast<b2Shape*>(&ball) : &box;
    fixture.density = 1;
    fixture.friction = 0.4f;
    fixture.restitution = 0.3f;
    body->CreateFixture(&fixture);
    return body;
}

// Waves of boxes and balls rained onto stairs of ledges, every third piece
// of the wave before taken away, so that a fresh world's tree and buffers
// grow through every size on the way while pieces come and go.
Trace play(b2World& world) {
    OrderRecorder recorder;
    world.SetContactListener(&recorder);
    world.SetContactFilter(&recorder);
    for (int ledge = 0; ledge < 8; ++ledge) {
        b2BodyDef def;
        def.position.Set(2.0f * float(ledge), 1.5f * float(ledge));
        def.userData.pointer = uintptr_t(1000 + ledge);
        b2PolygonShape shape;
        shape.SetAsBox(1.2f, 0.2f, b2Vec2(0, 0), -0.1f);
        world.CreateBody(&def)->CreateFixture(&shape, 0);
    }
    Trace trace;
    std::vector<b2Body*> pieces;
    int number = 0;
    for (int wave = 0; wave < 6; ++wave) {
        const std::size_t waveStart = pieces.size();
        for (int i = 0; i < 45; ++i, ++number)
            pieces.push_back(addPiece(world, number, 0.37f * float(i % 40), 14.0f + 0.45f * float(i / 8),
                                      number % 3 == 0, number % 11 == 0));
        for (int step = 0; step < 50; ++step) {
            world.Step(1.0f / 60.0f, 12, 8);
            for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
                if (b->GetType() != b2_dynamicBody) continue;
                const b2Vec2 p = b->GetPosition(), v = b->GetLinearVelocity();
                trace.bodies.insert(trace.bodies.end(), {p.x, p.y, b->GetAngle(), v.x, v.y});
            }
        }
        if (wave == 0) continue;
        for (std::size_t i = 0; i < waveStart; i += 3) {
            if (!pieces[i]) continue;
            world.DestroyBody(pieces[i]);
            pieces[i] = nullptr;
        }
    }
    trace.begins = std::move(recorder.begins);
    world.SetContactListener(nullptr);
    world.SetContactFilter(nullptr);
    while (b2Body* b = world.GetBodyList()) world.DestroyBody(b);
    return trace;
}

TEST_F(PhysicsLayerTest, AGrownWorldStepsBitForBitAsAFreshOne) {
    b2World fresh(layer->getWorld()->GetGravity());
    const Trace expected = play(fresh);
    const Trace grown = play(*layer->getWorld());
    ASSERT_GT(expected.begins.size(), 300u) << "pieces met the ledges and each other";
    EXPECT_EQ(grown.begins, expected.begins) << "contacts began in another order";
    ASSERT_EQ(grown.bodies.size(), expected.bodies.size());
    EXPECT_EQ(std::memcmp(grown.bodies.data(), expected.bodies.data(), expected.bodies.size() * sizeof(float)), 0)
        << "a body moved differently";
}

// More than the busiest moment of a level holds (about 190 proxies and 170
// contacts; here 181 and over 300): made, stepped and taken away in a grown
// world, without the heap.
TEST_F(PhysicsLayerTest, ABusyLevelsBodiesAndContactsNeedNoHeapInAGrownWorld) {
#ifdef VELVO_COUNT_THROUGH_NEW
    GTEST_SKIP() << "Box2D allocates with malloc, which the counter does not see under the address sanitizer";
#endif
    auto busyMoment = [](b2World& world) {
        b2BodyDef def;
        b2Body* floor = world.CreateBody(&def);
        b2PolygonShape shape;
        shape.SetAsBox(30, 0.5f);
        floor->CreateFixture(&shape, 0);
        std::array<b2Body*, 180> pieces{};
        for (int i = 0; i < int(pieces.size()); ++i)
            pieces[std::size_t(i)] = addPiece(world, i, -24 + 0.8f * float(i % 60), 1 + 0.6f * float(i / 60), i % 3 == 0, false);
        for (int step = 0; step < 90; ++step) world.Step(1.0f / 60.0f, 12, 8);
        for (b2Body* piece : pieces) world.DestroyBody(piece);
        world.DestroyBody(floor);
    };
    auto allocationsOf = [&](b2World& world) {
        const unsigned long long before = bench::allocationCount();
        busyMoment(world);
        return bench::allocationCount() - before;
    };
    b2World fresh(layer->getWorld()->GetGravity());
    ASSERT_GT(allocationsOf(fresh), 0u) << "a fresh world grows for this";
    // The recording layer's own lists would grow; the world is what is measured.
    layer->getWorld()->SetContactListener(nullptr);
    EXPECT_EQ(allocationsOf(*layer->getWorld()), 0u) << "heap allocations in the grown world";
}

} // namespace
} // namespace physics_test
