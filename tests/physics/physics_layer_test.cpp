// The physics layer's frame: step, body walk, contacts after the step,
// removals after the contacts, with real bodies in a real world.
#include "core/WorldIds.h"
#include "physics_fixture.h"

#include <chrono>
#include <thread>

#include "engine/actions/ActionInterval.h"
#include "physics/PhysicsUnits.h"

namespace physics_test {
namespace {

using ve::coretest::expectNear;

ve::Vec2 metresOf(const b2Vec2& v) { return {v.x, v.y}; }

// Records where each body was when the world destroyed it.
class GoodbyeRecorder : public b2DestructionListener {
public:
    void SayGoodbye(b2Joint*) override {}
    void SayGoodbye(b2Fixture* fixture) override { positions.push_back(metresOf(fixture->GetBody()->GetPosition())); }
    std::vector<ve::Vec2> positions;
};

// ---- removal requested from a hook ----

struct RemovalCase {
    const char* name;
    bool flag;           // the hook asks for the body's removal
    bool removeSprite;   // ... and the sprite's
};

class RemovalFromHook : public PhysicsLayerTest, public ::testing::WithParamInterface<RemovalCase> {};

// A sensor box glides right through a wall A; on first touching A the hook
// (optionally) flags it and puts a second wall B where the box is, so that in
// the next step the box starts touching B. Flagged, that contact is dropped,
// the box's last step still happens, and then body (and maybe sprite) go.
TEST_P(RemovalFromHook, BodyStepsOnceMoreThenGoesUnreported) {
    const RemovalCase& c = GetParam();
    SPPhysicsSprite* mover = addBox(layer, layer, {{0, 0}, b2_dynamicBody, 0.25f, true});
    mover->body->SetGravityScale(0);
    mover->body->SetLinearVelocity({3, 0});
    SPPhysicsSprite* wallA = addBox(layer, layer, {{0, 0}, b2_staticBody});
    SPPhysicsSprite* wallB = addBox(layer, layer, {{320, 0}, b2_staticBody});
    ve::RefPtr<SPPhysicsSprite> keep(mover);
    GoodbyeRecorder goodbyes;
    layer->getWorld()->SetDestructionListener(&goodbyes);

    b2Vec2 atHook{};
    layer->onBegin = [&](SPPhysicsSprite* a, SPPhysicsSprite* b) {
        if (!((a == mover && b == wallA) || (a == wallA && b == mover))) return;
        atHook = mover->body->GetPosition();
        if (c.flag) {
            mover->must_remove_body = true;
            mover->must_remove_sprite = c.removeSprite;
        }
        wallB->body->SetTransform(atHook, 0);
    };
    update();
    ASSERT_EQ(layer->callsWith(mover), 1u) << "the box should first touch wall A in the first step";
    layer->calls.clear();

    update();
    if (!c.flag) {
        // The premise of the flagged cases: this contact exists and is reported.
        ASSERT_EQ(layer->callsWith(mover), 1u);
        EXPECT_TRUE(layer->calls[0].began);
        EXPECT_NE(mover->body, nullptr);
        EXPECT_TRUE(goodbyes.positions.empty());
        return;
    }
    EXPECT_EQ(layer->callsWith(mover), 0u) << "a doomed body's contacts must not reach the hooks";
    ASSERT_EQ(goodbyes.positions.size(), 1u) << "the body is destroyed in the update after the flag";
    expectNear(goodbyes.positions[0], {atHook.x + 3.0f / 60.0f, atHook.y}, 1e-4f);
    EXPECT_EQ(mover->body, nullptr);
    EXPECT_EQ(bodyCount(layer->getWorld()), 2);
    EXPECT_TRUE(layer->ended_contacts.empty()) << "end reports of a destroyed body must be discarded";
    EXPECT_EQ(mover->getParent(), c.removeSprite ? nullptr : static_cast<ve::Node*>(layer));

    update(3);
    EXPECT_EQ(layer->callsWith(mover), 0u);
    layer->getWorld()->SetDestructionListener(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, RemovalFromHook,
                         ::testing::Values(RemovalCase{"NotFlagged", false, false},
                                           RemovalCase{"BodyOnly", true, false},
                                           RemovalCase{"BodyAndSprite", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- contact records ----

// One box holding two fixtures side by side, a second box over both: two
// contacts of one pair in one step, handed over in the order the world gave.
TEST_F(PhysicsLayerTest, TwoContactsOfOnePairAreBothDispatchedInOrder) {
    SPPhysicsSprite* twin = addBox(layer, layer, {{0, 0}, b2_staticBody, 0.25f});
    b2PolygonShape right;
    right.SetAsBox(0.25f, 0.25f, {1, 0}, 0);
    twin->body->CreateFixture(&right, 0);
    // Spans x -0.1 .. 1.1 m, y 0.15 .. 0.55 m: overlaps both fixtures.
    SPPhysicsSprite* slab = SPPhysicsSprite::create();
    layer->addChild(slab);
    slab->setPosition(16, 11.2f);
    b2BodyDef def;
    def.type = b2_dynamicBody;
    slab->createBody(layer->getWorld(), def);
    b2PolygonShape wide;
    wide.SetAsBox(0.6f, 0.2f);
    slab->body->CreateFixture(&wide, 1);

    update();
    ASSERT_EQ(layer->reported.size(), 2u);
    ASSERT_EQ(layer->calls.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const HookCall& call = layer->calls[i];
        EXPECT_TRUE(call.began);
        EXPECT_EQ(call.contact.fixtureA, layer->reported[i].first) << "record " << i;
        EXPECT_EQ(call.contact.fixtureB, layer->reported[i].second) << "record " << i;
        EXPECT_EQ(call.a, reinterpret_cast<SPPhysicsSprite*>(call.contact.fixtureA->GetBody()->GetUserData().pointer));
        EXPECT_EQ(call.b, reinterpret_cast<SPPhysicsSprite*>(call.contact.fixtureB->GetBody()->GetUserData().pointer));
        // In metres, on the overlap of the two boxes.
        EXPECT_GT(call.point.x, -0.2f);
        EXPECT_LT(call.point.x, 1.3f);
        EXPECT_GT(call.point.y, 0.1f);
        EXPECT_LT(call.point.y, 0.3f);
        EXPECT_EQ(call.point, ve::Vec2(call.contact.point.x, call.contact.point.y));
    }
    EXPECT_NE(layer->calls[0].contact.fixtureA == layer->calls[1].contact.fixtureA ? layer->calls[0].contact.fixtureB
                                                                                   : layer->calls[0].contact.fixtureA,
              layer->calls[1].contact.fixtureA == layer->calls[0].contact.fixtureA ? layer->calls[1].contact.fixtureB
                                                                                   : layer->calls[1].contact.fixtureA)
        << "the two records are different fixture pairs";
    EXPECT_TRUE(layer->began_contacts.empty());
}

// The world's step profile is never measured: a step that spends 20 ms in the
// contact filter still reports no time, so the library's own steps call the
// layer's silent timer instead of reading the clock.
TEST_F(PhysicsLayerTest, StepProfileReadsNoClock) {
    addBox(layer, layer, {{0, 0}, b2_staticBody});
    addBox(layer, layer, {{0, 8}, b2_dynamicBody});
    int filtered = 0;
    layer->filter = [&](b2Fixture* a, b2Fixture* b) {
        ++filtered;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return layer->SPPhysicsLayer::ShouldCollide(a, b);
    };
    update();
    ASSERT_GT(filtered, 0) << "the step looks for the boxes' contact";
    EXPECT_EQ(layer->getWorld()->GetProfile().step, 0.0f);
}

// A record is dropped when one of its bodies has no sprite: a body made
// without one, or one whose sprite was freed without being retired.
TEST_F(PhysicsLayerTest, ContactsOfBodiesWithoutSpritesAreDropped) {
    SPPhysicsSprite* ground = addBox(layer, layer, {{0, 0}, b2_staticBody});
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(0, 0.3f);
    b2Body* bare = layer->getWorld()->CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(0.25f, 0.25f);
    bare->CreateFixture(&box, 1);
    SPPhysicsSprite* dropped = addBox(layer, layer, {{0, -9.6f}});
    b2Body* orphan = dropped->body;
    dropped->removeFromParent();
    ve::AutoreleasePool::current().drain();  // freed: nobody else holds it

    update(2);
    EXPECT_EQ(orphan->GetUserData().pointer, 0u) << "a freed sprite must unlink itself from its body";
    EXPECT_EQ(layer->callsWith(ground), 0u);
    EXPECT_EQ(bodyCount(layer->getWorld()), 3);
}

// ---- type requests ----

struct TypeRequestCase {
    const char* name;
    b2BodyType initial;
    int request;
    b2BodyType expected;
    bool fallsDuringRequestUpdate;  // the step of that update still sees the old type
    int requestAfter;
};

class TypeRequest : public PhysicsLayerTest, public ::testing::WithParamInterface<TypeRequestCase> {};

TEST_P(TypeRequest, AppliesAfterTheStep) {
    const TypeRequestCase& c = GetParam();
    SPPhysicsSprite* s = addBox(layer, layer, {{0, 320}, c.initial});
    s->body_type_request = c.request;
    const float y0 = s->body->GetPosition().y;
    update();
    EXPECT_EQ(s->body->GetType(), c.expected);
    EXPECT_EQ(s->body_type_request, c.requestAfter);
    EXPECT_EQ(s->body->GetPosition().y < y0, c.fallsDuringRequestUpdate);
    const float y1 = s->body->GetPosition().y;
    update();
    // A kinematic body keeps the speed it had; only a static one stays put.
    EXPECT_EQ(s->body->GetPosition().y < y1, c.expected != b2_staticBody);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, TypeRequest,
    ::testing::Values(TypeRequestCase{"DynamicToStatic", b2_dynamicBody, 1, b2_staticBody, true, -1},
                      TypeRequestCase{"StaticToDynamic", b2_staticBody, 2, b2_dynamicBody, false, -1},
                      TypeRequestCase{"DynamicToKinematic", b2_dynamicBody, 3, b2_kinematicBody, true, -1},
                      TypeRequestCase{"UnknownLeftAlone", b2_dynamicBody, 7, b2_dynamicBody, true, 7},
                      TypeRequestCase{"NoneLeftAlone", b2_staticBody, -1, b2_staticBody, false, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- sprite ↔ body through node spaces ----

// The layer sits off the scene's origin and the sprite inside a rotated,
// scaled, offset parent: body positions are in the layer's own space.
class NestedSprites : public PhysicsLayerTest {
protected:
    void SetUp() override {
        PhysicsLayerTest::SetUp();
        layer->setPosition(30, 40);
        parent = ve::Node::create();
        parent->setPosition(100, 50);
        parent->setRotation(90);  // clockwise: local +x points down
        parent->setScale(2);
        layer->addChild(parent);
    }
    ve::Node* parent = nullptr;
};

TEST_F(NestedSprites, ActionDrivenSpriteTakesItsBodyToItsPlaceInLayerSpace) {
    SPPhysicsSprite* s = addBox(layer, parent, {{10, 0}, b2_dynamicBody});
    s->body_follows_sprite = true;
    s->setRotation(30);
    update();
    // (10, 0) → rotated (0, −10) → scaled (0, −20) → offset (100, 30) points.
    expectNear(metresOf(s->body->GetPosition()), {100 / 32.0f, 30 / 32.0f});
    EXPECT_NEAR(s->body->GetAngle(), -30 * 0.017453292f, 1e-6f);

    s->runAction(ve::MoveTo::create(0.5f, {20, 0}));
    step(40);  // the director runs the action to its end
    update();
    expectNear(metresOf(s->body->GetPosition()), {100 / 32.0f, 10 / 32.0f});
    expectNear(s->getPreviousPosition(), {20, 0});
}

TEST_F(NestedSprites, BodyDrivenSpriteIsPlacedInItsParentsSpace) {
    SPPhysicsSprite* s = addBox(layer, parent, {{0, 0}, b2_staticBody});
    s->body->SetTransform({100 / 32.0f, 10 / 32.0f}, 0.5f);
    update();
    expectNear(s->getPosition(), {20, 0});
    EXPECT_NEAR(s->getRotation(), -0.5f * 57.29578f, 1e-4f);
    expectNear(s->getPreviousPosition(), {20, 0});
}

TEST_F(NestedSprites, DirectChildIsInLayerSpaceNotWorldSpace) {
    SPPhysicsSprite* follows = addBox(layer, layer, {{64, 32}, b2_staticBody});
    follows->body_follows_sprite = true;
    follows->setPosition(96, 64);
    SPPhysicsSprite* driven = addBox(layer, layer, {{0, 0}, b2_staticBody});
    driven->body->SetTransform({1, 3}, 0);
    update();
    expectNear(metresOf(follows->body->GetPosition()), {3, 2});
    expectNear(driven->getPosition(), {32, 96});
}

// ---- positioning by code and by actions ----

struct PositionCase {
    const char* name;
    bool moveBySprite;    // BodyMoveBySprite
    bool follows;         // body_follows_sprite
    bool byAction;        // moved by a MoveTo instead of setPosition
    bool bodyMovesAtOnce;
    bool bodyAtSpriteAfterUpdate;
};

class Positioning : public PhysicsLayerTest, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(Positioning, MovesTheBodyOnlyWhenAsked) {
    const PositionCase& c = GetParam();
    SPPhysicsSprite* s = addBox(layer, layer, {{0, 0}, b2_staticBody});
    s->setBodyMoveBySprite(c.moveBySprite);
    s->body_follows_sprite = c.follows;
    const ve::Vec2 target(64, 96);
    if (c.byAction) {
        s->runAction(ve::MoveTo::create(0, target));
        step();
    } else {
        s->setPosition(target);
    }
    expectNear(s->getPosition(), target);
    const ve::Vec2 targetMetres(2, 3);
    expectNear(metresOf(s->body->GetPosition()), c.bodyMovesAtOnce ? targetMetres : ve::Vec2(0, 0));
    update();
    expectNear(metresOf(s->body->GetPosition()), c.bodyAtSpriteAfterUpdate ? targetMetres : ve::Vec2(0, 0));
    // A sprite that follows its body is put back where the body stayed.
    expectNear(s->getPosition(), c.bodyAtSpriteAfterUpdate ? target : ve::Vec2(0, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Positioning,
    ::testing::Values(PositionCase{"CodeMovesBody", true, false, false, true, true},
                      PositionCase{"CodeLeavesBody", false, false, false, false, false},
                      PositionCase{"CodeBodyCatchesUpByFollowing", false, true, false, false, true},
                      PositionCase{"ActionNeverMovesBody", true, false, true, false, false},
                      PositionCase{"ActionBodyFollowsAtUpdate", false, true, true, false, true},
                      PositionCase{"ActionMoveBySpriteAndFollowing", true, true, true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsLayerTest, SpriteWithoutBodyPositionsAndRetiresSafely) {
    SPPhysicsSprite* s = SPPhysicsSprite::create();
    layer->addChild(s);
    s->setBodyMoveBySprite(true);
    s->setPosition(5, 6);
    s->setBodyPosition({7, 8});
    expectNear(s->getPosition(), {5, 6});
    s->removeBodyAndSprite();
    update();
    EXPECT_EQ(s->getParent(), layer) << "only bodies are walked; a sprite without one stays";
}

TEST_F(PhysicsLayerTest, RetiringStopsActionsAndUpdate) {
    SPPhysicsSprite* s = addBox(layer, layer, {{0, 0}});
    s->runAction(ve::MoveBy::create(1, {10, 0}));
    s->scheduleUpdate();
    s->removeBodyAndSprite();
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(s->must_remove_body);
    EXPECT_TRUE(s->must_remove_sprite);
    update();
    EXPECT_EQ(layer->getChildrenCount(), 0u);
    EXPECT_EQ(bodyCount(layer->getWorld()), 0);
}

TEST_F(PhysicsLayerTest, NewSpriteStartsClear) {
    SPPhysicsSprite* s = SPPhysicsSprite::create();
    EXPECT_EQ(s->body, nullptr);
    EXPECT_EQ(s->body_type_request, -1);
    EXPECT_FALSE(s->must_remove_body || s->must_remove_sprite || s->body_follows_sprite || s->getIs_removed() ||
                 s->getRemove_from_array() || s->getBodyMoveBySprite());
    EXPECT_EQ(s->getPreviousPosition(), ve::Vec2(0, 0));
    EXPECT_EQ(s->getUniqueId(), 0);
}

// ---- filtering ----

struct FilterCase {
    const char* name;
    uint16 categoryA, maskA, categoryB, maskB;
    bool collide;
};

class StandardFilter : public PhysicsLayerTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(StandardFilter, DecidesByCategoriesBothWays) {
    const FilterCase& c = GetParam();
    SPPhysicsSprite* a = addBox(layer, layer, {{0, 0}, b2_staticBody, 0.25f, false, c.categoryA, c.maskA});
    SPPhysicsSprite* b = addBox(layer, layer, {{0, 8}, b2_dynamicBody, 0.25f, false, c.categoryB, c.maskB});
    update();
    EXPECT_EQ(layer->callsWith(a) == 1 && layer->callsWith(b) == 1, c.collide);
}

INSTANTIATE_TEST_SUITE_P(
    GameCategories, StandardFilter,
    ::testing::Values(FilterCase{"PlayerBodyAndShot", collision::kPlayerTorso, collision::kPlayerTorsoMask, collision::kShot, collision::kShotMask, true},
                      FilterCase{"LoosePartAndEnemyBody", collision::kLoosePart, collision::kLoosePartMask, collision::kEnemyTorso, collision::kEnemyMask, false},
                      FilterCase{"CoinAndPlayerHead", collision::kCoin, collision::kCoinMask, collision::kPlayerHead, collision::kPlayerHeadMask, true},
                      FilterCase{"CoinAndStairs", collision::kCoin, collision::kCoinMask, collision::kStairs, collision::kStairsMask, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsLayerTest, DerivedLayerDecidesTheFilter) {
    int asked = 0;
    layer->filter = [&](b2Fixture*, b2Fixture*) {
        ++asked;
        return false;
    };
    addBox(layer, layer, {{0, 0}, b2_staticBody});
    addBox(layer, layer, {{0, 8}});
    update(3);
    EXPECT_GT(asked, 0);
    EXPECT_TRUE(layer->calls.empty());
}

// ---- world ownership ----

TEST_F(PhysicsLayerTest, SpriteOutlivingTheLayerKeepsNoBody) {
    ve::RefPtr<SPPhysicsSprite> kept(addBox(layer, layer, {{0, 0}}));
    ASSERT_NE(kept->body, nullptr);
    layer->removeFromParent();
    ve::AutoreleasePool::current().drain();  // nobody else holds the layer: freed here
    layer = nullptr;
    EXPECT_EQ(kept->body, nullptr);
    EXPECT_EQ(kept->getParent(), nullptr);
}

// ---- the container ----

struct ContainerCase {
    ve::Size layer;
    ve::Size container;
};

class Container : public PhysicsLayerTest, public ::testing::WithParamInterface<ContainerCase> {};

TEST_P(Container, IsAnUpright9By16FitOfTheLayer) {
    layer->setContentSize(GetParam().layer);
    ve::Sprite* box = layer->getContainer();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(layer->getContainer(), box) << "made once";
    EXPECT_NEAR(box->getContentSize().width, GetParam().container.width, 1e-3f);
    EXPECT_NEAR(box->getContentSize().height, GetParam().container.height, 1e-3f);
    expectNear(box->getPosition(), {GetParam().layer.width / 2, GetParam().layer.height / 2});
    EXPECT_EQ(box->getAnchorPoint(), ve::Vec2(0.5f, 0.5f));
    EXPECT_EQ(box->getParent(), layer);
    EXPECT_EQ(box->getLocalZOrder(), 1);
    EXPECT_EQ(box->getOpacity(), 0);
    EXPECT_EQ(box->getColor(), ve::Color3B::white());
}

INSTANTIATE_TEST_SUITE_P(Sizes, Container,
                         ::testing::Values(ContainerCase{{450, 800}, {450, 796.5f}},
                                           ContainerCase{{720, 1280}, {720, 1274.4f}},
                                           ContainerCase{{600, 800}, {450, 800}},
                                           ContainerCase{{1280, 720}, {405, 720}}));

} // namespace
} // namespace physics_test
