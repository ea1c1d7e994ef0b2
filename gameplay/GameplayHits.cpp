// What a contact means: a bullet striking an enemy (damage, points, perhaps a
// kill with its coins, blood and falling gun), an enemy's bullet striking the
// player (armour lost, or the end of the run), a coin reaching the player, a
// bullet striking a flight, and a shot leaving the figure that fired it.
//
// Everything here runs in the physics layer's dispatch after the step, so it
// may change bodies and the scene graph but never destroys a body: whatever is
// done with is marked and retired by the frame loop.
#include "gameplay/Gameplayb2d.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

#include "app/SpaceDirector.h"
#include "combat/Enemy.h"
#include "combat/Player.h"
#include "combat/Shot.h"
#include "combat/Weapon.h"
#include "core/Game.h"
#include "core/SPUserDefault.h"
#include "core/ScreenLayout.h"
#include "core/Settings.h"
#include "core/SoundDirector.h"
#include "core/WorldIds.h"
#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "engine/skeleton/SkeletonNode.h"
#include "gameplay/DroppedArmor.h"
#include "gameplay/GameplayShared.h"
#include "gameplay/LooseParts.h"
#include "gameplay/Stairs.h"
#include "gameplay/WeaponDroped.h"
#include "physics/PhysicsUnits.h"
#include "platform/PlatformManager.h"
#include "progression/Missions.h"
#include "progression/ShopManager.h"

using namespace gameplay_shared;

namespace {

// Node tags of the physics sprites; a contact is sorted into these slots.
enum Kind : int {
    // Kinds start at 1 because Filed::file ignores tags of zero and below.
    kPlayer = 1,
    kEnemy = 2,
    kEnemyShot = 3,
    kPlayerShot = 4,
    kFlight = 5,
    kCoin = 6,
    kEnemySpecialShot = 7,
    kPlayerSpecialShot = 8,
    // Not a kind: it sizes the slot array and bounds the tag check in Filed::file, so a new kind
    // must go before it and raise it.
    kKindSlots = 9,
};


// Drawing order.

const ve::Color3B kHeadshotColour(244, 193, 79);
const ve::Color3B kArmourSplash(130, 224, 68);
const ve::Color3B kCharred(20, 20, 20);
constexpr const char* kLabelFont = "fonts/Triomphe-Bold-autoinstr.ttf";

// Each head hit on an enemy in play moves all three forward by one; the enemy need not die of it.
constexpr MISSION kHeadshotMissions[] = {MISSION(2), MISSION(3), MISSION(4)};
constexpr const char* kBossHitVoices[] = {"voices/ev_voice_hit_1", "voices/ev_voice_hit_2", "voices/ev_voice_hit_3"};

// Streaks with a voice of their own; any other streak below 30 has the plain
// head-shot voice, 30 and more the last one.
struct StreakVoice {
    int streak;
    const char* voice;
};
constexpr StreakVoice kStreakVoices[] = {
    {5, "voices/ev_voice_unstoppable"}, {10, "voices/ev_voice_godlike"}, {15, "voices/ev_voice_master"},
    {20, "voices/ev_voice_impossible"}, {25, "voices/ev_voice_monster"},
};
constexpr const char* kPlainHeadshotVoice = "voices/ev_headshot_2";
constexpr int kTopStreak = 30;
constexpr const char* kTopStreakVoice = "voices/ev_voice_like_a_boss";

// The explosions of the launcher guns 64..72 (index gun − 64).
struct Explosion {
    const char* family;  // animations family + "_a", "_b", "_c"
    float min_width, max_width;  // of Wc
    bool random_mirror;
    const char* sound;
};
// The order of the rows is the lookup: gun 66 reads row 66 − 64 = 2. The nine rows match the range
// isLauncherGun accepts, so the table and that range must change together.
constexpr Explosion kExplosions[] = {
    {"idle1", 0.3f, 0.4f, false, "ev_expl_cannon"},    {"idle3", 0.15f, 0.3f, true, "ev_expl_cyma40"},
    {"idle3", 0.15f, 0.3f, true, "ev_expl_gm94"},      {"idle3", 0.25f, 0.4f, true, "ev_expl_hk69"},
    {"idle3", 0.15f, 0.3f, true, "ev_expl_mgl"},       {"idle1", 0.185f, 0.25f, false, "ev_expl_mk2"},
    {"idle3", 0.15f, 0.3f, true, "ev_expl_mk13eglm"},  {"idle1", 0.185f, 0.25f, false, "ev_expl_rpg"},
    {"idle2", 0.15f, 0.2f, true, "ev_expl_grenade"},
};

// Outfits whose companion flies off when the player dies; the skulls drop
// their idle tracks first.
constexpr SHOP_ITEM kMourningCompanions[] = {SHOP_ITEM(10036), SHOP_ITEM(10038), SHOP_ITEM(10039), SHOP_ITEM(10040)};

// Also the bounds check for kExplosions, which shot_explode_effect indexes with gun − 64 and no
// further test.
bool isLauncherGun(SHOP_ITEM gun) { return gun >= 64 && gun <= 72; }


// The hit point of a contact, in the layer. A shot that has not yet left its
// shooter is still a sensor, and a sensor's contact has no manifold point:
// the shot's own place stands in for it.
ve::Vec2 hitPoint(const SPPhysicsContact& contact, const ve::Node* shot) {
    if (contact.point.x == 0 && contact.point.y == 0 && shot) return shot->getPosition();
    // The manifold point comes in physics units and has to be converted, while the shot's own
    // position above is already in points.
    return physics_units::toPoints(contact.point);
}

// A node's place in `layer`'s space.
ve::Vec2 inLayer(const ve::Node* layer, const ve::Node* node) {
    const ve::Node* parent = node->getParent();
    // A direct child already has its position in the layer's space. A part nested deeper, such as
    // one inside a figure, has to go through world space.
    if (!parent || parent == layer) return node->getPosition();
    return layer->convertToNodeSpace(parent->convertToWorldSpace(node->getPosition()));
}

// The shot has done its work: it stops at once, unseen, and the frame loop
// retires it.
void retireShot(Shot* shot, bool collided) {
    if (collided) shot->setColided_object(true);
    shot->setMust_be_deleted(true);
    // Filed::file drops a disabled body, so a bullet that touches head and torso in the same step
    // is resolved just once.
    if (shot->body) shot->body->SetEnabled(false);
    shot->setVisible(false);
    shot->stopAllActions();
}

// `figure` must not be null. Bosses have a blood colour of their own; other figures bleed in the
// colour of their torso, or white without a torso sprite.
ve::Color3B bloodColour(const MainObject* figure) {
    if (const auto* enemy = dynamic_cast<const Enemy*>(figure); enemy && Enemy::is_boss(enemy->enemy_type))
        return Game::get_boss_blood_color(enemy->enemy_type);
    return figure->torso_sprite ? figure->torso_sprite->getColor() : ve::Color3B::white();
}

// The gun the player holds; its damage decides every hit.
SHOP_ITEM heldGun(const Player* player) {
    return player && player->weapon ? player->weapon->item : SHOP_ITEM_NONE;
}

int hitDamage(SHOP_ITEM gun, bool head) { return Shop::get_gun_damage(gun) * (head ? 2 : 1); }
// Points grow with the level and double for the head: level index 4 gives 5 for the body and 10
// for the head.
int hitPoints(bool head) { return (Game::getLevelIndex() + 1) * (head ? 2 : 1); }

// Coins of a head-shot kill: one, and on a streak of exactly 2 a one-in-four
// chance of one or two instead. A body kill pays none.
int killCoins(bool head, int streak) {
    if (!head) return 0;
    int count = 1;
    // The second draw may still come out as one, so on a streak of 2 two coins fall in one case
    // out of eight.
    if (streak == 2 && ve::Random::intRange(1, 4) == 1) count = ve::Random::intRange(1, 2);
    return count;
}

// Below the top streak the match is exact: 10 has its own voice, 11 falls back to the plain one,
// and 30, 31 and so on share the last.
const char* streakVoice(int streak) {
    if (streak >= kTopStreak) return kTopStreakVoice;
    for (const StreakVoice& row : kStreakVoices)
        if (row.streak == streak) return row.voice;
    return kPlainHeadshotVoice;
}

// A label in the game's font, in the head-shot colour or white; `fontSize` in points.
ve::Label* makeLabel(const std::string& text, float fontSize, bool head) {
    ve::Label* label = ve::Label::createWithTTF(text, kLabelFont, fontSize);
    if (label) label->setColor(head ? kHeadshotColour : ve::Color3B::white());
    return label;
}

} // namespace

