/*
 * Runs a shop screen of square pages that scroll sideways, with dots and a bottom row that changes
 * with the page. initWithPages builds the strip, and after a delay open adds the dots, the buttons
 * and the fade-in. From then on a page stop passes through willPageStop to refresh_bottom, which
 * records the current page that the price, pulse, video button and roulette all read. Two flags
 * guard input: closing_ once the player leaves, unlocking_ while a drawn item is revealed.
 * Subclasses supply cells, prices and locks, and end a roulette through the finish callback.
 */
#include "scenes/shop/PagedShopLayer.h"

#include <algorithm>
#include <cstdio>

#include "core/SoundDirector.h"
#include "engine/actions/Actions.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "platform/AdManager.h"
#include "progression/ShopManager.h"
#include "scenes/ScreenParts.h"
#include "scenes/shop/ShopLook.h"
#include "scenes/shop/ShopRoulette.h"
#include "scenes/shop/ShopSocialPanel.h"
#include "widgets/SPPageControl.h"

namespace {

// Shares of the container.
constexpr float kViewSide = 0.8f;        // of cw
constexpr float kViewDrop = 0.015f;      // of ch, below the screen's middle
constexpr float kSpacerWidth = 0.05f;    // of cw
constexpr float kDotSize = 0.015f, kDotSpacing = 0.01f;  // of ch
constexpr float kDotsBelowView = 0.03f;  // of ch
constexpr float kBottomBelowView = 0.11f;  // of ch: the middle of the bottom row
// With the gap the row is 0.8 of the container wide, the same as the view above it.
constexpr float kBuyWidth = 0.5f, kVideoWidth = 0.25f, kButtonGap = 0.05f;  // of cw
constexpr float kCloseAbove = 0.55f;     // of the view's height, above its middle

// Shares of a bottom button.
constexpr float kCoinHeight = 0.25f, kLabelHeight = 0.25f;
const ve::Vec2 kBuyCoin(0.765f, 0.66f), kBuyLabel(0.765f, 0.33f);
const ve::Vec2 kVideoCoin(0.715f, 0.66f), kVideoLabel(0.7f, 0.33f);

constexpr float kItemFocusScale = 0.925f;
// Items are fully visible 0.7 s after open: 0.3 s of waiting and 0.4 s of fading.
constexpr float kItemsFadeDelay = 0.3f, kItemsFadeSeconds = 0.4f, kItemsFadeRate = 2.2f;
constexpr float kBottomSeconds = 0.1f, kBottomRate = 2.6f;
constexpr float kVideoLookInterval = 1.0f;

// The roulette's flash and bounce of a slot.
constexpr float kFlashUp = 0.1f, kFlashDown = 0.05f, kFlashRate = 2.2f;
constexpr float kBounceScale = 1.1f, kBounceUp = 0.15f, kBounceDown = 0.1f, kBounceRate = 2.2f;

const ve::Color3B kDotOff(0, 0, 0);
constexpr int kSideBarZ = 3, kViewZ = 1, kBottomZ = 4;

// A picture of `height` share of `parent`'s height at `place` of it.
void addBadge(ve::Sprite* parent, const char* picture, float height, ve::Vec2 place) {
    // The parent's content size is unscaled, so the badge keeps its share of the button at
    // whatever scale the button has.
    ve::Sprite* badge = screen_parts::picture(picture);
    ContainerLayout::scaleToHeight(badge, height * parent->getContentSize().height);
    badge->setPosition(ContainerLayout::inside(parent, place.x, place.y));
    parent->addChild(badge, 1);
}

ve::Label* addButtonLabel(ve::Sprite* parent, const std::string& text, ve::Vec2 place, int tag) {
    ve::Label* label = screen_parts::label(text, screen_parts::kBoldFont, kLabelHeight * parent->getContentSize().height);
    label->setPosition(ContainerLayout::inside(parent, place.x, place.y));
    // The tag is how refresh_bottom finds the price label again; no pointer to it is kept.
    parent->addChild(label, 2, tag);
    return label;
}

} // namespace

PagedShopLayer::~PagedShopLayer() = default;

PagedShopLayer::Bottom PagedShopLayer::bottomFor(const std::vector<int>& coinPages, const std::vector<int>& socialPages,
                                                 int page) {
    // Coins are looked up first, so a page in both lists gets the coin buttons.
    if (std::find(coinPages.begin(), coinPages.end(), page) != coinPages.end()) return Bottom::Coins;
    if (std::find(socialPages.begin(), socialPages.end(), page) != socialPages.end()) return Bottom::Social;
    return Bottom::Nothing;
}

