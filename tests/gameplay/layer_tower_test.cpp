// The gameplay layer's tower: how flights are stacked, shaded, found and
// decorated, and how loose objects keep to their own flight.
#include <algorithm>
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <map>
#include <set>

#include "combat/Enemy.h"
#include "core/WorldIds.h"
#include "gameplay/Coin.h"
#include "gameplay/DecorationSchedule.h"
#include "gameplay/DroppedArmor.h"
#include "gameplay/LooseParts.h"
#include "gameplay/WeaponDroped.h"
#include "gameplay_fixture.h"

namespace {

using gameplay_test::GameplayTest;
using gameplay_test::kScreenH;
using gameplay_test::kScreenW;

using Tower = GameplayTest;

// The test pins the values later flights are measured against. With kills_required at 5, the
// flight's tag is expected to be 5 too. Its floor block is three area heights tall, although
// area_size itself stays one area wide and one high.
TEST_F(Tower, FirstFlightStandsBelowTheMiddleOnATallFloorWithoutEnemy) {
    layer->kills_required = 5;
    Stairs* first = layer->add_next_stairs();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(layer->get_first_stairs(), first);
    EXPECT_EQ(first->getParent(), layer);
    EXPECT_EQ(first->getTag(), 5);
    // Later flights count down from this order, one per flight, so the eleventh of a tower stands
    // at 99989 and is drawn behind all those below it.
    EXPECT_EQ(first->getLocalZOrder(), 99999);
    EXPECT_FALSE(first->mirrored);
    EXPECT_EQ(first->enemy, nullptr);
    EXPECT_TRUE(layer->enemies.empty());
    EXPECT_EQ(first->floor_block->getContentSize(), ve::Size(wc(), 3 * hc()));
    EXPECT_EQ(first->area_size, ve::Size(wc(), hc()));
    EXPECT_EQ(first->getPosition(), ve::Vec2(kScreenW / 2, kScreenH / 2 - 0.1f * hc()));
    // Level 0 opens with two steps and a landing of factor 4, in its colour.
    EXPECT_EQ(first->steps.size(), 2u);
    EXPECT_EQ(first->landing_width, 4);
    EXPECT_EQ(first->color, ve::Color3B(42, 187, 223));
    // Its body is already where the flight is.
    EXPECT_NEAR(first->body->GetPosition().x * 32, first->getPositionX(), 1e-3);
    // Box2D holds positions in its own units, and 32 layer points make one unit. The body's value
    // is multiplied back before it is compared, with a small tolerance for float rounding.
    EXPECT_NEAR(first->body->GetPosition().y * 32, first->getPositionY(), 1e-3);
}

// Each flight is compared with the one just below it, so a mistake at one joint is reported at
// that joint. Eleven flights also reach past the fixed opening, so the stacking rules are checked
// on flights beyond those four.
TEST_F(Tower, FlightsZigzagUpwardsEachOnTheOneBelowAndDrawnBehindIt) {
    const std::vector<Stairs*> tower = buildTower(11);
    ASSERT_EQ(layer->flights.size(), 11u);
    EXPECT_EQ(layer->flights_built, 11);
    EXPECT_EQ(layer->get_last_stairs(), tower.back());
    for (std::size_t i = 1; i < tower.size(); ++i) {
        const Stairs* below = tower[i - 1];
        const Stairs* flight = tower[i];
        SCOPED_TRACE("flight " + std::to_string(i));
        EXPECT_EQ(layer->flights[i].get(), flight);
        EXPECT_EQ(flight->mirrored, !below->mirrored);
        EXPECT_EQ(flight->getLocalZOrder(), below->getLocalZOrder() - 1);
        EXPECT_EQ(flight->floor_block->getContentSize(), ve::Size(wc(), hc()));
        EXPECT_FLOAT_EQ(flight->getPositionX(), kScreenW / 2);
        // The new staircase starts where the landing below ends.
        const float belowTop = below->getPositionY() + below->getContentSize().height / 2;
        // A flight's position is its centre, so half its height is taken off for the bottom edge
        // and added for the top edge of the flight below.
        const float bottom = flight->getPositionY() - flight->getContentSize().height / 2;
        EXPECT_NEAR(bottom, belowTop, 1e-3);
        // Its floor block hangs behind the flight below.
        const ve::Rect floor = flight->floor_block->getBoundingBox();
        // The bounding box is in the flight's own coordinates while belowTop is in the layer's.
        // Converting to world space makes them comparable because the layer has not been moved
        // from the origin here.
        EXPECT_NEAR(flight->convertToWorldSpace(ve::Vec2(0, floor.getMaxY())).y, belowTop, 1e-3);
    }
    // The fixed opening of level 0 (2,4) (2,10) (3,6) (2,8).
    const int counts[] = {2, 2, 3, 2};
    // The two arrays are read in step: flight 2, for example, must have counts[2] = 3 steps and a
    // landing of factor widths[2] = 6.
    const int widths[] = {4, 10, 6, 8};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(int(tower[i]->steps.size()), counts[i]) << "flight " << i;
        EXPECT_EQ(tower[i]->landing_width, widths[i]) << "flight " << i;
    }
}

