/*
 * Lays out one storey as plain coloured boxes, gives it a matching static Box2D body and dresses
 * it with decorations. createWithSize only stores the floor block's size as the content size;
 * prepare turns that into the floor block, shrinks the content size to the box around the stairs,
 * stacks the steps and has buildBody read sizes and places back from those nodes. Decorations come
 * after prepare, since they depend on its step count, landing factor and content size, and also on
 * area_size, which has to be set from outside first.
 */
#include "gameplay/Stairs.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include "engine/base/Random.h"
#include "physics/PhysicsUnits.h"
#include "progression/ShopManager.h"
#include "core/WorldIds.h"

namespace {

// The bottom step is (count + 1 + width) × h wide, so it stays inside the flight only while count
// + 1 + width is at most 20.
constexpr float kStepFraction = 0.05f;  // h as a fraction of the flight's width

// Which way a decoration's picture is turned.
enum class Flip { never, on_mirrored_flight, on_unmirrored_flight, at_random };

// How one kind of decoration is sized and placed. x is measured from the left
// edge of an unmirrored flight (from the right edge when `from_right`) in
// widths of the scaled picture, and mirrors with the flight; y is
// y_hc × Hc + y_landing × Hf + y_half_heights × half the picture's height.
struct DecorationRule {
    const char* file;
    float width_of_wc;  // 0: the picture's own size
    bool from_right;
    float x_widths;
    bool mirrors_with_flight;
    float y_hc, y_landing, y_half_heights;
    Flip flip;
};

// Lamps stand at the foot of the staircase; the other kinds on the landing.
constexpr DecorationRule kDecorations[] = {
    /* 0 bricks */          {"bricks.png", 0.0f, false, 0.0f, false, 0.0f, 0.0f, 0.0f, Flip::never},
    /* 1 wall lamp */       {"wall_lamp.png", 0.1f, true, 0.5f, true, 0.1f, 0.0f, 0.0f, Flip::on_mirrored_flight},
    /* 2 street lamp */     {"street_lamp.png", 0.3f, true, 0.65f, true, 0.0f, 0.0f, 1.0f, Flip::on_unmirrored_flight},
    /* 3 fence */           {"fence.png", 0.175f, false, 0.5f, true, 0.0f, 1.0f, 1.0f, Flip::never},
    /* 4 car */             {"car.png", 0.25f, false, 0.0f, true, 0.0f, 1.0f, 1.0f, Flip::at_random},
    /* 5 table and stool */ {"table_and_stool.png", 0.15f, false, 0.6f, true, 0.0f, 1.0f, 1.0f, Flip::never},
    /* 6 plant */           {"plant.png", 0.05f, false, 0.6f, true, 0.0f, 1.0f, 1.0f, Flip::never},
};
constexpr int kDecorationKinds = sizeof(kDecorations) / sizeof(kDecorations[0]);

// The table is indexed by the enum's value, so a new kind needs its row at the matching position.
// Null marks a kind without a row, and both callers test for it.
const DecorationRule* ruleOf(EvinromentElement kind) {
    return kind >= 0 && kind < kDecorationKinds ? &kDecorations[kind] : nullptr;
}

struct OutfitFolder {
    int32_t outfit;
    const char* folder;
};

constexpr const char* kDefaultDecorationFolder = "enviroment/0_default/";
constexpr OutfitFolder kDecorationFolders[] = {
    {10036, "enviroment/joshua/"},         {10037, "enviroment/one_gun_man/"},
    {10038, "enviroment/jack_scarecrow/"}, {10039, "enviroment/guko/"},
    {10040, "enviroment/fashionista/"},    {10041, "enviroment/super_soldier/"},
    {10042, "enviroment/boom_soldier/"},   {10043, "enviroment/cyborg_cop/"},
    {10044, "enviroment/fire_man/"},
};

// The texture rectangle gives the box its size; prepare and buildBody later read that size back
// through getContentSize.
ve::Sprite* blankBox(float width, float height) {
    ve::Sprite* box = ve::Sprite::create();
    box->setTextureRect(ve::Rect(0, 0, width, height));
    return box;
}

// Adds one box in the body's own space, which has its origin at the flight's centre. SetAsBox
// takes half extents, hence the 0.5 factors, and metres, hence the conversion. Box2D copies the
// shape on CreateFixture, so the local one may go out of scope. The user data is cast to
// SPPhysicsSprite before it becomes an integer, because it has to be read back as exactly that
// type.
void addBoxFixture(b2Body* body, Stairs* flight, ve::Size size, ve::Vec2 centreFromFlightCentre, float friction,
                   float restitution, float density) {
    b2PolygonShape box;
    box.SetAsBox(size.width * 0.5f * physics_units::kMetresPerPoint, size.height * 0.5f * physics_units::kMetresPerPoint,
                 physics_units::toMetres(centreFromFlightCentre), 0.0f);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.friction = friction;
    fixture.restitution = restitution;
    fixture.density = density;
    fixture.filter.categoryBits = collision::kStairs;
    fixture.filter.maskBits = collision::kStairsMask;
    fixture.filter.groupIndex = 0;
    // The contact filter recognises a flight by this: every fixture user data
    // in the game is an SPPhysicsSprite.
    fixture.userData.pointer = reinterpret_cast<uintptr_t>(static_cast<SPPhysicsSprite*>(flight));
    body->CreateFixture(&fixture);
}

} // namespace

