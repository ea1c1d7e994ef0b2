#include "gameplay/Gameplayb2d.h"

#include <algorithm>
#include <cmath>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

#include "combat/BlackList.h"
#include "combat/Enemy.h"
#include "combat/Player.h"
#include "combat/Shot.h"
#include "combat/Weapon.h"
#include "core/Game.h"
#include "core/SPUserDefault.h"
#include "core/Settings.h"
#include "core/SoundDirector.h"
#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "gameplay/LooseParts.h"
#include "gameplay/Stairs.h"
#include "platform/PlatformManager.h"
#include "progression/Missions.h"
#include "progression/ShopManager.h"

namespace {

// Node tags of the physics sprites.
constexpr int kEnemyTag = 2;
constexpr int kEnemyShotTag = 3;
constexpr int kPlayerShotTag = 4;
constexpr int kFlightTag = 5;
constexpr int kEnemySpecialShotTag = 7;
constexpr int kPlayerSpecialShotTag = 8;

// Drawing order on the layer.
constexpr int kFirstFlightZ = 99999;
constexpr int kShotZ = 1000000;
constexpr int kFigureZ = 1000010;
constexpr int kLoosePartZ = 1000100;
constexpr int kMuzzleSmokeZ = 1000101;
constexpr int kMuzzleFlashZ = 1000102;

constexpr int kVibrationSetting = 4;
// The missions that count shots fired.
constexpr MISSION kShotMissions[] = {MISSION(11), MISSION(12), MISSION(13)};

// The pull of these guns has made the shot sound already (once per pull), or
// the layer plays its own (gun 60's spool-up).
constexpr int kGunsWithSilentBullets[] = {8, 11, 27, 35, 40, 45, 60, 66};

bool bulletsAreSilent(SHOP_ITEM gun) {
    return std::find(std::begin(kGunsWithSilentBullets), std::end(kGunsWithSilentBullets), gun) !=
           std::end(kGunsWithSilentBullets);
}

// (sin, cos) of an angle in degrees: the direction of a rotation angle, and
// of the angles thrown objects are given.
ve::Vec2 directionOf(float degrees) {
    const float radians = ve::degToRad(degrees);
    return {std::sin(radians), std::cos(radians)};
}

SPPhysicsSprite* spriteOf(b2Fixture* fixture) {
    return reinterpret_cast<SPPhysicsSprite*>(fixture->GetUserData().pointer);
}

// A flight paired with an object thrown onto some flight; null when the
// pair is anything else.
bool flightAndThrown(SPPhysicsSprite* a, SPPhysicsSprite* b, Stairs*& flight, ThrownObject*& thrown) {
    flight = dynamic_cast<Stairs*>(a);
    thrown = dynamic_cast<ThrownObject*>(b);
    return flight && thrown;
}

void scaleToWidth(ve::Sprite* sprite, float width) {
    const float own = sprite->getContentSize().width;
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
    Stairs* below = get_last_stairs();
    const ve::Size wc = area();
    const ve::Size layerSize = getContentSize();

    Stairs* flight = Stairs::createWithSize(below ? wc : ve::Size(wc.width, 3 * wc.height));
    flight->area_size = wc;
    // Each flight is drawn behind the ones below it, so a flight's floor block
    // is the wall behind the staircase of the flight underneath.
    addChild(flight, below ? below->getLocalZOrder() - 1 : kFirstFlightZ, kFlightTag);
    flights.push_back(flight);
    ++flights_built;

    const SHOP_ITEM outfit = ShopManager::getInstance()->get_item_selected(SHOP_ITEMS_CATEGORY_OUTFITS);
    const ve::Color3B colour = Game::get_stairs_color_by_index(level, outfit);
    const StairsInfo info = Game::getInstance()->getStairsInfo(level, static_cast<int>(flights.size()) - 1);
    flight->prepare(world, info.count, below ? !below->mirrored : false, colour, info.width);

    const float x = layerSize.width * 0.5f;
    const float y = below ? below->getPositionY() + below->getContentSize().height * 0.5f +
                                flight->getContentSize().height * 0.5f
                          : layerSize.height * 0.5f - 0.1f * wc.height;
    flight->setPosition(ve::Vec2(x, y));
    // The body was made where the flight stood before it was placed.
    flight->setBodyPosition(flight->getPosition());

    if (below) {
        const ve::Vec2 spawn = convertToNodeSpace(flight->convertToWorldSpace(flight->enemy_spawn_pos));
        if (Enemy* enemy = add_enemy(spawn, flight->mirrored)) {
            enemy->setVisible(false);
            enemy->stairs = flight;
            flight->enemy = enemy;
        }
    }

    shade_stairs_for_height(flight);
    const int kind = decorations.next_for_flight();
    if (kind != DecorationSchedule::kNone) flight->addEnviromentElement(EvinromentElement(kind));
    return flight;
}

Stairs* Gameplayb2d::get_next_stairs(Stairs* flight) const {
    if (!flight) {
        for (const auto& candidate : flights)
            if (!candidate->reached) return candidate.get();
        return get_last_stairs();
    }
    for (std::size_t i = 0; i + 1 < flights.size(); ++i)
        if (flights[i].get() == flight) return flights[i + 1].get();
    return nullptr;
}

Stairs* Gameplayb2d::get_first_stairs() const { return flights.empty() ? nullptr : flights.front().get(); }

Stairs* Gameplayb2d::get_last_stairs() const { return flights.empty() ? nullptr : flights.back().get(); }

ve::Color3B Gameplayb2d::getGradientColor(ve::Color3B from, ve::Color3B to, float percent) {
    const float p = percent * 0.01f;
    auto mix = [p](uint8_t a, uint8_t b) { return static_cast<uint8_t>(int(b * p + a * (1.0f - p))); };
    return {mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b)};
}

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
        if (flightAndThrown(a, b, flight, thrown) || flightAndThrown(b, a, flight, thrown))
            return thrown->getFlight() == flight;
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
    if (Settings::getStateOn(kVibrationSetting)) PlatformManager::vibrate(Shop::get_gun_info(gun).vibration);
}

