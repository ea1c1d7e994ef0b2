/*
 * Runs one climb up a tower of flights, from building the flights and answering taps to moving the
 * view. gameplay_prepare comes first: it builds the flights and the player and schedules
 * gameplay_update, while gameplay_start lets the camera follow and sends the first enemy in. A tap
 * loads shots_pending, each retiring player shot takes one off, and if the last goes without a hit
 * a countdown leads to the enemy's return fire. Sprites flagged for deletion are dropped from
 * their lists by the frame loop, which unlinks enemies and flights from each other before the
 * physics step.
 */
#include "gameplay/Gameplayb2d.h"

#include <algorithm>
#include <cmath>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include "combat/AimSweep.h"
#include "combat/BlackList.h"
#include "combat/Enemy.h"
#include "combat/Player.h"
#include "combat/Shot.h"
#include "combat/Weapon.h"
#include "core/Game.h"
#include "core/SPUserDefault.h"
#include "core/Settings.h"
#include "core/SoundDirector.h"
#include "core/WorldIds.h"
#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "gameplay/GameplayShared.h"
#include "gameplay/LooseParts.h"
#include "gameplay/Stairs.h"
#include "platform/PlatformManager.h"
#include "progression/Missions.h"
#include "progression/ShopManager.h"

using namespace gameplay_shared;

namespace {

// Node tags of the physics sprites.

// Drawing order on the layer.

// The missions that count shots fired.
constexpr MISSION kShotMissions[] = {MISSION(11), MISSION(12), MISSION(13)};

// The pull of these guns has made the shot sound already (once per pull), or
// the layer plays its own (gun 60's spool-up).
bool bulletsAreSilent(SHOP_ITEM gun) { return Shop::get_gun_handling(gun).shot_sound != GUN_SHOT_SOUND::per_bullet; }


// The cast is unchecked, so a fixture that reaches this must carry either an SPPhysicsSprite
// pointer or zero in its user data. Zero comes back as null, which ShouldCollide tests for.
SPPhysicsSprite* spriteOf(b2Fixture* fixture) {
    return reinterpret_cast<SPPhysicsSprite*>(fixture->GetUserData().pointer);
}

// A flight paired with an object thrown onto some flight, in either order;
// false when the pair is anything else. Called for every new pair of
// overlapping boxes in a step, so it tells them apart by the kind each was
// made as rather than by a type test.
static_assert(Stairs::kContactKind != 0 && ThrownObject::kContactKind != 0 &&
              Stairs::kContactKind != ThrownObject::kContactKind);
// Both sprites must be non-null. One swap is enough: if either is a flight it ends up in `a`, and
// two flights fail on `b`. The kind checks are what make the static casts valid, and the out
// parameters are written only when the result is true.
bool flightAndThrown(SPPhysicsSprite* a, SPPhysicsSprite* b, Stairs*& flight, ThrownObject*& thrown) {
    if (a->getContactKind() != Stairs::kContactKind) std::swap(a, b);
    if (a->getContactKind() != Stairs::kContactKind || b->getContactKind() != ThrownObject::kContactKind) return false;
    flight = static_cast<Stairs*>(a);
    thrown = static_cast<ThrownObject*>(b);
    return true;
}

void scaleToWidth(ve::Sprite* sprite, float width) {
    const float own = sprite->getContentSize().width;
    // A picture without width gets scale 0 and so stays invisible, which avoids a division by
    // zero.
    sprite->setScale(own > 0 ? width / own : 0.0f);
}

} // namespace

Gameplayb2d* Gameplayb2d::create() { return ve::createObject<Gameplayb2d>(); }

Gameplayb2d::Gameplayb2d() = default;
Gameplayb2d::~Gameplayb2d() = default;

bool Gameplayb2d::init() {
    if (!SPPhysicsLayer::init()) return false;
    // One layer is one run: its decorations are dealt from a fresh deck.
    decorations.reset(DecorationSchedule::shuffle_seed());
    return true;
}

// ---- the tower -----------------------------------------------------------

Stairs* Gameplayb2d::add_next_stairs() {
    const int level = Game::getLevelIndex();
    // Read before the new flight is pushed, because afterwards get_last_stairs would return the
    // new flight itself. Null means the tower is empty; the first flight is then three areas tall,
    // unmirrored and without an enemy.
    Stairs* below = get_last_stairs();
    const ve::Size wc = area();
    const ve::Size layerSize = getContentSize();

    Stairs* flight = Stairs::createWithSize(below ? wc : ve::Size(wc.width, 3 * wc.height));
    flight->area_size = wc;
    // Each flight is drawn behind the ones below it, so a flight's floor block
    // is the wall behind the staircase of the flight underneath.
    addChild(flight, below ? below->getLocalZOrder() - 1 : z_order::kFirstFlight, node_tag::kFlight);
    flights.push_back(flight);
    ++flights_built;

    const SHOP_ITEM outfit = ShopManager::getInstance()->get_item_selected(SHOP_ITEMS_CATEGORY_OUTFITS);
    const ve::Color3B colour = Game::get_stairs_color_by_index(level, outfit);
    // Counted after the push, so the first flight asks for index 0 and the second for index 1.
    const StairsInfo info = Game::getInstance()->getStairsInfo(level, static_cast<int>(flights.size()) - 1);
    // Mirroring alternates: the first flight is unmirrored, the second mirrored, the third
    // unmirrored again.
    flight->prepare(world, info.count, below ? !below->mirrored : false, colour, info.width);

    const float x = layerSize.width * 0.5f;
    // Positions are centres, so half of both heights sets the new flight exactly on top of the one
    // below. With that one at 300 and both 200 tall, the new centre is 300 + 100 + 100 = 500.
    const float y = below ? below->getPositionY() + below->getContentSize().height * 0.5f +
                                flight->getContentSize().height * 0.5f
                          : layerSize.height * 0.5f - 0.1f * wc.height;
    flight->setPosition(ve::Vec2(x, y));
    // The body was made where the flight stood before it was placed.
    flight->setBodyPosition(flight->getPosition());

    // The first flight belongs to the player and gets no enemy. Elsewhere flight and enemy point
    // at each other, and whichever is retired first must be cleared from the other:
    // advanceFiguresAndLoot does it for enemies, advanceFlights for flights.
    if (below) {
        const ve::Vec2 spawn = convertToNodeSpace(flight->convertToWorldSpace(flight->enemy_spawn_pos));
        if (Enemy* enemy = add_enemy(spawn, flight->mirrored)) {
            enemy->setVisible(false);
            enemy->stairs = flight;
            flight->enemy = enemy;
        }
    }

    // Needs the flight's parent and final position, so it comes after both addChild and
    // setPosition.
    shade_stairs_for_height(flight);
    const int kind = decorations.next_for_flight();
    if (kind != DecorationSchedule::kNone) flight->addEnviromentElement(EvinromentElement(kind));
    return flight;
}

