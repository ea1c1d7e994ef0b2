#pragma once
// Shared by the hit-resolution tests: the gameplay layer with a short tower,
// the player on the first flight, an overlay for the labels, a delegate that
// records every report, and the sounds the recording output heard.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "combat/Enemy.h"
#include "combat/Player.h"
#include "combat/Shot.h"
#include "combat/Weapon.h"
#include "engine/scene/Layer.h"
#include "gameplay_fixture.h"
#include "physics/PhysicsUnits.h"

namespace hits_test {

using gameplay_test::kFrame;

struct Reports : GameplayDelegate {
    int gameover = 0, score_changed = 0, shooted = 0, shooted_head = 0, perfect_end = 0, shakes = 0;
    int coins_collected = 0, level_bar = 0, last_enemy = 0, boss_bar_refreshes = 0, boss_bar_hp = -1;

    void gameplay_gameover(bool) override { ++gameover; }
    void gameplay_score_did_changed() override { ++score_changed; }
    void gameplay_shooted_enemy(bool head) override {
        ++shooted;
        shooted_head += head;
    }
    void gameplay_perfect_shot_end() override { ++perfect_end; }
    void gameplay_shake_screen(int) override { ++shakes; }
    void gameplay_collect_coin() override { ++coins_collected; }
    void gameplay_update_level_bar() override { ++level_bar; }
    void gameplay_did_shoot_last_enemy() override { ++last_enemy; }
    void gameplay_refresh_boss_hearts_bar(int hp) override {
        ++boss_bar_refreshes;
        boss_bar_hp = hp;
    }
};

constexpr uint16_t kEnemyTorso = 0x0002, kEnemyHead = 0x0008, kPlayerTorso = 0x0001, kPlayerHead = 0x0010;

// The fixture of `sprite`'s body in `category`; the first one for 0.
inline b2Fixture* fixtureOf(SPPhysicsSprite* sprite, uint16_t category = 0) {
    for (b2Fixture* f = sprite->body->GetFixtureList(); f; f = f->GetNext())
        if (category == 0 || f->GetFilterData().categoryBits == category) return f;
    return nullptr;
}

inline int storedInt(const char* key) { return SPUserDefault::getInstance()->getIntegerForKey(key, 0); }

class HitsTest : public gameplay_test::GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        Game::getInstance()->setKilled_enemies_count_before_gameover(0);
        layer->setDelegate(&reports);
        overlay = ve::Layer::create();
        scene->addChild(overlay, 10);
        layer->overlay = overlay;
        layer->kills_required = 3;
        tower = buildTower(5);
        layer->add_player(tower[0]);
        ASSERT_NE(layer->player, nullptr);
        player = layer->player.get();
    }

    // Sounds played since the set-up or forget(), by name ("voices/x").
    static void forget() { velvo_test::forgetSounds(); }
    static std::vector<std::string> heard(const std::string& prefix = "") { return velvo_test::soundsHeard(prefix); }

    // The hidden enemy of `flight` brought into play, its body solid.
    Enemy* inPlay(Stairs* flight) {
        Enemy* enemy = flight->enemy;
        EXPECT_NE(enemy, nullptr);
        if (!enemy) return nullptr;
        enemy->setVisible(true);
        enemy->in_play = true;
        enemy->body->SetEnabled(true);
        flight->enemy_arriving = true;
        return enemy;
    }

    // An enemy of `type` (a boss by default) with `hp` hit points in play on
    // the landing of `flight`, replacing the flight's own enemy.
    Enemy* enemyOn(Stairs* flight, int hp, ENEMY_TYPE type = ENEMY_TYPE(20000)) {
        Enemy* boss = Enemy::createWithSize(layer->getWorld(), ve::Size(0.08f * wc(), 0.06f * hc()), hp);
        boss->setPosition(layer->convertToNodeSpace(flight->convertToWorldSpace(flight->enemy_finish_pos)));
        layer->addChild(boss, 1000010, 2);
        boss->delegate = layer;
        boss->prepare(type);
        boss->stairs = flight;
        boss->in_play = true;
        if (flight->enemy) flight->enemy->setVisible(false);
        flight->enemy = boss;
        flight->enemy_arriving = true;
        layer->enemies.push_back(boss);
        return boss;
    }

    // The player now holds `gun` (owned and selected).
    void hold(int gun) {
        ShopManager::getInstance()->set_item_purchase(SHOP_ITEM(gun));
        ShopManager::getInstance()->set_item_selected(SHOP_ITEM(gun));
        player->refresh_gun();
        ASSERT_EQ(player->weapon->item, SHOP_ITEM(gun));
    }

    // A bullet of `gun` tagged `tag` at `at` (layer space), made as the layer
    // makes shots but not listed or moving: for contacts handed to the hooks.
    Shot* bullet(int tag, int gun = 14, ve::Vec2 at = {100, 100}) {
        Shot* shot = Shot::create(layer->getWorld(), ve::Size(0.02f * wc(), 0.02f * wc()), SHOP_ITEM(gun));
        shot->setPosition(at);
        layer->addChild(shot, 1000000, tag);
        shot->prepare();
        return shot;
    }

    // A contact between the first fixture of `a` and the fixture of `b` in
    // `category`, at `at` (layer space).
    static SPPhysicsContact contactOf(SPPhysicsSprite* a, SPPhysicsSprite* b, uint16_t category, ve::Vec2 at) {
        SPPhysicsContact contact;
        contact.fixtureA = fixtureOf(a);
        contact.fixtureB = fixtureOf(b, category);
        contact.point = physics_units::toMetres(at);
        return contact;
    }
    void begin(SPPhysicsSprite* a, SPPhysicsSprite* b, uint16_t category = 0) {
        const SPPhysicsContact contact = contactOf(a, b, category, b->getPosition());
        layer->collisionContactDidBegin(a, b, ve::Vec2(contact.point.x, contact.point.y), contact);
    }
    void end(SPPhysicsSprite* a, SPPhysicsSprite* b) {
        const SPPhysicsContact contact = contactOf(a, b, 0, b->getPosition());
        layer->collisionContactDidEnd(a, b, ve::Vec2(contact.point.x, contact.point.y), contact);
    }
    // A player's bullet of the held gun striking `enemy` in the head or body.
    Shot* strike(Enemy* enemy, bool head) {
        Shot* shot = bullet(4, player->weapon->item, enemy->getPosition());
        begin(shot, enemy, head ? kEnemyHead : kEnemyTorso);
        return shot;
    }

    // World point of a figure's box centre.
    static ve::Vec2 worldOf(const ve::Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); }

    template <class T> int childrenOf() const {
        int n = 0;
        for (ve::Node* child : layer->getChildren()) n += dynamic_cast<T*>(child) != nullptr;
        return n;
    }

    Reports reports;
    ve::Layer* overlay = nullptr;  // held by the scene
    std::vector<Stairs*> tower;
    Player* player = nullptr;      // held by the layer
};

} // namespace hits_test
