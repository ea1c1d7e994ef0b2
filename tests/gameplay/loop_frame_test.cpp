// The frame loop between taps: shots leaving the screen and their trails,
// the sweep by gun, coins pulled to the player, loose parts, the tower built
// and retired as the camera climbs, the next enemy brought in, the camera
// band, game over, the fixed step and the frames that allocate nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "bench/support/AllocationCounter.h"
#include "engine/render/Texture2D.h"
#include "gameplay/Coin.h"
#include "gameplay/LooseParts.h"
#include "gameplay/WeaponDroped.h"
#include "loop_fixture.h"
#include "physics/PhysicsUnits.h"

namespace loop_test {
namespace {

using Frame = LoopTest;

ve::Size screen() { return {gameplay_test::kScreenW, gameplay_test::kScreenH}; }

// Both comparisons are strict, so a point exactly on the margin still counts as on the screen. The
// margins are given per axis because a shot's box need not be square.
bool beyond(ve::Vec2 world, float marginX, float marginY) {
    return world.x < -marginX || world.x > screen().width + marginX || world.y < -marginY ||
           world.y > screen().height + marginY;
}

// ---- shots -------------------------------------------------------------------------

TEST_F(Frame, ShotIsRetiredTheFrameAfterItIsBeyondAnyEdgeByHalfItsSize) {
    struct Case {
        const char* edge;
        ve::Vec2 from, to;  // world points; the shot flies from `from` towards `to`
    };
    const ve::Size s = screen();
    const Case cases[] = {
        {"top", {s.width * 0.5f, s.height - 4}, {s.width * 0.5f, s.height + 50}},
        {"left", {4, s.height * 0.9f}, {-50, s.height * 0.9f}},
        {"right", {s.width - 4, s.height * 0.9f}, {s.width + 50, s.height * 0.9f}},
        {"bottom", {s.width * 0.5f, 4}, {s.width * 0.5f, -50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        // A fresh layer for each edge keeps player_shots down to the one shot fired here, which
        // the size check relies on.
        newLayer();
        prepareRun(SHOP_ITEM(2));  // its bullets fly straight
        layer->shoot(player(), c.from, c.to);
        ASSERT_EQ(layer->player_shots.size(), 1u);
        // The counted reference keeps the shot alive after the loop has dropped it, so its parent
        // and body can still be read at the end.
        ve::RefPtr<Shot> shot = layer->player_shots.front();
        const ve::Size box = shot->getBoundingBox().size;
        // About a third of a point a frame, so that it is seen on each side
        // of the line.
        const ve::Vec2 way = (c.to - c.from) * (22.0f / 32.0f / (c.to - c.from).length());
        // This replaces the speed that shoot gave the body. Every path is 54 points long, from 4
        // points inside the edge to 50 outside, and dividing by that length leaves a pure
        // direction, so all four edges are crossed at the same slow speed.
        shot->body->SetLinearVelocity(b2Vec2(way.x, way.y));

        bool wasBeyond = false;
        int frame = 0;
        // The 180 frame limit keeps a shot that is never retired from hanging the test; the loop
        // then ends with the list still filled and the check below reports it.
        for (; frame < 180 && !layer->player_shots.empty(); ++frame) {
            // The place is read before the step, so it is what the previous frame left behind. A
            // shot seen beyond the line here must be gone after this step, and when the loop ends
            // wasBeyond still tells where the shot was just before it was retired.
            wasBeyond = beyond(layer->convertToWorldSpace(shot->getPosition()), box.width / 2, box.height / 2);
            director()->step(kFrame);
            if (!layer->player_shots.empty()) {
                ASSERT_FALSE(wasBeyond) << "kept although it was off the screen at frame " << frame;
            }
        }
        EXPECT_TRUE(layer->player_shots.empty()) << "never retired";
        EXPECT_TRUE(wasBeyond) << "retired while still on the screen";
        EXPECT_GT(frame, 1) << "it started on the screen";
        // Leaving the list and leaving the layer are checked separately: the list is empty first,
        // and the node and its body are looked at one frame later.
        frames(1);
        EXPECT_EQ(shot->getParent(), nullptr);
        EXPECT_EQ(shot->body, nullptr) << "its body went with it";
    }
}

TEST_F(Frame, TrailingGunsLeaveAFadingPictureBehindTheShotEachFrame) {
    struct Case {
        int gun;
        const char* picture;
        // A factor on the shot's own width, so 0.25 means a piece a quarter as wide as the shot.
        float width;  // shot widths
        bool scattered;
        int gone;  // frames until the first piece has removed itself
    };
    const Case cases[] = {
        {32, "shoot_effects/big_glow.png", 1.0f, false, 11},
        {34, "shoot_effects/big_projectile.png", 1.0f, false, 8},
        {35, "circle_0_small.png", 0.25f, true, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gun);
        newLayer();
        prepareRun(SHOP_ITEM(c.gun));
        const ve::Size s = screen();
        layer->shoot(player(), {s.width * 0.5f, s.height * 0.6f}, {s.width * 0.5f, s.height});
        ASSERT_EQ(layer->player_shots.size(), 1u);
        Shot* shot = layer->player_shots.front().get();
        // Content width times scale is the drawn width whatever way the shot is turned; a bounding
        // box would grow with the rotation.
        const float shotWidth = shot->getContentSize().width * shot->getScaleX();
        const ve::Vec2 before = shot->getPosition();

        // Trail pieces are in no list of their own, so they are picked out of the layer's children
        // by three signs: a sprite other than the shot, exactly one z-order below it, and a
        // texture path containing the expected picture. The search is run anew on each call
        // because pieces come and go.
        auto pieces = [&] {
            std::vector<ve::Sprite*> found;
            for (ve::Node* child : layer->getChildren()) {
                auto* sprite = dynamic_cast<ve::Sprite*>(child);
                if (sprite && sprite != shot && sprite->getLocalZOrder() == shot->getLocalZOrder() - 1 &&
                    sprite->getTexture() && sprite->getTexture()->getPath().find(c.picture) != std::string::npos)
                    found.push_back(sprite);
            }
            return found;
        };
        director()->step(kFrame);
        std::vector<ve::Sprite*> first = pieces();
        ASSERT_EQ(first.size(), 1u) << "one piece a frame";
        // Held so that the piece can still be asked for its parent after it has removed itself.
        ve::RefPtr<ve::Sprite> piece(first.front());
        EXPECT_NEAR(piece->getBoundingBox().size.width, c.width * shotWidth, 0.01f);
        EXPECT_EQ(piece->getColor(), shot->getColor());
        // Measured from where the shot stood before the frame, since that is where the piece is
        // expected, not at the place the shot has moved on to.
        const ve::Vec2 offset = piece->getPosition() - before;
        if (c.scattered) {
            // A scattered piece may fall to either side, hence the absolute value: between 0.2 and
            // 0.8 shot widths sideways, with a hundredth of a point for rounding. Its height is
            // left unchecked.
            EXPECT_GE(std::fabs(offset.x), 0.2f * shotWidth - 0.01f);
            EXPECT_LE(std::fabs(offset.x), 0.8f * shotWidth + 0.01f);
        } else {
            EXPECT_LT(offset.length(), 0.01f) << "on the shot";
        }
        director()->step(kFrame);
        EXPECT_EQ(pieces().size(), 2u);
        // The step above counts too, so the first piece has lived gone + 1 frames after the one
        // that laid it: 12 for gun 32, 9 for gun 34, 18 for gun 35.
        frames(c.gone);
        EXPECT_EQ(piece->getParent(), nullptr) << "it fades and removes itself";
    }
}

// ---- the sweep --------------------------------------------------------------------------

TEST_F(Frame, SweepLiftsTheBarrelWithTheHeldGunsFigures) {
    struct Case {
        int gun;
        // h is the largest turn in degrees a frame and g the share of it gained with each frame,
        // so the sweep starts slowly and speeds up.
        float h, g;
    };
    // For gun 7 the first four frames turn the barrel by 1.5 * 0.12 = 0.18, then 0.36, 0.54 and
    // 0.72 degrees; gun 26 manages only 0.03, 0.06, 0.09 and 0.12.
    const Case cases[] = {{7, 1.5f, 0.12f}, {26, 1.0f, 0.03f}, {1, 1.0f, 0.08f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gun);
        newLayer();
        prepareRun(SHOP_ITEM(c.gun));
        // The sweep is put into its starting state by hand, without a climb or a turn before it.
        // The time must be zero, as the expected figures count frames from the start of the lift.
        layer->aiming = true;
        layer->sweep_down = true;
        layer->sweep_time = 0;
        gun()->setRotation(80);
        float last = 80;
        for (int i = 1; i <= 4; ++i) {
            director()->step(kFrame);
            const float now = gun()->getRotation();
            // Lifting makes the rotation smaller, so the difference is taken as last minus now.
            EXPECT_NEAR(last - now, c.h * std::min(1.0f, c.g * i), 1e-4f) << "frame " << i;
            last = now;
        }
        // Below 30 degrees it turns and comes back down one degree a frame.
        gun()->setRotation(30.01f);
        // Starting at 30.01 lets a single frame cross the limit even for the slowest gun, whose
        // fifth step is 1.0 * 0.03 * 5 = 0.15 degrees.
        director()->step(kFrame);
        EXPECT_FALSE(layer->sweep_down);
        // The barrel may overshoot 30 by up to one step, so the way back is measured from the
        // angle really reached and not from 30.
        const float turned = gun()->getRotation();
        EXPECT_LT(turned, 30);
        director()->step(kFrame);
        EXPECT_NEAR(gun()->getRotation(), turned + 1, 1e-4f);
        // The time stays at zero on the way back, so the next lift begins slowly again.
        EXPECT_EQ(layer->sweep_time, 0);
    }
}

TEST_F(Frame, WithoutAimingTheGunIsLeftWhereItIs) {
    prepareRun(SHOP_ITEM(1));
    layer->aiming = false;
    gun()->setRotation(55);
    frames(10);
    EXPECT_FLOAT_EQ(gun()->getRotation(), 55);
}

// ---- coins, loose parts ---------------------------------------------------------------------

TEST_F(Frame, CoinsPulledToThePlayerGainSpeedEveryFrame) {
    prepareRun(SHOP_ITEM(1));
    const float side = 0.04f * wc();
    Coin* coin = Coin::create(layer->getWorld(), ve::Size(side, side));
    // The offset makes a 3-4-5 triangle, so the coin starts 200 points from the player. Three
    // frames of pull cover only 0.15 coin widths in all, far too little to arrive and be collected
    // during the test.
    coin->setPosition(player()->getPosition() + ve::Vec2(120, 160));
    coin->prepare();
    layer->addChild(coin, 1000100, 6);
    coin->body_follows_sprite = true;
    coin->setCan_fly_to_player(true);
    layer->coins.push_back(coin);
    ve::RefPtr<Coin> held(coin);
    // The speed gained in each frame is one and a half coin widths a second, so the pull scales
    // with the size of the coin.
    const float step = 1.5f * coin->getBoundingBox().size.width;

    float speed = 0;
    for (int i = 1; i <= 3; ++i) {
        // The direction is taken before the step because the frame aims from the place where the
        // coin was.
        const ve::Vec2 way = player()->getPosition() - coin->getPosition();
        const ve::Vec2 was = coin->getPosition();
        director()->step(kFrame);
        // The speed grows before it is used: the first frame already moves the coin by step / 60,
        // the second by twice that and the third by three times.
        speed += step;
        EXPECT_NEAR(coin->getCoin_fly_speed_offset(), speed, 1e-3f);
        const ve::Vec2 moved = coin->getPosition() - was;
        EXPECT_NEAR(moved.length(), speed * kFrame, 0.02f) << "frame " << i;
        // The cross product of the move and the way to the player is zero when the two are
        // parallel, so no angle has to be worked out.
        EXPECT_NEAR(moved.x * way.y - moved.y * way.x, 0, 0.05f) << "straight at the player";
    }

    // A coin that is not pulled stays where physics leaves it; a marked one goes.
    coin->setCan_fly_to_player(false);
    // The mark is all the test sets; the next frame takes the coin off the list, and the node is
    // found without a parent one frame later.
    coin->setMust_be_deleted(true);
    director()->step(kFrame);
    EXPECT_TRUE(layer->coins.empty());
    frames(1);
    EXPECT_EQ(held->getParent(), nullptr);
}

TEST_F(Frame, LoosePartsGoOnceATenthOfTheAreaBeyondAnEdge) {
    prepareRun(SHOP_ITEM(1));
    // The margin follows wc() and is the same for all four edges, unlike that of shots, which
    // depends on the size of each shot.
    const float m = 0.1f * wc();
    const ve::Size s = screen();
    struct Case {
        const char* where;
        ve::Vec2 world;
        bool retired;
    };
    // Each point lies 2 points to one side of the line, near enough to pin the margin down and far
    // enough that rounding does not decide the result.
    const Case cases[] = {
        {"just inside the margin on the left", {-m + 2, s.height * 0.5f}, false},
        {"past it on the left", {-m - 2, s.height * 0.5f}, true},
        {"past it on the right", {s.width + m + 2, s.height * 0.5f}, true},
        {"past it at the top", {s.width * 0.5f, s.height + m + 2}, true},
        {"past it at the bottom", {s.width * 0.5f, -m - 2}, true},
        {"just inside at the bottom", {s.width * 0.5f, -m + 2}, false},
    };
    // The references keep retired parts readable and hold the order of the cases, so parts[i]
    // always belongs to cases[i].
    std::vector<ve::RefPtr<DropedPart>> parts;
    for (const Case& c : cases) {
        DropedPart* part = DropedPart::create(layer->getWorld(), ve::Size(4, 4));
        // The cases are given in screen terms, but a child is placed in the layer's own
        // coordinates, which shift as the camera climbs.
        part->setPosition(layer->convertToNodeSpace(c.world));
        part->prepare();
        layer->addChild(part, 1000100);
        layer->loose_parts.push_back(part);
        parts.push_back(part);
    }
    director()->step(kFrame);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const bool listed = std::any_of(layer->loose_parts.begin(), layer->loose_parts.end(),
                                        [&](const auto& p) { return p.get() == parts[i].get(); });
        EXPECT_EQ(listed, !cases[i].retired) << cases[i].where;
        // Retirement does not destroy the body on the spot; it sets a flag asking for its removal,
        // and a part that is kept must not carry that flag.
        EXPECT_EQ(parts[i]->must_remove_body, cases[i].retired) << cases[i].where;
    }
}

// Two conditions must hold together: the flight is gone, either marked for deletion or null, and
// the piece is past the margin below. The cases break one condition at a time. Unlike loose parts,
// a piece far above the top stays, since it may still fall back into view.
TEST_F(Frame, ThrownGunsAndArmourGoOnceTheirFlightHasLeftAndTheyAreBelowTheScreen) {
    prepareRun(SHOP_ITEM(1));
    const float m = 0.1f * wc();
    const ve::Size s = screen();
    Stairs* standing = layer->flights.back().get();
    // This flight is never added to the layer; it serves only as something for the pieces to point
    // at. The reference must outlive them, because the cases hold raw pointers.
    ve::RefPtr<Stairs> gone(Stairs::createWithSize(ve::Size(10, 10)));
    gone->setMust_be_deleted(true);  // as the tower leaves a flight it retires
    struct Case {
        const char* where;
        Stairs* flight;
        ve::Vec2 world;
        bool retired;
    };
    const Case cases[] = {
        {"below the screen on a flight still standing", standing, {s.width * 0.5f, -m - 2}, false},
        {"its flight gone, on the screen", gone.get(), {s.width * 0.5f, s.height * 0.5f}, false},
        {"its flight gone, high above the screen", gone.get(), {s.width * 0.5f, s.height + 4 * m}, false},
        {"its flight gone, just inside the margin below", gone.get(), {s.width * 0.5f, -m + 2}, false},
        {"its flight gone, past the margin below", gone.get(), {s.width * 0.5f, -m - 2}, true},
        {"without a flight, past the margin below", nullptr, {s.width * 0.5f, -m - 2}, true},
    };
    // Compares addresses only, so it can be asked about a piece whether or not the layer still
    // lists it.
    auto listed = [&](const ThrownObject* piece) {
        return std::any_of(layer->thrown_pieces.begin(), layer->thrown_pieces.end(),
                           [&](const auto& p) { return p.get() == piece; });
    };
    std::vector<ve::RefPtr<ThrownObject>> pieces;
    for (const Case& c : cases) {
        WeaponDroped* gun = WeaponDroped::create(layer->getWorld(), ve::Size(30, 12), SHOP_ITEM(14));
        gun->setPosition(layer->convertToNodeSpace(c.world));
        gun->prepare();
        layer->addChild(gun, 1000100);
        gun->setFlight(c.flight);
        layer->thrown_pieces.push_back(gun);
        pieces.push_back(gun);
    }
    // The figures' own throws are listed too.
    layer->drop_weapon(player(), gone.get());
    ASSERT_FALSE(layer->thrown_pieces.empty());
    // The newest entry is taken because the pieces of the cases were pushed before it.
    ve::RefPtr<ThrownObject> thrown = layer->thrown_pieces.back();
    EXPECT_TRUE(dynamic_cast<WeaponDroped*>(thrown.get())) << "the player's gun";
    const ve::Vec2 below = layer->convertToNodeSpace(ve::Vec2(s.width * 0.5f, -m - 40));
    thrown->setPosition(below);
    // Sprite and body are moved to the same point, so the frame finds the gun below the screen
    // whichever of the two it reads. The body takes metres, hence the conversion, and keeps its
    // angle.
    thrown->body->SetTransform(physics_units::toMetres(below), thrown->body->GetAngle());

    director()->step(kFrame);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(listed(pieces[i].get()), !cases[i].retired) << cases[i].where;
        EXPECT_EQ(pieces[i]->must_remove_body, cases[i].retired) << cases[i].where;
    }
    EXPECT_FALSE(listed(thrown.get()));
    EXPECT_TRUE(thrown->must_remove_body);
    // Another frame is needed for the body to be destroyed and the node to leave the layer; the
    // frame before only flagged them.
    frames(1);
    EXPECT_EQ(thrown->getParent(), nullptr);
    EXPECT_EQ(thrown->body, nullptr);
}

// ---- the tower -------------------------------------------------------------------------------

TEST_F(Frame, FlightsAreRetiredBelowTheScreenAndBuiltOneAFrameUpToOneAndAHalfScreens) {
    prepareRun(SHOP_ITEM(1), 20);
    ve::RefPtr<Stairs> lowest = layer->flights.front();
    // Example: with the centre at 100 and a height of 200, the layer goes to -(100 + 120 + 1) =
    // -221. The centre then stands at -121, one point past the limit of 0.6 * 200 = 120 below the
    // edge.
    const float centre = layer->convertToWorldSpace(lowest->getPosition()).y;
    // The camera has climbed: the lowest flight's centre is just past 0.6 of
    // its height below the screen.
    layer->setPositionY(-(centre + 0.6f * lowest->getContentSize().height + 1));

    director()->step(kFrame);
    EXPECT_TRUE(lowest->getMust_be_deleted()) << "marked the first frame";
    // Marking and retiring take a frame each. In between the flight is still listed, so code that
    // walks the flights can meet one already marked for deletion.
    EXPECT_EQ(layer->flights.front().get(), lowest.get()) << "retired the next";
    director()->step(kFrame);
    EXPECT_NE(layer->flights.front().get(), lowest.get());
    EXPECT_TRUE(lowest->must_remove_body);

    // Asks for the last flight on every call, because each new flight is appended and becomes the
    // top one.
    auto topCentre = [&] { return layer->convertToWorldSpace(layer->flights.back()->getPosition()).y; };
    int built = layer->flights_built;
    // Stops once the newest centre has reached one and a half screens. The limit of 60 frames ends
    // the loop if building stalls, and the check after it then fails.
    for (int i = 0; i < 60 && topCentre() < 1.5f * gameplay_test::kScreenH; ++i) {
        director()->step(kFrame);
        EXPECT_LE(layer->flights_built - built, 1) << "one flight a frame";
        built = layer->flights_built;
    }
    EXPECT_GE(topCentre(), 1.5f * gameplay_test::kScreenH);
    // The flight below the top one is still short of the line, which proves that the last one was
    // needed.
    const Stairs* belowTop = layer->flights[layer->flights.size() - 2].get();
    EXPECT_LT(layer->convertToWorldSpace(belowTop->getPosition()).y, 1.5f * gameplay_test::kScreenH)
        << "no flight more than needed";

    // Once the player leaves the level no more flights are built.
    layer->level_finished = true;
    // The camera is pushed up by a whole screen so that the tower would have to grow again.
    // Without this the unchanged count would prove nothing.
    layer->setPositionY(layer->getPositionY() - gameplay_test::kScreenH);
    built = layer->flights_built;
    frames(5);
    EXPECT_EQ(layer->flights_built, built);
}

TEST_F(Frame, AKillBringsTheNextEnemyInDuringTheClimb) {
    prepareRun(SHOP_ITEM(1));
    startAndArrive();
    Enemy* first = facing();
    // Looked up before the shot, while the first enemy still stands on its flight.
    Stairs* next = layer->get_next_stairs(first->stairs);
    Enemy* second = next->enemy;
    ASSERT_NE(second, nullptr);
    // Makes sure that being in play later is the result of the kill and not the state the tower
    // was built in.
    ASSERT_FALSE(second->in_play);

    aimAtHead(0);
    ASSERT_TRUE(tap());
    // A negative answer means the condition was not met within the given number of frames.
    ASSERT_GE(framesUntil([&] { return first->killed; }, 120), 0);
    EXPECT_TRUE(layer->bring_next_enemy);
    // The kill only leaves a request in bring_next_enemy; the following frame serves it and clears
    // it.
    director()->step(kFrame);
    EXPECT_FALSE(layer->bring_next_enemy);
    EXPECT_TRUE(second->in_play);
    EXPECT_TRUE(second->isVisible());
    EXPECT_TRUE(next->enemy_arriving);

    // Not once the player is leaving the level.
    newLayer();
    prepareRun(SHOP_ITEM(1));
    layer->level_finished = true;
    layer->bring_next_enemy = true;
    frames(3);
    // The request stays pending instead of being dropped, and no flight has put its enemy into
    // play.
    EXPECT_TRUE(layer->bring_next_enemy);
    for (const auto& flight : layer->flights)
        if (flight->enemy) {
            EXPECT_FALSE(flight->enemy->in_play);
        }
}

// ---- the camera --------------------------------------------------------------------------------

TEST_F(Frame, CameraEasesThePlayerIntoItsBandAndNeverMovesSideways) {
    struct Case {
        float height;  // the player's height on the screen, screen heights
        float fraction;  // where the camera takes it; 0: it does not move
    };
    // The band runs from 0.3 to 0.475 of the screen height. Above it the player is eased to its
    // top, below it to its bottom, and strictly inside it the camera rests. At exactly 0.3 or
    // 0.475 the target equals the present place, so easing moves nothing.
    const Case cases[] = {{0.8f, 0.475f}, {0.475f, 0.475f}, {0.1f, 0.3f}, {0.3f, 0.3f}, {0.4f, 0}, {0.31f, 0}};
    prepareRun(SHOP_ITEM(1));
    startAndArrive();
    const float H = gameplay_test::kScreenH;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        const float py = player()->getPositionY();
        // Subtracting the player's height puts the player at c.height of the screen. The x of 13
        // is an arbitrary mark that would show any sideways move.
        layer->setPosition(ve::Vec2(13, c.height * H - py));
        const float y0 = layer->getPositionY();
        director()->step(kFrame);
        // Each frame closes 2 percent of the gap. At 0.8 the gap is 0.8 - 0.475 = 0.325 screens,
        // so the layer moves by 0.0065 screen heights in this frame.
        const float expected = c.fraction == 0 ? y0 : 0.98f * y0 + 0.02f * -(py - H * c.fraction);
        EXPECT_NEAR(layer->getPositionY(), expected, 1e-3f);
        EXPECT_EQ(layer->getPositionX(), 13) << "never sideways";
    }

