/*
 * Assembles a figure with a gun from two stacked boxes and carries out its trigger pulls. The
 * boxes have to be stacked first, because the physics fixtures are cut from their shown sizes and
 * positions; the weapon, its flash and the aim guides hang on the figure and are replaced together
 * when the gun is refreshed. A pull reads the gun's handling and hands the delegate the grip and
 * muzzle in world space, at once or, for a burst, through delayed actions on the figure. After the
 * settle time the gun turns back to rest and the shell count starts again.
 */
#include "combat/MainObject.h"

#include <box2d/box2d.h>

#include <cmath>
#include <vector>

#include "combat/Weapon.h"
#include "core/SoundDirector.h"
#include "engine/actions/Actions.h"
#include "engine/base/Director.h"
#include "engine/base/Random.h"
#include "physics/PhysicsUnits.h"

using namespace ve;

namespace {

// Degrees. A new gun starts here and reset_weapon returns to it; add_aim sets the arc and the line
// to the same angle with a literal 90.
constexpr float kRestRotation = 90;

// Everything an ordinary bullet leaves at the muzzle besides the shot: the
// flash sprite swelling once and the glow spreading out.
constexpr float kFlashTime = 0.08f, kFlashEase = 0.65f;
constexpr float kGlowTime = 0.1f, kGlowEase = 2.2f;

} // namespace

bool MainObject::init() { return Sprite::init(); }

void MainObject::prepare() {
    const Size size = getContentSize();
    setTextureRect(Rect(0, 0, size.width, size.height));
}

Sprite* MainObject::makeBox(const std::string& picture, Size size) {
    if (!picture.empty()) {
        if (Sprite* sprite = Sprite::create(picture)) {
            const float width = sprite->getContentSize().width;
            // Only the width is fitted, so the picture keeps its proportions and the requested
            // height is not used: a 200 by 300 picture in a box 50 wide is scaled by 0.25 and
            // shows 50 by 75.
            if (width > 0) sprite->setScale(size.width / width);
            return sprite;
        }
        // The cache logged the missing picture; a plain box keeps the figure whole.
    }
    Sprite* box = Sprite::create();
    box->setTextureRect(Rect(0, 0, size.width, size.height));
    return box;
}

void MainObject::stackBoxes(Sprite* torso, Sprite* head, float head_dx, int torso_z, int head_z) {
    const Size size = getContentSize();
    // The bounding box includes the sprite's scale, which the content size does not. Positions are
    // centres: a torso 60 high and a head 20 high end up at y 30 and y 70, touching at 60.
    const Size torsoShown = torso->getBoundingBox().size;
    const Size headShown = head->getBoundingBox().size;
    torso->setPosition(size.width * 0.5f, torsoShown.height * 0.5f);
    head->setPosition(size.width * (0.5f + head_dx),
                      torso->getPositionY() + torsoShown.height * 0.5f + headShown.height * 0.5f);
    addChild(torso, torso_z);
    addChild(head, head_z);
    torso_sprite = torso;
    head_sprite = head;
}

void MainObject::createBoxesBody(uint16_t torso_category, uint16_t torso_mask, uint16_t head_category,
                                 uint16_t head_mask) {
    if (!world || !torso_sprite || !head_sprite) return;
    b2BodyDef definition;
    // Box2D does not move a static body by itself, so its place has to come from the sprite.
    definition.type = b2_staticBody;
    createBody(world, definition);
    body_follows_sprite = true;

    // Fixture offsets are measured from the body's centre, sprite positions from the figure's
    // bottom: in a figure 100 high, a torso centred at 30 gets the offset -20, before the change
    // to metres.
    const float half_height = getContentSize().height * 0.5f;
    struct BoxFixture {
        Sprite* sprite;
        uint16_t category, mask;
    };
    // Each box keeps its sprite's height above the figure's bottom edge; both
    // are centred on the body (a head offset sideways does not move its box).
    for (const BoxFixture& box : {BoxFixture{torso_sprite, torso_category, torso_mask},
                                  BoxFixture{head_sprite, head_category, head_mask}}) {
        const Size shown = box.sprite->getBoundingBox().size;
        const float hx = shown.width * 0.5f * physics_units::kMetresPerPoint;
        const float hy = shown.height * 0.5f * physics_units::kMetresPerPoint;
        if (hx <= 0 || hy <= 0) continue;  // an empty box of an unknown kind cannot be a fixture
        b2PolygonShape shape;
        shape.SetAsBox(hx, hy,
                       b2Vec2(0, (box.sprite->getPositionY() - half_height) * physics_units::kMetresPerPoint), 0);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.friction = 0;
        fixture.restitution = 0;
        fixture.density = 0;
        fixture.isSensor = false;
        fixture.filter.categoryBits = box.category;
        fixture.filter.maskBits = box.mask;
        fixture.filter.groupIndex = 0;
        // Box2D copies the shape and the definition, so both may be locals of this loop.
        body->CreateFixture(&fixture);
    }
}