// With null it finds the lowest flight not yet reached, or the topmost when all have been, or null
// in an empty tower. With a flight it returns the one directly above, and null if that flight is
// the topmost or no longer in the list.
Stairs* Gameplayb2d::get_next_stairs(Stairs* flight) const {
    if (!flight) {
        for (const auto& candidate : flights)
            if (!candidate->reached) return candidate.get();
        return get_last_stairs();
    }
    // Written as i + 1 < size because size() - 1 is unsigned and would wrap around on an empty
    // list.
    for (std::size_t i = 0; i + 1 < flights.size(); ++i)
        if (flights[i].get() == flight) return flights[i + 1].get();
    return nullptr;
}

// Flights are appended as the tower grows, so the front is the lowest one and the back the
// highest. Both getters give null when there are none.
Stairs* Gameplayb2d::get_first_stairs() const { return flights.empty() ? nullptr : flights.front().get(); }

Stairs* Gameplayb2d::get_last_stairs() const { return flights.empty() ? nullptr : flights.back().get(); }

// Linear mix per channel: 0 percent gives `from`, 100 gives `to`, and 200 towards 100 at 50
// percent gives 150. Fractions are cut off, not rounded. The percentage is not clamped here, so
// callers keep it within 0 to 100 or a channel may leave the byte range.
ve::Color3B Gameplayb2d::getGradientColor(ve::Color3B from, ve::Color3B to, float percent) {
    const float p = percent * 0.01f;
    auto mix = [p](uint8_t a, uint8_t b) { return static_cast<uint8_t>(int(b * p + a * (1.0f - p))); };
    return {mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b)};
}

// Darkens a flight by its height on the screen, from its own colour at the bottom edge to black at
// the top. Halfway up, a channel of 200 becomes 100. It has to be repeated every frame, since
// moving the layer changes the world height; a flight without a parent is left as it is.
void Gameplayb2d::shade_stairs_for_height(Stairs* flight) {
    if (!flight || !flight->getParent()) return;
    const float height = getContentSize().height;
    const float y = flight->getParent()->convertToWorldSpace(flight->getPosition()).y;
    const float p = height > 0 ? ve::clampf(y / height, 0.0f, 1.0f) : 0.0f;
    flight->change_color(getGradientColor(flight->color, ve::Color3B::black(), p * 100.0f));
}

// ---- contact filter --------------------------------------------------------

bool Gameplayb2d::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
    SPPhysicsSprite* a = spriteOf(fixtureA);
    SPPhysicsSprite* b = spriteOf(fixtureB);
    if (a && b) {
        Stairs* flight = nullptr;
        ThrownObject* thrown = nullptr;
        // A thrown object meets the flight it was assigned to and passes through all others. Pairs
        // of any other kind, and fixtures without a sprite, fall through to the base layer's
        // rules.
        if (flightAndThrown(a, b, flight, thrown)) return thrown->getFlight() == flight;
    }
    return SPPhysicsLayer::ShouldCollide(fixtureA, fixtureB);
}

// ---- figures ----------------------------------------------------------------

ve::Vec2 Gameplayb2d::getMainPlayerWorldPos() {
    if (!player || !player->getParent()) return {};
    return player->getParent()->convertToWorldSpace(player->getPosition());
}

bool Gameplayb2d::isPlayersShot(MainObject* shooter) const { return dynamic_cast<Player*>(shooter) != nullptr; }

// ---- shots ------------------------------------------------------------------

void Gameplayb2d::vibrateFor(SHOP_ITEM gun) {
    vibrateIfAllowed(Shop::get_gun_info(gun).vibration);
}

// Prefers the place of the muzzle flash sprite, which is known in its parent's space and so needs
// that parent. Without a flash, or with a detached one, the gun's own muzzle position is used.
ve::Vec2 Gameplayb2d::muzzleInLayer(MainObject* shooter) {
    const ve::Sprite* flash = shooter->muzzle_flash;
    if (!flash || !flash->getParent()) return convertToNodeSpace(shooter->getGunMuzzleWorldPosition());
    return convertToNodeSpace(flash->getParent()->convertToWorldSpace(flash->getPosition()));
}