Stairs* Stairs::createWithSize(ve::Size size) {
    Stairs* flight = ve::createObject<Stairs>();
    if (flight) {
        flight->setAnchorPoint(ve::Vec2(0.5f, 0.5f));
        flight->setContentSize(size);
    }
    return flight;
}

void Stairs::prepare(b2World* physicsWorld, int count, bool isMirrored, ve::Color3B baseColor, int width) {
    world = physicsWorld;
    mirrored = isMirrored;
    landing_width = width;
    // Copied before setContentSize replaces it below; afterwards only the floor block still holds
    // the size given at creation.
    const ve::Size created = getContentSize();
    const float wf = created.width;
    const float h = kStepFraction * wf;
    step_height = step_unit = h;

    const float hf = count * h;
    floor_block = blankBox(created.width, created.height);
    addChild(floor_block);
    setContentSize(ve::Size(wf, hf));
    // Puts the block's top edge at y = 0, level with the underside of the bottom step.
    floor_block->setPosition(ve::Vec2(wf * 0.5f, -created.height * 0.5f));

    steps.clear();
    for (int i = 0; i < count; ++i) {
        // For a flight 640 wide with 5 steps and landing factor 2, h is 32: the landing is 4 × 32
        // = 128 wide with its top at 160, and the bottom step is 8 × 32 = 256 wide with its centre
        // at y = 16. Wider steps lie lower, and their common flush side forms the back of the
        // staircase.
        const float stepWidth = (i + 2 + width) * h;
        ve::Sprite* step = blankBox(stepWidth, h);
        const float x = mirrored ? wf - stepWidth * 0.5f : stepWidth * 0.5f;
        const float y = hf - h * 0.5f - i * h;
        step->setPosition(ve::Vec2(x, y));
        addChild(step);
        const float outerX = mirrored ? x - stepWidth * 0.5f : x + stepWidth * 0.5f;
        steps.push_back({step, ve::Vec2(outerX, y + h * 0.5f)});
    }

    if (!steps.empty()) {
        const ve::Sprite* landing = steps.front().node;
        const float left = landing->getPositionX() - landing->getContentSize().width * 0.5f;
        const float right = landing->getPositionX() + landing->getContentSize().width * 0.5f;
        const float top = hf;
        // An enemy stops one h in from the landing's outer end and starts two h beyond its flush
        // side. In the 640 wide example that is x = 96 and x = -64, or 544 and 704 when mirrored.
        // Without steps both points keep their defaults.
        enemy_finish_pos = mirrored ? ve::Vec2(left + h, top) : ve::Vec2(right - h, top);
        enemy_spawn_pos = mirrored ? ve::Vec2(right + 2 * h, top) : ve::Vec2(left - 2 * h, top);
    }

    // A null world gives a flight that is only drawn. The body has to wait until the floor block
    // and steps exist, as its fixtures are measured from them.
    if (world) buildBody();
    change_color(baseColor);
    color = baseColor;
}

void Stairs::buildBody() {
    b2BodyDef definition;
    definition.type = b2_staticBody;
    createBody(world, definition);
    body_follows_sprite = true;

    // Node positions count from the flight's lower left corner but fixtures from its centre, so
    // this offset is subtracted. In the 640 wide example the landing at (64, 144) becomes (-256,
    // 64) around the centre (320, 80).
    const ve::Vec2 centre(getContentSize().width * 0.5f, getContentSize().height * 0.5f);
    const ve::Size floorSize = floor_block->getContentSize();
    addBoxFixture(body, this, floorSize, ve::Vec2(0.0f, -(floorSize.height * 0.5f + centre.y)), 1.5f, 0.1f, 0.2f);
    for (const StairStruct& step : steps)
        addBoxFixture(body, this, step.node->getContentSize(), step.node->getPosition() - centre, 0.1f, 0.1f, 0.0f);

    // A flight above the one being climbed to lets shots pass until it is due.
    body->SetEnabled(false);
}

ve::Vec2 Stairs::get_player_finish_pos() const {
    if (steps.empty()) return convertToWorldSpaceAR(ve::Vec2());
    const ve::Sprite* landing = steps.front().node;
    // convertToWorldSpace counts from the step's lower left corner, so half the width and the full
    // height give the middle of its top, mirrored or not.
    const ve::Size size = landing->getContentSize();
    return landing->convertToWorldSpace(ve::Vec2(size.width * 0.5f, size.height));
}