// ---- the physics layer's reports --------------------------------------------

void Gameplayb2d::collisionContactDidBegin(SPPhysicsSprite* a, SPPhysicsSprite* b, ve::Vec2 point,
                                           SPPhysicsContact contact) {
    collisionHandle(a, b, contact, true, false);
}

void Gameplayb2d::collisionContactDidEnd(SPPhysicsSprite* a, SPPhysicsSprite* b, ve::Vec2 point,
                                         SPPhysicsContact contact) {
    collisionHandle(a, b, contact, false, true);
}

namespace {

// The two sprites of a contact filed by kind. A sprite retired earlier in
// this dispatch (body inactive or marked) files nothing, so nothing is
// resolved twice.
struct Filed {
    SPPhysicsSprite* slot[kKindSlots] = {};

    void file(SPPhysicsSprite* sprite) {
        if (!sprite || !sprite->body || sprite->must_remove_body || !sprite->body->IsEnabled()) return;
        const int tag = sprite->getTag();
        // Two sprites of one kind share a slot and the later replaces the earlier, so such a
        // contact finds no partner and has no effect.
        if (tag > 0 && tag < kKindSlots) slot[tag] = sprite;
    }
    // Gives null for an empty slot and also when the tag and the class disagree, so callers test
    // the pointer and not just the tag.
    template <class T> T* as(Kind kind) const { return dynamic_cast<T*>(slot[kind]); }
    bool has(Kind kind) const { return slot[kind] != nullptr; }
};

// Every fixture of the shot becomes solid: it has left its shooter.
void makeSolid(SPPhysicsSprite* shot) {
    // A sensor overlaps without being pushed, which lets a bullet pass out of its own shooter
    // undisturbed. A body can carry several fixtures, and one left as a sensor would go on passing
    // through things.
    for (b2Fixture* fixture = shot->body->GetFixtureList(); fixture; fixture = fixture->GetNext())
        fixture->SetSensor(false);
}

// A shot and the figure that fires such shots.
struct LeavingPair {
    Kind shot, figure;
};
// Just the shooter's own side is listed: the end of a contact between an enemy's shot and the
// player does not make the shot solid.
constexpr LeavingPair kLeavingPairs[] = {
    {kPlayerShot, kPlayer}, {kEnemyShot, kEnemy}, {kPlayerSpecialShot, kPlayer}, {kEnemySpecialShot, kEnemy}};

} // namespace

