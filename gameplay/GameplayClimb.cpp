// How the actors change flights between two shots: the player's climb, the
// enemies' walk-ins and the boss's entrance, the wounded boss fleeing one
// flight up, the exit light and the level's end.
//
// Every timed step is an action on the figure that moves (or on the layer for
// the boss entrance's delays), so stopping a figure's actions cancels the rest
// of its move and a fixed-step director drives it all.
#include "gameplay/Gameplayb2d.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <box2d/b2_body.h>

#include "combat/BlackList.h"
#include "combat/Enemy.h"
#include "combat/Player.h"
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


constexpr const char* kFootSound = "foley_footsteps_feet_land_jump_ground_002";
constexpr const char* kLandingSound = "foley_footsteps_feet_land_jump_ground_001";
constexpr const char* kBossFootSound = "ev_foot_boss_2";
constexpr const char* kBossLandingSound = "ev_foot_boss_land";

// Heavy guns slow the player's climb: seconds of the walk to the staircase,
// by gun (each hop takes half as long).
struct ClimbPace {
    SHOP_ITEM gun;
    float seconds;
};
constexpr ClimbPace kClimbPaces[] = {{SHOP_ITEM(6), 0.35f}, {SHOP_ITEM(15), 0.325f}};
constexpr float kDefaultClimbSeconds = 0.3f;
// Approach to the foot of the staircase when the player leaves the level.
constexpr float kLeavingApproachSeconds = 0.55f;
constexpr float kEnemyApproachSeconds = 0.3f;
constexpr float kEnemyJumpSeconds = 0.15f;
constexpr float kClimbJumpHeights = 0.65f;  // figure heights per hop

constexpr MISSION kLevelsPlayedMission = MISSION(1);
constexpr MISSION kLevelReachedMissions[] = {MISSION(5), MISSION(6), MISSION(7)};

// Outfits whose companion flies along with the player's climbs.
constexpr SHOP_ITEM kTravellingCompanions[] = {SHOP_ITEM(10036), SHOP_ITEM(10038), SHOP_ITEM(10039),
                                               SHOP_ITEM(10040)};

// The companion of some outfits flies ahead to where the player will stand
// (`target`, layer space); out of a won level all but the force companion
// fly off to their end.
void followWithCompanion(Gameplayb2d* layer, bool level_done, ve::Vec2 target) {
    if (!layer->companion) return;
    const SHOP_ITEM outfit = selectedOutfit();
    if (std::find(std::begin(kTravellingCompanions), std::end(kTravellingCompanions), outfit) ==
        std::end(kTravellingCompanions))
        return;
    const bool last_flight = level_done && outfit != kForceOutfit;
    if (last_flight && outfit == kSkullsOutfit) layer->companion->clearTracks();
    layer->companion_travel(target, last_flight ? "trawel_death" : "trawel");
}

float climbSeconds(SHOP_ITEM gun) {
    for (const ClimbPace& pace : kClimbPaces)
        if (pace.gun == gun) return pace.seconds;
    return kDefaultClimbSeconds;
}

// A point of `flight`'s own space in the layer's space.
ve::Vec2 onLayer(const Gameplayb2d* layer, const Stairs* flight, ve::Vec2 local) {
    return layer->convertToNodeSpace(flight->convertToWorldSpace(local));
}

void makeSolid(Stairs* flight) {
    if (flight && flight->body) flight->body->SetEnabled(true);
}

// Turns a figure round. A template so that an enemy's own scale setter, which
// keeps its hearts readable, is the one called.
template <class Figure> void mirror(Figure* figure) {
    figure->setScaleX(-figure->getScaleX());
    figure->shoot_from_right = !figure->shoot_from_right;
}

// Room for the actions of one climb: two per step corner, the walk, the last
// jump and what the caller adds after them.
constexpr std::size_t kClimbRoom = 64;

