/*
 * Shows the daily reward popup and hands over the day's reward without waiting for a tap. init
 * builds the popup, picks the items, loads the rows and starts the entrance. When the popup has
 * grown, animate_bg_focus marks the focused row as collected and calls grant, which passes the
 * coins or gun to a call-back; the OK button appears a second later. The flags entered_ and
 * granted_ keep the entrance and the payment from happening twice.
 */
#include "scenes/rewards/DailyRewardLayer.h"

#include "core/Settings.h"
#include "core/SoundDirector.h"
#include "engine/actions/Actions.h"
#include "engine/render/Label.h"
#include "platform/PlatformManager.h"
#include "scenes/CoinsAmmountSprite.h"
#include "scenes/ScreenParts.h"
#include "scenes/rewards/DailyRewardCell.h"
#include "widgets/SPCollectionView.h"

namespace {

const ve::Color3B kBackdrop(25, 25, 25);
constexpr uint8_t kBackdropOpacity = 249;
constexpr float kPopupWidth = 0.7f;      // of cw
constexpr float kPopupAspect = 1.5879f;  // height / width
constexpr float kPopupRaise = 0.05f;     // of ch above the middle
constexpr uint8_t kFillOpacity = 50;
constexpr float kTitleHeight = 0.5f;     // of the top's height
constexpr const char* kSubtitle = "COME BACK DAILY FOR\nBETTER REWARDS!";
constexpr float kSubtitleHeight = 0.037f;  // of the fill's height
const ve::Vec2 kSubtitlePlace(0.5f, 0.885f);
constexpr float kOkWidth = 0.45f;        // of the popup's width
constexpr float kListHeight = 0.65f;     // of the popup's height
const ve::Vec2 kListPlace(0.5f, 0.45f);
constexpr int kListZ = 2, kOkZ = 3;
constexpr float kPopWait = 0.35f, kPopSeconds = 0.7f, kPopPeriod = 0.7f;
constexpr float kOkWait = 1, kOkFadeSeconds = 0.25f;
constexpr int kVibrationSetting = 4, kVibration = 7;

} // namespace

DailyRewardLayer* DailyRewardLayer::create() { return ve::createObject<DailyRewardLayer>(); }

DailyRewardLayer::~DailyRewardLayer() = default;

void DailyRewardLayer::setCoinCounter(CoinsAmmountSprite* counter) { coinCounter_ = counter; }

bool DailyRewardLayer::init() {
    if (!GameLayer::init()) return false;
    const ContainerLayout l = layout();
    const ve::Size size = getContentSize();
    getBg()->setColor(kBackdrop);
    getBg()->setOpacity(kBackdropOpacity);

    // The popup has no picture of its own. It is a fully transparent rectangle that gives its
    // children a size to be placed in: a width of 500 gives a height of about 794.
    const float p = l.cw(kPopupWidth);
    popup_ = ve::Sprite::create();
    popup_->setTextureRect(ve::Rect(0, 0, p, p * kPopupAspect));
    popup_->setPosition(0.5f * size.width, 0.5f * size.height + l.ch(kPopupRaise));
    popup_->setOpacity(0);
    addChild(popup_.get(), 1);
    const ve::Size popup = popup_->getContentSize();

    fill_ = screen_parts::picture("dailyreward/popup_fill.png");
    ContainerLayout::scaleToWidth(fill_.get(), popup.width);
    fill_->setOpacity(kFillOpacity);
    fill_->setPosition(ContainerLayout::inside(popup_.get(), 0.5f, 0.5f));
    popup_->addChild(fill_.get());
    const ve::Size fill = fill_->getContentSize();

    ve::Sprite* top = screen_parts::picture("dailyreward/popup_top.png");
    ContainerLayout::scaleToWidth(top, fill.width);
    // Places the top piece directly above the fill. With a fill 800 high and a top 100 high, its
    // centre is at 850 and it covers 800 to 900.
    top->setPosition(0.5f * fill.width, fill.height + 0.5f * top->getBoundingBox().size.height);
    fill_->addChild(top);
    // The font size is held to at least 1, so a picture without a height cannot lead to a label of
    // size zero.
    heading_ = screen_parts::label("DAILY REWARD", screen_parts::kRegularFont,
                                   std::max(1.0f, kTitleHeight * top->getContentSize().height));
    heading_->setPosition(ContainerLayout::inside(top, 0.5f, 0.5f));
    top->addChild(heading_.get());

    subtitle_ = screen_parts::label(kSubtitle, screen_parts::kRegularFont, std::max(1.0f, kSubtitleHeight * fill.height));
    subtitle_->setHorizontalAlignment(ve::TextHAlignment::Center);
    subtitle_->setPosition(ContainerLayout::inside(fill_.get(), kSubtitlePlace.x, kSubtitlePlace.y));
    fill_->addChild(subtitle_.get());

    ok_ = screen_parts::pictureButton("dailyreward/button_ok.png");
    ContainerLayout::scaleToWidth(ok_.get(), kOkWidth * popup.width);
    const float fillHeight = fill_->getBoundingBox().size.height;
    // Puts the button below the fill with a gap of half its own height. With the fill centred at
    // 400 and 800 high, a button 80 high is centred at -80, so its upper edge is at -40.
    ok_->setPosition(0.5f * popup.width,
                     fill_->getPositionY() - ok_->getBoundingBox().size.height - 0.5f * fillHeight);
    ok_->setVisible(false);
    popup_->addChild(ok_.get(), kOkZ);

    // A reward committed earlier but never handed over comes first.
    items_ = DailyRewards::ungranted_items();
    // New items are generated only when nothing is left over. Either way items_ must be filled
    // before reloadData, because the rows take their items from it.
    if (items_.empty()) items_ = DailyRewards::generate_next_daily_reward_unlock_items();

    list_ = SPCollectionView::createWithSize(ve::Size(popup.width, kListHeight * popup.height));
    list_->setClippingEnabled(false);
    list_->setAnchorPoint({0.5f, 0.5f});
    list_->setPosition(ContainerLayout::inside(popup_.get(), kListPlace.x, kListPlace.y));
    list_->setCollectionViewDelegate(this);
    list_->setTouchEnabled(false);
    list_->setDirection(SPSCROLLVIEW::VERTICAL);
    popup_->addChild(list_.get(), kListZ);
    list_->scrollToTop();
    list_->reloadData();

    // Comes last because the entrance picks its focus from items_ and later needs that row to
    // exist in the list.
    animateOnEnter();
    return true;
}

