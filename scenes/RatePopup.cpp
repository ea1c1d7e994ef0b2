/*
 * Decides when a rating offer is due and builds the popup that makes it. The pacing lives in
 * SPUserDefault, so it is shared by all instances and read afresh on each query, while the static
 * dueOnPreparation needs no popup at all. animateOnEnter builds the panel and its children at full
 * size, then shrinks the panel to nothing and lets it spring open; the buttons are wired to the
 * public callbacks.
 */
#include "scenes/RatePopup.h"

#include <algorithm>

#include "core/Game.h"
#include "core/SPUserDefault.h"
#include "engine/actions/Actions.h"
#include "progression/ShopManager.h"
#include "scenes/ScreenParts.h"

namespace {

constexpr const char* kDelayKey = "rate_delay_counter";
constexpr const char* kPressedKey = "pressed_rate";

constexpr uint8_t kBackdropOpacity = 191;
constexpr float kBackdropSeconds = 0.15f;
constexpr const char* kPanelPicture = "rate/popup.png";
const ve::Vec2 kPanelPlace(0.5f, 0.55f);  // of the container
constexpr float kPanelWidth = 0.7f;       // of cw
constexpr const char* kQuestion = "ENJOYING THE GAME?\nPLEASE RATE US!";
constexpr float kQuestionHeight = 0.07f;  // of the panel's height
constexpr int kQuestionZ = 5;
constexpr float kButtonHeight = 0.215f;   // of the panel's height
constexpr float kButtonY = 0.2f;          // of the panel's height
constexpr float kButtonGap = 0.05f;       // of the panel's width
constexpr float kPopSeconds = 0.35f, kPopPeriod = 1.5f;

} // namespace

RatePopup* RatePopup::create() { return ve::createObject<RatePopup>(); }

int RatePopup::get_rate_delay_counter() { return SPUserDefault::getInstance()->getIntegerForKey(kDelayKey, kDefaultDelay); }

void RatePopup::set_rate_delay_counter(int levels) { SPUserDefault::getInstance()->setIntegerForKey(kDelayKey, levels); }

bool RatePopup::getPressedRate() { return SPUserDefault::getInstance()->getBoolForKey(kPressedKey, false); }

void RatePopup::setPressedRate(bool pressed) { SPUserDefault::getInstance()->setBoolForKey(kPressedKey, pressed); }

// The order of the checks decides what happens to the counter. At 0 with one gun it becomes 3 and
// the answer is false; with two guns, not rated and no boss list, it becomes 10 and the answer is
// true.
bool RatePopup::dueOnPreparation(bool bossListOpen) {
    if (get_rate_delay_counter() >= 1) return false;
    if (ShopManager::getInstance()->get_items_purchased(SHOP_ITEMS_CATEGORY_GUNS).size() == 1) {
        set_rate_delay_counter(kDelayOneGun);
        return false;
    }
    // Leaves the counter as it is, so an open boss list only postpones the offer: the next call
    // can make it at once.
    if (getPressedRate() || bossListOpen) return false;
    set_rate_delay_counter(kDelayAfterOffer);
    return true;
}

void RatePopup::animateOnEnter() {
    if (panel_) return;  // built once
    setTouchBlock(true);
    const ContainerLayout l = layout();
    ve::Sprite* backdrop = getBg();
    backdrop->setColor(ve::Color3B::black());
    backdrop->setOpacity(0);
    backdrop->runAction(ve::FadeTo::create(kBackdropSeconds, kBackdropOpacity));

    ve::Sprite* container = getContainer();
    panel_ = screen_parts::picture(kPanelPicture);
    panel_->setPosition(ContainerLayout::inside(container, kPanelPlace.x, kPanelPlace.y));
    // Keeps the scale that gives the panel its final width; the pop at the end needs it as its
    // target.
    const float fitted = l.fitWidth(panel_.get(), kPanelWidth);
    container->addChild(panel_.get());

    // The unscaled size, because the question and the buttons are placed in the panel's own units
    // and follow its scale.
    const ve::Size panel = panel_->getContentSize();
    ve::Label* question =
        screen_parts::label(kQuestion, screen_parts::kRegularFont, std::max(1.0f, kQuestionHeight * panel.height));
    question->setHorizontalAlignment(ve::TextHAlignment::Center);
    question->setPosition(ContainerLayout::inside(panel_.get(), 0.5f, 0.5f));
    panel_->addChild(question, kQuestionZ);

    // Takes the address of the callback member, not a copy of what it holds at this moment.
    auto addButton = [&](const char* picture, std::function<void()>* callback) {
        SPButton* button = addReportingButton(picture, callback, panel_.get(), 1);
        ContainerLayout::scaleToHeight(button, kButtonHeight * panel.height);
        // Both buttons start at the panel's middle; the alignment after them sets them side by
        // side.
        button->setPosition(ContainerLayout::inside(panel_.get(), 0.5f, kButtonY));
        return button;
    };
    noThanks_ = addButton("rate/no.png", &onNoThanks);
    sure_ = addButton("rate/sure.png", &onSure);
    // Needs both buttons at their final scale, since it lays them out by width. A panel 600 wide
    // gives a gap of 30.
    Game::align_x_side_by_side(noThanks_.get(), sure_.get(), kButtonGap * panel.width);

    // Set to zero only now that the fitted scale is stored; the elastic ease overshoots that scale
    // a little before settling on it.
    panel_->setScale(0);
    panel_->runAction(ve::EaseElasticOut::create(ve::ScaleTo::create(kPopSeconds, fitted), kPopPeriod));
}