// Both reports meet here. Making shots solid belongs to the end of a contact, damage and impacts
// to its beginning, and coins to either. Filing comes first, so the later steps see just sprites
// whose bodies are still in use.
void Gameplayb2d::collisionHandle(SPPhysicsSprite* a, SPPhysicsSprite* b, SPPhysicsContact contact, bool began,
                                  bool ended) {
    Filed filed;
    filed.file(a);
    filed.file(b);

    if (ended) {
        for (const LeavingPair& pair : kLeavingPairs)
            if (filed.has(pair.shot) && filed.has(pair.figure)) makeSolid(filed.slot[pair.shot]);
    }

    // A coin pays on either end of its contact with the player.
    if (filed.has(kCoin) && filed.has(kPlayer)) {
        if (Coin* coin = filed.as<Coin>(kCoin); coin && coin->getCan_give_coin()) {
            Game::addCoins(1);
            SoundDirector::playSound("ev_coin", false);
            if (delegate) delegate->gameplay_collect_coin();
            // This limits the payment to one coin: the end of the same contact finds the body
            // disabled and files no coin.
            coin->body->SetEnabled(false);
            coin->setMust_be_deleted(true);
            coin->stopAllActions();
        }
    }
    if (!began) return;

    Shot* playerSpecial = filed.as<Shot>(kPlayerSpecialShot);
    Shot* playerShot = filed.as<Shot>(kPlayerShot);
    Shot* enemyShot = filed.as<Shot>(kEnemyShot);
    Enemy* enemy = filed.as<Enemy>(kEnemy);
    Stairs* flight = filed.as<Stairs>(kFlight);

    if (playerSpecial && enemy) {
        // special_shot_struck retires its shot without the collided mark, so the hit is recorded
        // here directly.
        shot_hit = true;
        special_shot_struck(playerSpecial, nullptr, hitPoint(contact, playerSpecial));
    } else if (playerShot && enemy) {
        player_shot_struck_enemy(playerShot, enemy, hitPoint(contact, playerShot), contact);
    } else if (enemyShot && filed.has(kPlayer)) {
        enemy_shot_struck_player(enemyShot, filed.as<Player>(kPlayer), hitPoint(contact, enemyShot));
    } else if (flight && flight->enemy_arriving) {
        // A flight reacts just while its enemy_arriving flag is set; a bullet meeting another
        // flight is left alone here.
        if (playerSpecial) {
            special_shot_struck(playerSpecial, flight, hitPoint(contact, playerSpecial));
        } else if (Shot* shot = playerShot ? playerShot : enemyShot) {
            const ve::Vec2 at = hitPoint(contact, shot);
            // An enemy's bullet gets the stairs effect even when it carries a launcher gun's
            // number. The black passed for the player's launcher bullet has no influence, because
            // the explosion branch does not read the colour.
            if (playerShot && isLauncherGun(shot->getWeapon_type()))
                shot_explode_effect(at, false, ve::Color3B::black(), shot);
            else
                shot_to_stairs_explode_effect(shot, at, flight);
            shot->setMust_be_deleted(true);
            shot->stopAllActions();
            shot->setVisible(false);
            if (delegate) delegate->gameplay_shake_screen(1);
        }
    }
}

// ---- the rules of the pairs -------------------------------------------------

void Gameplayb2d::special_shot_struck(Shot* shot, Stairs* flight, ve::Vec2 at) {
    // A null flight means an enemy was struck, and the last argument passes that on. The effect
    // runs while the shot is still visible and its body enabled; retiring comes after.
    special_shot_effect(shot, flight, at, flight != nullptr);
    retireShot(shot, false);
}

// Resolves an ordinary bullet: retire it, take the damage, pay the points, then let the enemy flee
// or die. With a gun damage of 3 at level index 4, a head hit on an enemy with 5 hit points takes
// 6, leaves −1, pays 10 points and kills.
void Gameplayb2d::player_shot_struck_enemy(Shot* shot, Enemy* enemy, ve::Vec2 at, const SPPhysicsContact& contact) {
    if (delegate) delegate->gameplay_perfect_shot_end();
    // Either fixture of the contact may be the head, so both are looked at. The test is for
    // equality, so a head fixture must carry this category bit and no other.
    const bool head = contact.fixtureA->GetFilterData().categoryBits == collision::kEnemyHead ||
                      contact.fixtureB->GetFilterData().categoryBits == collision::kEnemyHead;
    if (head) shot->setHit_head(true);
    retireShot(shot, true);
    // From here on the trigger counts as a hit, even when the bullet is only
    // absorbed by an enemy not yet in play or already dying.
    if (!enemy->in_play || enemy->killed) return;

    SoundDirector::playSound(head ? "ev_hit_head" : "ev_hit_torso", false);
    const bool boss = Enemy::is_boss(enemy->enemy_type);
    shot_explode_effect(at, head, bloodColour(enemy), shot);

    // Damage follows the gun held at the moment of impact, while the look of the impact follows
    // the gun number stored in the bullet.
    const int damage = hitDamage(heldGun(player.get()), head);
    if (head)
        for (MISSION mission : kHeadshotMissions) Missions::increase_mission_target_completion(mission, 1);
    // The result is not clamped: 3 minus 4 leaves −1. That value also goes to the boss bar, and
    // anything at or below zero counts as a kill further down.
    enemy->setHp(enemy->getHp() - damage);
    if (boss) {
        if (delegate) delegate->gameplay_refresh_boss_hearts_bar(enemy->getHp());
    } else {
        enemy->refresh_hearts_bar();
    }

    const int points = hitPoints(head);
    add_info_label(points, head);
    // The total is raised before the delegate is told, so a delegate that reads the score in its
    // callback finds the new value.
    Score += points;
    if (delegate) {
        delegate->gameplay_score_did_changed();
        delegate->gameplay_shooted_enemy(head);
    }
    if (head) {
        if (delegate) delegate->gameplay_shake_screen(1);
        vibrateIfAllowed(3);
    }
    if (boss) {
        add_damage_label(damage, inLayer(this, enemy), head);
        if (delegate) delegate->gameplay_shake_screen(1);
    }

    if (enemy->getHp() > 0)
        enemy_survives_hit(enemy, boss);
    else
        enemy_killed(enemy, shot, head, boss);
}

