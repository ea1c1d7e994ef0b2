/*
 * Builds the black list popup from the shop's current entries and lets the player claim the reward
 * once. prepare copies the entries and works out allDefeated_, which then decides both the
 * heading's wording and the kind of claim button. The collection view asks this layer for its rows
 * through the delegate methods, which read entries_ and the popup's size, so both must exist
 * before reloadData. A claim stores the bonus machine first and reports onMachine afterwards.
 */
#include "scenes/rewards/BossListLayer.h"

#include <cstdio>

#include "combat/BlackList.h"
#include "engine/actions/Actions.h"
#include "engine/render/Label.h"
#include "progression/PendingBonusMachine.h"
#include "progression/ShopManager.h"
#include "scenes/ScreenParts.h"
#include "scenes/rewards/BossListCell.h"
#include "scenes/rewards/RewardEffects.h"
#include "widgets/SPCollectionView.h"

namespace {

const ve::Color3B kBackdrop(25, 25, 25);
constexpr uint8_t kBackdropOpacity = 242;
constexpr float kPopupWidth = 0.85f;  // of cw
const ve::Vec2 kClosePlace(0.98f, 0.985f);
constexpr float kCloseWidth = 0.125f;  // of the popup's width
constexpr float kCloseTouchArea = 2;
constexpr const char* kLightFont = "fonts/Triomphe-Light-autoinstr.ttf";
constexpr float kHeadingHeight = 0.03f;  // of the popup's height
const ve::Vec2 kHeadingPlace(0.5f, 0.93f);
constexpr float kRowHeight = 0.135f;     // of the popup's height
constexpr float kListWidth = 0.8f;       // of the popup's width
const ve::Vec2 kListPlace(0.5f, 0.55f);
constexpr int kListZ = 2, kClaimZ = 5;
const ve::Vec2 kClaimPlace(0.5f, 0.115f);
constexpr float kClaimWidth = 0.465f;    // of the popup's width
const ve::Vec2 kGlowPlace(0.35f, 0.5f);  // of the button's picture
constexpr float kGlowHeight = 0.98f;     // of the button's height
constexpr uint8_t kGlowOpacity = 20;
constexpr float kClaimPulse = 1.175f;
constexpr float kPopSeconds = 0.35f, kPopPeriod = 1.5f;

// The longest result, with an int of 11 characters, is 31 characters plus the terminator, so it
// fits the 64-byte buffer.
std::string heading(int list, bool completed) {
    char text[64];
    std::snprintf(text, sizeof text, completed ? "LIST NO. %i COMPLETED!" : "LIST NO. %i", list);
    return text;
}

} // namespace

BossListLayer* BossListLayer::create() { return ve::createObject<BossListLayer>(); }

void BossListLayer::prepare() {
    if (prepared_) return;
    prepared_ = true;
    const ContainerLayout l = layout();
    getBg()->setColor(kBackdrop);
    getBg()->setOpacity(kBackdropOpacity);
    setTouchBlock(true);
    getTitleLabel()->setString("BLACK LIST");

    popup_ = screen_parts::picture("bosslist/popup.png");
    // The fitted scale is kept because the popup is set to scale 0 at the end of prepare and has
    // to grow back to exactly this value.
    const float popupScale = l.fitWidth(popup_.get(), kPopupWidth);
    popup_->setPosition(l.fromCentre(0, 0));
    addChild(popup_.get(), 1);
    // Children are measured against the popup's unscaled size. They therefore keep their
    // proportions whatever scale the popup has during its entrance.
    const ve::Size own = popup_->getContentSize();

    close_ = addReportingButton("bosslist/x_black_list.png", &onBack, popup_.get(), kClaimZ);
    ContainerLayout::scaleToWidth(close_.get(), kCloseWidth * own.width);
    close_->setPosition(ContainerLayout::inside(popup_.get(), kClosePlace.x, kClosePlace.y));
    close_->setTouchAreaScale(kCloseTouchArea);

    ShopManager* shop = ShopManager::getInstance();
    entries_ = shop->get_all_black_list_items();
    // allDefeated_ starts out true, and a single standing boss is enough to clear it.
    for (const BlackListEntry& entry : entries_)
        if (!entry.defeated) allDefeated_ = false;
    // An empty list (a damaged record) has no reward to claim.
    if (entries_.empty()) allDefeated_ = false;

    heading_ = screen_parts::label(heading(shop->get_current_blacklist_num(), allDefeated_), kLightFont,
                                   kHeadingHeight * own.height);
    heading_->setPosition(ContainerLayout::inside(popup_.get(), kHeadingPlace.x, kHeadingPlace.y));
    popup_->addChild(heading_.get(), kListZ);

    // The height uses the same row share as getCellSize, so the rows fill the list exactly. With a
    // popup 1000 high and 4 bosses, the list is 540 high and each row 135. Change the two
    // together.
    list_ = SPCollectionView::createWithSize(
        ve::Size(kListWidth * own.width, kRowHeight * own.height * float(entries_.size())));
    list_->setClippingEnabled(false);
    list_->setDirection(SPSCROLLVIEW::VERTICAL);
    list_->setAnchorPoint({0.5f, 0.5f});
    list_->setPosition(ContainerLayout::inside(popup_.get(), kListPlace.x, kListPlace.y));
    list_->setOpacity(0);
    list_->setTapBeginIgnoreContentsizeW(true);
    list_->setScrollEnabled(false);
    list_->setTouchEnabled(false);
    list_->setScaleCellonTouch(false);
    list_->setCellsVisibilityControl(false);
    list_->setCollectionViewDelegate(this);
    popup_->addChild(list_.get(), kListZ);
    list_->reloadData();

    addClaimButton();

    // The layout above works from content sizes, which scale does not affect, so shrinking the
    // popup to nothing here disturbs none of it. The elastic ease overshoots before it settles on
    // popupScale.
    popup_->setScale(0);
    popup_->runAction(ve::EaseElasticOut::create(ve::ScaleTo::create(kPopSeconds, popupScale), kPopPeriod));
}