bool PagedShopLayer::initWithPages(const std::string& title, std::vector<int> pages) {
    if (!GameLayer::init()) return false;
    // Stored before the strip is loaded, because the delegate calls turn section numbers into
    // pages through this list.
    pages_ = std::move(pages);
    const ContainerLayout l = layout();
    const ve::Size screen = l.screen();

    getBackButton()->getContentSprite()->setColor(ve::Color3B::white());
    getTitleLabel()->setString(title);
    // Bars cover what a screen wider than the container leaves at the sides. A 1000 point screen
    // with a 600 point container gets two bars of 200, centred at 100 and 900. When nothing is
    // left over, none are made.
    const float barWidth = 0.5f * (screen.width - l.cw());
    for (int side = 0; side < 2; ++side) {
        if (barWidth <= 0) break;
        sideBars_[side] = shop_look::plainBox(ve::Size(barWidth, screen.height), ve::Color3B::black());
        sideBars_[side]->setPosition(side == 0 ? 0.5f * barWidth : screen.width - 0.5f * barWidth,
                                     0.5f * screen.height);
        addChild(sideBars_[side].get(), kSideBarZ);
    }

    const float side = l.cw(kViewSide);
    view_ = SPCollectionView::createWithSize(ve::Size(side, side));
    if (!view_) return false;
    // Without clipping, pages beyond the square are drawn too, up to the screen's edges;
    // hideWhatIsOffScreen switches off what lies further out.
    view_->setClippingEnabled(false);
    view_->setDirection(SPSCROLLVIEW::HORIZONTAL);
    view_->setPaging(true);
    view_->setTapBeginIgnoreContentsizeW(true);
    view_->setScaleCellonTouch(false);
    view_->setCellsVisibilityControl(false);
    view_->setAnchorPoint({0.5f, 0.5f});
    view_->setPosition(l.fromCentre(0, -kViewDrop));
    view_->setCollectionViewDelegate(this);
    view_->setInteligentSpritesDelegate(this);
    addChild(view_.get(), kViewZ);
    // Both delegates must be set by now, since loading asks this layer for its cells and gaps.
    view_->reloadData();

    // The rest of the screen is built later by open, so until then dots_, buy_, video_ and social_
    // are null and the methods that use them check for it.
    runAction(ve::Sequence::create({ve::DelayTime::create(kOpeningDelay), ve::CallFunc::create([this] { open(); })}));
    scheduleUpdate();
    return true;
}

void PagedShopLayer::update(float) { hideWhatIsOffScreen(); }

void PagedShopLayer::hideWhatIsOffScreen() {
    if (!view_) return;
    const ve::Vec2 at = view_->getContainer()->convertToWorldSpace(ve::Vec2::zero());
    // Nothing is tested again while the strip stands still. The first pass always runs, since
    // culledAt_ holds no real position yet.
    if (culledOnce_ && at == culledAt_) return;
    culledOnce_ = true;
    culledAt_ = at;
    const float width = getContentSize().width;
    // Whether a box `half` wide either side of world x `x` meets the screen.
    auto onScreen = [width](float x, float half) { return x + half > 0 && x - half < width; };
    for (const auto& placed : view_->getCells()) {
        auto* cell = static_cast<ShopGridCell*>(placed.get());  // the strip holds only the screen's cells
        // A cell's position is in its parent's space, so the parent does the conversion to the
        // world.
        const float cellX = cell->getParent()->convertToWorldSpace(cell->getPosition()).x;
        const bool shown = onScreen(cellX, 0.5f * cell->getContentSize().width);
        cell->setVisible(shown);
        // Items of a hidden cell are not drawn anyway, so their own flags can wait until the cell
        // comes back.
        if (!shown) continue;
        for (const auto& item : cell->getItemSprites()) {
            const float itemX = cell->convertToWorldSpace(item->getPosition()).x;
            // The info panel reaches past the item: 1.16 of its width.
            item->setVisible(onScreen(itemX, 0.6f * item->getContentSize().width));
        }
    }
}

void PagedShopLayer::onExit() {
    // A screen taken away in the middle of a roulette gives touches back.
    if (touchesOffByMe_) setTouchDispatch(true);
    GameLayer::onExit();
}