// A surviving enemy is knocked back and then climbs to get away, while the player is sent after it
// a little later. Both steps carry tags so that a kill in between can stop them.
void Gameplayb2d::enemy_survives_hit(Enemy* enemy, bool boss) {
    enemy->enemy_hit_effect();
    // An enemy already climbing gets no push, since a second climb would start on top of the
    // running one. The player's follow-up and the blood below still happen.
    if (!enemy->moving_up) {
        if (boss) SoundDirector::playSound(kBossHitVoices[ve::Random::intRange(0, 2)], false);
        // Pushes an enemy on the right further right and one on the left further left: 35 points
        // in a container 1000 wide.
        const float push = (enemy->shoot_from_right ? 0.035f : -0.035f) * area().width;
        // The callback holds its own reference, so the enemy stays valid during the push. It still
        // checks `killed`, because a dead enemy must not start to climb.
        ve::RefPtr<Enemy> held(enemy);
        auto* knockBack = ve::Sequence::create({
            ve::EaseOut::create(ve::MoveBy::create(0.1f, ve::Vec2(push, 0)), 2.2f),
            ve::CallFunc::create([this, held] {
                if (!held->killed) move_enemy_up(held.get());
            }),
        });
        knockBack->setTag(kKnockBackActionTag);
        enemy->runAction(knockBack);
        enemy->show_heart_bar(true);
    }

    // The player follows the fleeing boss; a kill meanwhile cancels it.
    auto* follow = ve::Sequence::create({
        ve::DelayTime::create(0.4f),
        ve::CallFunc::create([this] {
            // The player and its flight are read when the delay is over, not when the bullet
            // struck, so a change in between is respected.
            if (player) move_player_up(player->stairs);
        }),
    });
    follow->setTag(kFollowUpClimbActionTag);
    runAction(follow);

    blood_on_stairs_explode_effect(inLayer(this, enemy), get_next_stairs(player ? player->stairs : nullptr), false,
                                   enemy);
}

// Settles a kill: streak, counters, coins, the body's fall, then what comes next. The streak has
// to be updated before the coins are counted, and the enemy's flight is read before kill_object
// lets go of it.
void Gameplayb2d::enemy_killed(Enemy* enemy, Shot* shot, bool head, bool boss) {
    // Against a boss the frame loop keeps the streak.
    if (!boss_fight) {
        // A body kill sets the streak back to zero, for which add_headshot_voice stays silent.
        headshot_streak = head ? headshot_streak + 1 : 0;
        add_headshot_voice();
    }
    // An earlier hit that the enemy survived may have left the player's follow-up waiting; without
    // this the player could climb once for it and once more for the kill.
    stopActionByTag(kFollowUpClimbActionTag);
    enemy->hide_heart_bar(true);

    SPUserDefault* store = SPUserDefault::getInstance();
    store->setIntegerForKey("killedEnemiesOverall", store->getIntegerForKey("killedEnemiesOverall", 0) + 1);
    ++kills;
    Game* game = Game::getInstance();
    game->setKilled_enemies_count_before_gameover(game->getKilled_enemies_count_before_gameover() + 1);
    Game::addKilledEnemiesWithGun(heldGun(player.get()), 1);
    if (delegate) delegate->gameplay_update_level_bar();

    Stairs* coinFlight = enemy->stairs;
    // The streak already includes this kill, so the second head-shot kill in a row arrives here as
    // 2.
    int coins = killCoins(head, headshot_streak);
    if (boss) {
        // Replaces the ordinary count, so a boss pays three to five coins even when killed by a
        // body hit. They are given the flight after the player's instead of the boss's own.
        coins = ve::Random::intRange(3, 5);
        coinFlight = get_next_stairs(player ? player->stairs : nullptr);
        ShopManager::getInstance()->set_enemy_defeated(enemy->enemy_type);
    }
    for (int i = 0; i < coins; ++i) drop_coins_from_enemy(enemy, coinFlight);

    // A climb still running would move the enemy against the fall that kill_object starts.
    enemy->stopActionByTag(kClimbActionTag);
    // Bullets of guns 28, 36 and 72 are the ones the special weapons release.
    const SHOP_ITEM gun = shot->getWeapon_type();
    if (gun == 28 || isLauncherGun(gun)) {
        if (enemy->torso_sprite) enemy->torso_sprite->setColor(kCharred);
        if (enemy->head_sprite) enemy->head_sprite->setColor(kCharred);
    } else if (gun == 36) {
        enemy->setVisible(false);
    }

    kill_object(enemy, head);
    // The reference keeps the enemy valid through the delay even if it leaves the scene first, and
    // the body is checked because it may be gone by then.
    ve::RefPtr<Enemy> dying(enemy);
    runAction(ve::Sequence::create({
        ve::DelayTime::create(0.2f),
        ve::CallFunc::create([dying] {
            if (dying->body) dying->body->SetEnabled(false);
        }),
    }));

    // Three outcomes are tried in this order: the boss is dead, the quota of kills is reached, or
    // the round goes on. With the quota reached the player is not sent up from here; otherwise the
    // next enemy is called just when move_player_up reports success.
    if (boss) {
        if (delegate) delegate->gameplay_did_shoot_last_enemy();
    } else if (kills >= kills_required) {
        bring_next_enemy = true;  // the boss walks in
        if (headshot_label) {
            // Stopping the animation alone would freeze the label at its present opacity, so it is
            // hidden as well.
            headshot_label->stopActionByTag(kLabelActionTag);
            headshot_label->setOpacity(0);
        }
    } else if (move_player_up(player ? player->stairs : nullptr)) {
        bring_next_enemy = true;
    }
    // The body stays enabled for another 0.2 seconds, and bullets can still strike it. This flag
    // makes player_shot_struck_enemy absorb them, so the kill is not counted twice.
    enemy->killed = true;
}