// The list a climb is built in, emptied. A climb starts from an action's
// call-back in a frame that may make nothing else, so its list is reused.
std::vector<ve::FiniteTimeAction*>& climbList() {
    static thread_local std::vector<ve::FiniteTimeAction*> list = [] {
        std::vector<ve::FiniteTimeAction*> l;
        l.reserve(kClimbRoom);
        return l;
    }();
    list.clear();
    return list;
}

// The hops of a climb onto `target`, into `hops`: a walk to `start` in
// `approach` seconds, then one jump per step corner (bottom step first,
// landing last) and one to `finish`, each `hop` seconds and 0.65 figure
// heights high. Dust and `footSound` follow each corner; dust at
// `landingDust` and `landingSound` follow the last jump. Positions in layer
// space; corners are raised by half the figure's height, as `start` and
// `finish` already are.
void climbHops(std::vector<ve::FiniteTimeAction*>& hops, Gameplayb2d* layer, MainObject* figure, Stairs* target,
               ve::Vec2 start, ve::Vec2 finish, float approach, float hop, const char* footSound,
               ve::Vec2 landingDust, const char* landingSound) {
    const float half = figure->getContentSize().height * 0.5f;
    const float height = kClimbJumpHeights * figure->getContentSize().height;
    ve::RefPtr<Stairs> flight(target);
    hops.push_back(ve::MoveTo::create(approach, start));
    for (auto step = target->steps.rbegin(); step != target->steps.rend(); ++step) {
        const ve::Vec2 corner = onLayer(layer, target, step->corner);
        hops.push_back(ve::JumpTo::create(hop, corner + ve::Vec2(0, half), height, 1));
        hops.push_back(ve::CallFunc::create([layer, flight, corner, footSound] {
            layer->step_on_star_effect(corner, flight.get());
            SoundDirector::playSound(footSound);
        }));
    }
    hops.push_back(ve::JumpTo::create(hop, finish, height, 1));
    hops.push_back(ve::CallFunc::create([layer, flight, landingDust, landingSound] {
        layer->step_on_star_effect(landingDust, flight.get());
        SoundDirector::playSound(landingSound);
    }));
}

void runTagged(ve::Node* node, ve::Action* action, int tag) {
    action->setTag(tag);
    node->runAction(action);
}

// The boss's landing throws 5..10 drops of dust of its flight's colour up from
// its feet, each within 20 degrees of straight up.
void throwLandingDust(Gameplayb2d* layer, Enemy* boss, Stairs* flight) {
    const float wc = layer->area().width;
    const ve::Vec2 feet = boss->getPosition() - ve::Vec2(0, boss->getContentSize().height * 0.5f);
    const int drops = ve::Random::intRange(5, 10);
    for (int i = 0; i < drops; ++i) {
        const float side = wc * ve::Random::realRange(0.01f, 0.02f);
        BloodPart* drop = BloodPart::create(layer->getWorld(), ve::Size(side, side));
        if (!drop) return;
        drop->setFlight(flight);
        drop->setPosition(feet);
        layer->addChild(drop, z_order::kOnTopOfPlay);
        drop->prepare();
        drop->setColor(flight->color);
        layer->loose_parts.push_back(drop);
        const ve::Vec2 velocity = directionOf(ve::Random::realRange(-20.0f, 20.0f)) *
                                  (wc * ve::Random::realRange(0.05f, 0.1f));
        if (drop->body) drop->body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
    }
}

