#pragma once
// What the weapon shop and the outfits screen share: a full-screen overlay
// with the back button and a title on the header row, black bars beside the
// container, and a horizontal strip of pages (one cell per page, each as
// large as the square view) with its page dots; under them either a buy
// button and a video button side by side or the social panel, by page; the
// slowing roulette that runs before a bought item is handed over; and the
// closing rule (a touch well above the pages goes back).
//
// The screen is built in two steps: at init the strip and its cells, and
// 0.3 s later (opening) the dots, the bottom and the jump to the page the
// screen opens on. Its owner (the main scene) sets the call-backs, each
// skipped while unset, and removes it. Game thread only.
#include <functional>
#include <string>
#include <vector>

#include "platform/AdManagerDelegate.h"
#include "core/GameIds.h"
#include "scenes/GameLayer.h"
#include "scenes/shop/ShopGridCell.h"
#include "scenes/shop/ShopSocialPanel.h"
#include "widgets/SPCollectionView.h"
#include "widgets/SPCollectionViewDelegate.h"
#include "widgets/SPInteligentSpritesDelegate.h"
#include "widgets/SPPageControl.h"

class PagedShopLayer : public GameLayer, public SPCollectionViewDelegate, public SPInteligentSpritesDelegate {
public:
    enum class Bottom { Coins, Social, Nothing };

    static constexpr float kOpeningDelay = 0.3f;  // seconds from init to the opening
    static constexpr float kCloseDelay = 0.1f;    // from the closing tap to onBack
    static constexpr int kVideoCoins = kRewardedVideoCoins;
    static constexpr int kPriceLabelTag = 111;
    // Action tags on the layer and on the bottom buttons.
    static constexpr int kRouletteTag = 555;
    static constexpr int kBottomTag = 2;

    // ---- the owner's call-backs (back is GameLayer::onBack) ----
    std::function<void()> onCoinsChanged;
    std::function<void()> onWatchVideo;
    std::function<void(int coins, float delay)> onSocialCoins;

    // ---- SPCollectionViewDelegate ----
    int getNumberOfSections(SPCollectionView* view) override { return int(pages_.size()); }
    int getNumberOfItems(SPCollectionView* view, int section) override { return 1; }
    ve::Size getCellSize(SPCollectionView* view, int section, int item) override { return view->getContentSize(); }
    SPCollectionViewCell* getCellItem(SPCollectionView* view, int section, int item) override;
    // A transparent gap 5 % of the container wide before every page but the first.
    ve::Sprite* getSectionBefore(SPCollectionView* view, int section) override;
    // The dot moves, the bottom follows the page, the owner hears of it, a buzz.
    void willPageStop(SPCollectionView* view, SPCollectionViewCell* cell, int section) override;

    // ---- SPInteligentSpritesDelegate: the items ----
    bool inteligentSpriteEnableTouch(SPCollectionView* view, ve::Sprite* sprite, SPCollectionViewCell* cell) override;
    void inteligentSpriteStateOnFocus(SPCollectionView* view, ve::Sprite* sprite, SPCollectionViewCell* cell) override;
    void inteligentSpriteStateLooseFocus(SPCollectionView* view, ve::Sprite* sprite,
                                         SPCollectionViewCell* cell) override;

    // A touch that starts more than 0.55 of the view's height above its
    // middle goes back (after 0.1 s) while the back button is active; every
    // touch is ignored once closing.
    bool onTouchBegan(ve::Touch* touch) override;
    // Pages and items wholly off the screen are not drawn (the strip is not
    // clipped, so the neighbours of the page on screen peek in at its sides).
    void update(float dt) override;

    // ---- the bottom of the screen ----
    // `page` becomes the current page and the bottom shows what it needs
    // (animated: buttons pop in or shrink away in 0.1 s).
    void refresh_bottom(int page, bool animated);
    // The video button by a video report state (-1: none, just look).
    void refresh_video_reward_button(int state);
    void update_video_button(float dt) { refresh_video_reward_button(-1); }
    // The buy button pulses while the current page can be bought from, else
    // it is dimmed and takes no taps.
    void refreshBuyPulse();

    // The back key: closes the topmost layer over the screen; false when none is open.
    virtual bool closeTopLayer() = 0;
    // The page the screen opens on (see selectedItem).
    int openingPage() const;