ve::Vec2 Gameplayb2d::muzzleInLayer(MainObject* shooter) {
    const ve::Sprite* flash = shooter->muzzle_flash;
    if (!flash || !flash->getParent()) return convertToNodeSpace(shooter->getGunMuzzleWorldPosition());
    return convertToNodeSpace(flash->getParent()->convertToWorldSpace(flash->getPosition()));
}

Shot* Gameplayb2d::launchShot(MainObject* shooter, ve::Vec2 from, ve::Vec2 to, SHOP_ITEM gun, float angle,
                              bool special, bool visible) {
    const gun_info figures = Shop::get_gun_info(gun);
    const ve::Size wc = area();
    Shot* shot = Shot::create(world, ve::Size(figures.bullet_size.width * wc.width,
                                              figures.bullet_size.height * wc.height), gun);
    if (!shot) return nullptr;
    shot->setPosition(from);
    shot->setShoot_from_right(shooter->shoot_from_right);
    addChild(shot, kShotZ);
    shot->setColor(figures.bullet_color);
    shot->setVisible(visible);
    shot->angle = angle;
    shot->prepare();
    shot->setRotation(angle);

    if (isPlayersShot(shooter)) {
        player_shots.push_back(shot);
        shot->setTag(special ? kPlayerSpecialShotTag : kPlayerShotTag);
        if (!special)
            for (MISSION mission : kShotMissions) Missions::increase_mission_target_completion(mission, 1);
    } else {
        enemy_shots.push_back(shot);
        shot->setTag(special ? kEnemySpecialShotTag : kEnemyShotTag);
    }
    shot->setShoot_vector(to - from);
    // The speed is in container widths per second, taken as physics units.
    const ve::Vec2 velocity = directionOf(angle) * (figures.bullet_speed * wc.width);
    if (shot->body) shot->body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
    return shot;
}