// ---- the strip ----------------------------------------------------------------

int PagedShopLayer::openingPage() const {
    // Opens on the page holding the selected item if the player owns it. Otherwise, or when no
    // page lists it, the first page is used, and 0 when there are no pages at all.
    const SHOP_ITEM selected = selectedItem();
    if (ShopManager::getInstance()->is_item_purchased(selected))
        for (int page : pages_) {
            const std::vector<SHOP_ITEM> items = itemsOf(page);
            if (std::find(items.begin(), items.end(), selected) != items.end()) return page;
        }
    return pages_.empty() ? 0 : pages_.front();
}

SPCollectionViewCell* PagedShopLayer::getCellItem(SPCollectionView* view, int section, int item) {
    // A section is an index into pages_, not a page number; the two differ when the list skips or
    // reorders pages.
    if (section < 0 || section >= int(pages_.size())) return nullptr;
    const int page = pages_[section];
    // A cell the view already has is filled again. Only when there is none is a new one made and
    // handed to the view.
    auto* cell = dynamic_cast<ShopGridCell*>(view->dequeCellItem(section, item));
    if (!cell) {
        cell = makeCell(page);
        if (!cell) return nullptr;
        view->addCell(cell, section, item);
    }
    // In place before fillCell, so that items made during the filling can be registered for
    // touches. It is set on reused cells as well.
    cell->registerSprite = [this](ve::Sprite* sprite) {
        if (view_) view_->addInteligentSprite(sprite);
    };
    fillCell(cell, page);
    return cell;
}

ve::Sprite* PagedShopLayer::getSectionBefore(SPCollectionView* view, int section) {
    // Gaps stand between pages, so the first page has none before it.
    if (section == 0) return nullptr;
    ve::Sprite* gap = shop_look::plainBox(ve::Size(layout().cw(kSpacerWidth), view->getContentSize().height),
                                          ve::Color3B::white());
    // Fully transparent: the box only takes up room in the strip.
    gap->setOpacity(0);
    return gap;
}

void PagedShopLayer::willPageStop(SPCollectionView* view, SPCollectionViewCell* cell, int section) {
    if (section < 0 || section >= int(pages_.size())) return;
    const int page = pages_[section];
    // A stop may come before open has made the dots. refresh_bottom likewise records the page and
    // returns while there are no buttons.
    if (dots_) dots_->setActiveDot(section, true);
    refresh_bottom(page, true);
    didTurnToPage(page);
    shop_look::vibrate(1);
}

ShopGridCell* PagedShopLayer::get_cell_by_type(int page) const {
    const int index = indexOfPage(page);
    // Null for a page outside this screen and for one whose cell does not exist at the moment, so
    // callers must check.
    if (index < 0 || !view_) return nullptr;
    return dynamic_cast<ShopGridCell*>(view_->getCellAt(index, 0));
}

int PagedShopLayer::indexOfPage(int page) const {
    const auto found = std::find(pages_.begin(), pages_.end(), page);
    return found == pages_.end() ? -1 : int(found - pages_.begin());
}

std::vector<ShopGridCell*> PagedShopLayer::cells() const {
    std::vector<ShopGridCell*> all;
    // Pages without a live cell are skipped, so the result can be shorter than pages_ and its
    // indices are not section numbers.
    for (int page : pages_)
        if (ShopGridCell* cell = get_cell_by_type(page)) all.push_back(cell);
    return all;
}

ShopCellItemBase* PagedShopLayer::itemOf(SHOP_ITEM shopItem) const {
    // Searches live cells only: null can also mean that the item's page has no cell now. The
    // pointer stays owned by its cell.
    for (ShopGridCell* cell : cells())
        for (const auto& item : cell->getItemSprites())
            if (item->getShopItem() == shopItem) return item.get();
    return nullptr;
}

void PagedShopLayer::unselectAllItems() {
    for (ShopGridCell* cell : cells()) {
        for (const auto& item : cell->getItemSprites()) {
            // The info panel is closed on unselected items too, as it can be open without a
            // selection. Only items that lose their selection are redrawn.
            if (item->isInfoOpen()) item->hideInfo();
            if (!item->isSelected()) continue;
            item->setSelected(false);
            item->updateContent();
        }
    }
}

// ---- items under a finger ------------------------------------------------------

