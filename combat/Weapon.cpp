/*
 * Looks up how each gun is held and what its shots look like, then builds the gun's node from
 * that. Item numbers index the hold table directly and pick an effect class by range.
 * createWithSize only stores the item and hold size, so prepare has to follow to give the node its
 * picture, scale, figures and children. The anchor must be in place before prepare, which places
 * the muzzle point from it once. shootEffect then replays the kick on the child picture.
 */
#include "combat/Weapon.h"

#include <algorithm>
#include <iterator>

#include "engine/actions/Actions.h"

using namespace ve;

namespace {

// Rows are found by position, and get_hold does not read the item column, so a row put out of
// order would give its numbers to another gun.
struct HoldRow {
    int item;
    float height;
    Vec2 anchor;
    float flash_x;
};

// Row i is gun i + 1.
constexpr HoldRow kHold[] = {
    {1, 0.865f, {0.2f, 0.15f}, 0.25f},
    {2, 1.35f, {0.265f, 0.3f}, 0.2f},
    {3, 1.5f, {0.41f, 0.3f}, 0.3f},
    {4, 0.95f, {0.16f, 0.15f}, 0.25f},
    {5, 0.9f, {0.185f, 0.15f}, 0.25f},
    {6, 1.7f, {0.192f, 0.275f}, 0.125f},
    {7, 0.815f, {0.27f, 0.37f}, 0.25f},
    {8, 1.17f, {0.16f, 0.25f}, 0.25f},
    {9, 1.3f, {0.325f, 0.285f}, 0.25f},
    {10, 0.95f, {0.29f, 0.275f}, 0.29f},
    {11, 1.3f, {0.28f, 0.45f}, 0.28f},
    {12, 1.3f, {0.34f, 0.375f}, 0.34f},
    {13, 1.35f, {0.265f, 0.33f}, 0.265f},
    {14, 1.5f, {0.26f, 0.275f}, 0.26f},
    {15, 1.6f, {0.37f, 0.3f}, 0.37f},
    {16, 1.0f, {0.33f, 0.3f}, 0.33f},
    {17, 1.6f, {0.31f, 0.35f}, 0.295f},
    {18, 0.9f, {0.16f, 0.235f}, 0.16f},
    {19, 1.65f, {0.5f, 0.29f}, 0.5f},
    {20, 1.35f, {0.3f, 0.28f}, 0.3f},
    {21, 1.25f, {0.28f, 0.32f}, 0.28f},
    {22, 1.25f, {0.3f, 0.385f}, 0.3f},
    {23, 0.88f, {0.185f, 0.15f}, 0.185f},
    {24, 1.6f, {0.35f, 0.325f}, 0.35f},
    {25, 1.8f, {0.22f, 0.3f}, 0.22f},
    {26, 1.8f, {0.165f, 0.315f}, 0.165f},
    {27, 1.6f, {0.13f, 0.28f}, 0.13f},
    {28, 1.15f, {0.35f, 0.18f}, 0.35f},
    {29, 1.35f, {0.35f, 0.26f}, 0.35f},
    {30, 1.0f, {0.38f, 0.15f}, 0.38f},
    {31, 1.35f, {0.35f, 0.325f}, 0.35f},
    {32, 0.845f, {0.285f, 0.2f}, 0.285f},
    {33, 0.845f, {0.285f, 0.2f}, 0.285f},
    {34, 1.15f, {0.44f, 0.235f}, 0.44f},
    {35, 1.35f, {0.25f, 0.25f}, 0.25f},
    {36, 1.25f, {0.36f, 0.28f}, 0.36f},
    {37, 0.95f, {0.3f, 0.24f}, 0.3f},
    {38, 1.5f, {0.27f, 0.28f}, 0.27f},
    {39, 1.6f, {0.2f, 0.28f}, 0.2f},
    {40, 1.2f, {0.2f, 0.28f}, 0.2f},
    {41, 1.2f, {0.3f, 0.45f}, 0.3f},
    {42, 1.6f, {0.34f, 0.28f}, 0.34f},
    {43, 0.9f, {0.34f, 0.28f}, 0.34f},
    {44, 1.6f, {0.34f, 0.3f}, 0.34f},
    {45, 1.4f, {0.38f, 0.35f}, 0.38f},
    {46, 1.3f, {0.32f, 0.36f}, 0.32f},
    {47, 1.5f, {0.275f, 0.3f}, 0.275f},
    {48, 1.35f, {0.375f, 0.4f}, 0.375f},
    {49, 1.48f, {0.19f, 0.34f}, 0.19f},
    {50, 1.6f, {0.31f, 0.33f}, 0.31f},
    {51, 1.2f, {0.5f, 0.45f}, 0.5f},
    {52, 1.5f, {0.32f, 0.32f}, 0.32f},
    {53, 1.4f, {0.2f, 0.33f}, 0.2f},
    {54, 1.65f, {0.35f, 0.3f}, 0.35f},
    {55, 1.3f, {0.3f, 0.45f}, 0.3f},
    {56, 1.3f, {0.27f, 0.38f}, 0.27f},
    {57, 1.35f, {0.31f, 0.44f}, 0.31f},
    {58, 1.5f, {0.42f, 0.34f}, 0.42f},
    {59, 1.5f, {0.35f, 0.36f}, 0.35f},
    {60, 1.7f, {0.43f, 0.26f}, 0.43f},
    {61, 1.6f, {0.4f, 0.35f}, 0.4f},
    {62, 1.9f, {0.465f, 0.3f}, 0.465f},
    {63, 1.35f, {0.43f, 0.42f}, 0.43f},
    {64, 1.7f, {0.46f, 0.3f}, 0.46f},
    {65, 1.05f, {0.25f, 0.42f}, 0.25f},
    {66, 1.4f, {0.2f, 0.35f}, 0.2f},
    {67, 1.0f, {0.27f, 0.3f}, 0.27f},
    {68, 1.4f, {0.3f, 0.42f}, 0.3f},
    {69, 1.5f, {0.335f, 0.4f}, 0.335f},
    {70, 1.2f, {0.63f, 0.3f}, 0.63f},
    {71, 1.9f, {0.4f, 0.42f}, 0.4f},
    {72, 0.4f, {0.43f, 0.4f}, 0.43f},
};
// Stops the build when the number of rows and the last gun's number part ways; the order of the
// rows is not checked here.
static_assert(std::size(kHold) == SHOP_ITEM_LAST_GUN);

// The look of a pull differs only between these classes of guns.
enum class GunClass { ordinary, quiet, space, post_apocalyptic, launcher, shell_less };

// flash shown, flash scale, glow in bullet colour, glow colour, glow scale, shells
constexpr GunEffects kClassEffects[] = {
    /* ordinary */ {true, 2.5f, false, {255, 214, 90}, 5, true},
    /* quiet: the flash never shows */ {false, 2.5f, false, {255, 214, 90}, 5, true},
    /* space */ {false, 2.5f, true, {255, 255, 255}, 5, false},
    /* post-apocalyptic */ {true, 3, false, {0, 156, 255}, 6.5f, true},
    /* launcher: neither flash nor glow */ {false, 0, false, {255, 214, 90}, 0, false},
    /* shell-less */ {true, 2.5f, false, {255, 214, 90}, 5, false},
};

// Both ends are inclusive. Guns in the gaps, such as 66 between 64..65 and 67, come out as
// ordinary.
struct ClassRange {
    int first, last;
    GunClass gun_class;
};

// Searched in order; a gun in no range is ordinary.
constexpr ClassRange kClassRanges[] = {
    {4, 4, GunClass::quiet},
    {28, 36, GunClass::space},
    {37, 45, GunClass::post_apocalyptic},
    {64, 65, GunClass::launcher},
    {67, 67, GunClass::shell_less},
    {68, 69, GunClass::launcher},
    {71, 72, GunClass::launcher},
};

GunClass classOf(SHOP_ITEM item) {
    for (const ClassRange& range : kClassRanges)
        if (item >= range.first && item <= range.last) return range.gun_class;
    return GunClass::ordinary;
}

} // namespace

