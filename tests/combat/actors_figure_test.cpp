// The player's figure: boxes, body, armour, outfits and the aim indicator.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "combat_fixture.h"
#include "core/WorldIds.h"

using namespace combat_test;

namespace {

// Sprites of the figure's subtree that would show: visible all the way up,
// opacity above 0 and not the figure itself.
int shownSprites(ve::Node* node, ve::Node* figure) {
    // Returning 0 here cuts off the whole subtree, so a child of a hidden node adds nothing even
    // when its own visible flag is set.
    if (!node->isVisible()) return 0;
    int n = 0;
    // Opacity is judged node by node and does not stop the walk. The figure itself has opacity 0,
    // and so do its boxes under an outfit, yet the sprites below them still have to be counted.
    if (node != figure && dynamic_cast<ve::Sprite*>(node) && node->getOpacity() > 0) ++n;
    for (ve::Node* child : node->getChildren()) n += shownSprites(child, figure);
    return n;
}

// Compares pointers among the direct children; a grandchild does not count.
bool isChildOf(ve::Node* child, ve::Node* parent) {
    for (ve::Node* c : parent->getChildren())
        if (c == child) return true;
    return false;
}

} // namespace

TEST_F(CombatTest, PlayerIsTwoBoxesOnItsBottomEdgeWithABodyTrackingIt) {
    // The layer's world is passed because the second half of the test inspects the physics body.
    Player* player = makePlayer(SHOP_ITEM(4), layer->getWorld());
    const ve::Size size = player->getContentSize();
    EXPECT_EQ(player->getOpacity(), 0) << "only the boxes are seen";
    ASSERT_NE(player->torso_sprite, nullptr);
    ASSERT_NE(player->head_sprite, nullptr);
    EXPECT_EQ(player->torso_sprite->getContentSize(), ve::Size(0.65f * size.width, 0.5f * size.height));
    EXPECT_EQ(player->head_sprite->getContentSize(), ve::Size(0.8f * size.width, 0.45f * size.height));
    EXPECT_EQ(player->torso_sprite->getColor(), ve::Color3B(244, 203, 37));
    // The boxes stack without a gap: on a figure 48 high the torso spans 0 to 24 and the head 24
    // to 45.6, which leaves the top 5 percent free.
    EXPECT_FLOAT_EQ(player->torso_sprite->getBoundingBox().getMinY(), 0);
    EXPECT_FLOAT_EQ(player->head_sprite->getBoundingBox().getMinY(), player->torso_sprite->getBoundingBox().getMaxY());

    ASSERT_NE(player->body, nullptr);
    EXPECT_EQ(player->body->GetType(), b2_staticBody);
    EXPECT_TRUE(player->body_follows_sprite);
    struct Expected {
        uint16_t category, mask;
        float bottom, top;  // points above the figure's bottom edge
    };
    const Expected boxes[] = {{collision::kPlayerTorso, collision::kPlayerTorsoMask, 0, 0.5f * size.height},
                              {collision::kPlayerHead, collision::kPlayerHeadMask, 0.5f * size.height, 0.95f * size.height}};
    int i = 0;
    for (b2Fixture* f = player->body->GetFixtureList(); f; f = f->GetNext()) {
        const uint16_t category = f->GetFilterData().categoryBits;
        const Expected* e = nullptr;
        // Fixtures are matched by category, not by position, because Box2D puts each new fixture
        // at the front of the body's list and the order is therefore not that of creation.
        for (const Expected& box : boxes)
            if (box.category == category) e = &box;
        ASSERT_NE(e, nullptr) << "unexpected category " << category;
        EXPECT_EQ(f->GetFilterData().maskBits, e->mask);
        EXPECT_FALSE(f->IsSensor());
        ASSERT_EQ(f->GetType(), b2Shape::e_polygon);
        const auto* box = static_cast<const b2PolygonShape*>(f->GetShape());
        // The start values lie far outside the shape, so the first vertex replaces both.
        float low = 1e9f, high = -1e9f;
        for (int v = 0; v < box->m_count; ++v) {
            low = std::min(low, box->m_vertices[v].y);
            high = std::max(high, box->m_vertices[v].y);
        }
        // Body at the figure's centre: heights relative to it, in metres.
        EXPECT_NEAR(low * 32, e->bottom - 0.5f * size.height, 0.01f);
        // The factor 32 is points per metre. With a height of 48 the torso runs from -24 to 0
        // points around the centre, which is -0.75 to 0 m, and the head from 0 to 21.6 points,
        // which is 0 to 0.675 m.
        EXPECT_NEAR(high * 32, e->top - 0.5f * size.height, 0.01f);
        ++i;
    }
    // The loop checks just the fixtures it meets, so a missing one would go unnoticed without this
    // count.
    EXPECT_EQ(i, 2);
}