// Armour takes one hit and is lost; without it the hit ends the run. The bullet is retired first,
// so it is spent on either path.
void Gameplayb2d::enemy_shot_struck_player(Shot* shot, Player* target, ve::Vec2 at) {
    vibrateIfAllowed(2);
    retireShot(shot, true);
    if (!target) return;
    if (target->armor) {
        if (delegate) {
            delegate->gameplay_shake_screen(1);
            delegate->gameplay_shooted_enemy(true);
        }
        // The armour must be thrown before it is disabled, because drop_armor takes size, place
        // and turn from the sprites still worn.
        drop_armor(target, target->stairs);
        target->disable_armor();
        shot_explode_effect(at, true, kArmourSplash, shot);

        // The turn starts again, the sweep moving down.
        target->aim_shown = true;
        moving = firing = return_fire = enemy_firing = bring_next_enemy = level_finished = false;
        shot_hit = boss_head_hit = boss_head_counted = false;
        aiming = sweep_down = true;
        target->reset_weapon();
        return;
    }
    // A second pellet of the same volley finds the run already over.
    if (game_over) return;
    shot_explode_effect(at, false, target->torso_sprite ? target->torso_sprite->getColor() : ve::Color3B::white(),
                        shot);
    kill_object(target, false);
    gameover();
}

// ---- death ------------------------------------------------------------------

void Gameplayb2d::kill_object(MainObject* figure, bool head) {
    if (!figure) return;
    figure->on_object_kill();
    // A push still running would add its movement to the jump started below.
    figure->stopActionByTag(kKnockBackActionTag);

    const ve::Size wc = area();
    const float s = figure->shoot_from_right ? 1.0f : -1.0f;
    const ve::Vec2 at = figure->getPosition();
    ve::ActionInterval* jump;
    float spin;
    if (head) {
        // A head shot throws the figure far aside, a body hit drops it almost straight down. In a
        // container 1000 wide and 2000 high the first ends 500 aside and 800 lower, the second 150
        // aside and 2000 lower.
        jump = ve::EaseInOut::create(
            ve::JumpTo::create(0.8f, at + ve::Vec2(s * 0.5f * wc.width, -0.4f * wc.height),
                               wc.height * ve::Random::realRange(0.4f, 0.45f), 1),
            0.8f);
        spin = s * 100;
    } else {
        jump = ve::EaseInOut::create(
            ve::JumpTo::create(ve::Random::realRange(1.2f, 1.7f), at + ve::Vec2(s * 0.15f * wc.width, -wc.height),
                               wc.height * ve::Random::realRange(0.5f, 0.65f), 1),
            0.65f);
        spin = s * 60;
    }
    // The figure is marked for deletion when the jump is over, so the whole fall is seen before
    // the frame loop retires it.
    figure->runAction(ve::Sequence::create({jump, ve::CallFunc::create([figure] { figure->setMust_be_deleted(true); })}));
    // The turn is repeated every 0.1 seconds: 100 degrees for a head shot makes 1000 a second,
    // nearly three full turns.
    figure->runAction(ve::RepeatForever::create(ve::RotateBy::create(0.1f, spin)));

    if (figure->getTag() == kEnemy) {
        auto on = std::find_if(flights.begin(), flights.end(),
                               [figure](const ve::RefPtr<Stairs>& f) { return f->enemy == figure; });
        // Blood and the falling gun depend on a flight that still lists this enemy. The link is
        // cleared at the end of the block, so a second call would not throw them again.
        if (on != flights.end()) {
            figure->stopActionByTag(kWobbleActionTag);
            figure->stopActionByTag(kWalkInActionTag);
            blood_on_stairs_explode_effect(inLayer(this, figure), on->get(), head, figure);
            drop_weapon(figure, figure->stairs);
            figure->setLocalZOrder(z_order::kDeadFigure);
            (*on)->enemy = nullptr;
        }
    } else if (figure->getTag() == kPlayer) {
        drop_weapon(figure, figure->stairs);
        blood_on_stairs_explode_effect(inLayer(this, figure), figure->stairs, false, figure);
        const SHOP_ITEM outfit = ShopManager::getInstance()->get_item_selected(SHOP_ITEMS_CATEGORY_OUTFITS);
        // For the listed outfits the companion travels to the middle of the layer at the player's
        // height; with another outfit it is left as it is.
        if (companion && std::find(std::begin(kMourningCompanions), std::end(kMourningCompanions), outfit) !=
                             std::end(kMourningCompanions)) {
            if (outfit == kSkullsOutfit) companion->clearTracks();
            companion_travel(ve::Vec2(getContentSize().width / 2, inLayer(this, figure).y), "trawel_death");
        }
    }
}

