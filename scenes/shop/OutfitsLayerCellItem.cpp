/*
 * Draws one outfit slot and keeps its mission bar up to date. The owner calls setItem and sets the
 * purchase flag, then updateContent redraws everything from that state, so an item can be given
 * another outfit at any time. Figure and bar are made on first need and kept; later redraws only
 * change them. On the mission pages an unowned outfit goes on to drawMission, which for
 * day-counting missions starts a one-second schedule. That schedule ends when the mission is done,
 * or at a redraw where the outfit is owned or the page has no missions.
 */
#include "scenes/shop/OutfitsLayerCellItem.h"

#include <algorithm>
#include <cstdio>

#include "combat/Player.h"
#include "combat/Weapon.h"
#include "engine/actions/Actions.h"
#include "engine/scene/ProgressTimer.h"
#include "progression/Shop.h"
#include "scenes/ContainerLayout.h"
#include "scenes/ScreenParts.h"
#include "scenes/shop/ShopLook.h"
#include "widgets/SPTimers.h"

namespace {

const ShopCellItemBase::Pictures kPictures{"outfits_shop/selected_outfit.png", "outfits_shop/frame.png",
                                           "outfits_shop/grey_selected.png", "outfits_shop/white_frame.png", 0.25f};

// Shares of the slot's width.
constexpr float kFigureWidth = 0.35f, kFigureHeight = 0.42f;
constexpr float kNameHeight = 0.1f;
const ve::Vec2 kNamePlace(0.5f, 0.835f), kLegendaryPlace(0.5f, 0.8f);
// Scales applied to the figure's created size; the smaller one, placed higher, leaves room for the
// mission bar below.
constexpr float kShownFigure = 1.2f, kMissionFigure = 0.85f;
const ve::Vec2 kFigurePlace(0.5f, 0.15f), kMissionFigurePlace(0.5f, 0.3f);
constexpr float kBarWidth = 0.75f;
const ve::Vec2 kBarPlace(0.5f, 0.15f);
// Shares of the bar.
constexpr float kBarLabelHeight = 0.75f, kBarLabelWidth = 0.975f;

const ve::Color3B kBarColour(65, 75, 85), kBarFillColour(46, 180, 232), kDoneBar(255, 233, 53);
const ve::Color3B kDoneLabel(0, 0, 0);

constexpr int kFigureZ = 2, kBarZ = 4;
constexpr int kLegendaryPage = 5;
constexpr int kSecondsPerDay = 86400, kSecondsPerHour = 3600;
constexpr float kTimeMissionsInterval = 1.0f;

bool isMissionPage(int page) { return page == 0 || page == 1; }
// These missions measure completion and target in seconds, which is why their label is replaced by
// daysLabel.
bool isTimeMission(MISSION mission) { return mission >= 14 && mission <= 16; }

std::string countLabel(int done, int of) {
    // Two ints of 11 characters, the slash and the end mark need 24 bytes, so the text is not cut.
    char text[32];
    std::snprintf(text, sizeof text, "%i/%i", done, of);
    return text;
}

} // namespace

OutfitsLayerCellItem* OutfitsLayerCellItem::create(float side) {
    auto* item = ve::createObject<OutfitsLayerCellItem>();
    if (item && !item->initWithSide(side, kPictures)) return nullptr;
    return item;
}

void OutfitsLayerCellItem::setItem(const OutfitCellItem& item, int page) {
    item_ = item;
    page_ = page;
    // Only the flag changes here; the slot looks the same until updateContent.
    setSelected(item.worn);
}

void OutfitsLayerCellItem::setSelected(bool selected, bool, const std::function<void()>& done) {
    setSelected(selected);
    if (done) done();
}

MISSION OutfitsLayerCellItem::getMission() const {
    // The page is tested first, so an outfit shown on another page has no mission here, whatever
    // the reward table holds.
    return isMissionPage(page_) ? Missions::getMissionByReward(item_.outfit) : MISSION_NONE;
}