// With three kills required, seven flights split as follows: index 0 has no enemy, 1 to 3 have
// ordinary ones, 4 has the boss, and 5 and 6 are empty. That makes 3 + 1 = 4 enemies created.
TEST_F(Tower, EachFlightAfterTheFirstGetsAHiddenEnemyThenTheBossThenNone) {
    layer->kills_required = 3;
    const std::vector<Stairs*> tower = buildTower(7);
    EXPECT_EQ(layer->enemies_created, 4);
    ASSERT_EQ(layer->enemies.size(), 4u);
    for (int i = 1; i <= 4; ++i) {
        Stairs* flight = tower[i];
        Enemy* enemy = flight->enemy;
        SCOPED_TRACE("flight " + std::to_string(i));
        ASSERT_NE(enemy, nullptr);
        // The first flight has no enemy, so the list of enemies runs one behind the list of
        // flights: flight 1 owns entry 0.
        EXPECT_EQ(layer->enemies[i - 1].get(), enemy);
        EXPECT_EQ(enemy->stairs, flight);
        EXPECT_FALSE(enemy->isVisible());
        EXPECT_EQ(enemy->getTag(), 2);
        EXPECT_EQ(enemy->getParent(), layer);
        EXPECT_EQ(enemy->delegate, static_cast<ObjectDelegate*>(layer));
        EXPECT_EQ(enemy->shoot_from_right, flight->mirrored);
        ASSERT_NE(enemy->body, nullptr);
        // The body exists from the start but is disabled, so Box2D neither moves it nor lets
        // anything hit it while the enemy is still hidden.
        EXPECT_FALSE(enemy->body->IsEnabled());
        EXPECT_NEAR(enemy->getContentSize().width, 0.08f * wc(), 1e-3);
        // Feet beside the landing, just outside the flight.
        const ve::Vec2 spawn = flight->convertToWorldSpace(flight->enemy_spawn_pos);
        EXPECT_NEAR(enemy->getPositionX(), spawn.x, 1e-3);
        // The figure's position is its centre. Half the height is subtracted to get the feet,
        // which are what must match the spawn point.
        EXPECT_NEAR(enemy->getPositionY() - enemy->getContentSize().height / 2, spawn.y, 1e-3);
        if (i <= 3) {
            EXPECT_TRUE(enemy->enemy_type == 1 || enemy->enemy_type == 3) << "kinds 1 and 3 up to level 3";
            EXPECT_EQ(enemy->getHp(), 1);
        }
    }
    for (int i = 5; i < 7; ++i) EXPECT_EQ(tower[i]->enemy, nullptr) << "flight " << i;

    // The fourth is the level's boss, remembered with its hit points.
    const Enemy* boss = tower[4]->enemy;
    EXPECT_TRUE(Enemy::is_boss(boss->enemy_type));
    // The boss's kind is stored as a float under this key, hence the cast before it is compared
    // with the integer enemy_type. Storing kind and hit points together is what lets a later run
    // bring back the same boss, as the next test does.
    EXPECT_EQ(int(SPUserDefault::getInstance()->getFloatForKey("previousBoss", 0)), boss->enemy_type);
    EXPECT_EQ(Game::getBossPreviousHP(), float(boss->getHp()));
    EXPECT_GT(boss->getHp(), 1);
}