// Throws small drops from `position`, more and larger ones for a head shot. `flight` may be null
// and then counts as not mirrored; the drops are kept in loose_parts.
void Gameplayb2d::blood_on_stairs_explode_effect(ve::Vec2 position, Stairs* flight, bool head, MainObject* figure) {
    if (!figure) return;
    const int drops = head ? ve::Random::intRange(20, 25) : ve::Random::intRange(7, 10);
    const ve::Color3B colour = bloodColour(figure);
    const float wc = area().width;
    for (int i = 0; i < drops; ++i) {
        const float d = wc * (head ? ve::Random::realRange(0.01f, 0.015f) : ve::Random::realRange(0.008f, 0.0125f));
        BloodPart* drop = BloodPart::create(world, ve::Size(d, d));
        // One failed creation gives up the remaining drops as well; those already thrown stay.
        if (!drop) return;
        drop->setFlight(flight);
        drop->setPosition(position);
        addChild(drop, z_order::kOnTopOfPlay);
        drop->prepare();
        drop->setColor(colour);
        loose_parts.push_back(drop);
        // The half circle of directions depends on the side the flight faces: 180 to 360 degrees
        // when mirrored, otherwise 0 to 180.
        const int degrees = flight && flight->mirrored ? ve::Random::intRange(180, 360) : ve::Random::intRange(0, 180);
        const ve::Vec2 velocity = directionOf(float(degrees)) * (wc * ve::Random::realRange(0.08f, 0.1f));
        if (drop->body) drop->body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
    }
}

// ---- labels and voices --------------------------------------------------------

void Gameplayb2d::add_info_label(int points, bool head) {
    if (!overlay) return;
    const ve::Size wc = area();
    const ve::Size screen = getContentSize();
    char text[16];
    std::snprintf(text, sizeof text, "+%i", points);
    ve::Label* label = makeLabel(text, 0.03f * wc.height, head);
    if (!label) return;
    label->setAnchorPoint(ve::Vec2(0, 0.5f));
    overlay->addChild(label, z_order::kScoreLabel);

    const float overlayHeight = overlay->getContentSize().height > 0 ? overlay->getContentSize().height : screen.height;
    // Starts from the left edge of the centred container: with a screen 1200 wide and a container
    // 1000 wide, 600 − 500 + 60 gives 160.
    const float x = screen.width / 2 - wc.width / 2 + 0.05f * screen.width;
    const float header = screen_layout::headerRowFraction(PlatformManager::isIphoneX()) * overlayHeight;
    // Labels still showing push the new one down. With a container 1000 high and two labels listed
    // it sits 100 + 50 below the header line. The label is listed after this, so it does not count
    // itself.
    const float y = header - 0.1f * wc.height - 0.025f * wc.height * float(score_labels.size());
    label->setPosition(ve::Vec2(x, y));
    score_labels.push_back(label);

    // The label may outlive this layer on the overlay; the removal keeps the
    // layer alive until it has run.
    ve::RefPtr<Gameplayb2d> self(this);
    // The removal comes at the end of the fade, 1.0 second into a movement of 1.5 before easing,
    // so the label goes before its rise is complete.
    auto* fade = ve::Sequence::create({ve::DelayTime::create(0.6f), ve::FadeTo::create(0.4f, 0),
                                       ve::CallFunc::create([self, label] { self->removeScoreLabel(label); })});
    auto* rise = ve::EaseInOut::create(ve::MoveBy::create(1.5f, ve::Vec2(0, 0.06f * wc.height)), 1.65f);
    auto* life = ve::EaseOut::create(ve::Spawn::create({fade, rise}), 2.2f);
    life->setTag(kLabelActionTag);
    label->runAction(life);
}

void Gameplayb2d::removeScoreLabel(ve::Label* label) {
    if (!label) return;
    // The list and the overlay may hold the last references. This one keeps the label alive until
    // both have let go, as the call comes from an action running on the label itself.
    ve::RefPtr<ve::Label> keep(label);
    auto listed = std::find_if(score_labels.begin(), score_labels.end(),
                               [label](const ve::RefPtr<ve::Label>& l) { return l.get() == label; });
    if (listed != score_labels.end()) score_labels.erase(listed);
    label->removeFromParent();
}

void Gameplayb2d::add_damage_label(int damage, ve::Vec2 position, bool head) {
    const float hc = area().height;
    char text[16];
    std::snprintf(text, sizeof text, "-%i", damage);
    ve::Label* label = makeLabel(text, (head ? 0.0165f : 0.0125f) * hc, head);
    if (!label) return;
    label->setOpacity(0);
    label->setPosition(position);
    addChild(label, z_order::kOnTopOfPlay);
    // The three parts of the fade, 0.15 + 0.4 + 0.3, add up to the 0.85 seconds of the growth and
    // the rise, so the number vanishes just as they end.
    auto* life = ve::Spawn::create({
        ve::ScaleTo::create(0.85f, 2.5f),
        ve::MoveBy::create(0.85f, ve::Vec2(0, (head ? 0.075f : 0.05f) * hc)),
        ve::Sequence::create({ve::FadeTo::create(0.15f, 255), ve::DelayTime::create(0.4f), ve::FadeTo::create(0.3f, 0)}),
    });
    label->runAction(ve::Sequence::create({ve::EaseOut::create(life, 2.0f), ve::RemoveSelf::create()}));
}

