/*
 * Builds the settings screen once in animateOnEnter(): backdrop and title, the social band if
 * asked for, the switch list, and the privacy button where PlatformManager calls for it. The layer
 * is the list's delegate: items_ gives the number and types of the rows, and getCellItem()
 * supplies a SettingsCell for an entry. A tap on a switch comes back through didSelectCell() and
 * goes on to delegate_; a tap on a social button ends in didSelectSocial(), which opens the page
 * and pays through onGiveCoins. Paid visits are kept in SPUserDefault, so they outlast the layer.
 */
#include "scenes/SettingsLayer.h"

#include "core/SPUserDefault.h"
#include "core/Settings.h"
#include "core/SoundDirector.h"
#include "engine/actions/Actions.h"
#include "platform/PlatformManager.h"
#include "scenes/ScreenParts.h"
#include "scenes/SettingsCell.h"

namespace {

const ve::Color3B kBackgroundColour(25, 25, 25);
constexpr uint8_t kBackgroundOpacity = 249;
constexpr const char* kTitle = "SETTINGS";

// The social band: the layer's width, 0.4 of its height, on the bottom edge.
constexpr const char* kBandPicture = "settings/Asset 4.png";
constexpr float kBandHeight = 0.4f;  // of H
constexpr int kTitleZ = 6;
// Heights in shares of ch; x in shares of cw from the middle; y in shares of
// H (inside the band).
struct Title {
    // Title pictures differ in proportions, so only the height is given and the width follows from
    // fitHeight().
    const char* picture;
    float height, x;
};
constexpr Title kStudio{"splash_plumbart/splash_quarne_title.png", 0.07f, 0.25f};
constexpr Title kPublisher{"splash_plumbart/splash_plumbart_title.png", 0.045f, -0.25f};
constexpr float kTitleY = 0.29f;
constexpr float kSocialButtonY = 0.16f;
constexpr float kSocialButtonHeight = 0.075f;  // of ch
// A pair of buttons stands under its title, each 0.65 of a button's width
// off the title's middle.
constexpr float kSocialButtonOffset = 0.65f;

struct SocialButton {
    const char* picture;
    bool studio;  // beside the studio's title, else the publisher's
    float side;   // -1 left of the title, +1 right
    void (*open)();
};
// The order matters beyond the layout: entry i is button i + 1, and that number is part of the
// stored coins_given key. Moving entries would attach a player's paid marks to other pages; a new
// entry belongs at the end, with kSocialButtons raised to match.
constexpr SocialButton kSocial[SettingsLayer::kSocialButtons] = {
    {"settings/e_f.png", true, -1, &PlatformManager::open_facebook_quarne},
    {"settings/e_i.png", true, +1, &PlatformManager::open_instagram_quarne},
    {"settings/k_f.png", false, -1, &PlatformManager::open_facebook},
    {"settings/k_i.png", false, +1, &PlatformManager::open_instagram},
};
constexpr const char* kBadgePicture = "settings/money.png";
constexpr int kBadgeZ = -1;

// The switch list, centred horizontally above the band.
constexpr float kListWidth = 0.65f;       // of cw
constexpr float kRowHeight = 0.075f;      // of ch
constexpr float kListCentreY = 0.2f;      // of ch above the middle

constexpr const char* kPrivacyPicture = "settings/privacy_btn.png";
constexpr float kPrivacyHeight = 0.07f;   // of ch
const ve::Vec2 kPrivacyPlace(-0.17f, -0.0425f);  // cw, ch from the middle

// The key is saved on the player's device; a changed format would make visits already paid count
// as new.
std::string coinsGivenKey(int n) { return SPUserDefault::numberedKey("coins_given_%i", n); }

// Buttons are numbered from 1, while kSocial and social_ are indexed from 0; callers check here
// before they subtract 1.
bool isSocialButton(int n) { return n >= 1 && n <= SettingsLayer::kSocialButtons; }

} // namespace

SettingsLayer* SettingsLayer::create() { return ve::createObject<SettingsLayer>(); }

// The list is reference-counted and may be held elsewhere after this layer is gone, so the layer
// takes itself out as delegate before its memory goes.
SettingsLayer::~SettingsLayer() {
    if (list_) list_->setCollectionViewDelegate(nullptr);
}