// Must run after prepare has settled allDefeated_, since the choice between the live and the
// inactive button is made once, here.
void BossListLayer::addClaimButton() {
    const ve::Size own = popup_->getContentSize();
    if (allDefeated_) {
        claim_ = screen_parts::pictureButton("bosslist/claim_reward.png");
        // The scale that fits the button to the popup is handed to the pulse below, because the
        // button's normal size is not scale 1.
        const float scale = ContainerLayout::scaleToWidth(claim_.get(), kClaimWidth * own.width);
        ve::Sprite* face = claim_->getContentSprite();
        ve::Sprite* glow = screen_parts::picture("bosslist/reward_button_light.png");
        ContainerLayout::scaleToHeight(glow, kGlowHeight * face->getContentSize().height);
        glow->setPosition(ContainerLayout::inside(face, kGlowPlace.x, kGlowPlace.y));
        glow->setOpacity(kGlowOpacity);
        face->addChild(glow, -1);
        // The claim fires when the finger goes down, not when it lifts.
        claim_->setVoidTouchDownCallback([this] { didSelectClaim(); });
        reward_effects::pulse(claim_.get(), scale, kClaimPulse, 0.225f, kPulseTag);
    } else {
        claim_ = screen_parts::pictureButton("bosslist/reward_not_possible.png");
        ContainerLayout::scaleToWidth(claim_.get(), kClaimWidth * own.width);
        claim_->setActive(false);
    }
    claim_->setPosition(ContainerLayout::inside(popup_.get(), kClaimPlace.x, kClaimPlace.y));
    popup_->addChild(claim_.get(), kClaimZ);
}

// claimed_ is set before any work is done, so a second touch cannot claim again. The machine is
// drawn from the black list's guns and must be stored before onMachine is reported, so that
// whoever handles the report can find it.
void BossListLayer::didSelectClaim() {
    if (claimed_ || !allDefeated_) return;
    claimed_ = true;
    claim_->setActive(false);
    EngineBonusMachineDice dice;
    PendingBonusMachine::claim(BlackList::getBlackListGuns(), dice);
    report(onMachine);
}

ve::Size BossListLayer::getCellSize(SPCollectionView* view, int, int) {
    return ve::Size(view->getContentSize().width, kRowHeight * popup_->getContentSize().height);
}

// Reuses a row the view hands back. If there is none, or it is of another class, a new one is made
// and registered with addCell. Only the entry is set here; the row draws it in its own
// updateContent. An index outside the entries leaves the row's earlier entry in place.
SPCollectionViewCell* BossListLayer::getCellItem(SPCollectionView* view, int section, int item) {
    SPCollectionViewCell* cell = view->dequeCellItem(section, item);
    auto* row = dynamic_cast<BossListCell*>(cell);
    if (!row) {
        row = BossListCell::create();
        view->addCell(row, section, item);
    }
    if (item >= 0 && item < int(entries_.size())) row->setEntry(entries_[item].enemy_type, entries_[item].defeated);
    return row;
}
