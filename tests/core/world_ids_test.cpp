// The world's shared numbers hold the values stored files, the shape file and
// every body rely on: code and tests use the names, this table pins the values.
#include <gtest/gtest.h>

#include "core/WorldIds.h"

namespace {

TEST(WorldIds, CollisionBitsAndMasksKeepTheirValues) {
    // The masks are sums of the single bits above them. The shot mask 0x003B is 0x20 + 0x10 + 0x08
    // + 0x02 + 0x01: stairs, both heads and both torsos. The player's head mask 0x0084 is coin and
    // shot, and the torso mask 0x00C4 adds the loose part bit 0x0040. Changing one bit therefore
    // means changing the masks that contain it.
    struct Case {
        const char* what;
        uint16_t value, expected;
    } cases[] = {
        {"player torso", collision::kPlayerTorso, 0x0001},   {"enemy torso", collision::kEnemyTorso, 0x0002},
        {"shot", collision::kShot, 0x0004},                  {"enemy head", collision::kEnemyHead, 0x0008},
        {"player head", collision::kPlayerHead, 0x0010},     {"stairs", collision::kStairs, 0x0020},
        {"loose part", collision::kLoosePart, 0x0040},       {"coin", collision::kCoin, 0x0080},
        {"player torso mask", collision::kPlayerTorsoMask, 0x00C4},
        {"player head mask", collision::kPlayerHeadMask, 0x0084},
        {"enemy mask", collision::kEnemyMask, 0x0004},       {"stairs mask", collision::kStairsMask, 0x0044},
        {"shot mask", collision::kShotMask, 0x003B},         {"loose part mask", collision::kLoosePartMask, 0x003B},
        {"dropped item mask", collision::kDroppedItemMask, 0x0020},
        {"coin mask", collision::kCoinMask, 0x0011},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value, c.expected) << c.what;
}

TEST(WorldIds, NodeKindsAndFixedTagsKeepTheirValues) {
    // The order of this list is part of the check: the entry at index i must equal i + 1, so the
    // kinds run from 1 to 8 without a gap. A kind inserted in the middle would shift those after
    // it.
    const int kinds[] = {node_tag::kPlayer,     node_tag::kEnemy, node_tag::kEnemyShot,         node_tag::kPlayerShot,
                         node_tag::kFlight,     node_tag::kCoin,  node_tag::kEnemySpecialShot, node_tag::kPlayerSpecialShot};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(kinds[i], i + 1) << "kind " << i + 1;
    EXPECT_EQ(node_tag::kMainLayer, 11247);
    EXPECT_EQ(node_tag::kMissionBanner, 50);
}

} // namespace