void SettingsLayer::set_coins_given(int n) { SPUserDefault::getInstance()->setBoolForKey(coinsGivenKey(n), true); }

bool SettingsLayer::get_coins_given(int n) { return SPUserDefault::getInstance()->getBoolForKey(coinsGivenKey(n), false); }

// built_ is set before anything is made, so a further call returns at once, whatever its
// `with_social`. A screen built without the social band cannot gain it later.
void SettingsLayer::animateOnEnter(bool with_social) {
    if (built_) return;
    built_ = true;
    setTouchBlock(true);
    const ContainerLayout l = layout();
    ve::Sprite* background = getBg();
    background->setColor(kBackgroundColour);
    background->setOpacity(kBackgroundOpacity);
    getBackButton()->getContentSprite()->setColor(ve::Color3B::white());
    getTitleLabel()->setString(kTitle);

    if (with_social) buildSocialBand(l);
    buildList(l);
    if (PlatformManager::isCountryGDRP()) buildPrivacyButton(l);
}

void SettingsLayer::buildSocialBand(const ContainerLayout& l) {
    const ve::Size screen = l.screen();
    band_ = screen_parts::picture(kBandPicture);
    const ve::Size own = band_->getContentSize();
    // A missing picture measures 0 x 0 and is left unscaled, which avoids dividing by zero.
    // Otherwise the two axes are stretched separately: the band fills its area exactly and the
    // picture's proportions give way.
    if (own.width > 0 && own.height > 0) {
        band_->setScaleX(screen.width / own.width);
        band_->setScaleY(kBandHeight * screen.height / own.height);
    }
    band_->setAnchorPoint({0.5f, 0.0f});
    band_->setPosition(0.5f * screen.width, 0);
    addChild(band_.get(), kBandZ);

    auto addTitle = [&](const Title& title) {
        ve::Sprite* sprite = screen_parts::picture(title.picture);
        l.fitHeight(sprite, title.height);
        // Only x is measured from the container's middle; y is a share of the full screen height,
        // as the band itself is, so the titles keep their place inside it.
        sprite->setPosition(l.fromCentre(title.x, 0).x, kTitleY * screen.height);
        addChild(sprite, kTitleZ);
        return sprite;
    };
    studioTitle_ = addTitle(kStudio);
    publisherTitle_ = addTitle(kPublisher);

    for (int i = 0; i < kSocialButtons; ++i) {
        const SocialButton& entry = kSocial[i];
        const int n = i + 1;
        SPButton* button = screen_parts::pictureButton(entry.picture);
        l.fitHeight(button, kSocialButtonHeight);
        // A pair takes its x from the title already placed, so the titles have to be added before
        // this loop.
        const float titleX = (entry.studio ? studioTitle_ : publisherTitle_)->getPositionX();
        const float width = button->getBoundingBox().size.width;
        // The bounding box gives the width after fitHeight(). With a title at x = 300 and buttons
        // 100 wide, the pair stands at 300 - 65 = 235 and 300 + 65 = 365, which leaves a gap of 30
        // between them.
        button->setPosition(titleX + entry.side * kSocialButtonOffset * width, kSocialButtonY * screen.height);
        button->setVoidTouchDownCallback([this, n] { report([this, n] { didSelectSocial(n); }); });
        addChild(button, kSocialButtonZ);
        social_[i] = button;

        // A button that has already paid gets no coin badge.
        if (get_coins_given(n)) continue;
        ve::Sprite* picture = button->getContentSprite();
        ve::Sprite* badge = screen_parts::picture(kBadgePicture);
        // The badge becomes a child of the button's picture, so it is sized and placed in the
        // picture's own unscaled units and shrinks with the button.
        ContainerLayout::scaleToWidth(badge, picture->getContentSize().width);
        badge->setPosition(ContainerLayout::inside(picture, 0.5f, 0));
        picture->addChild(badge, kBadgeZ, kBadgeTag);
    }
}

