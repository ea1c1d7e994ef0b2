// Body outlines from the shape file, fitted to the sprite, and what a broken
// shape file does (logs and skips, never aborts or reads past its data).
#include "physics_fixture.h"

#include <string>

#include "app/SpaceDirector.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform_testing.h"
#include "physics/GB2ShapeCache.h"
#include "progression/Shop.h"

namespace physics_test {
namespace {

const std::string kFixtures = std::string(VELVO_TEST_FIXTURES) + "/physics/";

// The fixtures of a body in the order they were added (the world keeps the
// newest first).
std::vector<b2Fixture*> fixturesOf(b2Body* body) {
    std::vector<b2Fixture*> list;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) list.insert(list.begin(), f);
    return list;
}

::testing::AssertionResult hasVertices(const b2Fixture* fixture, std::vector<ve::Vec2> expectedPixels, float ptm) {
    if (fixture->GetType() != b2Shape::e_polygon) return ::testing::AssertionFailure() << "not a polygon";
    const auto* shape = static_cast<const b2PolygonShape*>(fixture->GetShape());
    if (shape->m_count != static_cast<int>(expectedPixels.size()))
        return ::testing::AssertionFailure() << shape->m_count << " vertices, expected " << expectedPixels.size();
    // The world keeps the hull in its own order: match each expected point.
    for (const ve::Vec2& e : expectedPixels) {
        bool found = false;
        for (int i = 0; i < shape->m_count && !found; ++i)
            found = std::fabs(shape->m_vertices[i].x - e.x / ptm) < 1e-4f &&
                    std::fabs(shape->m_vertices[i].y - e.y / ptm) < 1e-4f;
        if (!found) return ::testing::AssertionFailure() << "no vertex at (" << e.x << ", " << e.y << ") px";
    }
    return ::testing::AssertionSuccess();
}

// The screen class decides the points-per-metre ratio; the engine's content
// scale stays 1 in these tests.
class ShapeCacheTest : public PhysicsLayerTest {
protected:
    void SetUp() override {
        PhysicsLayerTest::SetUp();
        useScreen({1080, 1920});  // "HDR": 32 px per metre
    }
    void TearDown() override {
        SpaceDirector::destroyInstance();  // made during the test: not a leak
        PhysicsLayerTest::TearDown();
    }
    static void useScreen(ve::Size pixels) {
        SpaceDirector::setFrameSizeSource([pixels] { return pixels; });
        SpaceDirector::destroyInstance();
    }
    // A 64 × 32 blank sprite with an empty static body at the layer's origin.
    SPPhysicsSprite* sprite() {
        SPPhysicsSprite* s = SPPhysicsSprite::create();
        s->setTextureRect(ve::Rect(0, 0, 64, 32));
        layer->addChild(s);
        b2BodyDef def;
        s->createBody(layer->getWorld(), def);
        return s;
    }

    GB2ShapeCache cache;
};

// ---- fitting the outline to the sprite ----

struct FitCase {
    const char* name;
    ve::Vec2 scale;
    ve::Vec2 anchor;
    bool flipX, flipY;
    std::vector<ve::Vec2> quad;  // expected, pixels: the file's (−10,−5) (20,−5) (20,15) (−10,15)
    float radius;                // expected, pixels; the circle stays centred on the file's (4, 6)
};

class ShapeFitting : public ShapeCacheTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(ShapeFitting, PolygonsFollowScaleAnchorAndFlipsCirclesOnlyScale) {
    const FitCase& c = GetParam();
    SPPhysicsSprite* s = sprite();
    s->setScaleX(c.scale.x);
    s->setScaleY(c.scale.y);
    s->setAnchorPoint(c.anchor);
    s->setFlippedX(c.flipX);
    s->setFlippedY(c.flipY);
    cache.addShapesWitNameAndSprite(kFixtures + "shapes_good.plist", "outline", s);
    ASSERT_EQ(cache.getPtmRatio(), 32.0f);