// The saved kind and hit points must be in place before the tower is built, because the enemy is
// created along with its flight. Zero required kills makes the very first enemy, on flight 1, the
// boss.
TEST_F(Tower, AWoundedBossReturnsAsItWasLeft) {
    Game::setPreviousBoss(20007);
    Game::setBossPreviousHP(3);
    layer->kills_required = 0;
    const std::vector<Stairs*> tower = buildTower(2);
    ASSERT_NE(tower[1]->enemy, nullptr);
    EXPECT_EQ(tower[1]->enemy->enemy_type, 20007);
    EXPECT_EQ(tower[1]->enemy->getHp(), 3);
}

TEST_F(Tower, LaterLevelsAlsoSendTheSecondKind) {
    gameplay_test::startRun(5);
    layer->kills_required = 60;
    // Sixty-one flights give sixty enemies, as the first flight has none. That equals
    // kills_required, so the boss is not reached and its kind cannot enter the set. The comparison
    // is exact, so each of the three kinds must turn up at least once.
    buildTower(61);
    std::set<int> kinds;
    for (const auto& enemy : layer->enemies) kinds.insert(enemy->enemy_type);
    EXPECT_EQ(kinds, (std::set<int>{1, 2, 3}));
}

// A null argument asks for the lowest flight not yet reached, while a flight asks for the one
// above it. An empty tower, the top flight and a flight that is not in the tower all give null.
TEST_F(Tower, NextFlightIsTheOneAboveOrTheLowestNotReached) {
    EXPECT_EQ(layer->get_next_stairs(nullptr), nullptr);
    EXPECT_EQ(layer->get_first_stairs(), nullptr);
    EXPECT_EQ(layer->get_last_stairs(), nullptr);

    const std::vector<Stairs*> tower = buildTower(4);
    EXPECT_EQ(layer->get_next_stairs(tower[0]), tower[1]);
    EXPECT_EQ(layer->get_next_stairs(tower[2]), tower[3]);
    EXPECT_EQ(layer->get_next_stairs(tower[3]), nullptr);
    Stairs* stranger = Stairs::createWithSize(ve::Size(10, 10));
    EXPECT_EQ(layer->get_next_stairs(stranger), nullptr);

    EXPECT_EQ(layer->get_next_stairs(nullptr), tower[0]);
    tower[0]->reached = tower[1]->reached = true;
    EXPECT_EQ(layer->get_next_stairs(nullptr), tower[2]);
    for (Stairs* f : tower) f->reached = true;
    // When every flight has been reached, the null query falls back to the top flight instead of
    // returning null.
    EXPECT_EQ(layer->get_next_stairs(nullptr), tower[3]);
}

// Each channel moves from its start toward its end by the given percentage, and the fraction is
// then dropped, not rounded. Halfway from 0 to 255 is 127.5, which gives 127; 33% from 255 to 0 is
// 170.85, which gives 170.
TEST_F(Tower, GradientMixesEachChannelAndTruncates) {
    struct Case {
        ve::Color3B from, to;
        float percent;
        ve::Color3B expected;
    };
    const Case cases[] = {
        {{200, 100, 0}, {0, 0, 0}, 0, {200, 100, 0}},
        {{200, 100, 0}, {0, 0, 0}, 100, {0, 0, 0}},
        {{200, 100, 0}, {0, 0, 0}, 25, {150, 75, 0}},
        {{0, 0, 0}, {255, 255, 255}, 50, {127, 127, 127}},
        {{10, 20, 30}, {30, 20, 10}, 50, {20, 20, 20}},
        {{255, 255, 255}, {0, 0, 0}, 33, {170, 170, 170}},
    };
    for (const Case& c : cases) {
        const ve::Color3B got = Gameplayb2d::getGradientColor(c.from, c.to, c.percent);
        EXPECT_EQ(got, c.expected) << c.percent << "%: got (" << int(got.r) << ", " << int(got.g) << ", "
                                   << int(got.b) << ")";
    }
}