// Shared by shoot and shootCustom; returns null when no shot could be made. `angle` must be in
// directionOf's convention, 0 up and positive to the right, because it sets both the rotation and
// the direction of flight.
Shot* Gameplayb2d::launchShot(MainObject* shooter, ve::Vec2 from, ve::Vec2 to, SHOP_ITEM gun, float angle,
                              bool special, bool visible) {
    const gun_info figures = Shop::get_gun_info(gun);
    const ve::Size wc = area();
    Shot* shot = Shot::create(world, ve::Size(figures.bullet_size.width * wc.width,
                                              figures.bullet_size.height * wc.height), gun);
    if (!shot) return nullptr;
    shot->setPosition(from);
    shot->setShoot_from_right(shooter->shoot_from_right);
    addChild(shot, z_order::kShot);
    shot->setColor(figures.bullet_color);
    shot->setVisible(visible);
    shot->angle = angle;
    shot->prepare();
    shot->setRotation(angle);

    if (isPlayersShot(shooter)) {
        player_shots.push_back(shot);
        // The tag steers the shot's later life: special_shot_left_screen reacts to the player's
        // special tag alone, and retireShotOfTrigger lets only an ordinary player shot end the
        // headshot streak. Special shots add nothing to the missions.
        shot->setTag(special ? node_tag::kPlayerSpecialShot : node_tag::kPlayerShot);
        if (!special)
            for (MISSION mission : kShotMissions) Missions::increase_mission_target_completion(mission, 1);
    } else {
        enemy_shots.push_back(shot);
        shot->setTag(special ? node_tag::kEnemySpecialShot : node_tag::kEnemyShot);
    }
    // The vector keeps the full distance to the target, whereas the velocity below takes only the
    // direction, so a distant target does not make a faster bullet. A bullet speed of 2 in an area
    // 300 wide gives 600 units.
    shot->setShoot_vector(to - from);
    // The speed is in container widths per second, taken as physics units.
    const ve::Vec2 velocity = directionOf(angle) * (figures.bullet_speed * wc.width);
    if (shot->body) shot->body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
    return shot;
}

void Gameplayb2d::shoot(MainObject* shooter, ve::Vec2 fromWorld, ve::Vec2 toWorld) {
    if (!shooter) return;
    // Keeps onTouchBegan from accepting another tap. An enemy's shot sets it as well, so the
    // player cannot fire into the enemy's turn.
    firing = true;
    const SHOP_ITEM gun = shooter->get_gun();
    const ve::Vec2 from = convertToNodeSpace(fromWorld);
    const ve::Vec2 to = convertToNodeSpace(toWorld);
    // Turns a bearing into directionOf's convention: the sine and cosine of 90 - b are the cosine
    // and sine of b. A bearing of 90 becomes 0, straight up, and a bearing of 0 becomes 90, to the
    // right.
    const float angle = 90.0f - Game::pointPairToBearingDegrees(from, to);

    if (!bulletsAreSilent(gun)) SoundDirector::playSound(Shop::get_gun_info(gun).shot_sound);
    vibrateFor(gun);
    const ve::Vec2 muzzle = muzzleInLayer(shooter);
    launchShot(shooter, from, to, gun, angle, false, true);

    shooter->shellEffect();
    if (shooter->weapon) shooter->weapon->shootEffect();

    // Smoke is sized by the player even for an enemy's shot.
    const MainObject* sizer = player ? static_cast<MainObject*>(player.get()) : shooter;
    muzzleFlashAndSmoke(gun, muzzle, to, angle, sizer->getBoundingBox().size.width);
}

// `b` is the width all smoke is measured in. The flash or glow sits at the muzzle, while the puffs
// start around `to` and drift on along `angle`.
void Gameplayb2d::muzzleFlashAndSmoke(SHOP_ITEM gun, ve::Vec2 muzzle, ve::Vec2 to, float angle, float b) {
    const ve::Size wc = area();
    const gun_info figures = Shop::get_gun_info(gun);
    // Space guns make no flash and no smoke. Guns 29, 32 and 30 get a glow, and other space guns
    // get nothing here.
    if (Weapon::is_space_gun(gun)) {
        if (gun == 29 || gun == 32)
            growingGlow("shoot_effects/blured_circle_small.png", figures.bullet_color, muzzle, 0.175f * wc.width, 0.4f);
        else if (gun == 30)
            growingGlow("shoot_effects/big_glow.png", ve::Color3B::white(), muzzle, 0.115f * wc.width, 0.4f);
        return;
    }

    const bool apocalyptic = Weapon::is_post_apocaliptyc_gun(gun);
    if (ve::Sprite* flash = ve::Sprite::create(apocalyptic ? "shoot_effects/blured_circle_small.png" : "circle_big.png")) {
        flash->setColor(apocalyptic ? ve::Color3B(0, 90, 255) : ve::Color3B(255, 231, 121));
        flash->setOpacity(0);
        scaleToWidth(flash, ve::Random::realRange(0.05f, 0.1f) * wc.width);
        flash->setPosition(muzzle);
        addChild(flash, z_order::kMuzzleFlash);
        // Flares to opacity 150 and back within 0.03 seconds, then takes itself off the layer.
        flash->runAction(ve::Sequence::create(
            {ve::FadeTo::create(0.02f, 150), ve::FadeTo::create(0.01f, 0), ve::RemoveSelf::create()}));
    }

    const int puffs = apocalyptic ? ve::Random::intRange(5, 8) : ve::Random::intRange(2, 4);
    const float driftLo = apocalyptic ? 4.0f : 2.0f;
    const float driftHi = apocalyptic ? 5.0f : 3.0f;
    for (int i = 0; i < puffs; ++i) {
        ve::Sprite* puff = ve::Sprite::create("circle_0.png");
        if (!puff) return;
        const float own = puff->getContentSize().width;
        if (own <= 0) return;
        // Dividing by the picture's own width makes the result independent of the artwork: with b
        // 80, a picture 40 wide and a draw of 0.25, the scale is 0.5 and the puff 20 wide.
        puff->setScale(ve::Random::realRange(0.1f, 0.4f) * b / own);
        puff->setPosition(to + directionOf(float(ve::Random::intRange(0, 360))) * (b * ve::Random::realRange(0.05f, 0.2f)));
        puff->setOpacity(static_cast<uint8_t>(ve::Random::intRange(50, 150)));
        puff->setColor(ve::Color3B::black());
        addChild(puff, z_order::kMuzzleSmoke);

        const float grown = ve::Random::realRange(0.8f, 1.5f) * b / own;
        const auto grey = static_cast<uint8_t>(ve::Random::intRange(40, 140));
        const ve::Vec2 drift = to + directionOf(angle) * (b * ve::Random::realRange(driftLo, driftHi));
        // A spawn lasts as long as its longest member, here the one-second move. The 0.8-second
        // fade is therefore complete before RemoveSelf runs, and no puff vanishes while still
        // visible.
        auto* life = ve::Spawn::create({ve::EaseIn::create(ve::ScaleTo::create(0.9f, grown), 0.65f),
                                        ve::TintTo::create(0.8f, grey, grey, grey), ve::FadeOut::create(0.8f),
                                        ve::MoveTo::create(1.0f, drift)});
        puff->runAction(ve::Sequence::create({ve::EaseOut::create(life, 2.2f), ve::RemoveSelf::create()}));
    }
}