// The boss spins in from beside the play area behind a red light, lands on
// its flight and calls the player up towards it.
void bossEntrance(Gameplayb2d* layer, Enemy* boss, Stairs* flight, ve::Vec2 finish) {
    const ve::Size wc = layer->area();
    const float middle = layer->getContentSize().width * 0.5f;
    const float rise = wc.height * ve::Random::realRange(0.1f, 0.15f);
    const bool right = flight->mirrored;

    if (ve::Sprite* light = layer->teleport_light(right, finish.y + rise, Gameplayb2d::LightEase::in_out, 0.65f))
        light->setColor(ve::Color3B(255, 0, 0));
    SoundDirector::playSound("ev_boss_appear_spin");

    boss->setPosition(ve::Vec2(middle + (right ? 0.7f : -0.7f) * wc.width, boss->getPositionY()));
    auto* leap = ve::Spawn::create({ve::JumpTo::create(0.8f, finish, rise, 1),
                                    ve::RotateBy::create(0.7f, right ? -720.0f : 720.0f)});
    ve::RefPtr<Stairs> target(flight);
    auto* landing = ve::CallFunc::create([layer, boss, target] {
        SoundDirector::playSound("ev_boss_appear_land");
        target->reached = true;
        boss->setRotation(0);
        if (layer->delegate) layer->delegate->gameplay_shake_screen(2);
        vibrateIfAllowed(3);
        makeSolid(target.get());
        throwLandingDust(layer, boss, target.get());
        if (layer->player) layer->move_player_up(layer->player->stairs);
    });
    runTagged(boss, ve::Sequence::create({ve::EaseInOut::create(leap, 0.7f), landing}), Gameplayb2d::kWalkInActionTag);
}

// The level is won: progress, the next level's kills and a fresh boss, the
// better-gun ramp one level shorter; the host hears of it 1 s later (and
// records the win in the lose/win streak itself).
void closeLevel(Gameplayb2d* layer) {
    SPUserDefault* store = SPUserDefault::getInstance();
    Missions::increase_mission_target_completion(kLevelsPlayedMission, 1);
    const int next = Game::getLevelIndex() + 1;
    store->setIntegerForKey("level_reached", next);
    Game::generateLevelRequarement();
    Game::setBossPreviousHP(0);
    Game::setPreviousBoss(0);
    Game::setBeterGunIncreaser(std::max(0, store->getIntegerForKey("beterGunIncreaser", 0) - 1));
    for (MISSION mission : kLevelReachedMissions) Missions::set_mission_target_completion(mission, next + 1);
    layer->runAction(ve::Sequence::create({ve::DelayTime::create(1.0f), ve::CallFunc::create([layer] {
                                               if (layer->delegate) layer->delegate->gameplay_level_completed();
                                           })}));
}

} // namespace

// ---- creating the player -------------------------------------------------------

void Gameplayb2d::add_player(Stairs* flight) {
    if (!flight) return;
    const ve::Size wc = area();
    Player* made = Player::createWithSize(world, ve::Size(0.08f * wc.width, 0.06f * wc.height));
    if (!made) return;
    const float bottom = flight->getPositionY() - flight->getContentSize().height * 0.5f;
    made->setPosition(ve::Vec2(getContentSize().width * 0.5f, bottom + made->getContentSize().height * 0.5f));
    addChild(made, z_order::kFigure, node_tag::kPlayer);
    made->stairs = flight;
    made->shoot_from_right = true;
    made->delegate = this;
    made->prepare();
    made->setScaleX(-made->getScaleX());
    made->enable_armor();
    player = made;
}

// ---- creating the enemies ------------------------------------------------------