bool PagedShopLayer::inteligentSpriteEnableTouch(SPCollectionView*, ve::Sprite*, SPCollectionViewCell* cell) {
    auto* page = dynamic_cast<ShopGridCell*>(cell);
    // Items refuse touches while the screen closes, while a roulette runs and on a locked page. A
    // cell of another kind has no page to be locked and passes.
    return !closing_ && !unlocking_ && (!page || !pageLocked(page->getPage()));
}

void PagedShopLayer::inteligentSpriteStateOnFocus(SPCollectionView*, ve::Sprite* sprite, SPCollectionViewCell*) {
    sprite->setScale(kItemFocusScale);
}

void PagedShopLayer::inteligentSpriteStateLooseFocus(SPCollectionView*, ve::Sprite* sprite, SPCollectionViewCell*) {
    sprite->setScale(1);
}

// ---- closing ---------------------------------------------------------------------

bool PagedShopLayer::onTouchBegan(ve::Touch* touch) {
    if (closing_ || !view_) return true;
    // The view is anchored at its middle, so its top edge is at 0.5 of its height and the closing
    // area starts a little above it. A 300 point view centred at y = 400 gives 565.
    const float top = view_->getPositionY() + kCloseAbove * view_->getContentSize().height;
    if (touch->getLocation().y > top && getBackButton()->isActive()) {
        // Set before the delay, so a second tap during it cannot report back twice. Strip and
        // buttons are switched off for the same wait.
        closing_ = true;
        view_->setTouchEnabled(false);
        for (SPButton* button : {buy_.get(), video_.get(), getBackButton()})
            if (button) button->setActive(false);
        runAction(ve::Sequence::create(
            {ve::DelayTime::create(kCloseDelay), ve::CallFunc::create([this] { report(onBack); })}));
    }
    return true;
}

// ---- the opening ---------------------------------------------------------------

void PagedShopLayer::open() {
    // The screen is opened once; a second call would add another set of dots and buttons.
    if (opened_) return;
    const ContainerLayout l = layout();
    const float viewBottom = view_->getPositionY() - 0.5f * view_->getContentSize().height;

    dots_ = SPPageControl::create(l.ch(kDotSize), l.ch(kDotSpacing), int(pages_.size()), kDotOff, shop_look::kBlue);
    dots_->setPosition(0.5f * l.screen().width, viewBottom - l.ch(kDotsBelowView));
    addChild(dots_.get(), kBottomZ);

    // Only cells that exist now are faded in. One made later, while scrolling, appears without a
    // fade.
    for (ShopGridCell* cell : cells()) {
        for (const auto& item : cell->getItemSprites()) {
            item->setOpacity(0);
            item->runAction(ve::Sequence::create({
                ve::DelayTime::create(kItemsFadeDelay),
                ve::EaseInOut::create(ve::FadeTo::create(kItemsFadeSeconds, 255), kItemsFadeRate),
            }));
        }
    }

    const int page = openingPage();
    // An empty page list gives -1 here; 0 keeps the index valid for the dots, and the cell lookup
    // below is checked for null.
    const int index = std::max(0, indexOfPage(page));
    if (SPCollectionViewCell* cell = view_->getCellAt(index, 0)) view_->set_next_page(cell, true);
    dots_->setActiveDot(index, false);
    // Must come before refresh_bottom, which sets no price and shows no button while buy_ is null.
    buildBottom(l);
    opened_ = true;
    // Not animated, so the opening page's row is in place at once and the others are hidden
    // without shrinking.
    refresh_bottom(pages_.empty() ? page : pages_[index], false);
    // currentPage_ was set by the line above.
    didOpenOnPage(currentPage_);
    update_video_button(0);
    schedule([this](float dt) { update_video_button(dt); }, kVideoLookInterval, "video_button");
}