bool OutfitsLayerCellItem::isClaimable() const {
    const MISSION mission = getMission();
    return !isPurchased() && mission != MISSION_NONE && Missions::getMissionState(mission).done;
}

std::string OutfitsLayerCellItem::daysLabel(int secondsLeft, int days) {
    // A mission past its target would give a negative time; it counts as 0 left.
    const int left = std::max(0, secondsLeft);
    const int wholeDays = left / kSecondsPerDay;
    // Days left are rounded down, so a day begun counts as played. With 295200 s left of 5 days, 3
    // whole days remain and the label is "2/5". Below 86400 s it turns into a clock, without the
    // hours once less than 3600 s are left.
    if (wholeDays >= 1) return countLabel(days - wholeDays, days);
    return SPTimers::getTimeString(left, left < kSecondsPerHour ? TIME_FORMAT_MM_SS : TIME_FORMAT_HH_MM_SS);
}

void OutfitsLayerCellItem::makeFigure() {
    const float sw = slotWidth();
    figure_ = Player::createWithSize(nullptr, ve::Size(kFigureWidth * sw, kFigureHeight * sw));
    if (!figure_) return;
    // Anchored at the bottom middle, so the feet stay on the given place at either scale.
    figure_->setAnchorPoint({0.5f, 0});
    figure_->prepare();
    if (figure_->weapon) figure_->weapon->setVisible(false);
    addChild(figure_, kFigureZ);
}

void OutfitsLayerCellItem::setFigure(float scale, ve::Vec2 place, bool lit) {
    // The plain figure has nothing to hide: it is never drawn dark.
    figureLit_ = lit || item_.outfit == SHOP_ITEM_FIRST_OUTFIT;
    // The lit flag is already stored, so isFigureLit answers even when no figure could be made.
    if (!figure_) return;
    figure_->setScale(scale);
    figure_->setPosition(slotPoint(place.x, place.y));
    figure_->setAllOpacity(figureLit_);
}

void OutfitsLayerCellItem::updateContent() {
    ShopCellItemBase::updateContent();
    // The page colour is the starting point for slot, frame and strip; the branches for unowned
    // outfits repaint some of them grey afterwards.
    const ve::Color3B page = Shop::getOutfitsPageColor(OUTFITS_PAGE_TYPE(page_));
    getSlot()->setColor(page);
    getFrame()->setColor(page);
    getInfoStrip()->setColor(page);
    if (!figure_) makeFigure();
    // The figure is dressed again only when the outfit differs from the one it wears, so plain
    // redraws skip that work.
    if (figure_ && dressed_ != item_.outfit) {
        figure_->refresh_player_outfit(item_.outfit);
        dressed_ = item_.outfit;
    }
    setName(Shop::getItemNameLong(item_.outfit, false), kNameHeight, kNamePlace, ve::Color3B::white());
    setNameBlinking(false);
    // Hidden first and shown again only by drawMission, so a bar left from an earlier outfit does
    // not stay on an owned one.
    if (bar_) bar_->setVisible(false);

    if (isPurchased()) {
        setFigure(kShownFigure, kFigurePlace, true);
    } else {
        getFrame()->setColor(shop_look::kLockedGrey);
        if (isMissionPage(page_)) {
            getSlot()->setColor(shop_look::kLockedGrey);
            setFigure(kMissionFigure, kMissionFigurePlace, false);
            drawMission();
        } else {
            setFigure(kShownFigure, kFigurePlace, false);
            if (page_ == kLegendaryPage) {
                setName("LEGENDARY\nOUTFIT", kNameHeight, kLegendaryPlace, shop_look::kLegendaryPink);
                setNameBlinking(true);
            }
        }
    }
    // Owned outfits and pages without missions need no count; without this a reused item would
    // keep its old schedule running.
    if (isPurchased() || !isMissionPage(page_)) unschedule(kTimeMissionsKey);
}