void SettingsLayer::buildList(const ContainerLayout& l) {
    items_ = Settings::getItems();
    // The list is exactly as tall as its rows, which is why it can do without scrolling: three
    // switches take 3 x 0.075 = 0.225 of the container's height.
    const ve::Size size(l.cw(kListWidth), l.ch(kRowHeight) * float(items_.size()));
    list_ = SPCollectionView::createWithSize(size);
    if (!list_) return;
    list_->setClippingEnabled(false);
    list_->setDirection(SPSCROLLVIEW::VERTICAL);
    list_->setAnchorPoint({0.5f, 0.5f});
    list_->setScrollEnabled(false);
    list_->setScaleCellonTouch(true);
    list_->setPosition(l.fromCentre(0, kListCentreY));
    // The delegate and items_ must both be in place before reloadData(), since the rows are
    // counted and made from them.
    list_->setCollectionViewDelegate(this);
    addChild(list_.get(), kListZ);
    list_->reloadData();
    list_->scrollToTop();
}

void SettingsLayer::buildPrivacyButton(const ContainerLayout& l) {
    privacy_ = screen_parts::pictureButton(kPrivacyPicture);
    l.fitHeight(privacy_.get(), kPrivacyHeight);
    privacy_->setPosition(l.fromCentre(kPrivacyPlace.x, kPrivacyPlace.y));
    privacy_->setVoidTouchDownCallback([] { PlatformManager::openGDRP_window(); });
    addChild(privacy_.get(), kPrivacyZ);
}

// The page opens on each valid tap, the payment follows only on the first. The paid mark is stored
// before onGiveCoins runs, so a call that comes back in from the handler finds the visit already
// paid.
void SettingsLayer::didSelectSocial(int n) {
    if (!isSocialButton(n)) return;
    kSocial[n - 1].open();
    if (get_coins_given(n)) return;
    set_coins_given(n);
    if (onGiveCoins) onGiveCoins(kSocialCoins, kSocialCoinsDelay);
    // The badge goes when the coins arrive.
    runAction(ve::Sequence::create({
        ve::DelayTime::create(kSocialCoinsDelay),
        ve::CallFunc::create([this, n] {
            if (SPButton* button = getSocialButton(n)) button->getContentSprite()->removeChildByTag(kBadgeTag);
        }),
    }));
}

SPButton* SettingsLayer::getSocialButton(int n) const { return isSocialButton(n) ? social_[n - 1].get() : nullptr; }

// Looks only through the cells the list holds at the moment, so the answer is null before the list
// is built and for a type it does not show.
SettingsCell* SettingsLayer::getRow(int type) const {
    if (!list_) return nullptr;
    for (const auto& cell : list_->getCells())
        if (auto* row = dynamic_cast<SettingsCell*>(cell.get()); row && row->getType() == type) return row;
    return nullptr;
}

// ---- the switch list ------------------------------------------------------------

int SettingsLayer::getNumberOfItems(SPCollectionView*, int) { return int(items_.size()); }

// The row height must use the same share as buildList(), or the rows would no longer add up to the
// height of the list.
ve::Size SettingsLayer::getCellSize(SPCollectionView* view, int, int) {
    return ve::Size(view->getContentSize().width, layout().ch(kRowHeight));
}

SPCollectionViewCell* SettingsLayer::getCellItem(SPCollectionView* view, int section, int item) {
    // A cell the list can hand back is used again; only a newly created one is added to the list.
    SettingsCell* cell = dynamic_cast<SettingsCell*>(view->dequeCellItem(section, item));
    if (!cell) {
        cell = SettingsCell::create();
        if (!cell) return nullptr;
        view->addCell(cell, section, item);
    }
    // Set on reused cells too, since such a cell may still carry the type of another row.
    if (item >= 0 && item < int(items_.size())) cell->setType(items_[item]);
    cell->setForceDisableScaleOnTouch(true);
    return cell;
}

void SettingsLayer::didSelectCell(SPCollectionView*, SPCollectionViewCell* selected) {
    auto* cell = dynamic_cast<SettingsCell*>(selected);
    if (!cell) return;
    // The delegate's handler may drop the last outside reference to this layer; `keep` holds it
    // until the method ends.
    ve::RefPtr<SettingsLayer> keep(this);
    const int type = cell->getType();
    // The delegate comes first because the steps below read the state it leaves in Settings: the
    // vibration answers only to haptics now being on, and changeState() picks "turn_on" or
    // "turn_off" from the new state.
    if (delegate_) delegate_->settings_did_change(type);
    if (type == SETTINGS_TYPE_HAPTIC && Settings::getStateOn(type)) PlatformManager::vibrate(kVibrationStrength);
    SoundDirector::playSound(gSoundButtonClick);
    cell->changeState(true);
}