Enemy* Gameplayb2d::add_enemy(ve::Vec2 position, bool mirrored) {
    // A level has kills_required ordinary enemies, then its boss, then nobody.
    if (kills_required < enemies_created) return nullptr;

    static constexpr ENEMY_TYPE kEarlyKinds[] = {ENEMY_TYPE_ORDINARY_1, ENEMY_TYPE_ORDINARY_3};
    static constexpr ENEMY_TYPE kLaterKinds[] = {ENEMY_TYPE_ORDINARY_1, ENEMY_TYPE_ORDINARY_3, ENEMY_TYPE_ORDINARY_2};
    ENEMY_TYPE kind;
    if (enemies_created == kills_required) {
        // The level keeps its boss until it is completed, also across runs.
        int boss = static_cast<int>(SPUserDefault::getInstance()->getFloatForKey("previousBoss", 0));
        if (boss == 0) {
            boss = ShopManager::getInstance()->get_available_boss();
            Game::setPreviousBoss(boss);
        }
        kind = ENEMY_TYPE(boss);
    } else {
        kind = Game::getLevelIndex() > 3 ? kLaterKinds[ve::Random::intRange(0, 2)]
                                         : kEarlyKinds[ve::Random::intRange(0, 1)];
    }

    int hp = 1;
    if (Enemy::is_boss(kind)) {
        // A boss wounded in an earlier attempt at this level comes back as it was left.
        const float remaining = Game::getBossPreviousHP();
        if (remaining != 0) {
            hp = static_cast<int>(remaining);
        } else {
            hp = BlackList::get_boss_hp(kind);
            Game::setBossPreviousHP(hp);
        }
    }

    const ve::Size wc = area();
    Enemy* enemy = Enemy::createWithSize(world, ve::Size(0.08f * wc.width, 0.06f * wc.height), hp);
    if (!enemy) return nullptr;
    enemy->setPosition(ve::Vec2(position.x, position.y + enemy->getContentSize().height * 0.5f));
    addChild(enemy, z_order::kFigure, node_tag::kEnemy);
    enemy->delegate = this;
    enemy->prepare(kind);
    if (enemy->body) enemy->body->SetEnabled(false);
    if (mirrored) {
        enemy->setScaleX(-enemy->getScaleX());
        enemy->shoot_from_right = true;
    }
    enemies.push_back(enemy);
    ++enemies_created;
    return enemy;
}

// ---- the player's climb -----------------------------------------------------------

bool Gameplayb2d::move_player_up(Stairs* flight) {
    if (!player || game_over || player->getNumberOfRunningActionsByTag(kClimbActionTag) > 0) return false;
    Stairs* target = get_next_stairs(flight);
    if (!target) return false;

    const bool level_done = kills > kills_required;
    moving = true;
    player->stairs = target;
    const float half = player->getContentSize().height * 0.5f;
    const ve::Vec2 landing = convertToNodeSpace(target->get_player_finish_pos());
    const ve::Vec2 start = convertToNodeSpace(target->get_player_start_pos()) + ve::Vec2(0, half);
    const ve::Vec2 finish = landing + ve::Vec2(0, half);

    followWithCompanion(this, level_done, level_done ? ve::Vec2(getContentSize().width * 0.5f, landing.y) : landing);

    const float d = climbSeconds(player->get_gun());
    std::vector<ve::FiniteTimeAction*>& climb = climbList();
    climbHops(climb, this, player.get(), target, start, finish, level_done ? kLeavingApproachSeconds : d, d * 0.5f,
              kFootSound, landing, kLandingSound);
    ve::RefPtr<Stairs> arrived(target);
    if (level_done) {
        climb.push_back(ve::CallFunc::create([this] {
            // Only the first climb out of a won level closes it.
            if (level_finished) return;
            level_finished = true;
            closeLevel(this);
        }));
        climb.push_back(ve::MoveBy::create(1.5f, ve::Vec2((target->mirrored ? 0.5f : -0.5f) * area().width, 0)));
    } else {
        climb.push_back(ve::CallFunc::create([this, arrived] {
            // The force companion travels with the player and settles at its feet.
            if (companion && selectedOutfit() == kForceOutfit) {
                companion->setPosition(player->getPosition() - ve::Vec2(0, player->getContentSize().height * 0.5f));
                companion->clearTrack(kTravelTrack);
                companion_idle(true);
            }
            mirror(player.get());
            arrived->reached = true;
            player->aim_shown = true;
            aiming = true;
            moving = false;
            firing = false;
            makeSolid(get_next_stairs(arrived.get()));
        }));
    }
    runTagged(player.get(), ve::Sequence::create(climb), kClimbActionTag);
    return true;
}

// ---- enemies arriving -------------------------------------------------------------