// Swells from nothing to `width` layer units while fading out, then removes itself, so the caller
// has nothing to keep. A picture that is missing or has no width draws nothing, which also
// protects the division below.
void Gameplayb2d::growingGlow(const char* picture, ve::Color3B tint, ve::Vec2 at, float width, float seconds) {
    ve::Sprite* glow = ve::Sprite::create(picture);
    if (!glow || glow->getContentSize().width <= 0) return;
    glow->setColor(tint);
    glow->setPosition(at);
    glow->setScale(0);
    addChild(glow, z_order::kMuzzleFlash);
    auto* grow = ve::Spawn::create(
        {ve::ScaleTo::create(seconds, width / glow->getContentSize().width), ve::FadeOut::create(seconds)});
    glow->runAction(ve::Sequence::create({ve::EaseOut::create(grow, 2.8f), ve::RemoveSelf::create()}));
}

// Fires the carrier shot of a special gun. `held`, the weapon in hand, decides the bullet's
// figures and the vibration, while the `gun` argument picks the extra looks.
void Gameplayb2d::shootCustom(MainObject* shooter, ve::Vec2 fromWorld, ve::Vec2 toWorld, SHOP_ITEM gun) {
    if (!shooter) return;
    firing = true;
    const SHOP_ITEM held = shooter->get_gun();
    const ve::Vec2 from = convertToNodeSpace(fromWorld);
    const ve::Vec2 to = convertToNodeSpace(toWorld);
    vibrateFor(held);
    const float angle = 90.0f - Game::pointPairToBearingDegrees(from, to);

    // Launched as special and invisible: what the player sees is the effect drawn where it ends.
    // Gun 36 is the exception and is made visible below.
    Shot* shot = launchShot(shooter, from, to, held, angle, true, false);
    if (shot && gun == 36) {
        shot->setVisible(true);
        SoundDirector::playSound("ev_gun_30");
        if (ve::Sprite* glow = ve::Sprite::create("shoot_effects/big_glow.png")) {
            const ve::Size own = shot->getContentSize();
            // A child's position counts from its parent's lower left corner, so half the size is
            // the centre. As a child of the shot, the glow travels and disappears with it.
            glow->setPosition(ve::Vec2(own.width * 0.5f, own.height * 0.5f));
            glow->setColor(ve::Color3B(255, 52, 21));
            scaleToWidth(glow, 4.0f * own.width);
            shot->addChild(glow, -1);
        }
    }

    shooter->shellEffect();
    if (shooter->weapon) shooter->weapon->shootEffect();

    if (gun == 28 || gun == 31 || gun == 36) {
        growingGlow("shoot_effects/big_glow.png", Shop::get_gun_info(held).bullet_color, muzzleInLayer(shooter),
                    0.32f * area().width, 0.35f);
        if (delegate) delegate->gameplay_shake_screen(1);
    }
}

// ---- loose parts ----------------------------------------------------------

void Gameplayb2d::shot_to_stairs_explode_effect(Shot* shot, ve::Vec2 point, Stairs* flight) {
    if (!flight) return;
    // A missing shot counts as no gun and still makes a sound and debris; without a flight nothing
    // happens, since the debris needs its colour and direction.
    const SHOP_ITEM gun = shot ? shot->getWeapon_type() : SHOP_ITEM_NONE;
    char sound[32];
    if (Weapon::is_space_gun(gun))
        std::snprintf(sound, sizeof sound, "ev_ricco_space_%i", ve::Random::intRange(1, 3));
    else
        std::snprintf(sound, sizeof sound, "ev_ricco_%i", ve::Random::intRange(1, 4));
    SoundDirector::playSound(sound);

    const float wc = area().width;
    const int parts = gun == 60 ? ve::Random::intRange(1, 2) : ve::Random::intRange(3, 5);
    for (int i = 0; i < parts; ++i) {
        const float side = wc * ve::Random::realRange(0.008f, 0.02f);
        DropedPart* part = DropedPart::create(world, ve::Size(side, side));
        if (!part) return;
        part->setFlight(flight);
        part->setPosition(point);
        addChild(part, z_order::kOnTopOfPlay);
        part->prepare();
        part->setColor(flight->color);
        // From here advanceFiguresAndLoot watches the part and retires it once it is beyond the
        // screen by a tenth of the area's width.
        loose_parts.push_back(part);
        // Unmirrored flights throw their debris to the left, mirrored ones to the right.
        const int degrees = flight->mirrored ? ve::Random::intRange(0, 180) : ve::Random::intRange(180, 360);
        const ve::Vec2 velocity = directionOf(float(degrees)) * (0.1f * wc);
        if (part->body) part->body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
    }
}