void PagedShopLayer::buildBottom(const ContainerLayout& l) {
    const float viewBottom = view_->getPositionY() - 0.5f * view_->getContentSize().height;
    const float y = viewBottom - l.ch(kBottomBelowView);
    // Left end of the centred row. With screen and container 400 wide it is 200 - 160 = 40, which
    // puts the buy button's middle at 140 and the video button's at 310.
    const float left = 0.5f * l.screen().width - 0.5f * l.cw(kBuyWidth + kButtonGap + kVideoWidth);

    buy_ = screen_parts::pictureButton("shop/get_new_gun_button_2.png");
    // Kept because pops and pulses change the button's scale and need the fitted one to come back
    // to.
    buyScale_ = l.fitWidth(buy_.get(), kBuyWidth);
    buy_->setPosition(left + l.cw(0.5f * kBuyWidth), y);
    ve::Sprite* buyPicture = buy_->getContentSprite();
    // Lets setLive dim the coin and the label together with the picture.
    buyPicture->setCascadeOpacityEnabled(true);
    addBadge(buyPicture, "coin3.png", kCoinHeight, kBuyCoin);
    addButtonLabel(buyPicture, "", kBuyLabel, kPriceLabelTag);
    buy_->setVoidTouchDownCallback([this] {
        // The purchase handler may lead to this screen being removed; the reference keeps it alive
        // until the handler returns.
        ve::RefPtr<PagedShopLayer> keep(this);
        if (!unlocking_ && !closing_) didPressBuy();
    });
    addChild(buy_.get(), kBottomZ);

    video_ = screen_parts::pictureButton("shop/video_button_shop.png");
    videoScale_ = l.fitWidth(video_.get(), kVideoWidth);
    video_->setPosition(left + l.cw(kBuyWidth + kButtonGap + 0.5f * kVideoWidth), y);
    ve::Sprite* videoPicture = video_->getContentSprite();
    videoPicture->setCascadeOpacityEnabled(true);
    addBadge(videoPicture, "coin3.png", kCoinHeight, kVideoCoin);
    char reward[16];
    std::snprintf(reward, sizeof reward, "+%i", kVideoCoins);
    addButtonLabel(videoPicture, reward, kVideoLabel, 0);
    video_->setVoidTouchDownCallback([this] { report(onWatchVideo); });
    addChild(video_.get(), kBottomZ);

    // With nothing left to claim there is no panel, and showSocial does nothing for its pages.
    if (ShopSocialPanel::anyUnclaimed()) {
        social_ = ShopSocialPanel::create(l, y);
        if (social_) {
            social_->onSocialCoins = [this](int coins, float delay) {
                if (!onSocialCoins) return;
                ve::RefPtr<PagedShopLayer> keep(this);
                // A copy is called, so the handler may replace or clear onSocialCoins while it
                // runs. The reference above does the same for the layer.
                auto run = onSocialCoins;
                run(coins, delay);
            };
            addChild(social_.get(), kBottomZ);
        }
    }
}

// ---- the bottom ----------------------------------------------------------------

void PagedShopLayer::setLive(SPButton* button, bool live) {
    button->setActive(live);
    button->getContentSprite()->setOpacity(live ? 255 : shop_look::kDimmed);
}

void PagedShopLayer::showButton(SPButton* button, float scale, bool animated) {
    // A shrink still under way is stopped first, or its closing Hide would take away the button
    // just shown.
    button->stopActionByTag(kBottomTag);
    button->setVisible(true);
    if (!animated) {
        button->setScale(scale);
        return;
    }
    auto* pop = ve::Sequence::create({
        ve::EaseOut::create(ve::ScaleTo::create(kBottomSeconds, scale), kBottomRate),
        ve::CallFunc::create([this] { refreshBuyPulse(); }),
    });
    pop->setTag(kBottomTag);
    button->runAction(pop);
}

void PagedShopLayer::hideButton(SPButton* button, bool animated) {
    button->stopActionByTag(kBottomTag);
    // A running pulse would keep setting the scale and fight the shrink.
    button->stopActionByTag(shop_look::kPulseTag);
    // Taps are refused from the start of the shrink, not from its end.
    button->setActive(false);
    // Shrunk away, it is not drawn at all.
    if (!animated) {
        button->setScale(0);
        button->setVisible(false);
        return;
    }
    auto* shrink = ve::Sequence::create(
        {ve::EaseIn::create(ve::ScaleTo::create(kBottomSeconds, 0), kBottomRate), ve::Hide::create()});
    shrink->setTag(kBottomTag);
    button->runAction(shrink);
}

void PagedShopLayer::showSocial(bool shown, bool animated) {
    if (!social_) return;
    // The buttons follow the new state at once, whether or not the size change is animated.
    social_->setButtonsActive(shown);
    social_->stopActionByTag(kBottomTag);
    const float scale = shown ? 1 : 0;
    // Made visible before growing, as an earlier hide left it invisible. When hiding, the flag
    // goes off only after the shrink.
    if (shown) social_->setVisible(true);
    if (!animated) {
        social_->setScale(scale);
        social_->setVisible(shown);
        return;
    }
    ve::ActionInterval* size = ve::ScaleTo::create(kBottomSeconds, scale);
    ve::Action* change = shown ? static_cast<ve::Action*>(size)
                               : ve::Sequence::create({ve::EaseOut::create(size, kBottomRate), ve::Hide::create()});
    change->setTag(kBottomTag);
    social_->runAction(change);
}