void Gameplayb2d::move_enemy_to_finish_pos(Stairs* flight) {
    if (!flight || !flight->enemy) return;
    Enemy* enemy = flight->enemy;
    const ve::Vec2 finish =
        onLayer(this, flight, flight->enemy_finish_pos) + ve::Vec2(0, enemy->getContentSize().height * 0.5f);

    enemy->setVisible(true);
    flight->enemy_arriving = true;
    enemy->in_play = true;
    if (enemy->body) enemy->body->SetEnabled(true);

    if (Enemy::is_boss(enemy->enemy_type)) {
        // The hearts bar is announced first, then the boss appears.
        ve::RefPtr<Enemy> boss(enemy);
        ve::RefPtr<Stairs> target(flight);
        auto* announce = ve::CallFunc::create([this, boss] {
            boss_intro_shown = true;
            if (delegate) delegate->gameplay_enable_boss_hearts_bar(boss->hp, boss->enemy_type);
        });
        auto* appear = ve::CallFunc::create([this, boss, target, finish] {
            if (boss->getParent() && !boss->killed) bossEntrance(this, boss.get(), target.get(), finish);
        });
        runTagged(this,
                  ve::Sequence::create({ve::DelayTime::create(0.5f), announce, ve::DelayTime::create(0.5f), appear}),
                  kWalkInActionTag);
        return;
    }

    ve::FiniteTimeAction* walk = nullptr;
    switch (enemy->enemy_type) {
    case ENEMY_TYPE_ORDINARY_2: {
        auto* sway = ve::Sequence::create({ve::EaseInOut::create(ve::RotateTo::create(0.1f, 4.0f), 2.2f),
                                           ve::EaseInOut::create(ve::RotateTo::create(0.1f, -4.0f), 2.2f)});
        runTagged(enemy, ve::RepeatForever::create(sway), kWobbleActionTag);
        walk = ve::Sequence::create({ve::MoveTo::create(1.5f, finish), ve::CallFunc::create([enemy] {
                                         enemy->stopAllActions();
                                         enemy->setRotation(0);
                                     })});
        break;
    }
    case ENEMY_TYPE_ORDINARY_3:
        walk = ve::JumpTo::create(0.35f, finish, 0.6f * enemy->getContentSize().height, 1);
        break;
    default:  // kind 1 and anything unknown walk straight in
        walk = ve::MoveTo::create(0.5f, finish);
        break;
    }
    runTagged(enemy, walk, kWalkInActionTag);
}

// ---- a wounded enemy fleeing up -------------------------------------------------

bool Gameplayb2d::move_enemy_up(Enemy* enemy) {
    if (!enemy || enemy->moving_up || game_over) return false;
    Stairs* target = get_next_stairs(enemy->stairs);
    if (!target) return false;

    enemy->moving_up = true;
    enemy->stopAllActionsByTag(kWalkInActionTag);
    enemy->stopAllActionsByTag(kWobbleActionTag);
    enemy->setRotation(0);
    // The flight it leaves no longer has an enemy of its own.
    if (enemy->stairs && enemy->stairs->enemy == enemy) enemy->stairs->enemy = nullptr;
    enemy->stairs = target;
    target->enemy_arriving = true;

    const float half = enemy->getContentSize().height * 0.5f;
    const ve::Vec2 landing = convertToNodeSpace(target->get_player_finish_pos());
    const ve::Vec2 start = convertToNodeSpace(target->get_player_start_pos()) + ve::Vec2(0, half);
    const ve::Vec2 finish(onLayer(this, target, target->enemy_finish_pos).x, landing.y + half);
    const bool boss = Enemy::is_boss(enemy->enemy_type);

    std::vector<ve::FiniteTimeAction*>& climb = climbList();
    climbHops(climb, this, enemy, target, start, finish, kEnemyApproachSeconds, kEnemyJumpSeconds,
              boss ? kBossFootSound : kFootSound, landing, boss ? kBossLandingSound : kLandingSound);
    ve::RefPtr<Stairs> arrived(target);
    climb.push_back(ve::CallFunc::create([enemy, arrived] {
        mirror(enemy);
        arrived->reached = true;
        makeSolid(arrived.get());
        // An enemy still waiting hidden on that flight gives way to this one.
        if (arrived->enemy && arrived->enemy != enemy) arrived->enemy->setMust_be_deleted(true);
        arrived->enemy = enemy;
        enemy->hide_heart_bar(true);
        enemy->moving_up = false;
    }));
    runTagged(enemy, ve::Sequence::create(climb), kClimbActionTag);
    return true;
}