// ---- the run ------------------------------------------------------------------

namespace {

// Every motion of the loop and every physics step is one sixtieth of a second.
constexpr float kStep = 1.0f / 60.0f;
constexpr const char* kLoopKey = "gameplay_update";
constexpr int kFlightsAboveFirst = 10;
// The muzzle points at the enemy's head within this many degrees: a perfect aim.
constexpr float kPerfectAimDegrees = 2.0f;
constexpr int kSpoolUpVibration = 5;
constexpr float kSpoolUpSeconds = 0.65f;

// Room reserved up front so that the frame loop never grows a list in a
// frame that spawns nothing.
constexpr std::size_t kShotRoom = 64;
constexpr std::size_t kLooseRoom = 256;
constexpr std::size_t kFigureRoom = 32;

// The smallest difference between two bearings, degrees.
float bearingGap(float a, float b) {
    // Handles the jump at 360: bearings 350 and 10 differ by 340, and the smaller of 340 and 20 is
    // the true gap of 20.
    const float d = std::fmod(std::fabs(a - b), 360.0f);
    return std::min(d, 360.0f - d);
}

// A node without a parent has no space to convert from, so its position already counts as a world
// position.
ve::Vec2 worldPositionOf(const ve::Node* node) {
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

// World positions of many nodes that mostly share a parent (the loose parts
// of a frame): each parent's transform is taken once in a row, not once a
// node. The same figures as worldPositionOf while no parent moves.
class SharedParentPositions {
public:
    ve::Vec2 of(const ve::Node* node) {
        const ve::Node* parent = node->getParent();
        if (!parent) return node->getPosition();
        // parent_ starts as null and a null parent has returned above, so the first node always
        // fills the cache. The transform is not refreshed while the parent stays the same, so an
        // instance must not be kept from one frame to the next.
        if (parent != parent_) {
            parent_ = parent;
            toWorld_ = parent->getNodeToWorldTransform();
        }
        return toWorld_.apply(node->getPosition());
    }

private:
    const ve::Node* parent_ = nullptr;
    ve::AffineTransform toWorld_;
};

// Whether a sprite has left the screen (W × H) by more than `margin`.
bool beyondScreen(ve::Vec2 world, ve::Size screen, float marginX, float marginY) {
    // The comparison is strict: with a margin of 10, x = -10 still counts as on screen and -11
    // does not. Shots pass half their box as margin, so they leave once the whole box is outside.
    return world.x < -marginX || world.x > screen.width + marginX || world.y < -marginY ||
           world.y > screen.height + marginY;
}

// How the trail of a flying shot looks, by gun: a picture left behind at
// every frame of the flight.
struct ShotTrail {
    SHOP_ITEM gun;
    const char* picture;
    float width;      // shot widths
    float wait;       // seconds before it fades (glows)
    float end_width;  // shot widths at the end of the fade (glows)
    bool scattered;   // a small spark beside the shot instead of a glow on it
};
constexpr ShotTrail kShotTrails[] = {
    {SHOP_ITEM(32), "shoot_effects/big_glow.png", 1.0f, 0.05f, 0.5f, false},
    {SHOP_ITEM(34), "shoot_effects/big_projectile.png", 1.0f, 0.01f, 0.3f, false},
    {SHOP_ITEM(35), "circle_0_small.png", 0.25f, 0.0f, 0.0f, true},
};

const ShotTrail* trailOf(SHOP_ITEM gun) {
    for (const ShotTrail& trail : kShotTrails)
        if (trail.gun == gun) return &trail;
    return nullptr;
}

// The absolute value matters for mirrored shots, whose scale may be negative.
float shotWidth(const Shot* shot) { return shot->getContentSize().width * std::fabs(shot->getScaleX()); }

// Takes a sprite out of play: its body and the sprite go after the next
// step; a sprite without a body is detached at once.
void retire(SPPhysicsSprite* sprite) {
    sprite->removeBodyAndSprite();
    if (!sprite->body) sprite->removeFromParent();
}

// Keeps the elements `keep` accepts, in order, without reallocating.
template <class T, class Keep> void keepWhere(std::vector<ve::RefPtr<T>>& list, Keep keep) {
    // `keep` sees each element once, in order. The size is read anew on every turn, so an element
    // appended by `keep` itself is visited in the same pass; a thrown grenade relies on that. With
    // A, B, C and B refused, C moves into slot 1 and the tail is erased.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!keep(list[i].get())) continue;
        if (kept != i) list[kept] = std::move(list[i]);
        ++kept;
    }
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept), list.end());
}

} // namespace

void Gameplayb2d::gameplay_prepare() {
    const ve::Size wc = area();
    world->SetGravity(b2Vec2(0, -0.01f * wc.height));
    kills_required = SPUserDefault::getInstance()->getIntegerForKey("current_level_requarement", 0);

    player_shots.reserve(kShotRoom);
    enemy_shots.reserve(kShotRoom);
    loose_parts.reserve(kLooseRoom);
    coins.reserve(kFigureRoom);
    thrown_pieces.reserve(kFigureRoom);
    enemies.reserve(kFigureRoom);
    flights.reserve(kFigureRoom);
    to_remove.reserve(kFigureRoom);

    // The order is fixed: the player needs a flight to stand on, and the outfit refresh colours
    // flights that must already exist. Eleven flights stand when this is done.
    Stairs* first = add_next_stairs();
    if (first->body) first->body->SetEnabled(true);
    add_player(first);
    for (int i = 0; i < kFlightsAboveFirst; ++i) add_next_stairs();
    // The figure is dressed already; this adds what the layer wears for the
    // outfit (the flights' colours, the companion).
    refresh_player_outfit();

    // An interval of 0 means every frame. The elapsed time is passed on but ignored, so each call
    // advances the game by exactly one kStep.
    schedule([this](float dt) { gameplay_update(dt); }, 0, kLoopKey);
}

