#include "combat/Shot.h"
#include "core/WorldIds.h"

#include <box2d/box2d.h>

#include <cmath>
#include <initializer_list>

#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "physics/CustomMotionStreak.h"
#include "physics/PhysicsUnits.h"

using namespace ve;

namespace {

constexpr float kDegrees = 0.017453292f;

// One picture a gun's bullet carries, centred on it. Sizes are multiples of
// the shot's content width.
struct Decoration {
    const char* picture;
    float size;
    bool shot_color;        // true: the shot's own colour; false: `color`
    Color3B color;
    int z;
    bool turned = false;    // rotated to the flight angle
    float stretch = 0;      // > 0: horizontal size instead of `size`
};

const Color3B kWhite(255, 255, 255);
constexpr bool kShotColor = true, kFixedColor = false;

struct ShotLook {
    int gun;
    bool shot_hidden;  // only the decorations are seen
    std::initializer_list<Decoration> decorations;
};

const ShotLook kLooks[] = {
    {32, false, {{"blured_c.png", 2.5f, kShotColor, kWhite, 255}}},
    {34, false, {{"shoot_effects/big_glow.png", 3.75f, kShotColor, kWhite, 255}}},
    {33, true,
     {{"shoot_effects/spark_line_blur.png", 5, kFixedColor, {249, 78, 85}, -1, true},
      {"shoot_effects/spark_line.png", 2.5f, kShotColor, kWhite, 255, true, 3.5f}}},
    {29, false,
     {{"shoot_effects/big_glow.png", 5, kShotColor, kWhite, 1},
      {"shoot_effects/big_projectile.png", 1, kFixedColor, kWhite, 3},
      {"circle_0_small.png", 2, kShotColor, kWhite, 2}}},
    {30, true,
     {{"shoot_effects/big_glow.png", 3.5f, kShotColor, kWhite, -1},
      {"circle_0_small.png", 1.65f, kShotColor, kWhite, -1},
      {"circle_0_small.png", 1.5f, kFixedColor, kWhite, 255}}},
    {35, false,
     {{"shoot_effects/big_glow.png", 3.5f, kShotColor, kWhite, -1},
      {"circle_0_small.png", 1.65f, kFixedColor, kWhite, 255}}},
};

// Guns whose bullets draw a trail.
constexpr int kTrailGuns[] = {14, 60};
constexpr float kTrailFade = 0.35f, kTrailStroke = 0.6f, kTrailTimeToDestroy = 10;

// The rocket guns' smoke wake; gun 71 puffs bigger.
struct SmokeLook {
    int gun;
    float size_min, size_max;  // puff size at birth, in shot widths
    float grow_min, grow_max;  // puff size at the end of its growth
};
constexpr SmokeLook kSmoke[] = {{64, 0.3f, 0.65f, 1.5f, 2.65f}, {69, 0.3f, 0.65f, 1.5f, 2.65f},
                                {71, 0.5f, 0.75f, 2, 3.2f}};
constexpr float kSmokeEvery = 0.01f;

const SmokeLook* smokeOf(SHOP_ITEM gun) {
    for (const SmokeLook& smoke : kSmoke)
        if (smoke.gun == gun) return &smoke;
    return nullptr;
}

float scaleToWidth(Node* node, float width) {
    const float own = node->getContentSize().width;
    return own > 0 ? width / own : 0;
}

} // namespace

Shot* Shot::create(b2World* world, Size size, SHOP_ITEM gun) {
    auto* shot = new Shot();
    shot->Weapon_type = gun;
    shot->Start_size = size;
    shot->World = world;
    Shot* made = finishCreate(shot, shot->init());
    if (made) made->setContentSize(size);
    return made;
}

Shot::~Shot() {
    // The trail belongs to the parent's children; only our hold on it goes.
    if (tail) tail->release();
}

