// The special weapons: guns 31, 28 and 36 hurt nothing with the shot they
// fire. Where that shot ends, the layer draws the gun's beam, lightning or
// blast and puts an ordinary bullet there, which does the damage through the
// ordinary hit rules. Gun 72 throws a grenade that is itself such a bullet.
//
// Every effect is timed by actions and skeleton events, so it advances only
// with the frame loop's fixed step.
#include "gameplay/Gameplayb2d.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

#include "app/SpaceDirector.h"
#include "combat/Player.h"
#include "combat/Shot.h"
#include "combat/Weapon.h"
#include "core/Game.h"
#include "core/SoundDirector.h"
#include "core/WorldIds.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/skeleton/SkeletonNode.h"

namespace {



// A miss plays the effect more slowly.
constexpr float kMissTimeScale = 0.9f;
constexpr float kHitTimeScale = 1.35f;
// The released bullet moves on along the shot's line at this fraction of
// the gun's bullet speed.
constexpr float kReleasedSpeed = 0.1f;
constexpr const char* kReleaseEvent = "kill";

constexpr float kGunHiddenSeconds = 0.65f;
constexpr float kGrenadeSpinDegrees = 140;
constexpr float kGrenadeSpinSeconds = 0.2f;
constexpr float kGrenadeRestSeconds = 0.1f;

float timeScaleFor(bool on_flight) { return on_flight ? kMissTimeScale : kHitTimeScale; }

// A skeleton of the pack, fresh, posed once at its setup and scaled uniformly
// to `height` points; null when the pack has no such skeleton.
ve::SkeletonNode* effectSkeleton(const char* folder, const char* name, const char* skin, float height) {
    ve::SkeletonNode* node = SpaceDirector::get_spine_skeleton_animation(folder, name, true, true);
    if (!node) return nullptr;
    node->clearTracks();
    if (skin) node->setSkin(skin);
    node->update(0);
    const float own = node->getBoundingBox().size.height;
    if (own > 0) node->setScale(height / own);
    return node;
}

// Whether `animation` of the skeleton fires the event named `event`.
bool firesEvent(const ve::SkeletonData& data, const char* animation, std::string_view event) {
    const ve::Animation* played = data.findAnimation(animation);
    const int index = data.findEvent(event);
    return played && index >= 0 &&
           std::any_of(played->events.begin(), played->events.end(),
                       [index](const ve::EventKey& key) { return key.event == index; });
}

} // namespace

// What the bullet of an effect needs, taken when the effect starts: the
// special shot may be retired before its bullet comes.
struct Gameplayb2d::SpecialRelease {
    SHOP_ITEM gun;
    int tag;  // of the special shot: 8 the player's, 7 an enemy's
    ve::Vec2 from, to, shoot_vector;
    bool shoot_from_right;
    bool on_flight;
};

// The two beams differ only in their look.
struct Gameplayb2d::BeamLook {
    const char* folder;
    const char* skeleton;
    float height;            // of Hc
    const char* hit_skin;    // null: no skin of its own
    const char* miss_skin;
    const char* animation;
    const char* sound;
};

namespace {

// Which effect each special gun draws; `leaving` tells whether a shot that
// leaves the screen draws it too (the blast shows only where something was struck).
using SpecialEffectFn = void (Gameplayb2d::*)(MainObject*, Shot*, Stairs*, ve::Vec2, ve::Vec2, bool);
struct SpecialGun {
    SHOP_ITEM gun;
    SpecialEffectFn effect;
    bool leaving;
};
constexpr SpecialGun kSpecialGuns[] = {
    {SHOP_ITEM(31), &Gameplayb2d::railgunEffect, true},
    {SHOP_ITEM(28), &Gameplayb2d::sparkgunEffect, true},
    {SHOP_ITEM(36), &Gameplayb2d::bfgEffect, false},
    {SHOP_ITEM(72), &Gameplayb2d::dropItemEffect, true},
};

const SpecialGun* specialGunOf(SHOP_ITEM gun) {
    for (const SpecialGun& row : kSpecialGuns)
        if (row.gun == gun) return &row;
    return nullptr;
}

} // namespace

// ---- from the frame loop and the hit rules ----------------------------------------

void Gameplayb2d::special_shot_effect(Shot* shot, Stairs* flight, ve::Vec2 to, bool on_flight) {
    const SpecialGun* row = shot ? specialGunOf(shot->getWeapon_type()) : nullptr;
    if (!row || !player) return;
    const ve::Vec2 from = convertToNodeSpace(player->getGunMuzzleWorldPosition());
    (this->*row->effect)(player.get(), shot, flight, from, to, on_flight);
}