    const std::vector<b2Fixture*> fixtures = fixturesOf(s->body);
    ASSERT_EQ(fixtures.size(), 3u) << "two polygons of the first fixture, then the circle";
    EXPECT_TRUE(hasVertices(fixtures[0], c.quad, 32));
    EXPECT_EQ(fixtures[1]->GetType(), b2Shape::e_polygon);
    ASSERT_EQ(fixtures[2]->GetType(), b2Shape::e_circle);
    const auto* circle = static_cast<const b2CircleShape*>(fixtures[2]->GetShape());
    EXPECT_NEAR(circle->m_radius, c.radius / 32, 1e-5f);
    EXPECT_NEAR(circle->m_p.x, 4 / 32.0f, 1e-5f);
    EXPECT_NEAR(circle->m_p.y, 6 / 32.0f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Sprites, ShapeFitting,
    ::testing::Values(
        FitCase{"AsDrawn", {1, 1}, {0.5f, 0.5f}, false, false, {{-10, -5}, {20, -5}, {20, 15}, {-10, 15}}, 8},
        FitCase{"Scaled", {2, 2}, {0.5f, 0.5f}, false, false, {{-20, -10}, {40, -10}, {40, 30}, {-20, 30}}, 16},
        FitCase{"ScaledUnevenly", {2, 0.5f}, {0.5f, 0.5f}, false, false,
                {{-20, -2.5f}, {40, -2.5f}, {40, 7.5f}, {-20, 7.5f}}, 16},
        FitCase{"MirroredX", {1, 1}, {0.5f, 0.5f}, true, false, {{10, -5}, {-20, -5}, {-20, 15}, {10, 15}}, 8},
        FitCase{"MirroredY", {1, 1}, {0.5f, 0.5f}, false, true, {{-10, 5}, {20, 5}, {20, -15}, {-10, -15}}, 8},
        // Bounding box 64 × 32: shift (−0.5 × 64 × 0.5, −0.5 × 32 × 0.5) = (−16, −8).
        FitCase{"AnchorBottomLeft", {1, 1}, {0, 0}, false, false, {{-26, -13}, {4, -13}, {4, 7}, {-26, 7}}, 8},
        // Bounding box 128 × 64: shift (0.5 × 128 × 0.5, −0.25 × 64 × 0.5) = (32, −8).
        FitCase{"AnchorOffAndScaled", {2, 2}, {1, 0.25f}, false, false, {{12, -18}, {72, -18}, {72, 22}, {12, 22}},
                16},
        // The shift is mirrored with the outline.
        FitCase{"AnchorBottomLeftMirroredX", {1, 1}, {0, 0}, true, false, {{26, -13}, {-4, -13}, {-4, 7}, {26, 7}},
                8}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShapeCacheTest, MaterialAndFilterComeFromEachFixture) {
    SPPhysicsSprite* s = sprite();
    cache.addShapesWitNameAndSprite(kFixtures + "shapes_good.plist", "outline", s);
    const std::vector<b2Fixture*> f = fixturesOf(s->body);
    ASSERT_EQ(f.size(), 3u);
    for (int i : {0, 1}) {
        EXPECT_FLOAT_EQ(f[i]->GetFriction(), 0.5f);
        EXPECT_FLOAT_EQ(f[i]->GetDensity(), 2);
        EXPECT_FLOAT_EQ(f[i]->GetRestitution(), 0.25f);
        EXPECT_TRUE(f[i]->IsSensor());
        EXPECT_EQ(f[i]->GetFilterData().categoryBits, 0x40);
        EXPECT_EQ(f[i]->GetFilterData().maskBits, 0x20);
        EXPECT_EQ(f[i]->GetFilterData().groupIndex, -3);
        EXPECT_EQ(f[i]->GetUserData().pointer, 0u);
    }
    EXPECT_FLOAT_EQ(f[2]->GetFriction(), 0.1f);
    EXPECT_FLOAT_EQ(f[2]->GetRestitution(), 0);
    EXPECT_FALSE(f[2]->IsSensor());
    EXPECT_EQ(f[2]->GetFilterData().categoryBits, 0x80);
    EXPECT_EQ(f[2]->GetFilterData().maskBits, 0x11);
}

struct ScreenCase {
    ve::Size pixels;
    float ptm;
};

class ShapeScreens : public ShapeCacheTest, public ::testing::WithParamInterface<ScreenCase> {};

// Start-up hands the cache the screen class's factor; without it the factor is 1.
TEST_P(ShapeScreens, RatioFollowsTheScreenClass) {
    useScreen(GetParam().pixels);
    cache.setPtmFactorSource(&SpaceDirector::getPhysicsParserPtmFactor);
    SPPhysicsSprite* s = sprite();
    cache.addShapesWitNameAndSprite(kFixtures + "shapes_good.plist", "outline", s);
    EXPECT_EQ(cache.getPtmRatio(), GetParam().ptm);
    ASSERT_FALSE(fixturesOf(s->body).empty());
    EXPECT_TRUE(hasVertices(fixturesOf(s->body)[0], {{-10, -5}, {20, -5}, {20, 15}, {-10, 15}}, GetParam().ptm));
}

INSTANTIATE_TEST_SUITE_P(Classes, ShapeScreens,
                         ::testing::Values(ScreenCase{{1080, 1920}, 32}, ScreenCase{{720, 1280}, 64},
                                           ScreenCase{{320, 480}, 128}));

// ---- loading ----

TEST_F(ShapeCacheTest, FirstRequestLoadsTheFileWhichThenServesEveryRequest) {
    ASSERT_FALSE(cache.isLoaded());
    SPPhysicsSprite* first = sprite();
    cache.addShapesWitNameAndSprite(kFixtures + "shapes_good.plist", "outline", first);
    EXPECT_TRUE(cache.isLoaded());
    EXPECT_EQ(fixturesOf(first->body).size(), 3u);
    // Another file name changes nothing: the one loaded file answers.
    SPPhysicsSprite* second = sprite();
    cache.addShapesWitNameAndSprite(kFixtures + "shapes_no_metadata.plist", "outline", second);
    EXPECT_EQ(fixturesOf(second->body).size(), 3u);
    cache.preloadPhysicsJson(kFixtures + "shapes_malformed.plist");
    SPPhysicsSprite* third = sprite();
    cache.addShapesWitNameAndSprite("", "outline", third);
    EXPECT_EQ(fixturesOf(third->body).size(), 3u);
}

struct NothingAddedCase {
    const char* name;
    const char* file;
    const char* body;
    bool logs;
};

class NothingAdded : public ShapeCacheTest, public ::testing::WithParamInterface<NothingAddedCase> {};

TEST_P(NothingAdded, LeavesTheBodyWithoutFixtures) {
    const NothingAddedCase& c = GetParam();
    velvo_test::LogCapture log;
    ve::FileUtils::getInstance()->clearMisses();
    SPPhysicsSprite* s = sprite();
    cache.addShapesWitNameAndSprite(kFixtures + c.file, c.body, s);
    EXPECT_EQ(s->body->GetFixtureList(), nullptr);
    EXPECT_EQ(!log.lines.empty(), c.logs);
    ve::FileUtils::getInstance()->clearMisses();
}

INSTANTIATE_TEST_SUITE_P(Cases, NothingAdded,
                         ::testing::Values(NothingAddedCase{"UnknownBody", "shapes_good.plist", "gun_99", false},
                                           NothingAddedCase{"NoMetadata", "shapes_no_metadata.plist", "outline", true},
                                           NothingAddedCase{"NoFile", "missing.plist", "outline", true},
                                           NothingAddedCase{"NoAnchorPoint", "shapes_malformed.plist", "no_anchor",
                                                            true},
                                           NothingAddedCase{"FixturesNotAList", "shapes_malformed.plist",
                                                            "fixtures_not_a_list", true},
                                           NothingAddedCase{"BodyNotADictionary", "shapes_malformed.plist",
                                                            "not_a_body", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Body "mixed": a first fixture with eight polygons of which only one is
// sound (2 points, 9 points, collinear, the good one, a malformed point, a
// point instead of a list, points that weld into one, an infinite point),
// then fixtures missing density, with a string friction, of an unknown type,
// a circle without radius, a circle of negative radius, a string, a polygon
// list that is a dictionary, a category beyond 16 bits, and a sound circle.
TEST_F(ShapeCacheTest, MalformedPiecesAreSkippedOneLogLineEach) {
    velvo_test::LogCapture log;
    SPPhysicsSprite* s = sprite();
    cache.addShapesWitNameAndSprite(kFixtures + "shapes_malformed.plist", "mixed", s);
    const std::vector<b2Fixture*> f = fixturesOf(s->body);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_TRUE(hasVertices(f[0], {{0, 0}, {32, 0}, {0, 32}}, 32));
    ASSERT_EQ(f[1]->GetType(), b2Shape::e_circle);
    EXPECT_NEAR(f[1]->GetShape()->m_radius, 0.5f, 1e-6f);
    EXPECT_EQ(log.lines.size(), 7u + 8u) << "one line per skipped polygon or fixture";
    EXPECT_EQ(log.countContaining("mixed"), log.lines.size());
}

TEST_F(ShapeCacheTest, SpriteWithoutBodyGetsNothingAndNoCrash) {
    velvo_test::LogCapture log;
    SPPhysicsSprite* s = SPPhysicsSprite::create();
    cache.addShapesWitNameAndSprite(kFixtures + "shapes_good.plist", "outline", s);
    EXPECT_EQ(s->body, nullptr);
    EXPECT_EQ(log.lines.size(), 1u);
}

// ---- the generated pack ----

TEST_F(ShapeCacheTest, EveryGunAndArmourBodyOfThePackAddsFixtures) {
    ve::FileUtils::getInstance()->setSearchPaths({"HDR"});  // the generated pack is the resource root
    GB2ShapeCache* shared = GB2ShapeCache::sharedGB2ShapeCache();
    EXPECT_EQ(GB2ShapeCache::sharedGB2ShapeCache(), shared);
    shared->preloadPhysicsJson("physics/guns2.plist");
    ASSERT_TRUE(shared->isLoaded());

    // Body name → picture, as the dropped pieces ask for them.
    std::vector<std::pair<std::string, std::string>> pieces = {{"armor_head_0", "items/armor_head_0.png"},
                                                               {"armor_body_0", "items/armor_body_0.png"}};
    // A gun's outline is named after its picture, "guns/gun_P.png" → "gun_P"
    // (the catalogue's figures ask the shop state, which this test leaves alone).
    for (int gun = SHOP_ITEM_FIRST_GUN; gun <= SHOP_ITEM_LAST_GUN; ++gun) {
        const std::string picture = Shop::getItemImgPath(SHOP_ITEM(gun));
        const std::size_t slash = picture.rfind('/') + 1;
        pieces.emplace_back(picture.substr(slash, picture.rfind('.') - slash), picture);
    }
    velvo_test::LogCapture log;
    for (const auto& [name, picture] : pieces) {
        SPPhysicsSprite* s = SPPhysicsSprite::create(picture);
        ASSERT_NE(s, nullptr) << picture;
        layer->addChild(s);
        b2BodyDef def;
        def.type = b2_dynamicBody;
        s->createBody(layer->getWorld(), def);
        s->setBodyFixtureFrom("physics/guns2.plist", name);
        EXPECT_NE(s->body->GetFixtureList(), nullptr) << name;
    }
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    EXPECT_EQ(bodyCount(layer->getWorld()), 74);
    update(30);  // the bodies fall and collide without trouble
}

} // namespace
} // namespace physics_test