void Shot::prepare() {
    const SHOP_ITEM gun = Weapon_type;
    setTexture("circle_0.png");
    setScale(scaleToWidth(this, Start_size.width));

    if (World) {
        b2BodyDef definition;
        definition.type = b2_dynamicBody;
        definition.awake = true;
        definition.allowSleep = false;
        definition.bullet = true;
        // The sniper rifles' bullets fly straight; everything else drops.
        definition.gravityScale = (gun == 2 || gun == 3) ? 0.0f : 1.0f;
        createBody(World, definition);
        b2CircleShape circle;
        circle.m_radius = getBoundingBox().size.width * 0.5f * physics_units::kMetresPerPoint;
        b2FixtureDef fixture;
        fixture.shape = &circle;
        fixture.density = 0.2f;
        fixture.friction = 0;
        fixture.restitution = 0;
        fixture.isSensor = true;
        fixture.filter.categoryBits = collision::kShot;
        fixture.filter.maskBits = collision::kShotMask;
        body->CreateFixture(&fixture);  // the body carries the shot; the fixture carries nothing
    }

    const float width = getContentSize().width;
    const Vec2 centre(width * 0.5f, getContentSize().height * 0.5f);
    for (const ShotLook& look : kLooks) {
        if (look.gun != gun) continue;
        if (look.shot_hidden) setOpacity(0);
        for (const Decoration& decoration : look.decorations) {
            Sprite* sprite = Sprite::create(decoration.picture);
            if (!sprite) continue;  // the cache logged the missing picture
            sprite->setScale(scaleToWidth(sprite, decoration.size * width));
            if (decoration.stretch > 0) sprite->setScaleX(scaleToWidth(sprite, decoration.stretch * width));
            if (decoration.turned) sprite->setRotation(angle);
            sprite->setColor(decoration.shot_color ? getColor() : decoration.color);
            sprite->setPosition(centre);
            addChild(sprite, decoration.z);
        }
    }
    for (int trailGun : kTrailGuns) {
        if (trailGun != gun) continue;
        tailEnable("motionStreakSquare.png", kTrailFade, kTrailStroke * getBoundingBox().size.width, kWhite,
                   kTrailTimeToDestroy, nullptr);
    }
}

void Shot::update_shot(float dt) {
    if (tail) {
        tail->setPosition(getPosition());
        tail->update(dt);
    }
    const SmokeLook* smoke = smokeOf(Weapon_type);
    if (!smoke || !getParent()) return;
    smoke_age += dt;
    if (smoke_since + dt <= kSmokeEvery) {
        smoke_since += dt;
        return;
    }
    smoke_since = 0;

    Sprite* puff = Sprite::create("circle_0.png");
    if (!puff) return;
    const float shotWidth = getBoundingBox().size.width;
    puff->setScale(scaleToWidth(puff, shotWidth * Random::realRange(smoke->size_min, smoke->size_max)));
    puff->setColor(Color3B(0, 0, 0));
    const float theta = static_cast<float>(Random::intRange(0, 360)) * kDegrees;
    const float distance = shotWidth * Random::realRange(0.1f, 0.3f);
    puff->setPosition(getPosition() + Vec2(std::sin(theta), std::cos(theta)) * distance);
    getParent()->addChild(puff, getLocalZOrder() - 2);

    const float grown = scaleToWidth(puff, shotWidth * Random::realRange(smoke->grow_min, smoke->grow_max));
    const auto grey = static_cast<uint8_t>(Random::intRange(40, 140));
    const float drift = shotWidth * Random::realRange(1.25f, 2.5f) * (Random::intRange(0, 1) ? 1.0f : -1.0f);
    const float rise = shotWidth * Random::realRange(1.5f, 3.5f);
    puff->runAction(Sequence::create({Spawn::create({EaseIn::create(ScaleTo::create(0.9f, grown), 0.65f),
                                                     TintTo::create(1.2f, grey, grey, grey), FadeOut::create(1.2f),
                                                     MoveBy::create(1.2f, Vec2(drift, rise))}),
                                      RemoveSelf::create()}));
}

void Shot::tailEnable(const std::string& texture, float fade, float stroke, Color3B color, float time_to_destroy,
                      std::function<void()> done) {
    if (tail) {
        tail->tintWithColor(color);
        tail->setTimeToDestroy(time_to_destroy, std::move(done));
        return;
    }
    if (!getParent()) return;
    CustomMotionStreak* streak = CustomMotionStreak::create(fade, 1, stroke, color, texture);
    if (!streak) return;  // missing picture, already logged
    streak->tintWithColor(color);
    streak->setTimeToDestroy(time_to_destroy, std::move(done));
    getParent()->addChild(streak, getLocalZOrder() - 1);
    streak->retain();
    tail = streak;
}

void Shot::tailDisable() {
    if (!tail) return;
    CustomMotionStreak* streak = tail;
    tail = nullptr;
    streak->removeFromParent();
    streak->release();
}

void Shot::removeFromParentAndCleanup(bool cleanup) {
    tailDisable();
    SPPhysicsSprite::removeFromParentAndCleanup(cleanup);
}

void Shot::cleanup() {
    SPPhysicsSprite::cleanup();
    if (!tail) return;
    // Taken away alone from a live parent: the trail goes with it. A parent
    // that is itself leaving (no longer running) is walking its children
    // now; its trail must not be pulled out from under that walk, and it goes
    // with the parent anyway.
    if (tail->getParent() && tail->getParent()->isRunning()) {
        tailDisable();
    } else {
        tail->setVisible(false);
        tail->cleanup();
    }
}