    // From high up it settles at the top of the band.
    layer->setPosition(ve::Vec2(13, 0.9f * H - player()->getPositionY()));
    // After 400 frames 0.98^400, about 0.0003, of the gap is left. From 0.9 down to 0.475 that is
    // roughly 0.00013 screen heights, well within the tolerance.
    frames(400);
    const float onScreen = layer->convertToWorldSpace(player()->getPosition()).y;
    EXPECT_NEAR(onScreen, 0.475f * H, 0.5f);
    EXPECT_EQ(layer->getPositionX(), 13);

    // It stands still without following or after the run.
    for (bool over : {false, true}) {
        // The two passes switch off one condition each: first the camera does not follow although
        // the run goes on, then it follows but the run is over. Either alone must hold it still,
        // although the player stands at 0.9, far outside the band.
        layer->camera_follow = over;
        layer->game_over = over;
        layer->setPosition(ve::Vec2(13, 0.9f * H - player()->getPositionY()));
        const float y0 = layer->getPositionY();
        frames(5);
        EXPECT_EQ(layer->getPositionY(), y0);
    }
}

// ---- game over -------------------------------------------------------------------------------------

TEST_F(Frame, GameOverIsReportedOnceAndFreezesTheRun) {
    prepareRun(SHOP_ITEM(1));
    startAndArrive();
    // A host that ends the run again from inside the report.
    host.on_gameover = [&] { layer->gameover(); };
    // The layer has to be marked as over before the host is told, or the call from inside the
    // report would start another report without end. The second call here covers the plain repeat.
    layer->gameover();
    layer->gameover();
    EXPECT_EQ(host.gameovers, 1);
    EXPECT_TRUE(layer->game_over);

    // The tap is still consumed, so it answers true, but no shot follows.
    EXPECT_TRUE(tap());
    EXPECT_FALSE(layer->firing);
    EXPECT_TRUE(layer->player_shots.empty());
    EXPECT_FALSE(layer->move_player_up(player()->stairs)) << "no climbing after the end";
    frames(10);
    EXPECT_EQ(host.gameovers, 1);

    // Without a host the run still ends, silently.
    newLayer();
    prepareRun(SHOP_ITEM(1));
    layer->setDelegate(nullptr);
    layer->gameover();
    EXPECT_TRUE(layer->game_over);
    EXPECT_EQ(host.gameovers, 0);
}

// ---- time -------------------------------------------------------------------------------------------

TEST_F(Frame, EveryFrameIsOneSixtiethOfASecondWhateverTheFrameTime) {
    prepareRun(SHOP_ITEM(2));
    layer->aiming = true;
    layer->sweep_down = false;  // rising one degree a frame
    gun()->setRotation(40);
    const ve::Size s = screen();
    layer->shoot(player(), {s.width * 0.5f, s.height * 0.5f}, {s.width * 0.5f, s.height});
    Shot* shot = layer->player_shots.front().get();

    ve::Vec2 moved[3];
    float turned[3];
    // An ordinary frame, a half-second hitch and a frame of no time at all. The first serves as
    // the measure for the other two.
    const float frameTimes[] = {kFrame, 0.5f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        const ve::Vec2 was = shot->getPosition();
        const float rotation = gun()->getRotation();
        // Called directly, so the odd frame times reach the loop just as they are given.
        layer->gameplay_update(frameTimes[i]);
        moved[i] = shot->getPosition() - was;
        turned[i] = gun()->getRotation() - rotation;
    }
    for (int i = 1; i < 3; ++i) {
        SCOPED_TRACE(frameTimes[i]);
        EXPECT_NEAR(moved[i].x, moved[0].x, 1e-3f);
        EXPECT_NEAR(moved[i].y, moved[0].y, 1e-3f);
        EXPECT_FLOAT_EQ(turned[i], 1.0f);
    }
    // Guards the comparisons above, which would also hold for a shot that never moved.
    EXPECT_GT(moved[0].y, 0) << "the shot flew";
}

// What a run looks like frame by frame: the gun, the camera, the player and
// every shot in flight.
std::vector<float> record(Frame& test, Gameplayb2d*& layer, std::chrono::milliseconds pause) {
    std::vector<float> trace;
    for (int frame = 0; frame < 150; ++frame) {
        // The same frame number in each run, so the trigger is pulled at the same point of the
        // simulation however long the run takes in real time.
        if (frame == 90) {
            layer->aiming = false;
            ve::Touch touch;
            layer->onTouchBegan(&touch);
        }
        ve::Director::getInstance()->step(kFrame);
        // Only real time passes here; the step handed to the director stays kFrame.
        if (pause.count() > 0) std::this_thread::sleep_for(pause);
        trace.push_back(layer->player->weapon->getRotation());
        trace.push_back(layer->getPositionY());
        trace.push_back(layer->player->getPositionX());
        trace.push_back(layer->player->getPositionY());
        // Shots add two values each, so a bullet fired or retired in a different frame also
        // changes the length of the trace.
        for (const auto& shot : layer->player_shots) {
            trace.push_back(shot->getPositionX());
            trace.push_back(shot->getPositionY());
        }
    }
    (void)test;
    return trace;
}

TEST_F(Frame, ASlowerRealClockChangesNothing) {
    auto run = [&](std::chrono::milliseconds pause) {
        newLayer();
        // Seeded before prepareRun, so whatever is drawn while the run is set up and played is the
        // same in both runs.
        ve::Random::seed(777);
        prepareRun(SHOP_ITEM(2), 20);
        layer->gameplay_start();
        return record(*this, layer, pause);
    };
    const std::vector<float> paced = run(std::chrono::milliseconds(0));
    const std::vector<float> slowed = run(std::chrono::milliseconds(4));
    ASSERT_EQ(paced.size(), slowed.size());
    // Compared without any tolerance: the same steps must give the same floats.
    EXPECT_EQ(paced, slowed) << "the loop reads no clock";
    // Four values a frame make 600 over 150 frames; anything above that comes from shots.
    EXPECT_GT(paced.size(), 150u * 4) << "shots were in flight";
}

// ---- allocations ------------------------------------------------------------------------------------

TEST_F(Frame, FramesThatSpawnNothingAllocateNothing) {
    prepareRun(SHOP_ITEM(2), 20);
    startAndArrive();
    frames(30);  // the tower and camera have settled after the climb

    // Runs gameplay_update alone and not the director's step, so the count covers the loop and
    // leaves out the rest of the engine's frame.
    auto allocationsOver = [&](int count) {
        const unsigned long long before = bench::allocationCount();
        for (int i = 0; i < count; ++i) layer->gameplay_update(kFrame);
        return bench::allocationCount() - before;
    };
    ASSERT_TRUE(layer->aiming);
    const int built = layer->flights_built;
    EXPECT_EQ(allocationsOver(30), 0u) << "aiming at a standing enemy";
    // A flight built during the measured frames would be a spawn, and the zero above is only
    // promised for frames without one.
    EXPECT_EQ(layer->flights_built, built) << "the measured frames built nothing";

    // Bullets in flight, advanced and then retired as they leave.
    aimAtHead(20);
    ASSERT_TRUE(tap());
    // All three bullets must be out before counting starts, since creating them is allowed to
    // allocate.
    ASSERT_GE(framesUntil([&] { return layer->player_shots.size() == 3; }, 30), 0);
    const unsigned long long before = bench::allocationCount();
    // This local hides the fixture's frames() for the rest of the test, so frames cannot be
    // stepped through that helper below it.
    int frames = 0;
    while (layer->shots_pending > 0 && frames < 120) {
        layer->gameplay_update(kFrame);
        ++frames;
    }
    // Shows that the loop ended because every bullet was retired and not because the 120 frames
    // ran out.
    EXPECT_EQ(layer->shots_pending, 0);
    EXPECT_EQ(bench::allocationCount() - before, 0u) << "over " << frames << " frames of flight";

    // The climb to the next flight, started (as a call-back starts it) in a
    // frame that makes nothing: its hops, dust call-backs and arrival. The
    // run's first climb made such actions before.
    const unsigned long long climbing = bench::allocationCount();
    // No frame is stepped between the two readings, so only the call itself is measured.
    ASSERT_TRUE(layer->move_player_up(player()->stairs));
    EXPECT_EQ(bench::allocationCount() - climbing, 0u) << "starting a climb";
}

} // namespace
} // namespace loop_test
