/*
 * Works out whether an outfits page is open and draws the cover for one that is not. lockOf reads
 * the player's guns and level against a small table and returns the result as plain data, so it
 * can be asked without a cover. prepare calls it again and builds the whole picture from the
 * answer. A cover's size is fixed by create and must be set before prepare, because the parts are
 * placed and sized as shares of it.
 */
#include "scenes/shop/OutfitsLockedLayer.h"

#include <algorithm>
#include <cstdio>

#include "core/Game.h"
#include "engine/scene/ProgressTimer.h"
#include "progression/ShopManager.h"
#include "scenes/ContainerLayout.h"
#include "scenes/ScreenParts.h"

namespace {

// What opens each locked page: guns owned beyond the first, or a level reached.
enum class Need { Guns, Level };
struct PageRequirement {
    int page;
    Need need;
    // Used as a printf format with the target as its one int argument, so a new row needs exactly
    // one %i.
    const char* text;
    int target;
};
// A page missing from this table is open. Targets are divisors in lockOf and must not be 0.
constexpr PageRequirement kRequirements[] = {
    {3, Need::Guns, "UNLOCK %i GUNS", 5},
    {4, Need::Level, "REACH LEVEL %i", 100},
    {6, Need::Level, "REACH LEVEL %i", 200},
    {7, Need::Level, "REACH LEVEL %i", 300},
};

const ve::Color3B kGreen(109, 205, 100), kBarColour(67, 75, 85);
// Shares of the cover (w × h).
constexpr float kLockWidth = 0.115f;
const ve::Vec2 kLockPlace(0.5f, 0.65f);
constexpr float kBarWidth = 0.2f;
const ve::Vec2 kBarPlace(0.5f, 0.425f);
constexpr float kRequirementHeight = 0.045f;
const ve::Vec2 kRequirementPlace(0.5f, 0.5f);
constexpr float kCountHeight = 0.75f;  // of the bar's height

} // namespace

OutfitsPageLock OutfitsLockedLayer::lockOf(int page) {
    OutfitsPageLock lock;
    for (const PageRequirement& r : kRequirements) {
        if (r.page != page) continue;
        // The level index counts from 0, the requirement from 1.
        const int level = Game::getLevelIndex() + 1;
        const int guns =
            int(ShopManager::getInstance()->get_items_purchased(SHOP_ITEMS_CATEGORY_GUNS).size()) - 1;
        lock.count = r.need == Need::Guns ? guns : level;
        lock.target = r.target;
        // Whole-number shares: the page opens at 100.
        const int progress = lock.count * 100 / r.target;
        // The division cuts down, so a count below the target never reaches 100: level 199 of 200
        // gives 99 and stays locked, level 200 gives 100 and opens. Likewise 4 guns beyond the
        // first, of 5, give 80.
        lock.locked = progress < 100;
        // Progress past the target is held at 100 for the bar, while count keeps the real number.
        lock.percent = std::clamp(progress, 0, 100);
        char text[48];
        std::snprintf(text, sizeof text, r.text, r.target);
        lock.requirement = text;
    }
    return lock;
}

OutfitsLockedLayer* OutfitsLockedLayer::create(const ve::Size& size) {
    auto* cover = ve::createObject<OutfitsLockedLayer>();
    if (cover) cover->setContentSize(size);
    return cover;
}

void OutfitsLockedLayer::prepare(int page) {
    // The children of the last drawing go away here, so pointers taken from the getters earlier
    // must not be used after a new prepare. The five members are all set again below.
    removeAllChildren();
    const ve::Size size = getContentSize();
    // The lock flag is not looked at: for an open page the cover would still be drawn, with "0/0"
    // and no text. Whether to show it is up to the caller.
    const OutfitsPageLock lock = lockOf(page);
    auto at = [this](ve::Vec2 share) { return ContainerLayout::inside(this, share.x, share.y); };

    ve::Sprite* back = screen_parts::picture("outfits_shop/locked_content.png");
    const ve::Size own = back->getContentSize();
    // The panel is stretched separately in each direction to fill the cover; a picture without a
    // size is left unscaled rather than divided by zero.
    if (own.width > 0 && own.height > 0) {
        back->setScaleX(size.width / own.width);
        back->setScaleY(size.height / own.height);
    }
    back->setPosition(at({0.5f, 0.5f}));
    addChild(back, 0);

    lock_ = screen_parts::picture("outfits_shop/lock_icon.png");
    ContainerLayout::scaleToWidth(lock_, kLockWidth * size.width);
    lock_->setColor(kGreen);
    lock_->setPosition(at(kLockPlace));
    addChild(lock_, 1);

    bar_ = screen_parts::picture("outfits_shop/bar.png");
    ContainerLayout::scaleToWidth(bar_, kBarWidth * size.width);
    bar_->setColor(kBarColour);
    bar_->setPosition(at(kBarPlace));
    addChild(bar_, 1);
    fill_ = screen_parts::barFill("outfits_shop/bar.png", kGreen, screen_parts::kFromLeft, screen_parts::kAlongX);
    // The fill and the count are children of the bar and share its scale, so they are placed and
    // sized in the bar's own unscaled points.
    fill_->setPosition(ContainerLayout::inside(bar_, 0.5f, 0.5f));
    fill_->setPercentage(float(lock.percent));
    bar_->addChild(fill_, 1);
    char count[32];
    std::snprintf(count, sizeof count, "%i/%i", lock.count, lock.target);
    count_ = screen_parts::label(count, screen_parts::kBoldFont, kCountHeight * bar_->getContentSize().height);
    count_->setPosition(ContainerLayout::inside(bar_, 0.5f, 0.5f));
    bar_->addChild(count_, 2);

    requirement_ = screen_parts::label(lock.requirement, screen_parts::kRegularFont, kRequirementHeight * size.height,
                                       kGreen);
    requirement_->setPosition(at(kRequirementPlace));
    addChild(requirement_, 1);
}