// Each row takes a fixed share of the list, one part in kDays, even if fewer items were returned.
ve::Size DailyRewardLayer::getCellSize(SPCollectionView* view, int, int) {
    const ve::Size size = view->getContentSize();
    return ve::Size(size.width, size.height / float(kDays));
}

SPCollectionViewCell* DailyRewardLayer::getCellItem(SPCollectionView* view, int section, int item) {
    auto* row = dynamic_cast<DailyRewardCell*>(view->dequeCellItem(section, item));
    if (!row) {
        row = DailyRewardCell::create();
        view->addCell(row, section, item);
    }
    if (item >= 0 && item < int(items_.size())) row->setItem(items_[item].get());
    return row;
}

// Gives null when the list has not been built yet or has no row of this class at that index, so
// callers must check.
DailyRewardCell* DailyRewardLayer::getCell(int day) const {
    return list_ ? dynamic_cast<DailyRewardCell*>(list_->getCellAt(0, day)) : nullptr;
}

// The index of the first item due to be collected now. If the third item is the first one marked,
// the result is 2. With no marked item, or no items at all, it is 0.
int DailyRewardLayer::getFocus() const {
    for (int i = 0; i < int(items_.size()); ++i)
        if (items_[i]->getWillCollect()) return i;
    return 0;
}

// init already calls this, so a later call does nothing. The focus is fixed at the start and
// carried into the last step, which runs about 1.05 s later, after the 0.35 s wait and the 0.7 s
// of growth.
void DailyRewardLayer::animateOnEnter() {
    if (entered_ || !popup_) return;
    entered_ = true;
    const int focus = getFocus();
    popup_->setScale(0);
    popup_->runAction(ve::Sequence::create({
        ve::DelayTime::create(kPopWait),
        ve::EaseElasticOut::create(ve::ScaleTo::create(kPopSeconds, 1), kPopPeriod),
        ve::CallFunc::create([this, focus] { animate_bg_focus(focus); }),
    }));
}

// Needs a row that has built its parts and holds an item; otherwise nothing is started. The
// actions run on the row's clock, even though the clock is hidden as soon as the row counts as
// collected.
void DailyRewardLayer::animate_bg_focus(int focus) {
    DailyRewardCell* cell = getCell(focus);
    if (!cell || !cell->getClock() || !cell->getItem()) return;
    // The captured reference keeps the row, and so its item, alive until the step that reads it
    // has run.
    ve::RefPtr<DailyRewardCell> row(cell);
    cell->getClock()->runAction(ve::Sequence::create({
        ve::CallFunc::create([this, row] {
            row->setStateCompleted(true, true);
            SoundDirector::playSound("coins/ev_daily_button_reward", false);
            if (Settings::getStateOn(kVibrationSetting)) PlatformManager::vibrate(kVibration);
            grant(*row->getItem());
        }),
        ve::DelayTime::create(kOkWait),
        ve::CallFunc::create([this] {
            ok_->setVisible(true);
            // The picture is made transparent as the button becomes visible, so it fades in
            // instead of flashing at full strength first. okShown_ is set when the fade starts,
            // not when it ends.
            ok_->getContentSprite()->setOpacity(0);
            ok_->getContentSprite()->runAction(ve::FadeTo::create(kOkFadeSeconds, 255));
            okShown_ = true;
        }),
    }));
}

// Hands the reward over at most once. The flag is set before the call-backs run, so a call-back
// that leads back here cannot pay again. A gun day goes only to onGiftGun and is not turned into
// coins when that is unset.
void DailyRewardLayer::grant(const DailyRewardItem& item) {
    if (granted_) return;
    granted_ = true;
    // A call-back may remove this layer from the scene; the extra reference keeps it alive until
    // grant returns.
    ve::RefPtr<DailyRewardLayer> keep(this);
    if (item.getType() == DAILY_REWARD_GUN) {
        if (onGiftGun) onGiftGun(item.getGunType());
    } else if (onCollect) {
        onCollect(item.getCoins());
    }
}
