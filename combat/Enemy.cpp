/*
 * Builds an opponent from a torso and a head and gives it a gun, a body in the physics world and,
 * for an ordinary one, a bar of hearts. The kind decides the look, read from the boss catalogue,
 * and the gun, read from the table below. Creation only stores the world, the hit points and the
 * size; prepare has to follow, because it makes the parts that hits, hearts and return fire work
 * on. Before that a hit shows nothing and an aim request calls back at once.
 */
#include "combat/Enemy.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "core/BossCatalogue.h"
#include "combat/Weapon.h"
#include "core/Game.h"
#include "core/WorldIds.h"
#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "widgets/HeartsIndicator.h"

using namespace ve;

namespace {

// One is drawn per ordinary enemy; the draw's upper end follows the array's length, so adding a
// colour needs no other change.
const Color3B kTorsoColors[] = {{240, 42, 80}, {42, 254, 182}, {120, 56, 251}, {157, 251, 56}, {221, 88, 254}};

struct TypeGuns {
    int gun;
    std::initializer_list<int> types;
};

// Every type not listed carries gun 4.
const TypeGuns kTypeGuns[] = {
    {5, {10000, 10001, 20000, 20001, 20005, 20006, 20007, 20009, 20013, 20015, 20016, 20017, 20019, 20020, 20021,
         20022, 20024, 20026, 20029, 20031, 20033, 20034, 20036, 20042, 20044, 20045, 20048, 20056}},
    {16, {10002, 20011, 20038}},
    {1, {20002, 20004, 20008, 20018, 20023, 20039, 20040, 20051, 20052, 20055}},
    {3, {20010, 20028, 20041, 20047, 20053, 20058}},
    {4, {20003, 20012, 20025, 20030, 20035, 20049, 20059}},
    {17, {20027, 20032, 20043, 20046, 20054}},
    {18, {20037, 20050, 20057}},
    {32, {20014}},
};

} // namespace

Enemy* Enemy::createWithSize(b2World* world, Size size, int hp) {
    auto* enemy = new Enemy();
    enemy->world = world;
    enemy->hp = hp;
    Enemy* made = finishCreate(enemy, enemy->init());
    // The size is set only on an enemy that survived init, and prepare reads it to scale the
    // boxes, the hearts and the gun.
    if (made) made->setContentSize(size);
    return made;
}

bool Enemy::init() { return MainObject::init(); }

SHOP_ITEM Enemy::get_gun_of_type(ENEMY_TYPE type) {
    // Type 20014 is found in the last row and gets gun 32; type 2 is in no row and falls through
    // to 4.
    for (const TypeGuns& row : kTypeGuns)
        if (std::find(row.types.begin(), row.types.end(), static_cast<int>(type)) != row.types.end())
            return SHOP_ITEM(row.gun);
    return SHOP_ITEM(4);
}

void Enemy::prepare(ENEMY_TYPE type) {
    // Stored first, because refresh_gun at the end asks get_gun, which looks the gun up by this
    // field.
    enemy_type = type;
    const EnemyLook look = BossCatalogue::get_look(type);
    MainObject::prepare();

    const Size size = getContentSize();
    // Pictures keep their own colours; only the plain boxes are painted.
    const Color3B torsoColor =
        is_boss(type) ? Color3B(255, 255, 255) : kTorsoColors[Random::intRange(0, std::size(kTorsoColors) - 1)];
    Sprite* torso = makeBox(look.torso_picture, Size(look.torso.width * size.width, look.torso.height * size.height));
    torso->setColor(torsoColor);
    Sprite* head = makeBox(look.head_picture, Size(look.head.width * size.width, look.head.height * size.height));
    stackBoxes(torso, head, look.head_dx, 0, 0);
    setOpacity(0);  // only the boxes are seen
    // Has to follow stackBoxes: the fixtures are measured from the two sprites it stores and
    // places.
    createBoxesBody(collision::kEnemyTorso, collision::kEnemyMask, collision::kEnemyHead, collision::kEnemyMask);
    if (!is_boss(type)) {
        hearts_bar = HeartsIndicator::create();
        hearts_bar->setPosition(size.width * 0.5f, head->getPositionY() + 0.6f * size.height);
        hearts_bar->prepare(0.3f * size.height, hp);
        addChild(hearts_bar);
        hearts_bar->hide_indicator(false);
        refresh_hearts_bar();
    }
    refresh_gun();
}

void Enemy::refresh_hearts_bar() {
    if (!hearts_bar) return;
    if (hp > 0) {
        hearts_bar->set_current_hp(hp, true);
    } else {
        hearts_bar->setVisible(false);
    }
}

void Enemy::show_heart_bar(bool animated) {
    if (hearts_bar) hearts_bar->show_indicator(animated);
}

void Enemy::hide_heart_bar(bool animated) {
    if (hearts_bar) hearts_bar->hide_indicator(animated);
}

void Enemy::prepare_to_shoot(std::function<void()> done) {
    if (!weapon || !delegate) {
        if (done) done();
        return;
    }
    const float r = 90 - Game::pointPairToBearingDegrees(getGunGripWorldPosition(), delegate->getMainPlayerWorldPos());
    // With shoot_from_right the angle is mirrored: an r of 100 becomes a turn to 260.
    auto* aim = EaseInOut::create(RotateTo::create(0.3f, shoot_from_right ? 360 - r : r), 2.2f);
    // `done` lives inside the weapon's action, so a reset_weapon during the turn drops it
    // uncalled.
    weapon->runAction(Sequence::create({aim, CallFunc::create([done = std::move(done)] {
                                            if (done) done();
                                        })}));
}

void Enemy::setScaleX(float scaleX) {
    Node::setScaleX(scaleX);
    // The bar's own mirroring undoes the figure's. Taken from the figure's
    // sign rather than flipped, so mirroring twice or back leaves it readable.
    if (hearts_bar) hearts_bar->setScaleX(std::fabs(hearts_bar->getScaleX()) * (scaleX < 0 ? -1.0f : 1.0f));
}

void Enemy::enemy_hit_effect() {
    if (!torso_sprite || !head_sprite) return;
    // A second hit within the 0.3 s replaces the running flash instead of adding to it, and the
    // new one still ends at 255.
    torso_sprite->stopActionByTag(kHitFlashTag);
    head_sprite->stopActionByTag(kHitFlashTag);
    auto* flash = Sequence::create({EaseInOut::create(FadeTo::create(0.1f, 100), 2.2f),
                                    EaseInOut::create(FadeTo::create(0.2f, 255), 2.2f)});
    // An action drives one node at a time, so the head needs its own copy; both get the tag the
    // next hit searches for.
    Action* headFlash = flash->clone();
    flash->setTag(kHitFlashTag);
    headFlash->setTag(kHitFlashTag);
    torso_sprite->runAction(flash);
    head_sprite->runAction(headFlash);
}