// Expects gameplay_prepare to have run. It enables the second flight's body and brings its enemy
// in before the player sets off; later enemies are brought in by advanceFlights through
// bring_next_enemy.
void Gameplayb2d::gameplay_start() {
    camera_follow = true;
    if (flights.size() > 1) {
        Stairs* second = flights[1].get();
        if (second->body) second->body->SetEnabled(true);
        move_enemy_to_finish_pos(second);
    }
    move_player_up(nullptr);
}

Enemy* Gameplayb2d::get_first_enemy() const { return enemies.empty() ? nullptr : enemies.front().get(); }

void Gameplayb2d::gameover() {
    if (game_over) return;
    // Set first: a host that ends the run again from inside the report is not
    // told twice.
    game_over = true;
    if (delegate) delegate->gameplay_gameover(false);
}

// ---- the tap ----------------------------------------------------------------

bool Gameplayb2d::onTouchBegan(ve::Touch*) {
    // A tap that comes too early is swallowed: the touch is still claimed, but no state changes.
    if (game_over || moving || firing || !player || !player->weapon) return true;

    // These verdicts belong to a single pull of the trigger and have to be cleared before its
    // first bullet can report anything.
    shot_hit = boss_head_hit = boss_head_counted = boss_fight = false;
    Weapon* weapon = player->weapon;
    const SHOP_ITEM gun = weapon->item;
    // The number of retirements that must happen before the pull is judged. With three bullets the
    // miss is decided when the third is gone, and special guns add one for the bullet their effect
    // releases.
    shots_pending = Shop::get_gun_bullets_shot(gun);
    weapon->stopAllActions();
    // The turn is taken from the tap on: a burst's first bullet leaves only
    // at the next frame, and a second tap before it must not pull again.
    firing = true;

    bool perfect = false;
    if (Enemy* enemy = get_first_enemy()) {
        boss_fight = Enemy::is_boss(enemy->enemy_type);
        if (enemy->head_sprite) {
            // Both bearings are taken from the grip, the point the gun turns about, so they
            // compare directly: 88 degrees to the head and 89.5 to the muzzle leave a gap of 1.5,
            // a perfect aim. With no enemy or no head sprite `perfect` stays false.
            const ve::Vec2 grip = player->getGunGripWorldPosition();
            const float toHead = Game::pointPairToBearingDegrees(grip, worldPositionOf(enemy->head_sprite));
            const float toMuzzle = Game::pointPairToBearingDegrees(grip, player->getGunMuzzleWorldPosition());
            perfect = bearingGap(toHead, toMuzzle) <= kPerfectAimDegrees;
            if (perfect && delegate) delegate->gameplay_perfect_shot_start();
        }
    }

    switch (static_cast<int>(gun)) {
    case 60: {
        // The barrels spool up before the first bullet.
        aiming = false;
        // The sweep stops at the tap instead of at the shot, so the aim judged above still holds
        // when the bullets leave 0.65 seconds later.
        sweep_time = 0;
        SoundDirector::playSound("ev_spool_up_63");
        vibrateIfAllowed(kSpoolUpVibration);
        if (ve::Sprite* spin = ve::Sprite::create("guns/gun_63_spin.png")) {
            const ve::Size own = weapon->getContentSize();
            scaleToWidth(spin, own.width);
            spin->setPosition(ve::Vec2(own.width * 0.5f, own.height * 0.5f));
            weapon->addChild(spin);
            spin->runAction(ve::Sequence::create(
                {ve::DelayTime::create(0.85f), ve::FadeOut::create(0.2f), ve::RemoveSelf::create()}));
        }
        // On the figure, so that its death cancels the shots still to come.
        player->runAction(ve::Sequence::create({ve::DelayTime::create(kSpoolUpSeconds), ve::CallFunc::create([this, perfect] {
                                                    SoundDirector::playSound("ev_gun_63_shooting");
                                                    firePlayersGun(perfect);
                                                })}));
        return true;
    }
    case 71:
        if (ve::Sprite* picture = weapon->gun_sprite) {
            picture->setTexture("guns/gun_74_skin.png");
            // The action runs on the very picture it captures, so the callback cannot outlive the
            // pointer.
            picture->runAction(ve::Sequence::create({ve::DelayTime::create(0.5f), ve::CallFunc::create([picture] {
                                                         picture->setTexture("guns/gun_74.png");
                                                     })}));
        }
        break;
    case 72:
        // The thrown grenade is one more shot of the trigger.
        ++shots_pending;
        break;
    default:
        break;
    }
    firePlayersGun(perfect);
    return true;
}

void Gameplayb2d::firePlayersGun(bool perfect) {
    if (!player) return;
    // The callback ends the aiming: it stops the sweep, hides the aim and rewinds the sweep clock
    // for the next turn. It tests the player for itself.
    player->shoot(perfect, [this] {
        aiming = false;
        if (player) player->aim_shown = false;
        sweep_time = 0;
    });
}

// ---- the frame loop -----------------------------------------------------------