void Gameplayb2d::special_shot_left_screen(Shot* shot) {
    // A shot that struck something has had its effect already.
    if (shot->getTag() != node_tag::kPlayerSpecialShot || shot->getMust_be_deleted()) return;
    const SpecialGun* row = specialGunOf(shot->getWeapon_type());
    if (row && row->leaving) special_shot_effect(shot, nullptr, shot->getPosition(), false);
}

// ---- the bullet --------------------------------------------------------------------

Gameplayb2d::SpecialRelease Gameplayb2d::captureRelease(MainObject* shooter, Shot* shot, ve::Vec2 from, ve::Vec2 to,
                                                        bool on_flight) {
    // The bullet to come is one more shot of the player's trigger: the miss
    // is decided only once it has retired too, since it may still strike.
    if (shot->getTag() == node_tag::kPlayerSpecialShot) ++shots_pending;
    return {shot->getWeapon_type(), shot->getTag(), from, to, shot->getShoot_vector(), shooter->shoot_from_right,
            on_flight};
}

void Gameplayb2d::releaseSpecialBullet(const SpecialRelease& release) {
    const gun_info figures = Shop::get_gun_info(release.gun);
    const float wc = area().width;
    // Both sides in container widths: the bullet is round whatever the screen.
    Shot* bullet = Shot::create(world, ve::Size(figures.bullet_size.width * wc, figures.bullet_size.height * wc),
                                release.gun);
    if (!bullet) return;
    bullet->setPosition(release.to);
    bullet->setShoot_from_right(release.shoot_from_right);
    addChild(bullet, z_order::kShot);
    bullet->setVisible(false);
    bullet->prepare();
    if (release.tag == node_tag::kPlayerSpecialShot) {
        player_shots.push_back(bullet);
        bullet->setTag(node_tag::kPlayerShot);
    } else {
        enemy_shots.push_back(bullet);
        bullet->setTag(node_tag::kEnemyShot);
    }
    bullet->setShoot_vector(release.shoot_vector);
    if (!bullet->body) return;
    const ve::Vec2 velocity = (release.to - release.from).normalized() * (figures.bullet_speed * kReleasedSpeed * wc);
    bullet->body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
    // Born inside what it strikes, it must not wait to leave a shooter.
    for (b2Fixture* fixture = bullet->body->GetFixtureList(); fixture; fixture = fixture->GetNext())
        fixture->SetSensor(false);
}

void Gameplayb2d::specialMissFlashes(ve::Vec2 at) {
    if (delegate) delegate->gameplay_shake_screen(1);
    const float wc = area().width;
    growingGlow("shoot_effects/big_projectile.png", ve::Color3B(35, 244, 133), at, 0.3f * wc, 0.2f);
    growingGlow("shoot_effects/blured_circle_small.png", ve::Color3B::white(), at, 0.15f * wc, 0.15f);
}

// ---- beams ------------------------------------------------------------------------

void Gameplayb2d::railgunEffect(MainObject* shooter, Shot* shot, Stairs*, ve::Vec2 from, ve::Vec2 to, bool on_flight) {
    static constexpr BeamLook kRail{"spine/railgun/", "railGunEffect", 1.6f, "enemyHit", "enemyMiss", "shot4", "ev_gun_25"};
    beamEffect(kRail, shooter, shot, from, to, on_flight);
}

void Gameplayb2d::sparkgunEffect(MainObject* shooter, Shot* shot, Stairs*, ve::Vec2 from, ve::Vec2 to, bool on_flight) {
    static constexpr BeamLook kSpark{"spine/sparkgun/", "lightning", 0.8f, nullptr, nullptr, "hit_1", "ev_gun_22"};
    beamEffect(kSpark, shooter, shot, from, to, on_flight);
}

void Gameplayb2d::beamEffect(const BeamLook& look, MainObject* shooter, Shot* shot, ve::Vec2 from, ve::Vec2 to,
                             bool on_flight) {
    if (!shooter || !shot) return;
    const SpecialRelease release = captureRelease(shooter, shot, from, to, on_flight);
    auto releaseBullet = [this, release] {
        if (release.on_flight) specialMissFlashes(release.to);
        releaseSpecialBullet(release);
    };

    ve::SkeletonNode* beam = effectSkeleton(look.folder, look.skeleton, on_flight ? look.miss_skin : look.hit_skin,
                                            look.height * area().height);
    if (!beam || !firesEvent(*beam->getSkeletonData(), look.animation, kReleaseEvent)) {
        // Without the event no bullet would ever come and the turn would
        // never end: the bullet comes at once, unseen.
        if (beam) ve::log("special weapon: \"%s\" of \"%s\" has no event \"%s\"", look.animation, look.skeleton, kReleaseEvent);
        releaseBullet();
        return;
    }
    beam->setPosition(from);
    addChild(beam, shooter->getLocalZOrder() - 1);
    beam->setTimeScale(timeScaleFor(on_flight));
    const char* animation = look.animation;
    beam->setCompleteListener([this, beam, animation](int, const std::string& done, int) {
        if (done == animation) to_remove.push_back(beam);
    });
    beam->setEventListener([releaseBullet](int, const ve::SkeletonEvent& event) {
        if (event.name == kReleaseEvent) releaseBullet();
    });

    if (ve::SkeletonBone* target = beam->findBone("target")) {
        target->setSkeletonPosition(beam->convertToNodeSpace(convertToWorldSpace(to)));
        if (shooter->shoot_from_right) target->setScale(-1, -1);
        beam->updateWorldTransform();
    }
    beam->setAnimation(0, animation, false);
    SoundDirector::playSound(look.sound);
    if (delegate) delegate->gameplay_shake_screen(1);
}