// ---- the gun ----

void MainObject::refresh_gun() {
    // The flash is a child of the weapon and has to go first, while its pointer is still good;
    // removing the weapon could destroy it as well.
    if (muzzle_flash) muzzle_flash->removeFromParent();
    muzzle_flash = nullptr;
    if (weapon) weapon->removeFromParent();
    weapon = nullptr;

    const Size size = getContentSize();
    const SHOP_ITEM gun = get_gun();
    const WeaponHold hold = Weapon::get_hold(gun);
    if (hold.has_flash_x) flash_x = hold.flash_x;
    flash_y = 1;

    weapon = Weapon::createWithSize(Size(0, hold.height * size.height), gun);
    // The anchor is the point the gun turns about. It is laid on the figure's centre, so the
    // grip's world position stays put while the gun aims and only the muzzle moves.
    weapon->setAnchorPoint(hold.anchor);
    weapon->setPosition(size.width * 0.5f, size.height * 0.5f);
    weapon->prepare();
    weapon->setRotation(kRestRotation);
    addChild(weapon, 3);

    muzzle_flash = Sprite::create("gun_fire.png");
    if (muzzle_flash) {
        const Size gunSize = weapon->getContentSize();
        muzzle_flash->setAnchorPoint(Vec2(0.5f, 0.1f));
        muzzle_flash->setScale(0);
        muzzle_flash->setColor(Color3B(255, 231, 121));
        muzzle_flash->setOpacity(0);
        muzzle_flash->setPosition(gunSize.width * flash_x, gunSize.height * flash_y);
        // muzzleFlashEffect animates the sprite either way; for a gun without a shown flash it
        // simply stays invisible.
        muzzle_flash->setVisible(Weapon::get_effects(gun).flash_shown);
        weapon->addChild(muzzle_flash, -1);
    }
    // Comes last because the guides take their size from the new weapon's figures.
    add_aim();
}

void MainObject::add_aim() {
    if (aim_arc) aim_arc->removeFromParent();
    aim_arc = nullptr;
    if (aim_line) aim_line->removeFromParent();
    aim_line = nullptr;

    const Size size = getContentSize();
    const Vec2 centre(size.width * 0.5f, size.height * 0.5f);
    const float aim_size = weapon ? weapon->figures.aim_size : Shop::get_gun_info(get_gun()).aim_size;

    Sprite* sector = Sprite::create("cel.png");
    if (!sector) sector = Sprite::create();  // a missing picture was logged by the cache
    aim_arc = ProgressTimer::create(sector);
    aim_arc->setType(ProgressTimer::Type::Radial);
    aim_arc->setReverseDirection(true);
    aim_arc->setPercentage(0);
    const float width = sector->getContentSize().width;
    // aim_size counts figure widths: 6 on a figure 50 wide makes the sector 300 points across.
    if (width > 0) aim_arc->setScale(aim_size * size.width / width);
    aim_arc->setPosition(centre);
    aim_arc->setOpacity(100);
    aim_arc->setRotation(90);
    aim_arc->setVisible(false);
    addChild(aim_arc, -2);

    // As long as the sector's radius.
    aim_line = Sprite::create();
    // Read after the arc has been scaled, otherwise the line would get the length of the raw
    // picture.
    aim_line->setTextureRect(Rect(0, 0, 0.03f * size.width, aim_arc->getBoundingBox().size.height * 0.5f));
    // Anchored at its lower end, so the line starts at the figure's centre and swings around it.
    aim_line->setAnchorPoint(Vec2(0.5f, 0));
    aim_line->setPosition(centre);
    aim_line->setOpacity(150);
    aim_line->setVisible(false);
    aim_line->setRotation(90);
    addChild(aim_line, -1);
}

Vec2 MainObject::getGunGripWorldPosition() const {
    return weapon ? convertToWorldSpace(weapon->getPosition()) : convertToWorldSpace(Vec2());
}

