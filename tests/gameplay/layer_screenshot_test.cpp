// A picture of a hand-built moment of play: three flights, the armed player
// on the lowest landing, an enemy on the next one, and a few bullets with
// trails in flight between them. Saved under the build folder
// ("gameplay_scene.png") for a person to look at; the test checks the
// figures' and flights' colours where they must be.
#include <gtest/gtest.h>

#include <memory>

#include "combat/Enemy.h"
#include "combat/Player.h"
#include "combat/Shot.h"
#include "combat/Weapon.h"
#include "engine/render/Screenshot.h"
#include "engine/render/SdlRenderer.h"
#include "gameplay_fixture.h"

namespace {

using gameplay_test::GameplayTest;
using gameplay_test::kScreenH;
using gameplay_test::kScreenW;

class Scene : public GameplayTest {
protected:
    // Stands `figure` on `flight`'s landing: feet on its top surface, at the
    // landing's middle (player) or its enemy finish point.
    void standOn(MainObject* figure, Stairs* flight, bool atEnemyPlace) {
        const ve::Vec2 feet = atEnemyPlace ? flight->convertToWorldSpace(flight->enemy_finish_pos)
                                           : flight->get_player_finish_pos();
        const ve::Vec2 local = layer->convertToNodeSpace(feet);
        figure->setPosition(ve::Vec2(local.x, local.y + figure->getContentSize().height / 2));
    }

    // A pixel of the picture at a layer point.
    ve::Color4B pixelAtLayer(const ve::SurfaceRenderer& surface, ve::Vec2 point) const {
        const ve::Vec2 w = layer->convertToWorldSpace(point);
        return surface.pixelAt(int(w.x), int(kScreenH) - 1 - int(w.y));
    }
};

bool near(ve::Color4B a, ve::Color3B b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

TEST_F(Scene, ThePlayerFacesAnEnemyAcrossFlyingBullets) {
    layer->kills_required = 3;
    const std::vector<Stairs*> tower = buildTower(3);

    // The player as the game dresses it: gun 14 draws trails.
    ShopManager::getInstance()->set_item_selected(SHOP_ITEM(14));
    Player* player = Player::createWithSize(layer->getWorld(), ve::Size(0.08f * wc(), 0.06f * hc()));
    layer->addChild(player, 1000010, 1);
    player->delegate = layer;
    player->shoot_from_right = false;
    player->prepare();
    standOn(player, tower[0], false);
    player->stairs = tower[0];
    layer->player = player;
    player->weapon->setRotation(78);  // aiming a little upwards

    Enemy* enemy = tower[1]->enemy;
    ASSERT_NE(enemy, nullptr);
    enemy->setVisible(true);
    standOn(enemy, tower[1], true);

    // Three bullets along the gun, a few frames apart.
    for (int shot = 0; shot < 3; ++shot) {
        layer->shoot(player, player->getGunGripWorldPosition(), player->getGunMuzzleWorldPosition());
        for (int i = 0; i < 6; ++i) {
            for (const auto& s : layer->player_shots) s->update_shot(gameplay_test::kFrame);
            layer->update(gameplay_test::kFrame);
            frames(1);
        }
    }
    for (Stairs* flight : tower) layer->shade_stairs_for_height(flight);

    auto surface = ve::SurfaceRenderer::create(int(kScreenW), int(kScreenH));
    ASSERT_TRUE(surface);
    director()->setClearColor(ve::Color4B(30, 30, 40, 255));
    const std::string path = std::string(VELVO_BINARY_DIR) + "/gameplay_scene.png";
    ASSERT_TRUE(ve::saveScreenshot(*surface, path));

    // The player's yellow torso and the enemy's boxes show on their landings.
    const ve::Vec2 torso = player->convertToWorldSpace(player->torso_sprite->getPosition());
    EXPECT_TRUE(near(surface->pixelAt(int(torso.x), int(kScreenH) - 1 - int(torso.y)), ve::Color3B(244, 203, 37), 40))
        << "player's torso";
    // The enemy holds its gun lowered in front of its torso: the torso is
    // probed where the gun does not hide it.
    const ve::Rect gun = enemy->weapon ? enemy->weapon->getNodeToWorldTransform().apply(
                                             ve::Rect(ve::Vec2(), enemy->weapon->getContentSize()))
                                       : ve::Rect();
    const ve::Size torsoSize = enemy->torso_sprite->getContentSize();
    ve::Vec2 enemyTorso;
    for (const ve::Vec2 fraction : {ve::Vec2(0.5f, 0.5f), ve::Vec2(0.5f, 0.85f), ve::Vec2(0.15f, 0.5f), ve::Vec2(0.85f, 0.5f)}) {
        enemyTorso = enemy->torso_sprite->convertToWorldSpace(
            ve::Vec2(fraction.x * torsoSize.width, fraction.y * torsoSize.height));
        if (!gun.containsPoint(enemyTorso)) break;
    }
    ASSERT_FALSE(gun.containsPoint(enemyTorso)) << "the gun hides the whole torso";
    const ve::Color4B enemyPixel = surface->pixelAt(int(enemyTorso.x), int(kScreenH) - 1 - int(enemyTorso.y));
    EXPECT_TRUE(near(enemyPixel, enemy->torso_sprite->getColor(), 40)) << "enemy's torso";

    // A flight's floor shows in its shade, below its landing.
    for (Stairs* flight : {tower[0], tower[1]}) {
        const ve::Vec2 inFloor = layer->convertToNodeSpace(flight->convertToWorldSpace(
            ve::Vec2(flight->getContentSize().width * 0.5f, -10)));
        EXPECT_TRUE(near(pixelAtLayer(*surface, inFloor), flight->floor_block->getColor(), 3)) << "floor block";
    }
    // The bullets are in the air between them.
    ASSERT_EQ(layer->player_shots.size(), 3u);
    for (const auto& shot : layer->player_shots) {
        EXPECT_GT(shot->getPositionY(), player->getPositionY() - player->getContentSize().height);
        EXPECT_NE(shot->tail, nullptr) << "gun 14 draws a trail";
    }
}

} // namespace