void Gameplayb2d::add_headshot_label(const std::string& text) {
    if (!overlay) return;
    const ve::Size wc = area();
    // One label is reused from kill to kill. It is built anew when there is none yet or when it
    // hangs on a different overlay.
    if (!headshot_label || headshot_label->getParent() != overlay) {
        ve::Label* label = makeLabel(text, 0.02f * wc.height, true);
        if (!label) return;
        // The old label goes after the new one exists, so a failed creation leaves it in place.
        if (headshot_label) headshot_label->removeFromParent();
        headshot_label = label;
        overlay->addChild(label, z_order::kOnTopOfPlay);
    }
    ve::Label* label = headshot_label.get();
    label->setString(text);
    // An earlier animation has to stop before opacity and scale are reset, or its fade and growth
    // would overwrite them.
    label->stopActionByTag(kLabelActionTag);
    const ve::Size screen = getContentSize();
    label->setPosition(ve::Vec2(screen.width / 2, screen.height / 2 + 0.3f * wc.height));
    label->setOpacity(255);
    label->setScale(1);
    // Holding for 0.5 and fading for 0.8 seconds match the 1.3 of the growth. The label then stays
    // on the overlay unseen, ready for the next call.
    auto* show = ve::Spawn::create({
        ve::Sequence::create({ve::DelayTime::create(0.5f), ve::FadeTo::create(0.8f, 0)}),
        ve::ScaleTo::create(1.3f, 2.25f),
    });
    auto* eased = ve::EaseOut::create(show, 2.2f);
    eased->setTag(kLabelActionTag);
    label->runAction(eased);
}

void Gameplayb2d::add_headshot_voice() {
    if (headshot_streak <= 0) return;
    SPUserDefault* store = SPUserDefault::getInstance();
    // The stored value is the best streak so far: it is written when this one is higher and is not
    // lowered by a shorter one.
    if (store->getIntegerForKey("headshots", 0) < headshot_streak) store->setIntegerForKey("headshots", headshot_streak);
    SoundDirector::playSound(streakVoice(headshot_streak), false);
    if (headshot_streak == 1) {
        add_headshot_label("HEADSHOT");
    } else {
        char text[32];
        std::snprintf(text, sizeof text, "HEADSHOT x%i", headshot_streak);
        add_headshot_label(text);
    }
}

// ---- splashes and explosions -----------------------------------------------------

void Gameplayb2d::shot_explode_effect(ve::Vec2 point, bool head, ve::Color3B colour, Shot* shot) {
    const float wc = area().width;
    const SHOP_ITEM gun = shot ? shot->getWeapon_type() : SHOP_ITEM_NONE;
    if (isLauncherGun(gun)) {
        const Explosion& kind = kExplosions[gun - 64];
        static constexpr const char* kVariants[] = {"_a", "_b", "_c"};
        const std::string animation = std::string(kind.family) + kVariants[ve::Random::intRange(0, 2)];
        const bool mirrored = kind.random_mirror && ve::Random::intRange(0, 1) == 1;
        const float width = ve::Random::realRange(kind.min_width, kind.max_width) * wc;
        // Played before the skeleton is fetched, so the explosion is heard even when its picture
        // cannot be made.
        SoundDirector::playSound(kind.sound, false);
        ve::SkeletonNode* blast = SpaceDirector::get_spine_skeleton_animation("spine/explosion/", "explosion", true, true);
        if (!blast) return;
        blast->clearTracks();
        blast->update(0);
        // The width is read after the tracks are cleared and the pose refreshed. The scale then
        // gives the drawn width: gun 64 in a container 1000 wide ends up between 300 and 400.
        const float own = blast->getBoundingBox().size.width;
        if (own > 0) blast->setScale(width / own);
        blast->setPosition(point);
        addChild(blast, z_order::kOnTopOfPlay);
        blast->setTimeScale(1);
        // Queued for the frame loop rather than removed here, since the listener is called from
        // the skeleton's own update.
        blast->setCompleteListener([this, blast, animation](int, const std::string& done, int) {
            if (done == animation) to_remove.push_back(blast);
        });
        blast->setAnimation(0, animation, false);
        // The flip comes after the sizing because it negates the scale already set. A shot from
        // the right that also draws the random mirror is flipped just once.
        if (shot->getShoot_from_right() || mirrored) blast->setScaleX(-blast->getScaleX());
        return;
    }

    ve::Sprite* splash = ve::Sprite::create("circle_big.png");
    if (!splash || splash->getContentSize().width <= 0) return;
    const float own = splash->getContentSize().width;
    // The scales are worked out from the picture's own width: for a picture 200 wide and a
    // container 1000 wide the splash starts at 0.1 and grows to 1.5 for the head or 0.75 for the
    // body.
    splash->setScale(0.02f * wc / own);
    splash->setPosition(point);
    splash->setColor(colour);
    addChild(splash, z_order::kOnTopOfPlay);
    auto* grow = ve::Spawn::create({ve::ScaleTo::create(0.35f, (head ? 0.3f : 0.15f) * wc / own), ve::FadeOut::create(0.35f)});
    splash->runAction(ve::Sequence::create({ve::EaseOut::create(grow, 2.65f), ve::RemoveSelf::create()}));
}

// ---- what kills throw ------------------------------------------------------------

