#pragma once
// The numbers the world's pieces find each other by: the collision categories
// and masks of every body, the node tags that say what a physics sprite is,
// the tags of the scene's fixed layers, and the depths of the gameplay layer.
// Defined once here so that code and tests agree on them.
#include <cstdint>

// Box2D filter bits. A pair collides when each one's mask holds the other's
// category.
namespace collision {
constexpr uint16_t kPlayerTorso = 0x0001;
constexpr uint16_t kEnemyTorso = 0x0002;
constexpr uint16_t kShot = 0x0004;
constexpr uint16_t kEnemyHead = 0x0008;
constexpr uint16_t kPlayerHead = 0x0010;
constexpr uint16_t kStairs = 0x0020;
constexpr uint16_t kLoosePart = 0x0040;
constexpr uint16_t kCoin = 0x0080;

// Both figures' boxes and the stairs: what shots and loose parts strike.
constexpr uint16_t kFiguresAndStairs = kPlayerTorso | kEnemyTorso | kEnemyHead | kPlayerHead | kStairs;
constexpr uint16_t kPlayerTorsoMask = kShot | kLoosePart | kCoin;
constexpr uint16_t kPlayerHeadMask = kShot | kCoin;
// The enemy's boxes are struck by shots only.
constexpr uint16_t kEnemyMask = kShot;
constexpr uint16_t kStairsMask = kShot | kLoosePart;
constexpr uint16_t kShotMask = kFiguresAndStairs;
constexpr uint16_t kLoosePartMask = kFiguresAndStairs;
// Dropped guns and armour rest on the stairs and touch nothing else.
constexpr uint16_t kDroppedItemMask = kStairs;
// Coins fall through everything onto the player, who picks them up.
constexpr uint16_t kCoinMask = kPlayerTorso | kPlayerHead;
} // namespace collision

// What a node is, as its tag says. Every physics sprite carries its kind.
namespace node_tag {
constexpr int kPlayer = 1;
constexpr int kEnemy = 2;
constexpr int kEnemyShot = 3;
constexpr int kPlayerShot = 4;
constexpr int kFlight = 5;
constexpr int kCoin = 6;
constexpr int kEnemySpecialShot = 7;
constexpr int kPlayerSpecialShot = 8;

// The main scene's layer, and the mission banner dropped over it.
constexpr int kMainLayer = 11247;
constexpr int kMissionBanner = 50;
} // namespace node_tag

// Depths on the gameplay layer, back to front.
namespace z_order {
constexpr int kDecoration = 100;         // on a flight, behind its steps
constexpr int kScoreLabel = 9999;
constexpr int kFirstFlight = 99999;      // each flight above lies one lower
constexpr int kDeadFigure = 100001;      // behind shots, coins and loose parts
constexpr int kShot = 1000000;
constexpr int kFigure = 1000010;
constexpr int kOnTopOfPlay = 1000100;    // loose parts, coins, dust, explosions, labels
constexpr int kMuzzleSmoke = 1000101;
constexpr int kMuzzleFlash = 1000102;
constexpr int kBlast = 99999999;         // above everything else on the layer
} // namespace z_order