ve::Vec2 Stairs::get_player_start_pos() const {
    if (steps.empty()) return convertToWorldSpaceAR(ve::Vec2());
    const ve::Sprite* bottom = steps.back().node;
    // Measured in the bottom step's own space, where y = 0 is floor level: left of the step when
    // mirrored, right of it otherwise.
    const float x = mirrored ? -step_height * 0.5f : bottom->getContentSize().width + step_height * 0.5f;
    return bottom->convertToWorldSpace(ve::Vec2(x, 0.0f));
}

void Stairs::addEnviromentElement(EvinromentElement kind) {
    const DecorationRule* rule = ruleOf(kind);
    if (!rule) return;
    const int count = static_cast<int>(steps.size());
    const bool tooSmall = (kind == EvinromentElement_wall_lamp && count <= 4) ||
                          (kind == EvinromentElement_street_lamp && count <= 2) ||
                          ((kind == EvinromentElement_fence || kind == EvinromentElement_car ||
                            kind == EvinromentElement_table_and_stool) &&
                           landing_width <= 1);
    if (tooSmall) return;

    const SHOP_ITEM outfit = ShopManager::getInstance()->get_item_selected(SHOP_ITEMS_CATEGORY_OUTFITS);
    ve::Sprite* decoration = ve::Sprite::create(getEviromentTexutre(kind, outfit));
    if (!decoration) return;  // the texture cache has logged the missing picture
    addChild(decoration, z_order::kDecoration);
    const float pictureWidth = decoration->getContentSize().width;
    // A picture 200 wide with a share of 0.25 in an area 640 wide gets scale 0.8. A share of 0
    // keeps the picture's own size, and the width test avoids dividing by zero.
    if (rule->width_of_wc > 0 && pictureWidth > 0) decoration->setScale(rule->width_of_wc * area_size.width / pictureWidth);
    // Has to follow the scaling, because the placement is worked out from the scaled bounding box.
    placeDecoration(decoration, kind);
    // refresh_enviroment_by_character reads the kind back from this tag to pick the new picture.
    decoration->setTag(kind);
    decoration->setColor(currentShade());
    environment.push_back(decoration);
}

// Indexes the table unchecked, so the kind must already have passed ruleOf.
void Stairs::placeDecoration(ve::Sprite* decoration, EvinromentElement kind) {
    const DecorationRule& rule = kDecorations[kind];
    const ve::Rect bb = decoration->getBoundingBox();
    const float wf = getContentSize().width;
    const float hf = getContentSize().height;

    float widths = rule.x_widths;
    // With more than one step a plant's centre lands at random between 0.75 and 2 picture widths
    // from the edge; otherwise the table's 0.6 applies.
    if (kind == EvinromentElement_plant && steps.size() > 1) widths = 0.75f + 1.25f * ve::Random::real01();
    float x = widths * bb.size.width;
    // The two reflections can cancel out: a wall lamp 64 wide on a flight 640 wide stands at 640 -
    // 32 = 608, and at 32 when mirrored.
    if (rule.from_right) x = wf - x;
    if (rule.mirrors_with_flight && mirrored) x = wf - x;
    // A half-height factor of 1 rests the picture's lower edge on the chosen level instead of
    // centring it there.
    const float y = rule.y_hc * area_size.height + rule.y_landing * hf + rule.y_half_heights * bb.size.height * 0.5f;
    decoration->setPosition(ve::Vec2(x, y));

    switch (rule.flip) {
    case Flip::never: break;
    case Flip::on_mirrored_flight: decoration->setFlippedX(mirrored); break;
    case Flip::on_unmirrored_flight: decoration->setFlippedX(!mirrored); break;
    case Flip::at_random: decoration->setFlippedX(ve::Random::intRange(0, 1) == 1); break;
    }
}

// Falls back to the base colour until prepare has made the floor block.
ve::Color3B Stairs::currentShade() const { return floor_block ? floor_block->getColor() : color; }

void Stairs::change_color(ve::Color3B shade) {
    // Every block and decoration is always in the floor block's shade (a new
    // decoration takes it): a flight the camera has not moved keeps it.
    if (floor_block && floor_block->getColor() == shade) return;
    if (floor_block) floor_block->setColor(shade);
    for (const StairStruct& step : steps) step.node->setColor(shade);
    for (ve::Sprite* decoration : environment) decoration->setColor(shade);
}

// Only the pictures are swapped here; scale, position and flip stay as they were set when the
// decoration was added.
void Stairs::refresh_enviroment_by_character(SHOP_ITEM outfit) {
    for (ve::Sprite* decoration : environment)
        decoration->setTexture(getEviromentTexutre(EvinromentElement(decoration->getTag()), outfit));
}

std::string Stairs::getEviromentTextureFolder(SHOP_ITEM outfit) {
    for (const OutfitFolder& entry : kDecorationFolders)
        if (entry.outfit == outfit) return entry.folder;
    return kDefaultDecorationFolder;
}

std::string Stairs::getEviromentTexutre(EvinromentElement kind, SHOP_ITEM outfit) {
    const DecorationRule* rule = ruleOf(kind);
    return rule ? getEviromentTextureFolder(outfit) + rule->file : std::string();
}