// The darkness is the flight's height on the screen divided by the screen height, held between 0
// and 1. A centre a quarter of the way up is mixed 25% toward black; one below the bottom edge
// keeps its full colour, and one above the top is black.
TEST_F(Tower, HigherFlightsAreShownDarker) {
    Stairs* flight = layer->add_next_stairs();
    const ve::Color3B base = flight->color;
    struct Case {
        float screenY;
        float darkness;  // fraction toward black
    };
    const Case cases[] = {{-50, 0}, {0, 0}, {kScreenH / 4, 0.25f}, {kScreenH / 2, 0.5f}, {kScreenH, 1}, {2 * kScreenH, 1}};
    for (const Case& c : cases) {
        flight->setPosition(ve::Vec2(kScreenW / 2, c.screenY));
        layer->shade_stairs_for_height(flight);
        const ve::Color3B expected = Gameplayb2d::getGradientColor(base, ve::Color3B::black(), c.darkness * 100);
        EXPECT_EQ(flight->floor_block->getColor(), expected) << "centre at " << c.screenY;
        EXPECT_EQ(flight->steps[0].node->getColor(), expected) << "centre at " << c.screenY;
        // The flight's own colour must survive shading, since every new shade is worked out from
        // it. If it were overwritten, repeated calls would darken the flight further each time.
        EXPECT_EQ(flight->color, base);
    }
    // The camera moves the layer; the shade follows the flight's place on the screen.
    flight->setPosition(ve::Vec2(kScreenW / 2, kScreenH / 2));
    // The flight is at half the screen height and the layer moves down by a quarter, so on the
    // screen it stands at 1/2 - 1/4 = 1/4, which is a 25% shade.
    layer->setPosition(ve::Vec2(0, -kScreenH / 4));
    layer->shade_stairs_for_height(flight);
    EXPECT_EQ(flight->floor_block->getColor(), Gameplayb2d::getGradientColor(base, ve::Color3B::black(), 25));

    // A flight is shaded as soon as it is built.
    layer->setPosition(ve::Vec2());
    Stairs* second = layer->add_next_stairs();
    const float p = second->getPositionY() / kScreenH * 100;
    EXPECT_EQ(second->floor_block->getColor(), Gameplayb2d::getGradientColor(second->color, ve::Color3B::black(), p));
}

// ---- the decoration schedule ------------------------------------------------

// The flights (1-based) that got a decoration, and what each was dealt.
struct Dealt {
    std::vector<int> flights;
    std::vector<int> kinds;
};

// The schedule is asked once per flight, and flights that get nothing still advance the count. The
// difference between two recorded flight numbers is therefore the true gap between decorations.
Dealt runSchedule(uint32_t seed, int flights) {
    DecorationSchedule schedule;
    schedule.reset(seed);
    Dealt dealt;
    for (int f = 1; f <= flights; ++f) {
        const int kind = schedule.next_for_flight();
        if (kind != DecorationSchedule::kNone) {
            dealt.flights.push_back(f);
            dealt.kinds.push_back(kind);
        }
    }
    return dealt;
}

using Schedule = GameplayTest;

TEST_F(Schedule, GapsBetweenDecorationsFollowTheIntervalRules) {
    std::set<int> firstGaps, secondGaps;
    std::map<int, std::set<int>> following;  // gap → the gaps seen after it
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        const Dealt dealt = runSchedule(seed, 120);
        ASSERT_GE(dealt.flights.size(), 3u);
        firstGaps.insert(dealt.flights[0]);
        secondGaps.insert(dealt.flights[1] - dealt.flights[0]);
        // The first two gaps have ranges of their own, so pairs are collected from the third
        // decoration on. Decorations on flights 2, 7 and 8 give a first gap of 2, a second of 5,
        // and record 1 as a gap seen after 5.
        for (std::size_t i = 2; i < dealt.flights.size(); ++i) {
            const int previous = dealt.flights[i - 1] - dealt.flights[i - 2];
            following[previous].insert(dealt.flights[i] - dealt.flights[i - 1]);
        }
    }
    EXPECT_EQ(firstGaps, (std::set<int>{1, 2, 3})) << "the countdown starts at 1..3";
    EXPECT_EQ(secondGaps, (std::set<int>{1, 2, 3, 4, 5})) << "the first decoration draws 1..5";
    const std::set<int> afterShort{5, 6, 7}, afterMiddle{1, 2, 3, 4, 5, 6, 7}, afterLong{1, 2};
    // These are exact set comparisons: a gap outside the rule fails, and so does an allowed gap
    // that none of the 400 seeds produced.
    for (int gap : {1, 2}) EXPECT_EQ(following[gap], afterShort) << "after a gap of " << gap;
    for (int gap : {3, 4}) EXPECT_EQ(following[gap], afterMiddle) << "after a gap of " << gap;
    for (int gap : {5, 6, 7}) EXPECT_EQ(following[gap], afterLong) << "after a gap of " << gap;
    for (const auto& entry : following) EXPECT_LE(entry.first, 7) << "no interval is longer than 7";
}

