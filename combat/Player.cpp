/*
 * Builds the player's figure in two stages, creation and then prepare(), and keeps its boxes,
 * outfit pictures, armour and aim indicator in step. Outfit pictures and armour pieces hang as
 * children on the torso and head boxes, so dressing does nothing until prepare() has stacked those
 * boxes. The sprite pointers double as state: null means not worn, and outfit and armour code read
 * each other's pointers to decide whether the head picture shows. Gun and outfit come from the
 * shop's current selection each time they are needed, while the aim indicator follows the gun's
 * rotation on every update.
 */
#include "combat/Player.h"

#include <cmath>

#include "combat/Weapon.h"
#include "core/WorldIds.h"
#include "progression/ShopManager.h"

using namespace ve;

namespace {

const Color3B kTorsoColor(244, 203, 37);
const Color3B kDark(30, 30, 30);

// Gives `sprite` (made on first use as a child of `box` at z-order 2) the
// picture; false when the picture is missing.
bool wearPicture(Sprite*& sprite, Sprite* box, const std::string& picture) {
    if (!sprite) {
        sprite = Sprite::create(picture);
        if (!sprite) return false;
        box->addChild(sprite, 2);
        return true;
    }
    return sprite->setTexture(picture);
}

// Takes the pointer by reference to null it, because the parent box owns the sprite and removal
// may free it.
void takeOff(Sprite*& sprite) {
    if (sprite) sprite->removeFromParent();
    sprite = nullptr;
}

} // namespace

Player* Player::createWithSize(b2World* world, Size size) {
    auto* player = new Player();
    player->world = world;
    Player* made = finishCreate(player, player->init());
    // prepare() derives every box from this size, so it must be called after this returns.
    if (made) made->setContentSize(size);
    return made;
}

bool Player::init() { return MainObject::init(); }

void Player::prepare() {
    MainObject::prepare();
    const Size size = getContentSize();
    // A figure of 100 by 200 points gets a torso of 65 by 100 and a head of 80 by 90.
    Sprite* torso = makeBox("", Size(0.65f * size.width, 0.5f * size.height));
    torso->setColor(kTorsoColor);
    Sprite* head = makeBox("", Size(0.8f * size.width, 0.45f * size.height));
    stackBoxes(torso, head, 0, 1, 2);
    setOpacity(0);  // only the boxes are seen
    createBoxesBody(collision::kPlayerTorso, collision::kPlayerTorsoMask, collision::kPlayerHead, collision::kPlayerHeadMask);
    refresh_gun();
    // Comes after stackBoxes, since dressing returns early while the boxes are null.
    refresh_player_outfit(ShopManager::getInstance()->get_item_selected(SHOP_ITEMS_CATEGORY_OUTFITS));
}

SHOP_ITEM Player::get_gun() { return ShopManager::getInstance()->get_item_selected(SHOP_ITEMS_CATEGORY_GUNS); }

void Player::on_object_kill() {
    stopAllActions();  // bullets of a burst not yet fired never leave
    // Only the flag changes here; the line and arc disappear at the next update_main_object.
    aim_shown = false;
    reset_weapon();
}

void Player::update_main_object(float dt) {
    if (!aim_arc || !weapon) return;
    const float rotation = weapon->getRotation();
    if (aim_line) {
        aim_line->setRotation(rotation);
        aim_line->setVisible(aim_shown);
    }
    aim_arc->setVisible(aim_shown);
    // The gun rests at 90°, so the sector shows the turn away from rest: at 45° it fills 45 / 360,
    // or 12.5 percent.
    aim_arc->setPercentage(std::fabs(rotation - 90) / 360 * 100);
}

// ---- dressing ----