TEST_F(CombatTest, ArmourIsPutOnOnceAndTakenOff) {
    Player* player = makePlayer(SHOP_ITEM(4));
    player->enable_armor();
    ve::Sprite* helmet = player->head_armor_sprite;
    ve::Sprite* vest = player->torso_armor_sprite;
    ASSERT_NE(helmet, nullptr);
    ASSERT_NE(vest, nullptr);
    // Both counts are taken with the armour already on, so they include the helmet and the vest.
    // The second enable_armor must leave them as they are, and taking the armour off must lower
    // the head's count by one.
    const std::size_t headChildren = player->head_sprite->getChildrenCount();
    const std::size_t torsoChildren = player->torso_sprite->getChildrenCount();
    player->enable_armor();
    EXPECT_TRUE(player->armor);
    EXPECT_EQ(player->head_armor_sprite, helmet);
    EXPECT_EQ(player->torso_armor_sprite, vest);
    EXPECT_EQ(player->head_sprite->getChildrenCount(), headChildren) << "one helmet";
    EXPECT_EQ(player->torso_sprite->getChildrenCount(), torsoChildren) << "one vest";
    EXPECT_TRUE(isChildOf(helmet, player->head_sprite));
    EXPECT_TRUE(isChildOf(vest, player->torso_sprite));
    // 1.5 torso widths wide.
    EXPECT_NEAR(helmet->getBoundingBox().size.width, 1.5f * player->torso_sprite->getContentSize().width, 0.01f);

    // From here on the checks go through the player's fields. The locals helmet and vest point to
    // sprites that have left their parents and may no longer exist.
    player->disable_armor();
    EXPECT_FALSE(player->armor);
    EXPECT_EQ(player->head_armor_sprite, nullptr);
    EXPECT_EQ(player->torso_armor_sprite, nullptr);
    EXPECT_EQ(player->head_sprite->getChildrenCount(), headChildren - 1);
    player->disable_armor();  // nothing worn: only the flag
    EXPECT_FALSE(player->armor);
}

TEST_F(CombatTest, HelmetHidesTheOutfitHeadUntilArmourComesOff) {
    // The outfit has to be selected before makePlayer: the figure is expected to be dressed as
    // soon as it is built, with no refresh call in between.
    ShopManager::getInstance()->set_item_selected(SHOP_ITEM(10001));
    Player* player = makePlayer(SHOP_ITEM(4));
    ASSERT_NE(player->outfit_head_sprite, nullptr);
    EXPECT_EQ(player->outfit_head_sprite->getOpacity(), 255);
    player->enable_armor();
    // The helmet hides the outfit's head through opacity and leaves the sprite in place, so taking
    // the armour off can simply show it again.
    EXPECT_EQ(player->outfit_head_sprite->getOpacity(), 0);
    player->refresh_player_outfit(SHOP_ITEM(10002));  // re-dressing keeps the helmet's rule
    // The sprite is read from the player again because putting on another outfit may have replaced
    // it; a pointer kept from before the refresh could be stale.
    EXPECT_EQ(player->outfit_head_sprite->getOpacity(), 0);
    player->disable_armor();
    EXPECT_EQ(player->outfit_head_sprite->getOpacity(), 255);
}

