// One flight of stairs: its steps, floor block, standing points, body,
// decorations and colours.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include "gameplay/Stairs.h"
#include "gameplay_fixture.h"

namespace {

using gameplay_test::GameplayTest;

constexpr float kWidth = 400;  // Wf = Wc; h = 20
constexpr float kH = 20;
// At 700 the area is far taller than a staircase of five steps (100), so a height taken from the
// area instead of from the steps would stand out.
constexpr float kAreaHeight = 700;

// A test may build several flights at the same spot. Their bodies start disabled, as the body test
// below checks, so they do not push or block one another.
class Flight : public GameplayTest {
protected:
    // A flight placed at (300, 500) in the layer, as the tower builder does it.
    Stairs* makeFlight(int count, int width, bool mirrored, ve::Size size = ve::Size(kWidth, kAreaHeight)) {
        // Only the created size follows the size argument; area_size stays at 400 x 700. A test
        // can therefore change the floor block's height on its own.
        Stairs* flight = Stairs::createWithSize(size);
        flight->area_size = ve::Size(kWidth, kAreaHeight);
        // Neither coordinate is zero, so a point left in flight space cannot pass for a world
        // point where the tests compare the two.
        flight->setPosition(ve::Vec2(300, 500));
        layer->addChild(flight);
        flight->prepare(layer->getWorld(), count, mirrored, ve::Color3B(42, 187, 223), width);
        return flight;
    }
};

// The rectangle of a child box in the flight's space.
ve::Rect boxOf(const ve::Sprite* box) { return box->getBoundingBox(); }

// Step 0 is the top one. With k = 3 its width is (3 + 2) * 20 = 100, so the four steps measure
// 100, 120, 140 and 160, with their tops at 80, 60, 40 and 20. Mirroring changes the flush side
// and leaves the sizes alone.
TEST_F(Flight, StepsGrowByOneUnitDownwardsFromALandingOfKPlusTwo) {
    for (bool mirrored : {false, true}) {
        Stairs* flight = makeFlight(4, 3, mirrored);
        SCOPED_TRACE(mirrored ? "mirrored" : "not mirrored");
        EXPECT_EQ(flight->getContentSize(), ve::Size(kWidth, 4 * kH));
        EXPECT_FLOAT_EQ(flight->step_height, kH);
        EXPECT_FLOAT_EQ(flight->step_unit, kH);
        ASSERT_EQ(flight->steps.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            const ve::Rect r = boxOf(flight->steps[i].node);
            EXPECT_FLOAT_EQ(r.size.width, (i + 5) * kH) << "step " << i;
            EXPECT_FLOAT_EQ(r.size.height, kH) << "step " << i;
            EXPECT_FLOAT_EQ(r.getMaxY(), (4 - i) * kH) << "step " << i << " top";
            if (mirrored) {
                EXPECT_FLOAT_EQ(r.getMaxX(), kWidth) << "step " << i << " flush right";
                // The corner is the top of the step's free end, opposite the flush side. For step
                // 0 that is (300, 80) here and (100, 80) on the unmirrored flight.
                EXPECT_EQ(flight->steps[i].corner, ve::Vec2(r.getMinX(), r.getMaxY())) << "step " << i;
            } else {
                EXPECT_FLOAT_EQ(r.getMinX(), 0) << "step " << i << " flush left";
                EXPECT_EQ(flight->steps[i].corner, ve::Vec2(r.getMaxX(), r.getMaxY())) << "step " << i;
            }
        }
    }
}

TEST_F(Flight, FloorBlockHangsBelowTheStaircaseAtItsCreatedSize) {
    // The height of 2100 differs from the 700 in area_size, so the check tells which of the two
    // sizes the block takes. With its top at 0 the block fills y from -2100 to 0 and never
    // overlaps the steps.
    Stairs* flight = makeFlight(3, 4, false, ve::Size(kWidth, 3 * kAreaHeight));
    const ve::Rect floor = boxOf(flight->floor_block);
    EXPECT_EQ(floor.size, ve::Size(kWidth, 3 * kAreaHeight));
    EXPECT_FLOAT_EQ(floor.getMaxY(), 0);
    EXPECT_FLOAT_EQ(floor.getMinX(), 0);
    // A centred anchor makes the flight's position the middle of its staircase. The body test
    // depends on this when it measures the boxes from the centre.
    EXPECT_EQ(flight->getAnchorPoint(), ve::Vec2(0.5f, 0.5f));
}

TEST_F(Flight, FiguresStandOnTheLandingAndStartBesideTheBottomStep) {
    // Mirrored points are the unmirrored ones with x replaced by 400 - x: the enemy finish 60
    // becomes 340, the spawn -40 becomes 440, the player start 130 becomes 270 and the player
    // finish 40 becomes 360. The spawn lies outside the flight, two units beyond the landing's
    // flush edge.
    struct Case {
        bool mirrored;
        ve::Vec2 finish, spawn, startLocal, finishLocal;  // flight space
    };
    // 3 steps, k = 2: landing 4h = 80 wide, bottom step 6h = 120, height 60.
    const Case cases[] = {
        {false, {80 - kH, 60}, {-2 * kH, 60}, {120 + kH / 2, 0}, {40, 60}},
        {true, {kWidth - 80 + kH, 60}, {kWidth + 2 * kH, 60}, {kWidth - 120 - kH / 2, 0}, {kWidth - 40, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mirrored ? "mirrored" : "not mirrored");
        Stairs* flight = makeFlight(3, 2, c.mirrored);
        // Enemy points are stored in flight space and compared as they are. The player getters
        // return world points, so the expected values go through convertToWorldSpace first and
        // need a small tolerance.
        EXPECT_EQ(flight->enemy_finish_pos, c.finish);
        EXPECT_EQ(flight->enemy_spawn_pos, c.spawn);
        const ve::Vec2 start = flight->get_player_start_pos();
        const ve::Vec2 finish = flight->get_player_finish_pos();
        const ve::Vec2 expectedStart = flight->convertToWorldSpace(c.startLocal);
        const ve::Vec2 expectedFinish = flight->convertToWorldSpace(c.finishLocal);
        EXPECT_NEAR(start.x, expectedStart.x, 1e-3);
        EXPECT_NEAR(start.y, expectedStart.y, 1e-3);
        EXPECT_NEAR(finish.x, expectedFinish.x, 1e-3);
        EXPECT_NEAR(finish.y, expectedFinish.y, 1e-3);
    }
}

// The axis-aligned extent of a polygon fixture, in points relative to the body.
ve::Rect extentOf(const b2Fixture* fixture) {
    // The cast holds only for polygon shapes, so a caller must check the shape type first, as the
    // body test does. Vertices are in metres, 32 points to the metre, so a step 20 points high
    // spans 0.625 before scaling.
    const auto* polygon = static_cast<const b2PolygonShape*>(fixture->GetShape());
    // The bounds start inside out, so the first vertex replaces all four of them.
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (int i = 0; i < polygon->m_count; ++i) {
        minX = std::min(minX, polygon->m_vertices[i].x * 32);
        maxX = std::max(maxX, polygon->m_vertices[i].x * 32);
        minY = std::min(minY, polygon->m_vertices[i].y * 32);
        maxY = std::max(maxY, polygon->m_vertices[i].y * 32);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

// With k = 1 the steps are 60 to 140 wide and each has its own height above the floor block, so no
// two boxes share all four edges and a fixture can match one box at most.
TEST_F(Flight, BodyIsAnInactiveStaticOutlineOfTheDrawnBoxes) {
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored" : "not mirrored");
        Stairs* flight = makeFlight(5, 1, mirrored);
        ASSERT_NE(flight->body, nullptr);
        EXPECT_EQ(flight->body->GetType(), b2_staticBody);
        // Box2D leaves a disabled body out of collisions and simulation, so a prepared flight
        // stays without contacts until its body is enabled.
        EXPECT_FALSE(flight->body->IsEnabled());
        EXPECT_TRUE(flight->body_follows_sprite);
        // The body stores the Stairs pointer, while each fixture below stores the SPPhysicsSprite
        // base pointer. The two addresses may differ, so code that reads one back must cast to the
        // type that was stored.
        EXPECT_EQ(flight->body->GetUserData().pointer, reinterpret_cast<uintptr_t>(flight));

        // Every drawn box, relative to the flight's centre, must be matched by
        // exactly one fixture.
        const ve::Vec2 centre(kWidth / 2, 5 * kH / 2);
        std::vector<ve::Rect> boxes{boxOf(flight->floor_block)};
        for (const StairStruct& step : flight->steps) boxes.push_back(boxOf(step.node));
        int fixtures = 0;
        for (b2Fixture* f = flight->body->GetFixtureList(); f; f = f->GetNext()) {
            ++fixtures;
            EXPECT_EQ(f->GetFilterData().categoryBits, 0x0020);
            EXPECT_EQ(f->GetFilterData().maskBits, 0x0044);
            // Group 0 leaves the decision to the category and mask bits; two fixtures sharing a
            // nonzero group would bypass them.
            EXPECT_EQ(f->GetFilterData().groupIndex, 0);
            EXPECT_EQ(f->GetUserData().pointer, reinterpret_cast<uintptr_t>(static_cast<SPPhysicsSprite*>(flight)));
            ASSERT_EQ(f->GetShape()->GetType(), b2Shape::e_polygon);
            const ve::Rect extent = extentOf(f);
            int matches = 0;
            for (const ve::Rect& box : boxes) {
                const ve::Rect relative(box.origin - centre, box.size);
                // All four edges must agree for this to add 1. The tolerance absorbs the rounding
                // of the trip from points to metres and back.
                matches += std::abs(relative.getMinX() - extent.getMinX()) < 0.01f &&
                           std::abs(relative.getMaxX() - extent.getMaxX()) < 0.01f &&
                           std::abs(relative.getMinY() - extent.getMinY()) < 0.01f &&
                           std::abs(relative.getMaxY() - extent.getMaxY()) < 0.01f;
            }
            EXPECT_EQ(matches, 1) << "fixture at (" << extent.origin.x << ", " << extent.origin.y << ") size "
                                  << extent.size.width << " x " << extent.size.height;
            // Steps are 20 high and the floor block 700, so height alone tells them apart; the
            // extra point allows for rounding.
            const bool isFloor = extent.size.height > kH + 1;
            EXPECT_FLOAT_EQ(f->GetFriction(), isFloor ? 1.5f : 0.1f);
            EXPECT_FLOAT_EQ(f->GetRestitution(), 0.1f);
            EXPECT_FLOAT_EQ(f->GetDensity(), isFloor ? 0.2f : 0.0f);
        }
        EXPECT_EQ(fixtures, 6) << "the floor block and five steps";
    }
}

TEST_F(Flight, BodyFollowsTheFlightOnceTheLayerUpdates) {
    Stairs* flight = makeFlight(2, 4, false);
    // The flight moves after its body exists, and the next frame carries the new position over. In
    // metres the target is 225 / 32 = 7.03125 and 123 / 32 = 3.84375.
    flight->setPosition(ve::Vec2(225, 123));
    physicsFrames(1);
    EXPECT_NEAR(flight->body->GetPosition().x * 32, 225, 1e-3);
    EXPECT_NEAR(flight->body->GetPosition().y * 32, 123, 1e-3);
}

TEST_F(Flight, SmallFlightsRefuseTheDecorationsThatWouldNotFit) {
    struct Case {
        EvinromentElement kind;
        int count, width;
        bool added;
    };
    // The pairs bracket each limit. A wall lamp needs five steps and a street lamp three, tested
    // at equal width. Fence, car and table need a landing of 2: they are refused on five steps
    // with landing 1 but accepted on two steps with landing 2, so the step count cannot be the
    // cause. Kind 7 is refused even on a large flight.
    const Case cases[] = {
        {EvinromentElement_wall_lamp, 4, 5, false},    {EvinromentElement_wall_lamp, 5, 5, true},
        {EvinromentElement_street_lamp, 2, 5, false},  {EvinromentElement_street_lamp, 3, 5, true},
        {EvinromentElement_fence, 5, 1, false},        {EvinromentElement_fence, 2, 2, true},
        {EvinromentElement_car, 5, 1, false},          {EvinromentElement_car, 2, 2, true},
        {EvinromentElement_table_and_stool, 5, 1, false}, {EvinromentElement_table_and_stool, 2, 2, true},
        {EvinromentElement_plant, 1, 1, true},         {EvinromentElement_bricks, 1, 1, true},
        {EvinromentElement(7), 5, 5, false},
    };
    for (const Case& c : cases) {
        Stairs* flight = makeFlight(c.count, c.width, false);
        flight->addEnviromentElement(c.kind);
        EXPECT_EQ(flight->environment.size(), c.added ? 1u : 0u)
            << "kind " << c.kind << " on " << c.count << " steps, landing " << c.width;
        // Refused kinds leave the list empty, so index 0 may be read only after this check.
        if (!flight->environment.empty()) {
            EXPECT_EQ(flight->environment[0]->getTag(), c.kind);
            EXPECT_EQ(flight->environment[0]->getParent(), flight);
            EXPECT_EQ(flight->environment[0]->getLocalZOrder(), 100);
        }
    }
}

TEST_F(Flight, DecorationsStandOnTheLandingOrAtTheFootAndMirrorWithTheFlight) {
    struct Case {
        EvinromentElement kind;
        float width_of_wc;
        bool on_landing;  // else at the foot of the staircase, on the far side
    };
    // Widths are shares of 400: the wall lamp is 40 wide, the street lamp 120, the fence 70 and
    // the table with its stool 60.
    const Case cases[] = {
        {EvinromentElement_wall_lamp, 0.1f, false}, {EvinromentElement_street_lamp, 0.3f, false},
        {EvinromentElement_fence, 0.175f, true},    {EvinromentElement_table_and_stool, 0.15f, true},
    };
    for (const Case& c : cases) {
        // Set by the unmirrored pass and read by the mirrored one, so false must come first in the
        // loop below.
        float unmirroredX = 0;
        for (bool mirrored : {false, true}) {
            SCOPED_TRACE(std::string("kind ") + std::to_string(c.kind) + (mirrored ? " mirrored" : ""));
            Stairs* flight = makeFlight(5, 4, mirrored);
            flight->addEnviromentElement(c.kind);
            ASSERT_EQ(flight->environment.size(), 1u);
            const ve::Sprite* d = flight->environment[0];
            const ve::Rect bb = d->getBoundingBox();
            EXPECT_NEAR(bb.size.width, c.width_of_wc * kWidth, 1e-3);
            if (c.on_landing) {
                EXPECT_NEAR(bb.getMinY(), flight->getContentSize().height, 1e-3) << "stands on the landing";
            }
            // The landing is on the left of an unmirrored flight.
            const bool leftHalf = d->getPositionX() < kWidth / 2;
            // The landing is on the left when unmirrored and on the right when mirrored, and the
            // foot is the reverse. A decoration is thus in the left half exactly when one of the
            // two flags is set, not both.
            EXPECT_EQ(leftHalf, c.on_landing != mirrored);
            if (!mirrored) {
                unmirroredX = d->getPositionX();
            } else {
                EXPECT_NEAR(d->getPositionX(), kWidth - unmirroredX, 1e-3);
            }
        }
    }
    // Lamps turn to face the staircase: the wall lamp on mirrored flights,
    // the street lamp on the others.
    Stairs* plain = makeFlight(5, 4, false);
    Stairs* mirrored = makeFlight(5, 4, true);
    for (Stairs* f : {plain, mirrored}) {
        // New decorations go to the end of the list, so index 0 is the wall lamp and index 1 the
        // street lamp in the checks below.
        f->addEnviromentElement(EvinromentElement_wall_lamp);
        f->addEnviromentElement(EvinromentElement_street_lamp);
    }
    EXPECT_FALSE(plain->environment[0]->isFlippedX());
    EXPECT_TRUE(plain->environment[1]->isFlippedX());
    EXPECT_TRUE(mirrored->environment[0]->isFlippedX());
    EXPECT_FALSE(mirrored->environment[1]->isFlippedX());
}

TEST_F(Flight, PlantsStandAtRandomAlongTheLandingUnlessThereIsOneStep) {
    float lowest = 1e9f, highest = 0;
    for (int i = 0; i < 200; ++i) {
        Stairs* flight = makeFlight(3, 6, false);
        flight->addEnviromentElement(EvinromentElement_plant);
        const ve::Sprite* plant = flight->environment.at(0);
        // Dividing by the plant's own width makes the bounds independent of the picture's size:
        // the middle of the plant falls from 0.75 up to 2 plant widths from the flush edge.
        const float widths = plant->getPositionX() / plant->getBoundingBox().size.width;
        lowest = std::min(lowest, widths);
        highest = std::max(highest, widths);
        // Each flight leaves the layer once measured, so 200 of them do not pile up there.
        flight->removeFromParent();
    }
    EXPECT_GE(lowest, 0.75f);
    EXPECT_LT(highest, 2.0f);
    // The first two checks limit the range and these two show that it is used. If draws are even
    // over a span of 1.25, the chance that 200 of them all miss the lowest 0.1 is 0.92 to the
    // power 200, below one in a million.
    EXPECT_LT(lowest, 0.85f);
    EXPECT_GT(highest, 1.9f);

    // The width is 6 as before, so the single step alone causes the set distance of 0.6 plant
    // widths, measured here from the right edge because the flight is mirrored.
    Stairs* single = makeFlight(1, 6, true);
    single->addEnviromentElement(EvinromentElement_plant);
    const ve::Sprite* plant = single->environment.at(0);
    EXPECT_NEAR(plant->getPositionX(), kWidth - 0.6f * plant->getBoundingBox().size.width, 1e-3);
}

TEST_F(Flight, DecorationPicturesComeFromTheOutfitsFolder) {
    struct Case {
        int outfit;
        EvinromentElement kind;
        const char* path;
    };
    const Case cases[] = {
        {10000, EvinromentElement_car, "enviroment/0_default/car.png"},
        {10036, EvinromentElement_bricks, "enviroment/joshua/bricks.png"},
        {10039, EvinromentElement_plant, "enviroment/guko/plant.png"},
        {10044, EvinromentElement_fence, "enviroment/fire_man/fence.png"},
        {10045, EvinromentElement_wall_lamp, "enviroment/0_default/wall_lamp.png"},
        {10036, EvinromentElement(9), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Stairs::getEviromentTexutre(c.kind, SHOP_ITEM(c.outfit)), c.path) << "outfit " << c.outfit;

    // addEnviromentElement takes no outfit and uses the selected one, so the selection must be
    // made before the decorations are added.
    ShopManager::getInstance()->set_item_selected(SHOP_ITEM(10043));
    Stairs* flight = makeFlight(5, 4, false);
    flight->addEnviromentElement(EvinromentElement_car);
    flight->addEnviromentElement(EvinromentElement_fence);
    ASSERT_EQ(flight->environment.size(), 2u);
    EXPECT_NE(flight->environment[0]->getTexture()->getPath().find("enviroment/cyborg_cop/car.png"), std::string::npos);

    // The outfit passed in decides the pictures here, although 10043 is still the selected item.
    // The decorations stay in the list at the same indices and only their textures change.
    flight->refresh_enviroment_by_character(SHOP_ITEM(10038));
    EXPECT_NE(flight->environment[0]->getTexture()->getPath().find("enviroment/jack_scarecrow/car.png"),
              std::string::npos);
    EXPECT_NE(flight->environment[1]->getTexture()->getPath().find("enviroment/jack_scarecrow/fence.png"),
              std::string::npos);
}

TEST_F(Flight, ChangingColourTintsEverythingButKeepsTheBaseColour) {
    Stairs* flight = makeFlight(5, 4, false);
    flight->addEnviromentElement(EvinromentElement_fence);
    EXPECT_EQ(flight->floor_block->getColor(), ve::Color3B(42, 187, 223));
    EXPECT_EQ(flight->environment[0]->getColor(), ve::Color3B(42, 187, 223)) << "a new decoration takes the shade";

    const ve::Color3B shade(10, 20, 30);
    flight->change_color(shade);
    EXPECT_EQ(flight->floor_block->getColor(), shade);
    for (const StairStruct& step : flight->steps) EXPECT_EQ(step.node->getColor(), shade);
    EXPECT_EQ(flight->environment[0]->getColor(), shade);
    // The field keeps the colour given to prepare, so the base shade can still be read after any
    // number of tints.
    EXPECT_EQ(flight->color, ve::Color3B(42, 187, 223));
}

} // namespace
