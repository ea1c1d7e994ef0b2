/*
 * Lays out a popup about one gun from the data that Shop holds for it. Everything is built once,
 * in prepare: the popup picture comes first, then texts, gun picture and two figure fields are
 * placed on it as shares of its size, so the layout follows the popup on any screen. The figures
 * are read at that moment and are not refreshed afterwards. Each field is a plain coloured
 * rectangle that carries its own two labels.
 */
#include "scenes/shop/GunInfoPopup.h"

#include <cstdio>

#include "progression/Shop.h"
#include "scenes/ScreenParts.h"

namespace {

constexpr uint8_t kShadeOpacity = 242;
constexpr float kPopupWidth = 0.8f;  // of cw
constexpr float kPopSeconds = 0.35f;

// Shares of the popup.
constexpr float kCloseWidth = 0.125f, kCloseTouchArea = 1.5f;
const ve::Vec2 kNamePlace(0.65f, 0.9125f);
constexpr float kNameHeight = 0.035f;
const ve::Vec2 kDescriptionPlace(0.65f, 0.81f);
constexpr float kDescriptionHeight = 0.02f;
// The gun lies in a box of this share of the popup's width; the picture's
// width is the gun's info scale of that box.
const ve::Vec2 kPicturePlace(0.24f, 0.835f);
constexpr float kPictureBox = 0.4f;
const ve::Size kFieldSize(0.375f, 0.2f);
const ve::Vec2 kDamagePlace(0.275f, 0.585f), kBulletsPlace(0.725f, 0.585f);
const ve::Vec2 kUpgradePlace(0.5f, 0.2f);
constexpr float kUpgradeWidth = 0.35f;

// Shares of a field.
constexpr float kFieldTitleHeight = 0.2f, kFieldValueHeight = 0.5f;
const ve::Vec2 kFieldTitlePlace(0.5f, 0.8f), kFieldValuePlace(0.5f, 0.32f);
const ve::Color3B kFieldValueColour(248, 207, 71);
const ve::Color3B kFieldColour(58, 63, 72);

} // namespace

// ---- a field -------------------------------------------------------------------

GunParamsField* GunParamsField::create(const ve::Size& size, const std::string& title, int value) {
    GunParamsField* field = ve::createObject<GunParamsField>();
    if (!field) return nullptr;
    // Gives the sprite its size without a picture. This must come before build, which derives the
    // label heights and places from the content size.
    field->setTextureRect(ve::Rect(ve::Vec2::zero(), size));
    field->setColor(kFieldColour);
    field->build(title, value);
    return field;
}

// Heights are shares of the field: one 120 points high gets a title of 24 and a number of 60. The
// labels become children, which keeps the raw pointers valid as long as they stay attached.
void GunParamsField::build(const std::string& title, int value) {
    const float h = getContentSize().height;
    title_ = screen_parts::label(title, screen_parts::kBoldFont, kFieldTitleHeight * h);
    title_->setPosition(ContainerLayout::inside(this, kFieldTitlePlace.x, kFieldTitlePlace.y));
    addChild(title_);
    // Sixteen characters hold any 32-bit int: at most eleven with the sign, plus the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%i", value);
    value_ = screen_parts::label(text, screen_parts::kBoldFont, kFieldValueHeight * h, kFieldValueColour);
    value_->setPosition(ContainerLayout::inside(this, kFieldValuePlace.x, kFieldValuePlace.y));
    addChild(value_);
}

// ---- the popup -----------------------------------------------------------------

GunInfoPopup* GunInfoPopup::create() { return ve::createObject<GunInfoPopup>(); }

// A second call returns at once, even for another gun, so the popup keeps showing the first one.
// Showing a different gun takes a new popup.
void GunInfoPopup::prepare(SHOP_ITEM gun) {
    if (popup_) return;
    gun_ = gun;
    ve::Sprite* popup = popIn("gun_info/shop_popup.png", kPopupWidth, kPopSeconds, kShadeOpacity, 0);
    // The base for every share below; in a popup of 400 by 600, for example, a field measures 150
    // by 120 and the name is 21 high.
    const ve::Size box = popup->getContentSize();
    auto at = [this](ve::Vec2 share) { return onPopup(share.x, share.y); };
    addCloseButton(kCloseWidth, kCloseTouchArea);

    name_ = screen_parts::label(Shop::getItemNameLong(gun, true), screen_parts::kBoldFont, kNameHeight * box.height);
    name_->setPosition(at(kNamePlace));
    popup->addChild(name_.get(), 1);
    description_ =
        screen_parts::label(Shop::getItemDescription(gun), screen_parts::kRegularFont, kDescriptionHeight * box.height);
    description_->setHorizontalAlignment(ve::TextHAlignment::Center);
    description_->setPosition(at(kDescriptionPlace));
    popup->addChild(description_.get(), 1);

    picture_ = screen_parts::picture(Shop::getItemImgPath(gun));
    // The width is set along the picture's own x axis, before the quarter turn, so on screen it
    // becomes the gun's vertical extent. With an info scale of 0.8 and a popup 500 wide that is
    // 0.8 × 0.4 × 500 = 160 points.
    ContainerLayout::scaleToWidth(picture_.get(), Shop::get_gun_handling(gun).info_scale * kPictureBox * box.width);
    picture_->setRotation(90);
    picture_->setPosition(at(kPicturePlace));
    popup->addChild(picture_.get(), 1);

    const ve::Size field(kFieldSize.width * box.width, kFieldSize.height * box.height);
    damage_ = GunParamsField::create(field, "DAMAGE", Shop::get_gun_damage(gun));
    bullets_ = GunParamsField::create(field, "BULLETS SHOT", Shop::get_gun_bullets_shot(gun));
    damage_->setPosition(at(kDamagePlace));
    bullets_->setPosition(at(kBulletsPlace));
    popup->addChild(damage_.get(), 1);
    popup->addChild(bullets_.get(), 1);

    // Kept for a later upgrade of guns; not shown.
    SPButton* upgrade = screen_parts::pictureButton("shop/upgreid.png");
    ContainerLayout::scaleToWidth(upgrade, kUpgradeWidth * box.width);
    upgrade->setPosition(at(kUpgradePlace));
    upgrade->setVisible(false);
    popup->addChild(upgrade, 1);
}