Weapon* Weapon::createWithSize(Size hold, SHOP_ITEM item) {
    auto* weapon = new Weapon();
    weapon->item = item;
    weapon->hold_size = hold;
    return finishCreate(weapon, weapon->init());
}

// Repeats the bounds of the space row in kClassRanges, so the two must change together.
bool Weapon::is_space_gun(SHOP_ITEM item) { return item >= 28 && item <= 36; }

bool Weapon::is_post_apocaliptyc_gun(SHOP_ITEM item) { return item >= 37 && item <= 45; }

WeaponHold Weapon::get_hold(SHOP_ITEM item) {
    // Has to come before the table is indexed: item 0 would ask for row -1. The default hold
    // leaves has_flash_x false.
    if (item < SHOP_ITEM_FIRST_GUN || item > SHOP_ITEM_LAST_GUN) return {};
    const HoldRow& row = kHold[item - 1];
    return {row.height, row.anchor, row.flash_x, true};
}

const GunEffects& Weapon::get_effects(SHOP_ITEM item) {
    // The enumerator's value is the row number, so kClassEffects must keep the order of GunClass.
    // Gun 65 is a launcher, value 4, and gets the fifth row, with glow scale 0.
    return kClassEffects[static_cast<int>(classOf(item))];
}

void Weapon::prepare() {
    const std::string picture = Shop::getItemImgPath(item);
    setTexture(picture);
    const Size size = getContentSize();
    // One factor for both axes, taken from the height, keeps the picture's proportions: a hold
    // height of 90 over a picture 300 high gives 0.3. The test avoids a division by zero.
    if (size.height > 0) setScale(hold_size.height / size.height);
    setOpacity(0);
    figures = Shop::get_gun_info(item);

    gun_sprite = Sprite::create(picture);
    if (!gun_sprite) gun_sprite = Sprite::create();  // a missing picture was logged by the cache
    gun_sprite->setPosition(size.width * 0.5f, size.height * 0.5f);
    addChild(gun_sprite);

    // Straight above the grip along the gun's own upward axis, as far above the
    // picture's middle as the grip is below it.
    muzzle_point = Node::create();
    // With the grip at 0.3 of a picture 100 high, the point lands at 70: both are 20 from the
    // middle. A later change of anchor does not move it.
    muzzle_point->setPosition(size.width * getAnchorPoint().x, size.height * (1 - getAnchorPoint().y));
    addChild(muzzle_point);
}

void Weapon::shootEffect() {
    if (!gun_sprite) return;
    // Without this, the old MoveTo and the new one would both steer the sprite. Position and angle
    // are then set outright, so quick shots do not add up.
    gun_sprite->stopActionByTag(kKickBackTag);
    const Size size = getContentSize();
    const Vec2 home(size.width * 0.5f, size.height * 0.5f);
    // Down the picture's own y axis, away from the muzzle. The recoil distance counts in picture
    // widths: 0.1 of a width of 200 is 20.
    gun_sprite->setPosition(home.x, home.y - size.width * figures.recoil_distance);
    gun_sprite->setRotation(figures.recoil_angle);
    // The turn ends halfway through the eased time; the second RotateTo has no angle left to cover
    // and fills the sequence up to the 0.25 s of the move.
    Action* kick = EaseOut::create(
        Spawn::create({MoveTo::create(0.25f, home),
                       Sequence::create({RotateTo::create(0.125f, 0), RotateTo::create(0.125f, 0)})}),
        2);
    kick->setTag(kKickBackTag);
    gun_sprite->runAction(kick);
}