// ---- lights and dust ----------------------------------------------------------------

ve::Sprite* Gameplayb2d::teleport_light(bool right_side, float y, LightEase ease, float stay) {
    ve::Sprite* light = ve::Sprite::create("teleport_light_0.png");
    if (!light || light->getContentSize().height <= 0) return nullptr;
    const ve::Size wc = area();
    light->setScale(0.1f * wc.height / light->getContentSize().height);
    light->setAnchorPoint(ve::Vec2(1, 0.5f));
    const float width = light->getContentSize().width * light->getScaleX();
    const float middle = getContentSize().width * 0.5f;
    const float edge = right_side ? middle + wc.width * 0.5f : middle - wc.width * 0.5f;
    // Anchored at its right end, a light mirrored on the left side reaches
    // into the play area from the edge just as the right one does.
    if (!right_side) light->setScaleX(-light->getScaleX());
    light->setPosition(ve::Vec2(right_side ? edge + width : edge - width, y));
    addChild(light, (player ? player->getLocalZOrder() : z_order::kFigure) - 1);

    ve::ActionInterval* slide = ve::MoveTo::create(0.2f, ve::Vec2(edge, y));
    slide = ease == LightEase::in ? static_cast<ve::ActionInterval*>(ve::EaseIn::create(slide, 2.0f))
                                  : static_cast<ve::ActionInterval*>(ve::EaseInOut::create(slide, 2.0f));
    light->runAction(
        ve::Sequence::create({slide, ve::DelayTime::create(stay), ve::FadeOut::create(0.2f), ve::RemoveSelf::create()}));
    return light;
}

void Gameplayb2d::show_new_level_doors() {
    if (!player) return;
    Stairs* above = get_next_stairs(player->stairs);
    if (!above) return;
    const float y = convertToNodeSpace(above->get_player_finish_pos()).y;
    // The light is centred 0.51 of its own height above the landing.
    const float lightHeight = 0.1f * area().height;
    teleport_light(above->mirrored, y + 0.51f * lightHeight, LightEase::in, 3.0f);
    SoundDirector::playSound("voices/ev_door_open");
}

void Gameplayb2d::step_on_star_effect(ve::Vec2 position, Stairs* flight) {
    const float wc = area().width;
    const float w = getContentSize().width;
    const ve::Color3B colour = flight ? flight->color : ve::Color3B::white();
    const int puffs = ve::Random::intRange(2, 3);
    for (int i = 0; i < puffs; ++i) {
        ve::Sprite* puff = ve::Sprite::create("circle_0_small.png");
        if (!puff || puff->getContentSize().width <= 0) return;
        puff->setScale(wc * ve::Random::realRange(0.005f, 0.01f) / puff->getContentSize().width);
        puff->setPosition(position);
        puff->setColor(colour);
        addChild(puff, z_order::kOnTopOfPlay);

        const float angle = ve::Random::realRange(0.0f, 70.0f) * (ve::Random::intRange(0, 1) ? 1.0f : -1.0f);
        const ve::Vec2 to = position + directionOf(angle) * (w * ve::Random::realRange(0.05f, 0.125f));
        auto* drift = ve::EaseOut::create(ve::MoveTo::create(ve::Random::realRange(1.5f, 2.0f), to), 2.2f);
        auto* shrink = ve::EaseInOut::create(ve::ScaleTo::create(ve::Random::realRange(0.4f, 1.0f), 0.0f), 2.2f);
        puff->runAction(ve::Sequence::create({ve::Spawn::create({drift, shrink}), ve::RemoveSelf::create()}));
    }
}

void Gameplayb2d::gameplay_level_complete_coins_rain() {}