Vec2 MainObject::getGunMuzzleWorldPosition() const {
    // Without a muzzle point the grip and the muzzle are the same point.
    if (!weapon || !weapon->muzzle_point) return getGunGripWorldPosition();
    return weapon->convertToWorldSpace(weapon->muzzle_point->getPosition());
}

void MainObject::reset_weapon() {
    shells_ejected = 0;
    if (!weapon) return;
    // Stops whatever the gun is doing, an unfinished aim included, so that two turns do not fight
    // over the rotation.
    weapon->stopAllActions();
    weapon->runAction(EaseInOut::create(RotateTo::create(0.25f, kRestRotation), 2.6f));
}

// ---- the trigger pull ----

void MainObject::shoot(bool perfect, std::function<void()> on_fired) {
    // Without a weapon the pull does nothing at all, and on_fired is not called either.
    if (!weapon) return;
    const SHOP_ITEM gun = weapon->item;
    const gun_handling handling = Shop::get_gun_handling(gun);

    switch (handling.fire_mode) {
    case GUN_FIRE_MODE::single:
        if (delegate) delegate->shoot(this, getGunGripWorldPosition(), getGunMuzzleWorldPosition());
        muzzleFlashEffect();
        if (on_fired) on_fired();
        break;
    case GUN_FIRE_MODE::special:
        // The delegate handles the whole shot here; unlike the other modes, no muzzle flash is
        // started.
        if (delegate) delegate->shootCustom(this, getGunGripWorldPosition(), getGunMuzzleWorldPosition(), gun);
        if (on_fired) on_fired();
        break;
    case GUN_FIRE_MODE::burst: {
        // Whole degrees: a gun at 47.8 fires its burst around 47 and is put back to 47 after each
        // bullet.
        const float base = std::trunc(weapon->getRotation());
        if (handling.shot_sound == GUN_SHOT_SOUND::once_per_pull) SoundDirector::playSound(weapon->figures.shot_sound);
        const int bullets = Shop::get_gun_bullets_shot(gun);
        const bool spread = handling.spread_floor != 0 || handling.spread_range_min != 0 ||
                            handling.spread_range_max != 0 || handling.true_bullet_spread != 0;
        // One bullet of the burst flies close to the aim, the others scatter.
        const int true_bullet = Random::intRange(0, bullets - 1);
        for (int i = 0; i < bullets; ++i) {
            float angle = base;
            if (spread) {
                int d;
                if (i == true_bullet) {
                    // With a base of 47 and a true_bullet_spread of 2, this bullet leaves between
                    // 45 and 49.
                    d = Random::intRange(0, handling.true_bullet_spread);
                } else {
                    // Two draws: the first picks the limit, the second the deviation up to it,
                    // which favours small deviations. With a floor of 3 and a limit drawn as 8, a
                    // base of 47 gives 39 to 44 or 50 to 55.
                    const int range = Random::intRange(handling.spread_range_min, handling.spread_range_max);
                    d = Random::intRange(handling.spread_floor, range);
                }
                if (Random::intRange(0, 1) == 1) d = -d;
                angle = base + static_cast<float>(d);
            }
            // The angles are fixed at the pull; only the firing waits. At an interval of 0.1,
            // bullet 0 has no delay and bullet 4 waits 0.4 s. Stopping the figure's actions
            // cancels the bullets still due.
            runAction(Sequence::create({DelayTime::create(static_cast<float>(i) * handling.burst_interval),
                                        CallFunc::create([this, angle, base] { fireBullet(angle, base); })}));
        }
        // Reports that the burst is scheduled, not that its bullets have left.
        if (on_fired) on_fired();
        break;
    }
    }
    // The time runs from the pull, not from the last bullet, so a burst needs a settle longer than
    // its last delay for the gun to hold still throughout. It runs on the figure because
    // reset_weapon stops the weapon's own actions.
    runAction(Sequence::create({DelayTime::create(handling.settle), CallFunc::create([this] { reset_weapon(); })}));
}

void MainObject::fireBullet(float rotation, float base) {
    // A burst's later bullets arrive here after a delay, when the gun may have been taken away.
    if (!weapon) return;
    // Turned before the positions are read, so the muzzle matches this bullet's angle, and turned
    // back afterwards so that the scatter does not add up over the burst.
    weapon->setRotation(rotation);
    if (delegate) delegate->shoot(this, getGunGripWorldPosition(), getGunMuzzleWorldPosition());
    weapon->setRotation(base);
    muzzleFlashEffect();
}