TEST_F(CombatTest, OutfitsDressThePlayerAndThePlainOneUndresses) {
    Player* player = makePlayer(SHOP_ITEM(4));
    // The baseline is taken while no outfit is worn. A piece left behind by an undressing below
    // would raise the count above it.
    const int plain = shownSprites(player, player);
    EXPECT_EQ(player->outfit_head_sprite, nullptr);

    // The outfits go on the same player one after another, so each round also relies on the
    // previous one having undressed the figure completely.
    for (int outfit : {10001, 10039, 10062}) {
        SCOPED_TRACE("outfit " + std::to_string(outfit));
        player->refresh_player_outfit(SHOP_ITEM(outfit));
        ASSERT_NE(player->outfit_head_sprite, nullptr);
        ASSERT_NE(player->outfit_torso_sprite, nullptr);
        // The boxes stay in the tree at opacity 0 and still supply the measures that the outfit
        // pieces are compared with below.
        EXPECT_EQ(player->head_sprite->getOpacity(), 0);
        EXPECT_EQ(player->torso_sprite->getOpacity(), 0);
        const outfit_info* info = Shop::get_outfit_info(SHOP_ITEM(outfit));
        // The bounding box includes the sprite's scale, which the content size does not. The head
        // is fitted by width, using the outfit's own factor, and the torso by height.
        EXPECT_NEAR(player->outfit_head_sprite->getBoundingBox().size.width,
                    info->head_scale * player->head_sprite->getContentSize().width, 0.01f);
        EXPECT_NEAR(player->outfit_torso_sprite->getBoundingBox().size.height,
                    player->torso_sprite->getContentSize().height, 0.01f);
        EXPECT_FLOAT_EQ(player->outfit_torso_sprite->getBoundingBox().getMinY(), 0) << "stands in its box";

        // The first outfit stands for the plain figure: choosing it must remove both pieces, null
        // their pointers and bring the boxes back to full opacity.
        player->refresh_player_outfit(SHOP_ITEM_FIRST_OUTFIT);
        EXPECT_EQ(player->outfit_head_sprite, nullptr);
        EXPECT_EQ(player->outfit_torso_sprite, nullptr);
        EXPECT_EQ(player->head_sprite->getOpacity(), 255);
        EXPECT_EQ(player->torso_sprite->getOpacity(), 255);
        EXPECT_EQ(shownSprites(player, player), plain) << "only the boxes (and the gun) are seen";
        EXPECT_EQ(player->head_sprite->getChildrenCount(), 0u);
        EXPECT_EQ(player->torso_sprite->getChildrenCount(), 0u);
    }
    // The figure is undressed at this point, so this shows that such an item adds nothing. It says
    // nothing about an outfit that is already worn.
    player->refresh_player_outfit(SHOP_ITEM(4));  // not an outfit
    EXPECT_EQ(player->outfit_head_sprite, nullptr);
}

TEST_F(CombatTest, LitAndDarkFigure) {
    ShopManager::getInstance()->set_item_selected(SHOP_ITEM(10001));
    Player* player = makePlayer(SHOP_ITEM(4));
    // Whatever the name suggests, the effect checked here is on colour: false tints the visible
    // pieces to (30, 30, 30) and true brings their normal colour back.
    player->setAllOpacity(false);
    EXPECT_EQ(player->outfit_head_sprite->getColor(), ve::Color3B(30, 30, 30));
    EXPECT_EQ(player->outfit_torso_sprite->getColor(), ve::Color3B(30, 30, 30));
    EXPECT_EQ(player->torso_sprite->getColor(), ve::Color3B(244, 203, 37)) << "the hidden box keeps its colour";
    player->setAllOpacity(true);
    EXPECT_EQ(player->outfit_head_sprite->getColor(), ve::Color3B(255, 255, 255));
}