TEST_F(Schedule, KindsAreDealtFromAShuffledDeckOfSixThatIsReshuffledWhenEmpty) {
    std::set<std::vector<int>> orders;
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        const Dealt dealt = runSchedule(seed, 300);
        ASSERT_GE(dealt.kinds.size(), 18u);
        // The kinds are cut into rounds of six from the start, and an unfinished last round is
        // left out. Comparing as multisets ignores the order within a round but catches a kind
        // dealt twice or missing.
        for (std::size_t start = 0; start + 6 <= dealt.kinds.size(); start += 6) {
            std::vector<int> round(dealt.kinds.begin() + start, dealt.kinds.begin() + start + 6);
            EXPECT_EQ(std::multiset<int>(round.begin(), round.end()), (std::multiset<int>{1, 2, 3, 4, 5, 6}))
                << "seed " << seed << ", round from " << start;
            orders.insert(round);
        }
    }
    EXPECT_GT(orders.size(), 20u) << "the deck is shuffled, not dealt in one order";
}

// The schedule's seed is drawn from the shared generator, so setting that generator to 5 before
// each draw must give the same seed, and with it the same flights and kinds.
TEST_F(Schedule, TheSameSeedDealsTheSameAndTheSharedGeneratorSeedsIt) {
    ve::Random::seed(5);
    const Dealt a = runSchedule(DecorationSchedule::shuffle_seed(), 60);
    ve::Random::seed(5);
    const Dealt b = runSchedule(DecorationSchedule::shuffle_seed(), 60);
    EXPECT_EQ(a.flights, b.flights);
    EXPECT_EQ(a.kinds, b.kinds);
    EXPECT_TRUE(ve::Random::isSeeded());
}

TEST_F(Schedule, TheTowerDealsDecorationsToItsFlightsButNeverBricks) {
    const std::vector<Stairs*> tower = buildTower(40);
    int decorated = 0;
    for (const Stairs* flight : tower) {
        EXPECT_LE(flight->environment.size(), 1u);
        for (const ve::Sprite* d : flight->environment) {
            EXPECT_NE(d->getTag(), 0) << "bricks are never dealt";
            ++decorated;
        }
    }
    // Some dealt kinds do not fit their flight and are skipped.
    EXPECT_GE(layer->decorations.placed(), decorated);
    EXPECT_GT(decorated, 4);
}

// ---- the contact filter -------------------------------------------------------

class Filter : public GameplayTest {
protected:
    // A flight of the tower with its body switched on.
    Stairs* activeFlight() {
        Stairs* flight = layer->add_next_stairs();
        flight->body->SetEnabled(true);
        return flight;
    }
    // The owner, position and parent are set before prepare(), and the tests use the part's body
    // and fixtures only after it.
    DropedPart* part(Stairs* owner, ve::Vec2 at) {
        DropedPart* p = DropedPart::create(layer->getWorld(), ve::Size(8, 8));
        p->setFlight(owner);
        p->setPosition(at);
        layer->addChild(p, 1000100);
        p->prepare();
        return p;
    }
    static b2Fixture* fixtureOf(SPPhysicsSprite* s) { return s->body->GetFixtureList(); }
};