void MainObject::muzzleFlashEffect() {
    if (!weapon) return;
    const SHOP_ITEM gun = weapon->item;
    const GunEffects& effects = Weapon::get_effects(gun);
    const float gunWidth = weapon->getContentSize().width;
    const Vec2 place(weapon->getContentSize().width * flash_x, weapon->getContentSize().height * flash_y);

    if (muzzle_flash) {
        // The next bullet of a burst can come while the last flash still runs; it starts again
        // from nothing.
        muzzle_flash->stopAllActions();
        muzzle_flash->setScale(0);
        muzzle_flash->setOpacity(0);
        const float width = muzzle_flash->getContentSize().width;
        // flash_scale is a share of the gun's width: 0.5 on a gun 80 wide with a picture 160 wide
        // peaks at a scale of 0.25.
        const float peak = width > 0 ? effects.flash_scale * gunWidth / width : 0;
        muzzle_flash->runAction(Sequence::create(
            {EaseOut::create(Spawn::create({ScaleTo::create(kFlashTime, peak), FadeTo::create(kFlashTime, 255)}),
                             kFlashEase),
             Spawn::create({ScaleTo::create(0, 0), FadeTo::create(0, 0)})}));
    }

    if (effects.glow_scale <= 0) return;  // grows to nothing: not worth a node
    Sprite* glow = Sprite::create("shoot_effects/big_glow.png");
    if (!glow) return;
    glow->setPosition(muzzle_flash ? muzzle_flash->getPosition() : place);
    glow->setScale(0);
    glow->setColor(effects.glow_bullet_color ? weapon->figures.bullet_color : effects.glow_color);
    weapon->addChild(glow, 999);
    const float width = glow->getContentSize().width;
    const float end = width > 0 ? effects.glow_scale * gunWidth / width : 0;
    // Each shot has its own glow, which removes itself once faded, so those of quick shots may
    // overlap.
    glow->runAction(Sequence::create(
        {EaseOut::create(Spawn::create({ScaleTo::create(kGlowTime, end), FadeTo::create(kGlowTime, 0)}), kGlowEase),
         RemoveSelf::create()}));
}

// ---- shells ----

void MainObject::shellEffect() {
    if (!weapon || !getParent()) return;
    const GunEffects& effects = Weapon::get_effects(weapon->item);
    if (!effects.throws_shells) return;
    const int limit = weapon->figures.max_shells;
    // A limit of -1 means no limit. Otherwise the count runs until reset_weapon clears it, so a
    // limit of 1 lets a burst of three throw a single shell.
    if (limit != -1) {
        if (shells_ejected >= limit) return;
        ++shells_ejected;
    }

    Sprite* shell = Sprite::create("emty_bullet_shell.png");
    if (!shell) return;
    const Size size = getContentSize();
    shell->setColor(weapon->figures.shell_color);
    const float shellWidth = shell->getContentSize().width;
    if (shellWidth > 0) shell->setScale(0.2f * size.width / shellWidth);
    // The shell becomes the figure's sibling, so the grip is converted to the parent's space; from
    // then on it flies free of the figure's movement and mirroring.
    const Vec2 start = getParent()->convertToNodeSpace(convertToWorldSpace(weapon->getPosition()));
    shell->setPosition(start);
    shell->setRotation(getRotation() - 90);
    getParent()->addChild(shell, getLocalZOrder() + 1);

    // Shells fly out of the nearer side of the screen and fall below it.
    const Size visible = Director::getInstance()->getVisibleSize();
    const float u = Random::real01();
    const float u2 = Random::real01();
    const int spin = Random::intRange(250, 300);
    // Five to six figure widths: 250 to 300 points for a figure 50 wide.
    const float side = size.width * (5 + u);
    const Vec2 end(start.x > visible.width * 0.5f ? start.x + side : start.x - side, start.y - visible.height);
    // The arc peaks at 6 to 7.5 figure heights.
    const float height = size.height * 7.5f * (0.8f + 0.2f * u2);
    shell->runAction(
        Sequence::create({EaseInOut::create(JumpTo::create(1.15f, end, height, 1), 0.9f), RemoveSelf::create()}));
    // The spin has no end of its own; it stops when the jump's sequence removes the shell.
    shell->runAction(RepeatForever::create(RotateBy::create(0.3f, -static_cast<float>(spin))));
}