void Player::refresh_player_outfit(SHOP_ITEM outfit) {
    if (!torso_sprite || !head_sprite) return;
    if (outfit == SHOP_ITEM_FIRST_OUTFIT) {
        torso_sprite->setOpacity(255);
        head_sprite->setOpacity(255);
        takeOff(outfit_head_sprite);
        takeOff(outfit_torso_sprite);
        return;
    }
    const outfit_info* info = Shop::get_outfit_info(outfit);
    if (!info) return;

    const Size headSize = head_sprite->getContentSize();
    if (wearPicture(outfit_head_sprite, head_sprite, Shop::getOutfitHeadImgPath(outfit))) {
        const float width = outfit_head_sprite->getContentSize().width;
        // Recomputed on every call because a swapped picture may differ in size. With a box 80
        // wide, a picture 160 wide and head_scale 1.2, the scale is 0.6 and the picture shows 96
        // wide.
        if (width > 0) outfit_head_sprite->setScale(info->head_scale * headSize.width / width);
        const float shownHeight = outfit_head_sprite->getContentSize().height * outfit_head_sprite->getScaleY();
        // The sideways offset counts in box widths, the vertical one in shown picture heights; a
        // head_dy of 0 stands the picture on the box's bottom edge.
        outfit_head_sprite->setPosition((0.5f + info->head_dx) * headSize.width, (0.5f + info->head_dy) * shownHeight);
        outfit_head_sprite->setOpacity(head_armor_sprite ? 0 : 255);  // the helmet replaces it
        // Hidden only once its picture is in place, so a missing picture leaves the plain box
        // visible.
        head_sprite->setOpacity(0);
    }

    const Size torsoSize = torso_sprite->getContentSize();
    if (wearPicture(outfit_torso_sprite, torso_sprite, Shop::getOutfitTorsoImgPath(outfit))) {
        const float height = outfit_torso_sprite->getContentSize().height;
        // Fitted by height, unlike the head, so the picture's width may differ from the box's.
        if (height > 0) outfit_torso_sprite->setScale(torsoSize.height / height);
        const float shownHeight = outfit_torso_sprite->getContentSize().height * outfit_torso_sprite->getScaleY();
        outfit_torso_sprite->setPosition((0.5f + info->torso_dx) * torsoSize.width, 0.5f * shownHeight);
        torso_sprite->setOpacity(0);
    }
}

// Changes colours only; opacity stays as dressing and armour left it. Each part tints its outfit
// picture if there is one, otherwise its box.
void Player::setAllOpacity(bool lit) {
    // Lit, each shown part takes its own colours back: a picture white, the
    // plain torso box its yellow.
    const Color3B torsoLit = outfit_torso_sprite ? Color3B(255, 255, 255) : kTorsoColor;
    if (Sprite* torso = outfit_torso_sprite ? outfit_torso_sprite : torso_sprite) torso->setColor(lit ? torsoLit : kDark);
    if (Sprite* head = outfit_head_sprite ? outfit_head_sprite : head_sprite)
        head->setColor(lit ? Color3B(255, 255, 255) : kDark);
}

// ---- armour ----

namespace {

// An armour piece `picture` 1.5 torso widths wide, centred across `box`, its
// top `drop` of its own height below the box's top edge.
Sprite* armourPiece(const std::string& picture, Sprite* box, float torsoWidth, float drop) {
    Sprite* piece = Sprite::create(picture);
    if (!piece) return nullptr;
    const float width = piece->getContentSize().width;
    if (width > 0) piece->setScale(1.5f * torsoWidth / width);
    const Size boxSize = box->getContentSize();
    const float shownHeight = piece->getContentSize().height * piece->getScaleY();
    // The position places the piece's centre: a drop of 0.5 brings its top level with the box's
    // top, while 0.2 lets the helmet rise 0.3 of its height above.
    piece->setPosition(0.5f * boxSize.width, boxSize.height - drop * shownHeight);
    box->addChild(piece, 3);
    return piece;
}

} // namespace

void Player::enable_armor() {
    armor = true;
    if (!torso_sprite || !head_sprite) return;
    // Both pieces are sized from the torso, so helmet and vest come out equally wide whatever the
    // head box measures.
    const float torsoWidth = torso_sprite->getContentSize().width;
    if (!head_armor_sprite) head_armor_sprite = armourPiece("items/armor_head_0.png", head_sprite, torsoWidth, 0.2f);
    if (outfit_head_sprite) outfit_head_sprite->setOpacity(0);
    if (!torso_armor_sprite) torso_armor_sprite = armourPiece("items/armor_body_0.png", torso_sprite, torsoWidth, 0.5f);
}

void Player::disable_armor() {
    armor = false;
    takeOff(torso_armor_sprite);
    // Must precede the re-dressing below, which keeps the head picture transparent while this
    // pointer is set.
    takeOff(head_armor_sprite);
    if (outfit_head_sprite) {
        outfit_head_sprite->setOpacity(255);
        refresh_player_outfit(ShopManager::getInstance()->get_item_selected(SHOP_ITEMS_CATEGORY_OUTFITS));
    }
}
