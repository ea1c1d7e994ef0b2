/*
 * Shows two titles with a pair of social buttons under each, and pays coins once per button.
 * Buttons are numbered from 1, and the number serves both as the key of the claimed flag in
 * SettingsLayer and, less one, as the index into the tables here. build() puts a coin badge on
 * unclaimed buttons, and didSelect() opens the page, marks the claim, reports the coins and takes
 * the badge away.
 */
#include "scenes/shop/ShopSocialPanel.h"

#include "engine/actions/Actions.h"
#include "platform/PlatformManager.h"
#include "scenes/ContainerLayout.h"
#include "scenes/ScreenParts.h"
#include "scenes/SettingsLayer.h"
#include "widgets/SPButton.h"

namespace {

// Shares of the container: the titles' heights and their distance from the
// screen's middle; the buttons' height, their distance from their title and
// the rows' heights above and below the panel's middle.
constexpr float kStudioTitleHeight = 0.056f, kPublisherTitleHeight = 0.036f;
constexpr float kTitleX = 0.315f;
constexpr float kButtonHeight = 0.06f, kButtonFromTitle = 0.1f;
constexpr float kTitleRowY = 0.03f, kButtonRowY = -0.035f;
constexpr float kButtonTouchArea = 1.25f;

// Buttons 1 and 2 flank the studio's title (right of the middle), 3 and 4 the publisher's.
struct SocialButton {
    const char* picture;
    float side;  // -1 left of its title, +1 right of it
    bool studio;
    void (*open)();
};
// The order matters: a row's index plus one is its claim number, so moving a row would tie it to
// another button's claimed flag.
const SocialButton kSocialButtons[ShopSocialPanel::kButtons] = {
    {"settings/e_f.png", -1, true, &PlatformManager::open_facebook_quarne},
    {"settings/e_i.png", +1, true, &PlatformManager::open_instagram_quarne},
    {"settings/k_f.png", -1, false, &PlatformManager::open_facebook},
    {"settings/k_i.png", +1, false, &PlatformManager::open_instagram},
};

} // namespace

bool ShopSocialPanel::anyUnclaimed() {
    for (int n = 1; n <= kButtons; ++n)
        if (!SettingsLayer::get_coins_given(n)) return true;
    return false;
}

// The panel's origin is put at the middle of the screen's width, so build() can place children by
// signed distances from it.
ShopSocialPanel* ShopSocialPanel::create(const ContainerLayout& l, float y) {
    ShopSocialPanel* panel = ve::createObject<ShopSocialPanel>();
    if (!panel || !panel->build(l)) return nullptr;
    panel->setPosition(0.5f * l.screen().width, y);
    return panel;
}

bool ShopSocialPanel::build(const ContainerLayout& l) {
    studio_ = screen_parts::picture("splash_plumbart/splash_quarne_title.png");
    publisher_ = screen_parts::picture("splash_plumbart/splash_plumbart_title.png");
    l.fitHeight(studio_, kStudioTitleHeight);
    l.fitHeight(publisher_, kPublisherTitleHeight);
    studio_->setPosition(l.cw(kTitleX), l.ch(kTitleRowY));
    publisher_->setPosition(-l.cw(kTitleX), l.ch(kTitleRowY));
    addChild(studio_);
    addChild(publisher_);

    for (int i = 0; i < kButtons; ++i) {
        const SocialButton& row = kSocialButtons[i];
        const int n = i + 1;
        SPButton* button = screen_parts::pictureButton(row.picture);
        l.fitHeight(button, kButtonHeight);
        button->setTouchAreaScale(kButtonTouchArea);
        const float titleX = row.studio ? l.cw(kTitleX) : -l.cw(kTitleX);
        // In shares of the container's width, buttons 1 to 4 land at 0.215, 0.415, -0.415 and
        // -0.215 from the middle.
        button->setPosition(titleX + row.side * l.cw(kButtonFromTitle), l.ch(kButtonRowY));
        // The number is captured by value, so each button keeps its own.
        button->setVoidTouchDownCallback([this, n] { didSelect(n); });
        // A button already claimed gets no badge. The badge hangs on the button's picture under a
        // tag, by which didSelect() finds it again.
        if (!SettingsLayer::get_coins_given(n)) {
            ve::Sprite* picture = button->getContentSprite();
            ve::Sprite* badge = screen_parts::picture("settings/money.png");
            ContainerLayout::scaleToWidth(badge, picture->getContentSize().width);
            badge->setPosition(ContainerLayout::inside(picture, 0.5f, 0));
            picture->addChild(badge, -1, kBadgeTag);
        }
        addChild(button);
        buttons_[i] = button;
    }
    return true;
}

// Numbers outside 1 to kButtons give null, which didSelect() relies on before it indexes the
// table.
SPButton* ShopSocialPanel::getButton(int n) const { return n >= 1 && n <= kButtons ? buttons_[n - 1] : nullptr; }

void ShopSocialPanel::setButtonsActive(bool active) {
    for (SPButton* button : buttons_)
        if (button) button->setActive(active);
}

void ShopSocialPanel::didSelect(int n) {
    SPButton* button = getButton(n);
    if (!button) return;
    // The page opens on each tap, also after the coins have been claimed.
    kSocialButtons[n - 1].open();
    if (SettingsLayer::get_coins_given(n)) return;
    // The claim is stored before the report, so a second tap, even one during the callback, pays
    // nothing more. It is stored even when no callback is set.
    SettingsLayer::set_coins_given(n);
    if (onSocialCoins) {
        // The owner may drop the panel or replace the callback during the report, hence the
        // reference and the copy.
        ve::RefPtr<ShopSocialPanel> keep(this);
        auto report = onSocialCoins;
        report(kCoins, kCoinsDelay);
    }
    ve::Sprite* picture = button->getContentSprite();
    // The badge goes after the same delay that was reported with the coins. The action runs on the
    // picture itself, whose pointer it uses.
    picture->runAction(ve::Sequence::create({
        ve::DelayTime::create(kCoinsDelay),
        ve::CallFunc::create([picture] { picture->removeChildByTag(kBadgeTag); }),
    }));
}