void Gameplayb2d::shoot(MainObject* shooter, ve::Vec2 fromWorld, ve::Vec2 toWorld) {
    if (!shooter) return;
    firing = true;
    const SHOP_ITEM gun = shooter->get_gun();
    const ve::Vec2 from = convertToNodeSpace(fromWorld);
    const ve::Vec2 to = convertToNodeSpace(toWorld);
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

void Gameplayb2d::muzzleFlashAndSmoke(SHOP_ITEM gun, ve::Vec2 muzzle, ve::Vec2 to, float angle, float b) {
    const ve::Size wc = area();
    const gun_info figures = Shop::get_gun_info(gun);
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
        addChild(flash, kMuzzleFlashZ);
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
        puff->setScale(ve::Random::realRange(0.1f, 0.4f) * b / own);
        puff->setPosition(to + directionOf(float(ve::Random::intRange(0, 360))) * (b * ve::Random::realRange(0.05f, 0.2f)));
        puff->setOpacity(static_cast<uint8_t>(ve::Random::intRange(50, 150)));
        puff->setColor(ve::Color3B::black());
        addChild(puff, kMuzzleSmokeZ);

        const float grown = ve::Random::realRange(0.8f, 1.5f) * b / own;
        const auto grey = static_cast<uint8_t>(ve::Random::intRange(40, 140));
        const ve::Vec2 drift = to + directionOf(angle) * (b * ve::Random::realRange(driftLo, driftHi));
        auto* life = ve::Spawn::create({ve::EaseIn::create(ve::ScaleTo::create(0.9f, grown), 0.65f),
                                        ve::TintTo::create(0.8f, grey, grey, grey), ve::FadeOut::create(0.8f),
                                        ve::MoveTo::create(1.0f, drift)});
        puff->runAction(ve::Sequence::create({ve::EaseOut::create(life, 2.2f), ve::RemoveSelf::create()}));
    }
}

void Gameplayb2d::growingGlow(const char* picture, ve::Color3B tint, ve::Vec2 at, float width, float seconds) {
    ve::Sprite* glow = ve::Sprite::create(picture);
    if (!glow || glow->getContentSize().width <= 0) return;
    glow->setColor(tint);
    glow->setPosition(at);
    glow->setScale(0);
    addChild(glow, kMuzzleFlashZ);
    auto* grow = ve::Spawn::create(
        {ve::ScaleTo::create(seconds, width / glow->getContentSize().width), ve::FadeOut::create(seconds)});
    glow->runAction(ve::Sequence::create({ve::EaseOut::create(grow, 2.8f), ve::RemoveSelf::create()}));
}

void Gameplayb2d::shootCustom(MainObject* shooter, ve::Vec2 fromWorld, ve::Vec2 toWorld, SHOP_ITEM gun) {
    if (!shooter) return;
    firing = true;
    const SHOP_ITEM held = shooter->get_gun();
    const ve::Vec2 from = convertToNodeSpace(fromWorld);
    const ve::Vec2 to = convertToNodeSpace(toWorld);
    vibrateFor(held);
    const float angle = 90.0f - Game::pointPairToBearingDegrees(from, to);

    Shot* shot = launchShot(shooter, from, to, held, angle, true, false);
    if (shot && gun == 36) {
        shot->setVisible(true);
        SoundDirector::playSound("ev_gun_30");
        if (ve::Sprite* glow = ve::Sprite::create("shoot_effects/big_glow.png")) {
            const ve::Size own = shot->getContentSize();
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
        addChild(part, kLoosePartZ);
        part->prepare();
        part->setColor(flight->color);
        loose_parts.push_back(part);
        // Unmirrored flights throw their debris to the left, mirrored ones to the right.
        const int degrees = flight->mirrored ? ve::Random::intRange(0, 180) : ve::Random::intRange(180, 360);
        const ve::Vec2 velocity = directionOf(float(degrees)) * (0.1f * wc);
        if (part->body) part->body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
    }
}