    // ---- what a player and a test look at ----
    const std::vector<int>& getPages() const { return pages_; }
    // -1 until the opening.
    int getCurrentPage() const { return currentPage_; }
    bool isOpened() const { return opened_; }
    bool isClosing() const { return closing_; }
    bool isUnlocking() const { return unlocking_; }
    SPCollectionView* getCollectionView() const { return view_.get(); }
    // Null until the opening.
    SPPageControl* getPageControl() const { return dots_.get(); }
    SPButton* getBuyButton() const { return buy_.get(); }
    SPButton* getVideoButton() const { return video_.get(); }
    // Null when every social reward was claimed when the screen opened.
    ShopSocialPanel* getSocialPanel() const { return social_.get(); }
    ve::Sprite* getSideBar(int side) const { return side >= 0 && side < 2 ? sideBars_[side].get() : nullptr; }
    ShopGridCell* get_cell_by_type(int page) const;
    // The page's place in screen order, -1 when it is not a page of this screen.
    int indexOfPage(int page) const;
    // Roulette flashes played so far by this screen.
    int getRouletteFlashes() const { return rouletteFlashes_; }
    // The buy button's and the video button's full scales.
    float buyScale() const { return buyScale_; }
    float videoScale() const { return videoScale_; }

    static Bottom bottomFor(const std::vector<int>& coinPages, const std::vector<int>& socialPages, int page);

protected:
    PagedShopLayer() = default;
    ~PagedShopLayer() override;
    void onExit() override;

    // The strip of `pages` (screen order) under `title`.
    bool initWithPages(const std::string& title, std::vector<int> pages);

    // ---- what each screen says ----
    virtual ShopGridCell* makeCell(int page) = 0;
    // Gives the cell its page's entries and call-backs, before it is drawn.
    virtual void fillCell(ShopGridCell* cell, int page) = 0;
    virtual void didOpenOnPage(int page) = 0;
    virtual void didTurnToPage(int page) = 0;
    virtual Bottom bottomOf(int page) const = 0;
    virtual int priceOf(int page) const = 0;
    virtual bool canBuy(int page) const = 0;
    virtual bool pageLocked(int page) const { return false; }
    virtual ve::Color3B pageColour(int page) const = 0;
    virtual void didPressBuy() = 0;

    // Opens the layer `make` gives in `slot`, over the screen at `z`, unless
    // one is open there; its close runs `close`.
    template <class T, class Make>
    void openOver(ve::RefPtr<T>& slot, int z, Make make, std::function<void()> close) {
        if (slot) return;
        slot = make();
        if (!slot) return;
        slot->onClose = std::move(close);
        addChild(slot.get(), z);
    }
    template <class T>
    static void closeOver(ve::RefPtr<T>& slot) {
        if (slot) slot->removeFromParent();
        slot.reset();
    }
    // The item the screen opens on: the first page in screen order that holds
    // it, when it is owned.
    virtual SHOP_ITEM selectedItem() const = 0;
    virtual std::vector<SHOP_ITEM> itemsOf(int page) const = 0;

    // ---- the random unlock ----
    // For `drawn` (a draw for the current page) at `price`: when it is one of
    // the page's locked items, unselects every item (closing the panels), pays and hands it over
    // (ShopManager::buy_for_coins), tells the owner the coins changed,
    // switches touch dispatch off and plays the roulette over the page's
    // locked items; `finish(winner)` runs after the last bounce (at once
    // when the page had one locked item). False, and nothing paid, otherwise.
    bool unlockWithRoulette(SHOP_ITEM drawn, int price, std::function<void(ShopCellItemBase*)> finish);
    // The end every unlock shares: every item unselected, its panel closed, and redrawn, the
    // winner owned, selected and redrawn, its frame and slot blinking white
    // in the page colour, "ev_shop_bought", a buzz, the unlocking flag cleared.
    void celebrateWinner(ShopCellItemBase* winner);
    void setTouchDispatch(bool on);
    // Touch dispatch, switched off by an unlock, is the owner's to switch
    // back on from now (the world's put-on animation does it).
    void handTouchDispatchToOwner() { touchesOffByMe_ = false; }
    // Every item of every page unselected (and redrawn) and its panel closed.
    void unselectAllItems();
    std::vector<ShopGridCell*> cells() const;
    ShopCellItemBase* itemOf(SHOP_ITEM item) const;

private:
    void open();
    void hideWhatIsOffScreen();
    void buildBottom(const ContainerLayout& l);
    void flashSlot(const ve::RefPtr<ShopCellItemBase>& item, std::function<void()> done);
    // The button's look: active at full opacity, or inactive and dimmed.
    static void setLive(SPButton* button, bool live);
    void showButton(SPButton* button, float scale, bool animated);
    void hideButton(SPButton* button, bool animated);
    void showSocial(bool shown, bool animated);

    std::vector<int> pages_;
    int currentPage_ = -1;
    bool opened_ = false;
    bool closing_ = false;
    bool unlocking_ = false;
    bool touchesOffByMe_ = false;
    int rouletteFlashes_ = 0;
    bool culledOnce_ = false;
    ve::Vec2 culledAt_;  // the strip's content position at the last pass
    float buyScale_ = 1, videoScale_ = 1;
    ve::RefPtr<SPCollectionView> view_;
    ve::RefPtr<SPPageControl> dots_;
    ve::RefPtr<SPButton> buy_, video_;
    ve::RefPtr<ShopSocialPanel> social_;
    ve::RefPtr<ve::Sprite> sideBars_[2];
};