void PagedShopLayer::refresh_bottom(int page, bool animated) {
    // Remembered before it is overwritten, to tell a move between two coin pages from a change of
    // row.
    const int previous = currentPage_;
    currentPage_ = page;
    if (!buy_) return;
    const Bottom now = bottomOf(page);
    if (now == Bottom::Coins) {
        char price[16];
        std::snprintf(price, sizeof price, "%i", priceOf(page));
        if (auto* label = dynamic_cast<ve::Label*>(buy_->getContentSprite()->getChildByTag(kPriceLabelTag)))
            label->setString(price);
        // Between two coin pages the buttons stay as they are and only the price changes. On the
        // first call previous is negative, so they are brought in.
        const bool stayOnCoins = animated && previous >= 0 && bottomOf(previous) == Bottom::Coins;
        if (!stayOnCoins) {
            showButton(buy_.get(), buyScale_, animated);
            showButton(video_.get(), videoScale_, animated);
            showSocial(false, animated);
        }
        refreshBuyPulse();
        // -1 lets the availability of a video decide.
        refresh_video_reward_button(-1);
        return;
    }
    // The coin buttons shrink only when the social row takes their place; for a page with an empty
    // bottom they vanish at once.
    hideButton(buy_.get(), animated && now == Bottom::Social);
    hideButton(video_.get(), animated && now == Bottom::Social);
    showSocial(now == Bottom::Social, animated);
}

void PagedShopLayer::refreshBuyPulse() {
    // While a pop or shrink with kBottomTag is on the button, the pulse stays off, since both set
    // the scale.
    if (!buy_ || bottomOf(currentPage_) != Bottom::Coins || buy_->getActionByTag(kBottomTag)) return;
    const bool can = !pageLocked(currentPage_) && canBuy(currentPage_);
    setLive(buy_.get(), can);
    if (can) {
        // A pulse already running is kept, so repeated refreshes do not make it jump.
        if (!buy_->getActionByTag(shop_look::kPulseTag)) buy_->runAction(shop_look::pulse(buyScale_));
        return;
    }
    buy_->stopActionByTag(shop_look::kPulseTag);
    // A pulse stopped midway leaves the button too big or too small; this puts back the fitted
    // size.
    buy_->setScale(buyScale_);
}

void PagedShopLayer::refresh_video_reward_button(int state) {
    if (!video_) return;
    if (bottomOf(currentPage_) != Bottom::Coins) {
        video_->setActive(false);
        return;
    }
    // A locked page forces the off state, whatever was asked for.
    if (pageLocked(currentPage_)) state = 0;
    const bool available = AdManager::getInstance()->is_available_VideoAd();
    // State 1 turns the button on even without an available video, 0 turns it off, and -1 follows
    // availability. Other values change nothing.
    if ((available && (state == -1 || state == 1)) || state == 1)
        setLive(video_.get(), true);
    else if ((!available && state == -1) || state == 0)
        setLive(video_.get(), false);
}

// ---- the random unlock ---------------------------------------------------------

void PagedShopLayer::setTouchDispatch(bool on) {
    // This switches off input for the whole game, not just this layer. The flag records who did
    // it, so onExit gives touches back only when this screen took them.
    ve::Director::getInstance()->getEventDispatcher()->setEnabled(on);
    touchesOffByMe_ = !on;
}