TEST_F(Filter, ALoosePartMeetsItsOwnFlightOnly) {
    Stairs* own = activeFlight();
    Stairs* other = activeFlight();
    DropedPart* p = part(own, ve::Vec2(100, 100));
    EXPECT_TRUE(layer->ShouldCollide(fixtureOf(p), fixtureOf(own)));
    // Box2D may hand a pair to the filter in either order, so both orders must give the same
    // answer.
    EXPECT_TRUE(layer->ShouldCollide(fixtureOf(own), fixtureOf(p)));
    EXPECT_FALSE(layer->ShouldCollide(fixtureOf(p), fixtureOf(other)));
    EXPECT_FALSE(layer->ShouldCollide(fixtureOf(other), fixtureOf(p)));
    p->setFlight(nullptr);
    EXPECT_FALSE(layer->ShouldCollide(fixtureOf(p), fixtureOf(own))) << "a part of no flight meets none";
}

TEST_F(Filter, OtherPairsGoByCategoriesAndMasks) {
    Stairs* flight = activeFlight();
    DropedPart* a = part(flight, ve::Vec2(100, 100));
    DropedPart* b = part(flight, ve::Vec2(100, 100));
    EXPECT_FALSE(layer->ShouldCollide(fixtureOf(a), fixtureOf(b))) << "loose parts never touch each other";

    // A body without fixture user data (as shots and figures have).
    SPPhysicsSprite* bare = SPPhysicsSprite::create();
    bare->setPosition(ve::Vec2(100, 100));
    layer->addChild(bare);
    b2BodyDef def;
    def.type = b2_dynamicBody;
    bare->createBody(layer->getWorld(), def);
    b2CircleShape circle;
    circle.m_radius = 0.2f;
    b2FixtureDef fd;
    fd.shape = &circle;
    b2Fixture* bareFixture = bare->body->CreateFixture(&fd);

    struct Case {
        uint16 category, mask;
        const char* what;
    };
    const Case cases[] = {
        {collision::kShot, collision::kShotMask, "shot"},
        {collision::kPlayerTorso, collision::kPlayerTorsoMask, "player body"},
        {collision::kEnemyTorso, collision::kEnemyMask, "enemy body"},
        {collision::kCoin, collision::kCoinMask, "coin-like"},
    };
    // A fresh b2Filter has group index 0, so the outcome rests on the category and mask bits
    // alone. The same fixture is given each pair of bits in turn.
    for (const Case& c : cases) {
        b2Filter filter;
        filter.categoryBits = c.category;
        filter.maskBits = c.mask;
        bareFixture->SetFilterData(filter);
        for (b2Fixture* other : {fixtureOf(flight), fixtureOf(a)}) {
            EXPECT_EQ(layer->ShouldCollide(bareFixture, other), gameplay_test::standardRule(bareFixture, other))
                << c.what;
            EXPECT_EQ(layer->ShouldCollide(other, bareFixture), gameplay_test::standardRule(bareFixture, other))
                << c.what;
        }
    }
    // Spot checks of the rule itself: shots strike flights, a part touches the
    // player's body box, flights and the player's box ignore each other.
    b2Filter shot;
    shot.categoryBits = 0x0004;
    // 0x3B is 1 + 2 + 8 + 16 + 32. It leaves out 4, the shot's own category, so two such shots do
    // not collide with each other.
    shot.maskBits = 0x003B;
    bareFixture->SetFilterData(shot);
    EXPECT_TRUE(layer->ShouldCollide(bareFixture, fixtureOf(flight)));
    b2Filter playerBody;
    playerBody.categoryBits = 0x0001;
    // 0xC4 is 128 + 64 + 4. The 4 accepts the shot category above, whose mask in turn holds the
    // player's bit 1; both sides must accept for a contact.
    playerBody.maskBits = 0x00C4;
    bareFixture->SetFilterData(playerBody);
    EXPECT_TRUE(layer->ShouldCollide(bareFixture, fixtureOf(a)));
    EXPECT_FALSE(layer->ShouldCollide(bareFixture, fixtureOf(flight)));
}