TEST_F(CombatTest, ThePlainFigureLitKeepsItsYellowTorso) {
    Player* player = makePlayer(SHOP_ITEM(4));  // outfit 10000: the plain boxes
    player->setAllOpacity(false);
    EXPECT_EQ(player->torso_sprite->getColor(), ve::Color3B(30, 30, 30));
    player->setAllOpacity(true);
    // Lighting must restore each box's own colour. Resetting every sprite to white would suit the
    // head but lose the yellow of the torso.
    EXPECT_EQ(player->torso_sprite->getColor(), ve::Color3B(244, 203, 37));
    EXPECT_EQ(player->head_sprite->getColor(), ve::Color3B(255, 255, 255));
}

TEST_F(CombatTest, AimSectorFillsWithTheGunsLift) {
    Player* player = makePlayer(SHOP_ITEM(2));
    ASSERT_NE(player->aim_arc, nullptr);
    ASSERT_NE(player->aim_line, nullptr);
    EXPECT_FALSE(player->aim_arc->isVisible());
    EXPECT_TRUE(player->aim_arc->isReverseDirection());
    EXPECT_EQ(player->aim_arc->getOpacity(), 100);
    // aim_size 3.5 figure widths across; the line is as long as the radius.
    EXPECT_NEAR(player->aim_arc->getBoundingBox().size.width, 3.5f * 36, 0.01f);
    EXPECT_NEAR(player->aim_line->getContentSize().height, 3.5f * 36 / 2, 0.01f);

    struct Case {
        float rotation;
        float percent;
    };
    // Setting the flag shows nothing by itself; the arc and the line follow it at the next
    // update_main_object, which is why each case below runs one.
    player->aim_shown = true;
    // The sector's share of a full circle is the gun's distance from the level 90 degrees: at 30
    // it is 60 / 360 = 16.6667 percent. The distance counts without its sign, so 100 gives 10 /
    // 360 = 2.7778 percent.
    for (const Case& c : {Case{90, 0}, Case{30, 16.6667f}, Case{60, 8.3333f}, Case{100, 2.7778f}}) {
        player->weapon->setRotation(c.rotation);
        player->update_main_object(kFrame);
        EXPECT_NEAR(player->aim_arc->getPercentage(), c.percent, 0.001f) << "at " << c.rotation;
        EXPECT_FLOAT_EQ(player->aim_line->getRotation(), c.rotation);
        EXPECT_TRUE(player->aim_arc->isVisible());
        EXPECT_TRUE(player->aim_line->isVisible());
    }
    player->aim_shown = false;
    // Hiding needs an update as well, since the flag is read there.
    player->update_main_object(kFrame);
    EXPECT_FALSE(player->aim_arc->isVisible());
    EXPECT_FALSE(player->aim_line->isVisible());
}

TEST_F(CombatTest, ChangingGunsRebuildsGunFlashAndAim) {
    Player* player = makePlayer(SHOP_ITEM(2));
    // refresh_gun takes no argument and picks up the shop's selection, so the new gun must be
    // selected first.
    ShopManager::getInstance()->set_item_selected(SHOP_ITEM(72));
    player->refresh_gun();
    ASSERT_NE(player->weapon, nullptr);
    EXPECT_EQ(player->weapon->item, 72);
    // Exactly one of each proves that the old gun and the old arc were taken away and not merely
    // covered by new ones.
    int weapons = 0, arcs = 0;
    for (ve::Node* child : player->getChildren()) {
        weapons += dynamic_cast<Weapon*>(child) != nullptr;
        arcs += dynamic_cast<ve::ProgressTimer*>(child) != nullptr;
    }
    EXPECT_EQ(weapons, 1);
    EXPECT_EQ(arcs, 1);
    // The flash must hang on the new gun; one still attached to the removed gun would be lost with
    // it.
    EXPECT_TRUE(isChildOf(player->muzzle_flash, player->weapon));
    EXPECT_FALSE(player->muzzle_flash->isVisible()) << "gun 72 never flashes";
    EXPECT_FLOAT_EQ(player->flash_x, 0.43f);
    // The content size ignores scale, so it is multiplied by the scale to get the height on
    // screen: 0.4 * 48 = 19.2 points.
    EXPECT_NEAR(player->weapon->getContentSize().height * player->weapon->getScale(), 0.4f * 48, 0.01f)
        << "gun 72 is held small";
}
