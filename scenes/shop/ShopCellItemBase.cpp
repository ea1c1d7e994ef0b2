/*
 * Builds the parts of one shop square as children of the item and switches them between their
 * states. initWithSide has to succeed first, because the drawing and panel methods use the parts
 * without a null check. A selection set by setSelected reaches the slot only when updateContent
 * runs, whereas openInfo and hideInfo change the panel and its button at once.
 */
#include "scenes/shop/ShopCellItemBase.h"

#include "engine/actions/Actions.h"
#include "scenes/ContainerLayout.h"
#include "scenes/ScreenParts.h"
#include "scenes/shop/ShopLook.h"
#include "widgets/SPButton.h"

namespace {

// Shares of the item's side.
constexpr float kSlotWidth = 0.85f;
constexpr float kPanelWidth = 1.16f, kPanelY = 0.19f;
constexpr float kNameLineHeight = 0.15f;
constexpr float kNameWidth = 0.75f;  // of the slot's width
// Share of the panel's width.
constexpr float kInfoButtonWidth = 0.85f;
constexpr float kInfoButtonTouchArea = 1.25f;
constexpr float kPanelSeconds = 0.25f, kPanelPeriod = 0.75f;

constexpr int kPanelZ = -1, kSlotZ = 0, kFrameZ = 1, kNameZ = 3;

} // namespace

bool ShopCellItemBase::initWithSide(float side, const Pictures& pictures) {
    if (!ve::Sprite::init()) return false;
    setContentSize(ve::Size(side, side));
    setCascadeOpacityEnabled(true);
    const ve::Vec2 middle(0.5f * side, 0.5f * side);

    slot_ = screen_parts::picture(pictures.slot);
    // The scale is kept because slotWidth works from it, not from the slot's current scale.
    slotScale_ = ContainerLayout::scaleToWidth(slot_, kSlotWidth * side);
    slot_->setPosition(middle);
    addChild(slot_, kSlotZ);

    frame_ = screen_parts::picture(pictures.frame);
    ContainerLayout::scaleToWidth(frame_, kSlotWidth * side);
    frame_->setPosition(middle);
    addChild(frame_, kFrameZ);

    name_ = screen_parts::label("", screen_parts::kBoldFont, 0.1f * side);
    name_->setHorizontalAlignment(ve::TextHAlignment::Center);
    addChild(name_, kNameZ);

    panel_ = screen_parts::picture(pictures.panel);
    panelScale_ = ContainerLayout::scaleToWidth(panel_, kPanelWidth * side);
    panel_->setPosition(0.5f * side, kPanelY * side);
    panel_->setScale(0);
    panel_->setVisible(false);
    addChild(panel_, kPanelZ);

    infoButton_ = screen_parts::pictureButton("shop/info.png");
    // Children of the panel are laid out in its unscaled size, so its scale of 0 at this point
    // does not matter.
    ContainerLayout::scaleToWidth(infoButton_, kInfoButtonWidth * panel_->getContentSize().width);
    infoButton_->setPosition(ContainerLayout::inside(panel_, 0.5f, pictures.infoButtonY));
    infoButton_->setTouchAreaScale(kInfoButtonTouchArea);
    infoButton_->setActive(false);
    // The callback may drop the item or replace onInfo, so a reference and a copy of the function
    // are held while it runs.
    infoButton_->setVoidTouchDownCallback([this] {
        if (!onInfo) return;
        ve::RefPtr<ShopCellItemBase> keep(this);
        auto run = onInfo;
        run();
    });
    panel_->addChild(infoButton_, 1);

    strip_ = screen_parts::picture(pictures.strip);
    ContainerLayout::scaleToWidth(strip_, panel_->getContentSize().width);
    strip_->setPosition(ContainerLayout::inside(panel_, 0.5f, 1));
    panel_->addChild(strip_, 2);
    return true;
}

void ShopCellItemBase::setSelected(bool selected) {
    selected_ = selected;
    setLocalZOrder(selected ? kSelectedZ : kPlainZ);
}

void ShopCellItemBase::updateContent() {
    // The slot stays visible while a flash runs on it, even when unselected; otherwise a redraw
    // would cut the flash short.
    slot_->setOpacity(selected_ ? 255 : 0);
    // A slot at opacity 0 is not drawn at all: pages have many of them.
    slot_->setVisible(selected_ || slot_->getNumberOfRunningActionsByTag(shop_look::kFlashTag) > 0);
}

// Uses the rest scale, so a bounce in progress does not shift or resize a name placed meanwhile.
float ShopCellItemBase::slotWidth() const { return slot_->getContentSize().width * slotScale_; }

// Takes the slot as square. For a side of 100 the slot is 85 wide around (50, 50), so (0, 0) gives
// (7.5, 7.5).
ve::Vec2 ShopCellItemBase::slotPoint(float x, float y) const {
    const float side = slotWidth();
    const ve::Vec2 centre = slot_->getPosition();
    return {centre.x + (x - 0.5f) * side, centre.y + (y - 0.5f) * side};
}

void ShopCellItemBase::setName(const std::string& text, float heightOfSlot, ve::Vec2 where,
                               const ve::Color3B& colour) {
    // A scale left from an earlier name must not carry over. The width limit comes last, as it
    // depends on the text and font size.
    name_->setScale(1);
    name_->setFontSize(heightOfSlot * slotWidth());
    name_->setLineHeight(kNameLineHeight * getContentSize().height);
    name_->setString(text);
    name_->setColor(colour);
    name_->setPosition(slotPoint(where.x, where.y));
    shop_look::keepWithinWidth(name_, kNameWidth * slotWidth());
}

void ShopCellItemBase::setNameBlinking(bool blinking) {
    // Stopping first keeps repeated calls from stacking blinks, and the opacity is restored
    // because a blink can end half faded.
    name_->stopActionByTag(shop_look::kBlinkTag);
    name_->setOpacity(255);
    if (blinking) name_->runAction(shop_look::blink());
}

void ShopCellItemBase::openInfo() {
    infoOpen_ = true;
    // A second call restarts the slide from nothing.
    panel_->stopAllActions();
    panel_->setVisible(true);
    panel_->setScale(0);
    panel_->runAction(ve::EaseElasticOut::create(ve::ScaleTo::create(kPanelSeconds, panelScale_), kPanelPeriod));
    infoButton_->setActive(true);
}

void ShopCellItemBase::hideInfo() {
    infoOpen_ = false;
    // A slide still running would scale the panel up again after the reset.
    panel_->stopAllActions();
    panel_->setScale(0);
    panel_->setVisible(false);
    infoButton_->setActive(false);
}