void Gameplayb2d::gameplay_update(float) {
    // Effects queue themselves here from their own completion listeners, where removing the node
    // could destroy it in the middle of its call. Nodes that have already lost their parent are
    // skipped.
    for (const auto& node : to_remove)
        if (node->getParent()) node->removeFromParentAndCleanup(true);
    to_remove.clear();

    if (player && player->weapon) {
        Weapon* weapon = player->weapon;
        const gun_handling handling = Shop::get_gun_handling(weapon->item);
        weapon->setRotation(AimSweep::step(weapon->getRotation(), aiming, sweep_down, sweep_time, handling.sweep_h,
                                           handling.sweep_g));
        player->update_main_object(kStep);
    }

    // A miss is answered once the delay has run in loop time.
    if (return_fire_in >= 0) {
        // A negative value means no countdown is running. The small tolerance absorbs the rounding
        // left by repeated subtraction: half a second ends after 30 steps instead of slipping to a
        // 31st.
        return_fire_in -= kStep;
        if (return_fire_in <= 1e-4f) {
            return_fire_in = -1;
            return_fire = true;
        }
    }

    // The order counts. Shots go first so that their verdicts are known, and dead enemies are
    // unlinked before advanceFlights looks for one to bring in. The physics step comes last
    // because it completes the removal of retired bodies.
    advancePlayerShots();
    advanceEnemyShots();
    startReturnFire();
    advanceFiguresAndLoot();
    advanceFlights();

    update_camera(kStep);
    SPPhysicsLayer::update(kStep);
}

void Gameplayb2d::advancePlayerShots() {
    const ve::Size screen = getContentSize();
    keepWhere(player_shots, [&](Shot* shot) {
        shot->update_shot(kStep);
        const ve::Size box = shot->getBoundingBox().size;
        const bool away = beyondScreen(worldPositionOf(shot), screen, box.width * 0.5f, box.height * 0.5f);
        // A special shot leaving draws its effect to where it left; a thrown
        // grenade joins this list and is visited later in this same pass.
        if (away) special_shot_left_screen(shot);
        if (shot->getColided_object() && !game_over) shot_hit = true;
        if (shot->getHit_head() && boss_fight) {
            // Several bullets of one pull may strike the head, but the streak and the voice
            // advance once per pull.
            boss_head_hit = true;
            if (!boss_head_counted) {
                boss_head_counted = true;
                ++headshot_streak;
                add_headshot_voice();
            }
        }
        // Has to follow the call to special_shot_left_screen. That call adds the coming bullet to
        // shots_pending before this retirement takes one off; the other way round, a single-shot
        // gun would reach zero and be judged a miss with its bullet still to come.
        if (shot->getMust_be_deleted() || away) {
            retireShotOfTrigger(shot);
            return false;
        }
        leaveTrail(shot);
        return true;
    });
}

void Gameplayb2d::retireShotOfTrigger(Shot* shot) {
    const int tag = shot->getTag();
    retire(shot);
    // Nothing is judged until the last shot of the pull is gone.
    if (--shots_pending > 0) return;
    // Starts the countdown for a miss, unless one is already running or the return fire is already
    // due.
    if (!shot_hit && !return_fire && return_fire_in < 0) return_fire_in = kReturnFireDelay;
    if (boss_fight && tag == node_tag::kPlayerShot && !boss_head_hit) headshot_streak = 0;
}

// Called once a frame for each player shot still in play. The piece joins the shot's parent, one
// layer beneath it, so it stays behind as the shot flies on.
void Gameplayb2d::leaveTrail(Shot* shot) {
    const ShotTrail* trail = trailOf(shot->getWeapon_type());
    if (!trail || !shot->getParent()) return;
    ve::Sprite* piece = ve::Sprite::create(trail->picture);
    if (!piece || piece->getContentSize().width <= 0) return;
    const float width = shotWidth(shot);
    const float own = piece->getContentSize().width;
    piece->setScale(trail->width * width / own);
    piece->setColor(shot->getColor());
    ve::Vec2 at = shot->getPosition();
    if (trail->scattered) {
        const ve::Size size(width, shot->getContentSize().height * std::fabs(shot->getScaleY()));
        // Puts the spark 0.2 to 0.8 of the shot's size from its position, on a random side, and
        // never right on it.
        const float dx = size.width * ve::Random::realRange(0.2f, 0.8f) * (ve::Random::intRange(0, 1) ? 1.0f : -1.0f);
        const float dy = size.height * ve::Random::realRange(0.2f, 0.8f) * (ve::Random::intRange(0, 1) ? 1.0f : -1.0f);
        at += ve::Vec2(dx, dy);
    }
    piece->setPosition(at);
    shot->getParent()->addChild(piece, shot->getLocalZOrder() - 1);
    if (trail->scattered) {
        piece->runAction(ve::Sequence::create({ve::FadeOut::create(0.25f), ve::RemoveSelf::create()}));
        return;
    }
    // Sizes follow the shot, not the picture: gun 34's trail behind a shot 20 wide shrinks to 0.3
    // of that, 6 units, in a tenth of a second.
    auto* fade = ve::Spawn::create({ve::FadeOut::create(0.1f), ve::ScaleTo::create(0.1f, trail->end_width * width / own)});
    piece->runAction(ve::Sequence::create({ve::DelayTime::create(trail->wait), fade, ve::RemoveSelf::create()}));
}

void Gameplayb2d::advanceEnemyShots() {
    const ve::Size screen = getContentSize();
    keepWhere(enemy_shots, [&](Shot* shot) {
        // Enemy shots leave no trail and do not touch shots_pending, which counts the player's
        // trigger alone.
        shot->update_shot(kStep);
        const ve::Size box = shot->getBoundingBox().size;
        if (!shot->getMust_be_deleted() &&
            !beyondScreen(worldPositionOf(shot), screen, box.width * 0.5f, box.height * 0.5f))
            return true;
        retire(shot);
        return false;
    });
}