// Both parts fall from the same point and do not collide with each other, so the flight each
// belongs to is what separates their ends.
TEST_F(Filter, PartsLandOnTheirOwnFlightAndFallPastOthers) {
    Stairs* flight = activeFlight();
    Stairs* upper = activeFlight();
    layer->getWorld()->SetGravity(b2Vec2(0, -0.01f * hc()));
    // Both parts start above the upper flight's landing (it is mirrored: the
    // landing is on the right).
    const ve::Vec2 above = upper->convertToWorldSpace(ve::Vec2(upper->getContentSize().width - 10,
                                                               upper->getContentSize().height + 30));
    DropedPart* onUpper = part(upper, above);
    DropedPart* onLower = part(flight, above);
    physicsFrames(240);
    const float landing = upper->convertToWorldSpace(ve::Vec2(0, upper->getContentSize().height)).y;
    // The part is 8 points high and positioned by its centre, so its underside is 4 points lower.
    EXPECT_NEAR(onUpper->getPositionY() - 4, landing, 2.0f) << "rests on its own landing";
    EXPECT_LT(onLower->getPositionY(), landing - 20) << "fell through the other flight";
}

// What lands on a flight and stays there falls asleep, as Box2D lets a body
// at rest do: a piece that kept bouncing off its landing would be stepped,
// solved and collided every frame for as long as the level lasts. Coins stay
// awake, so that the player walking into one still picks it up.
TEST_F(Filter, ThrownPiecesComeToRestOnTheirLandingAndSleepButCoinsStayAwake) {
    Stairs* flight = activeFlight();
    layer->getWorld()->SetGravity(b2Vec2(0, -0.01f * hc()));
    const float w = flight->getContentSize().width, h = flight->getContentSize().height;
    // The landing is on the left of an unmirrored flight.
    const ve::Vec2 above = flight->convertToWorldSpace(ve::Vec2(0.1f * w, h + 40));
    const float landing = flight->convertToWorldSpace(ve::Vec2(0, h)).y;

    struct Case {
        const char* what;
        ThrownObject* piece;
        bool sleeps;
    };
    b2World* world = layer->getWorld();
    const Case cases[] = {
        {"drop of blood", BloodPart::create(world, ve::Size(8, 8)), true},
        {"debris", DropedPart::create(world, ve::Size(6, 6)), true},
        {"dropped gun", WeaponDroped::create(world, ve::Size(50, 20), SHOP_ITEM(1)), true},
        {"armour piece", DroppedArmor::create(world, ve::Size(20, 20), ARMOR_TYPE_BODY), true},
        {"coin", Coin::create(world, ve::Size(18, 18)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.piece, nullptr);
        c.piece->setFlight(flight);
        c.piece->setPosition(above);
        layer->addChild(c.piece, 1000100);
        c.piece->prepare();
        ASSERT_NE(c.piece->body, nullptr);
        // Half a second of rest is what Box2D asks before a body sleeps.
        int frames = 0;
        // The loop ends as soon as the piece sleeps. A coin is expected to use up all 600 frames,
        // which shows that it is still awake long after it could have settled.
        for (; frames < 600 && c.piece->body->IsAwake(); ++frames) physicsFrames(1);
        if (c.sleeps) {
            EXPECT_FALSE(c.piece->body->IsAwake()) << "still awake after " << frames << " frames";
            // Where the body rests: the lowest point of its fixtures (the
            // layer sits at the origin, so physics points × 32 are its points).
            float lowest = 1e9f;
            // A piece may have several fixtures and may come to rest turned, so its underside is
            // searched for over all of them instead of being derived from the node's position and
            // size.
            for (b2Fixture* f = c.piece->body->GetFixtureList(); f; f = f->GetNext())
                lowest = std::min(lowest, f->GetAABB(0).lowerBound.y * 32.0f);
            EXPECT_GT(lowest, landing - 3) << "asleep on its landing, not below it";
            EXPECT_LT(lowest, landing + 3);
        } else {
            EXPECT_TRUE(c.piece->body->IsAwake());
        }
        // Each piece is taken away before the next is dropped from the same point, and one more
        // physics frame runs in between.
        c.piece->removeBodyAndSprite();
        physicsFrames(1);
    }
}

} // namespace