void OutfitsLayerCellItem::drawMission() {
    const MISSION mission = getMission();
    if (mission == MISSION_NONE) return;
    if (!bar_) {
        bar_ = screen_parts::picture("outfits_shop/bar.png");
        ContainerLayout::scaleToWidth(bar_, kBarWidth * slotWidth());
        bar_->setPosition(slotPoint(kBarPlace.x, kBarPlace.y));
        addChild(bar_, kBarZ);
        fill_ = screen_parts::barFill("outfits_shop/bar.png", kBarFillColour, screen_parts::kFromLeft,
                                      screen_parts::kAlongX);
        fill_->setPosition(ContainerLayout::inside(bar_, 0.5f, 0.5f));
        bar_->addChild(fill_, 1);
        barLabel_ = screen_parts::label("", screen_parts::kBoldFont, kBarLabelHeight * bar_->getContentSize().height);
        barLabel_->setPosition(ContainerLayout::inside(bar_, 0.5f, 0.5f));
        bar_->addChild(barLabel_, 2);
    }
    bar_->setVisible(true);
    const MissionItem state = Missions::getMissionState(mission);
    bar_->stopActionByTag(kBarPulseTag);
    // A pulse stopped halfway leaves the bar at an odd size. The scale is restored before the new
    // pulse, which takes the current scale as its base. The width is held to at least 1 to avoid
    // dividing by zero.
    bar_->setScale(kBarWidth * slotWidth() / std::max(1.0f, bar_->getContentSize().width));
    if (state.done) {
        unschedule(kTimeMissionsKey);
        barLabel_->setString("NEW!");
        barLabel_->setColor(kDoneLabel);
        fill_->setVisible(false);
        bar_->setColor(kDoneBar);
        ve::Action* beat = shop_look::pulse(bar_->getScale());
        beat->setTag(kBarPulseTag);
        bar_->runAction(beat);
        // updateContent has just set the scale and drawn the figure dark; only the light changes
        // here.
        if (figure_) setFigure(figure_->getScale(), kMissionFigurePlace, true);
    } else {
        // A target of 0 would divide by zero below. The share is in whole percents, cut down: 3 of
        // 7 gives 42.
        const int target = std::max(1, state.target);
        fill_->setVisible(true);
        fill_->setPercentage(float(std::clamp(state.completion * 100 / target, 0, 100)));
        bar_->setColor(kBarColour);
        barLabel_->setColor(ve::Color3B::white());
        barLabel_->setString(countLabel(state.completion, state.target));
        if (isTimeMission(mission)) {
            // Replaces the raw seconds just written with the days at once, instead of after the
            // first interval. A schedule already running is left alone, so redraws do not restart
            // its second.
            time_missions_update(0);
            if (!isScheduled(kTimeMissionsKey))
                schedule([this](float dt) { time_missions_update(dt); }, kTimeMissionsInterval, kTimeMissionsKey);
        }
    }
    // Back to full size first, so a scale left by a longer text does not carry over into the new
    // fit.
    barLabel_->setScale(1);
    shop_look::keepWithinWidth(barLabel_, kBarLabelWidth * bar_->getContentSize().width);
}

void OutfitsLayerCellItem::time_missions_update(float) {
    const MISSION mission = getMission();
    // The item may have been given another outfit since the schedule began, or have no bar yet.
    if (!isTimeMission(mission) || !barLabel_) return;
    const MissionItem state = Missions::getMissionState(mission);
    if (state.done) {
        // Stopped before the redraw, which then takes the done branch of drawMission and shows the
        // finished bar.
        unschedule(kTimeMissionsKey);
        updateContent();
        return;
    }
    barLabel_->setScale(1);
    // A target of 259200 s is 3 days. With 100000 s played, 159200 s are left, one whole day, so
    // the label reads "2/3".
    barLabel_->setString(daysLabel(state.target - state.completion, state.target / kSecondsPerDay));
    shop_look::keepWithinWidth(barLabel_, kBarLabelWidth * bar_->getContentSize().width);
}