void Gameplayb2d::drop_coins_from_enemy(MainObject* enemy, Stairs* flight) {
    if (!enemy) return;
    const float wc = area().width;
    // Coins spring from the gun's grip, or from the enemy's own place when it holds no weapon.
    const ve::Vec2 start = enemy->weapon ? convertToNodeSpace(enemy->getGunGripWorldPosition()) : inLayer(this, enemy);
    Coin* coin = Coin::create(world, ve::Size(0.04f * wc, 0.04f * wc));
    if (!coin) return;
    coin->setPosition(start);
    coin->prepare();
    // The kCoin tag is what Filed::file sorts by; without it the coin could touch the player and
    // not be recognised.
    addChild(coin, z_order::kOnTopOfPlay, kCoin);
    coin->setFlight(flight);
    coin->setCan_give_coin(true);
    coins.push_back(coin);

    // A mirrored enemy stands on the right and throws up and to the left.
    const ve::Vec2 u = directionOf(enemy->shoot_from_right ? ve::Random::realRange(300, 350) : ve::Random::realRange(10, 60));
    if (coin->body) {
        coin->body->SetLinearVelocity(
            b2Vec2(u.x * wc * ve::Random::realRange(0.02f, 0.04f), u.y * wc * ve::Random::realRange(0.04f, 0.07f)));
        coin->body->SetAngularVelocity(ve::Random::realRange(0.5f, 1.0f));
    }
    coin->runAction(ve::Sequence::create({
        ve::DelayTime::create(ve::Random::realRange(0.8f, 1.0f)),
        ve::CallFunc::create([this, coin] {
            // A coin collected before the delay is over, or one still falling when the run has
            // ended, must not set off towards the player.
            if (game_over || coin->getMust_be_deleted()) return;
            coin->setCan_fly_to_player(true);
            coin->body_follows_sprite = true;
        }),
    }));
}

namespace {

// A thrown piece's turn: mirrored figures show their parts the other way round.
float thrownRotation(const MainObject* actor, const ve::Node* part) {
    // Mirroring turns an angle round: a part at 30 degrees is thrown at 330.
    return actor->shoot_from_right ? 360 - part->getRotation() : part->getRotation();
}

// Sets the throw as well as the turn: `angle` is the direction in degrees, `speed` the length of
// the velocity.
void spin(ThrownObject* piece, float angle, float speed) {
    if (!piece->body) return;
    const ve::Vec2 velocity = directionOf(angle) * speed;
    piece->body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
    piece->body->SetAngularVelocity(ve::Random::realRange(0.5f, 1.0f));
}

} // namespace

void Gameplayb2d::drop_weapon(MainObject* actor, Stairs* flight) {
    if (!actor || !actor->weapon) return;
    Weapon* held = actor->weapon;
    // A mirrored weapon can have a negative scale, and a body needs a positive size: 100 wide at
    // scale −0.5 gives 50.
    const ve::Size size(held->getContentSize().width * std::fabs(held->getScaleX()),
                        held->getContentSize().height * std::fabs(held->getScaleY()));
    WeaponDroped* gun = WeaponDroped::create(world, size, held->item);
    if (!gun) return;
    // With the same anchor as the held weapon, placing the piece at the grip's position lays it
    // over the weapon it replaces.
    gun->setAnchorPoint(held->getAnchorPoint());
    gun->setRotation(thrownRotation(actor, held));
    gun->setPosition(convertToNodeSpace(actor->getGunGripWorldPosition()));
    gun->prepare();
    addChild(gun, z_order::kOnTopOfPlay);
    gun->setFlight(flight);
    thrown_pieces.push_back(gun);
    const float angle = actor->shoot_from_right ? ve::Random::realRange(200, 300) : ve::Random::realRange(30, 160);
    spin(gun, angle, area().width * ve::Random::realRange(0.045f, 0.06f));
    // The held weapon is hidden rather than removed, so the actor's pointer to it stays usable.
    held->setVisible(false);
}

void Gameplayb2d::drop_armor(MainObject* actor, Stairs* flight) {
    if (!actor) return;
    SoundDirector::playSound("ev_armor_hit", false);
    struct Piece {
        ARMOR_TYPE kind;
        ve::Sprite* worn;
        float lo, hi, mirrored_lo, mirrored_hi;  // throw angles, degrees
    };
    // The helmet goes one way, the vest the other.
    const Piece pieces[] = {
        {ARMOR_TYPE_HEAD, actor->head_armor_sprite, 20, 70, 290, 340},
        {ARMOR_TYPE_BODY, actor->torso_armor_sprite, 270, 360, 45, 90},
    };
    const float wc = area().width;
    for (const Piece& piece : pieces) {
        // Helmet and vest are handled separately: a missing or failed piece is skipped and the
        // other is still thrown.
        if (!piece.worn) continue;
        // The bounding box gives the size as worn, scale included, so the thrown piece matches
        // what was on the figure.
        DroppedArmor* armour = DroppedArmor::create(world, piece.worn->getBoundingBox().size, piece.kind);
        if (!armour) continue;
        armour->setRotation(thrownRotation(actor, piece.worn));
        armour->setPosition(inLayer(this, piece.worn));
        armour->prepare();
        addChild(armour, z_order::kOnTopOfPlay);
        armour->setFlight(flight);
        thrown_pieces.push_back(armour);
        const float angle = actor->shoot_from_right ? ve::Random::realRange(piece.mirrored_lo, piece.mirrored_hi)
                                                    : ve::Random::realRange(piece.lo, piece.hi);
        spin(armour, angle, wc * ve::Random::realRange(0.04f, 0.055f));
    }
}