// ---- the blast ----------------------------------------------------------------------

void Gameplayb2d::bfgEffect(MainObject* shooter, Shot* shot, Stairs*, ve::Vec2 from, ve::Vec2 to, bool on_flight) {
    if (!shooter || !shot) return;
    SoundDirector::playSound("ev_bfg_hit");
    const SpecialRelease release = captureRelease(shooter, shot, from, to, on_flight);
    const char* animation = on_flight ? "hit_1" : "enemyHit";
    if (ve::SkeletonNode* blast = effectSkeleton("spine/bfg/", "BFG", nullptr, 0.3f * area().height)) {
        blast->setPosition(to);
        blast->setRotation(float(ve::Random::intRange(0, 360)));
        addChild(blast, z_order::kBlast);
        blast->setTimeScale(timeScaleFor(on_flight));
        blast->setCompleteListener([this, blast, animation](int, const std::string& done, int) {
            if (done == animation) to_remove.push_back(blast);
        });
        blast->setAnimation(0, animation, false);
    }
    if (on_flight) specialMissFlashes(to);
    releaseSpecialBullet(release);
    if (delegate) delegate->gameplay_shake_screen(1);
}

// ---- the grenade ----------------------------------------------------------------------

void Gameplayb2d::dropItemEffect(MainObject* shooter, Shot* shot, Stairs*, ve::Vec2, ve::Vec2 to, bool) {
    if (!shooter || !shot || !shooter->weapon) return;
    Weapon* weapon = shooter->weapon;
    if (ve::Sprite* picture = weapon->gun_sprite) {
        picture->setVisible(false);
        ve::RefPtr<ve::Sprite> shown(picture);
        runAction(ve::Sequence::create({ve::DelayTime::create(kGunHiddenSeconds),
                                        ve::CallFunc::create([shown] { shown->setVisible(true); })}));
    }

    const SHOP_ITEM gun = shot->getWeapon_type();
    const ve::Size size(weapon->getContentSize().width * std::fabs(weapon->getScaleX()),
                        weapon->getContentSize().height * std::fabs(weapon->getScaleY()));
    SoundDirector::playSound("ev_gun_75");

    Shot* item = Shot::create(world, size, gun);
    if (!item) return;
    ve::Node* parent = shooter->getParent();
    item->setPosition(parent && parent != this ? convertToNodeSpace(parent->convertToWorldSpace(shooter->getPosition()))
                                               : shooter->getPosition());
    item->setShoot_from_right(shooter->shoot_from_right);
    addChild(item, shooter->getLocalZOrder() + 1);
    item->prepare();
    if (item->setTexture("guns/gun_75.png") && item->getContentSize().width > 0)
        item->setScale(size.width / item->getContentSize().width);
    item->setVisible(true);
    if (shot->getTag() == node_tag::kPlayerSpecialShot) {
        player_shots.push_back(item);
        item->setTag(node_tag::kPlayerShot);
    } else {
        enemy_shots.push_back(item);
        item->setTag(node_tag::kEnemyShot);
    }
    item->body_follows_sprite = true;
    item->setRotation(Game::getRotationWorld(weapon));

    const float height = area().height * ve::Random::realRange(0.18f, 0.25f);
    auto* jump = ve::EaseInOut::create(ve::JumpTo::create(ve::Random::realRange(0.7f, 0.8f), to, height, 1), 0.9f);
    // Where the jump ends it rests unseen for a few physics steps (its body
    // follows one step behind, and it may touch the enemy only there); then,
    // having struck nothing, it is retired so that the trigger completes and
    // the miss is answered.
    item->runAction(ve::Sequence::create({jump, ve::CallFunc::create([item] { item->setVisible(false); }),
                                          ve::DelayTime::create(kGrenadeRestSeconds),
                                          ve::CallFunc::create([item] { item->setMust_be_deleted(true); })}));
    float spin = -kGrenadeSpinDegrees;
    if (shot->getShoot_from_right()) {
        spin = kGrenadeSpinDegrees;
        item->setScaleY(-item->getScaleY());
    }
    item->runAction(ve::RepeatForever::create(ve::RotateBy::create(kGrenadeSpinSeconds, spin)));
}