void Gameplayb2d::startReturnFire() {
    // return_fire stays set while the enemy is not ready, so this is tried again each frame until
    // the walk-in is over. enemy_firing then prevents a second start.
    if (!return_fire || enemy_firing || !player) return;
    Stairs* above = get_next_stairs(player->stairs);
    if (!above || !above->enemy) return;
    Enemy* enemy = above->enemy;
    if (enemy->getNumberOfRunningActionsByTag(kWalkInActionTag) > 0 || enemy->getMust_be_deleted()) return;
    enemy_firing = true;
    // The reference keeps the flight alive until the callback runs. Its enemy is looked up only
    // then, because the one found now may be gone.
    ve::RefPtr<Stairs> flight(above);
    enemy->prepare_to_shoot([flight] {
        // Whoever stands on that flight now fires.
        if (flight->enemy) flight->enemy->shoot(false, nullptr);
    });
}

void Gameplayb2d::advanceFiguresAndLoot() {
    keepWhere(enemies, [&](Enemy* enemy) {
        enemy->update_main_object(kStep);
        if (!enemy->getMust_be_deleted()) return true;
        for (const auto& flight : flights)
            if (flight->enemy == enemy) flight->enemy = nullptr;
        retire(enemy);
        return false;
    });

    const bool pull = player != nullptr;
    const ve::Vec2 target = pull ? player->getPosition() : ve::Vec2();
    keepWhere(coins, [&](Coin* coin) {
        if (pull && coin->getCan_fly_to_player()) {
            // A coin gains 1.5 of its widths in speed every frame, so it accelerates. A coin 20
            // wide starting from 0 moves at 30 units a second in the first frame and 60 in the
            // second, which are steps of 0.5 and 1.
            coin->setCoin_fly_speed_offset(coin->getCoin_fly_speed_offset() + 1.5f * coin->getBoundingBox().size.width);
            const ve::Vec2 way = target - coin->getPosition();
            const float distance = way.length();
            if (distance > 0)
                coin->setPosition(coin->getPosition() + way * (coin->getCoin_fly_speed_offset() * kStep / distance));
        }
        if (!coin->getMust_be_deleted()) return true;
        retire(coin);
        return false;
    });

    const ve::Size screen = getContentSize();
    const float margin = 0.1f * area().width;
    SharedParentPositions positions;  // retiring a part moves no parent
    keepWhere(loose_parts, [&](SPPhysicsSprite* part) {
        // A part that is already detached has nothing left to retire and is simply dropped from
        // the list.
        if (!part->getParent()) return false;
        if (!beyondScreen(positions.of(part), screen, margin, margin)) return true;
        retire(part);
        return false;
    });
    keepWhere(thrown_pieces, [&](ThrownObject* piece) {
        if (!piece->getParent()) return false;
        // While its flight is in play a piece is kept wherever it is. After that it may go once it
        // has dropped below the bottom edge; leaving by the sides or the top does not count.
        const Stairs* flight = piece->getFlight();
        if (flight && !flight->getMust_be_deleted()) return true;
        if (positions.of(piece).y >= -margin) return true;
        retire(piece);
        return false;
    });
}

void Gameplayb2d::advanceFlights() {
    for (const auto& flight : flights) {
        shade_stairs_for_height(flight.get());
        // The request is cleared as soon as it is met, so one enemy comes per request. Flights run
        // from the bottom up, so it is the lowest flight with a living enemy that answers.
        if (bring_next_enemy && !level_finished && flight->enemy && !flight->enemy->getMust_be_deleted()) {
            bring_next_enemy = false;
            move_enemy_to_finish_pos(flight.get());
        }
    }
    keepWhere(flights, [&](Stairs* flight) {
        if (!flight->getMust_be_deleted()) return true;
        for (const auto& enemy : enemies)
            if (enemy->stairs == flight) enemy->stairs = nullptr;
        retire(flight);
        return false;
    });

    if (!flights.empty()) {
        Stairs* lowest = flights.front().get();
        // The position is the centre, so at -0.6 of its height the flight's top edge is a tenth of
        // its height below the screen: 500 tall, it is marked below -300 with its top at -50. The
        // pass above has run, so it is retired in the next frame.
        if (worldPositionOf(lowest).y < -0.6f * lowest->getContentSize().height) lowest->setMust_be_deleted(true);
    }
    // Adds at most one flight a frame, when the top one's centre is lower than 1.5 screen heights:
    // below 1200 on a screen of 800. It stands after the loops because add_next_stairs appends to
    // the list they walk.
    if (!level_finished && !flights.empty() &&
        worldPositionOf(flights.back().get()).y < 1.5f * getContentSize().height)
        add_next_stairs();
}

void Gameplayb2d::update_camera(float) {
    if (game_over || !camera_follow || !player) return;
    const float height = getContentSize().height;
    const float onScreen = worldPositionOf(player.get()).y;
    float fraction;
    // Between 0.3 and 0.475 of the screen height the player moves freely and the layer stays
    // still. Outside that band the nearer edge becomes the target.
    if (onScreen >= 0.475f * height)
        fraction = 0.475f;
    else if (onScreen <= 0.3f * height)
        fraction = 0.3f;
    else
        return;
    const ve::Vec2 at = getPosition();
    // The layer moves instead of a camera, so a climbing player pushes it down. On a screen of
    // 1000 with the player at 600, the layer should stand at -(600 - 475) = -125.
    const float wanted = -(player->getPositionY() - height * fraction);
    // Closes 2 percent of the gap per frame: from 0 towards -125 the first move is -2.5. The share
    // is per call, not per second, so the pace rests on the loop's fixed step.
    setPosition(ve::Vec2(at.x, 0.98f * at.y + 0.02f * wanted));
}