bool PagedShopLayer::unlockWithRoulette(SHOP_ITEM drawn, int price, std::function<void(ShopCellItemBase*)> finish) {
    ShopGridCell* cell = get_cell_by_type(currentPage_);
    if (!cell || unlocking_) return false;
    std::vector<ve::RefPtr<ShopCellItemBase>> locked;
    std::vector<SHOP_ITEM> lockedItems;
    // Both lists are filled in step, so an index from the plan fits either one.
    for (const auto& item : cell->getItemSprites()) {
        if (item->isPurchased()) continue;
        locked.push_back(item);
        lockedItems.push_back(item->getShopItem());
    }
    const ShopRoulette::Plan plan = ShopRoulette::plan(lockedItems, drawn, ShopRoulette::seed());
    // Checked before paying: a drawn item the plan cannot place costs nothing. A refused payment
    // also leaves the screen as it was.
    if (plan.winner < 0) return false;
    if (!ShopManager::getInstance()->buy_for_coins(drawn, price)) return false;

    // From here the item is paid for and the call returns true. The flag blocks a second draw and
    // the buy button until the reveal is over.
    unlocking_ = true;
    // Every slot dark, and no panel over the flashes.
    unselectAllItems();
    report(onCoinsChanged);
    setTouchDispatch(false);
    refreshBuyPulse();

    // References rather than plain pointers, so the items outlive the delays even if the strip
    // lets go of their cell.
    ve::RefPtr<ShopCellItemBase> winner = locked[plan.winner];
    auto done = [this, winner, finish = std::move(finish)] {
        ve::RefPtr<PagedShopLayer> keep(this);
        finish(winner.get());
    };
    // With fewer than two entries there is no run of flashes, and finish is called before this
    // method returns.
    if (plan.entries.size() < 2) {
        done();
        return true;
    }
    const int last = int(plan.entries.size()) - 1;
    // The steps all start now and run side by side, each waiting its own delay counted from this
    // moment. Only the last carries done: with 5 entries that is k = 4.
    for (int k = 0; k <= last; ++k) {
        ve::RefPtr<ShopCellItemBase> item = locked[plan.entries[k]];
        std::function<void()> then = k == last ? std::function<void()>(done) : std::function<void()>();
        auto* step = ve::Sequence::create({
            ve::DelayTime::create(ShopRoulette::delayOf(k)),
            ve::CallFunc::create([this, item, then] { flashSlot(item, then); }),
        });
        step->setTag(kRouletteTag);
        runAction(step);
    }
    return true;
}

void PagedShopLayer::flashSlot(const ve::RefPtr<ShopCellItemBase>& item, std::function<void()> done) {
    ++rouletteFlashes_;
    ve::Sprite* slot = item->getSlot();
    // The same slot can be flashed again before its last flash ends. Both old actions are stopped
    // and the scale restored, or the new bounce would start from a half-grown slot.
    slot->stopAllActionsByTag(shop_look::kFlashTag);
    slot->stopAllActionsByTag(shop_look::kBounceTag);
    const float base = item->getSlotScale();
    slot->setScale(base);
    slot->setVisible(true);
    ShopCellItemBase* flashed = item.get();
    // Up in 0.1 s and down in 0.05 s; afterwards the slot is visible only if its item is selected.
    auto* flash = ve::Sequence::create({
        ve::EaseOut::create(ve::FadeTo::create(kFlashUp, 255), kFlashRate),
        ve::EaseIn::create(ve::FadeTo::create(kFlashDown, 0), kFlashRate),
        ve::CallFunc::create([flashed] { flashed->getSlot()->setVisible(flashed->isSelected()); }),
    });
    flash->setTag(shop_look::kFlashTag);
    slot->runAction(flash);
    SoundDirector::playSound("ev_shop_random");
    shop_look::vibrate(1);
    // Lasts 0.25 s, longer than the flash, so done runs after the flash has ended. A slot scale of
    // 0.5 peaks at 0.55 and returns to 0.5.
    auto* bounce = ve::Sequence::create({
        ve::EaseOut::create(ve::ScaleTo::create(kBounceUp, kBounceScale * base), kBounceRate),
        ve::EaseIn::create(ve::ScaleTo::create(kBounceDown, base), kBounceRate),
        ve::CallFunc::create(std::move(done)),
    });
    bounce->setTag(shop_look::kBounceTag);
    slot->runAction(bounce);
}

void PagedShopLayer::celebrateWinner(ShopCellItemBase* winner) {
    // Clears the earlier selection first, so that the winner is the one selected item among the
    // live cells.
    unselectAllItems();
    winner->setIsPurchased(true);
    winner->setSelected(true);
    // The setters store state; this draws it. It comes before the blinks because it also sets the
    // frame and slot colours they start from.
    winner->updateContent();
    const ve::Color3B colour = pageColour(currentPage_);
    winner->getFrame()->runAction(shop_look::blinkWhite(colour));
    winner->getSlot()->runAction(shop_look::blinkWhite(colour));
    SoundDirector::playSound("ev_shop_bought");
    shop_look::vibrate(2);
    // Allows taps on items, buying and the next draw again. A finish callback that does not come
    // through here has to see to that itself.
    unlocking_ = false;
}
