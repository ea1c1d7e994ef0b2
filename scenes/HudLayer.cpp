/*
 * Lays out the menu and in-run display in shares of the screen, then moves it from state to state
 * with tagged actions. init builds the labels, the large menu row and the top row and sets the
 * fills, while the boss's parts are built for the first boss and reused for later ones. Taps leave
 * through the call-back members; changes of state come in through the public methods. Fill counts
 * come from ShopManager and Shop, the best score from Game. Fades share one tag and menu slides
 * another, so a new one replaces its own kind on a node and leaves the other kind running.
 */
#include "scenes/HudLayer.h"

#include <algorithm>
#include <cstdio>

#include "core/Game.h"
#include "core/SoundDirector.h"
#include "engine/actions/Actions.h"
#include "progression/Shop.h"
#include "progression/ShopManager.h"
#include "scenes/ScreenParts.h"

namespace {

using screen_parts::kBoldFont;

// Labels (sizes in shares of H or ch, as noted).
constexpr float kScoreHeight = 0.04f;   // of H
constexpr float kScoreX = 0.05f;        // of W, from the container's left edge
constexpr float kTapHeight = 0.03f;     // of ch
constexpr float kTapY = -0.18f;         // of ch, from the middle
constexpr float kBestHeight = 0.05f;    // of ch
constexpr float kStackGap = 0.95f;      // logo and best label, in logo heights below
constexpr float kLevelBarWidth = 0.5f;  // of cw
constexpr float kLevelBarY = -0.065f;   // of ch, from the header row
const ve::Color3B kBestScoreGold(244, 193, 79);

// One half of the blink: 0.65 s down and 0.65 s up give a cycle of 1.3 s. The low point of 20 out
// of 255 keeps the text faintly visible.
constexpr float kBlinkSeconds = 0.65f, kBlinkRate = 2.2f;
constexpr uint8_t kBlinkLow = 20;

// Menu row.
constexpr float kMenuRowOffset = 0.3f;  // of ch, below the middle
constexpr float kMenuButtonWidth = 0.2f;  // of cw
constexpr const char* kFillPicture = "menu/menu_button_frame.png";
constexpr int kFillZ = -1;

// Top row: widths in shares of H, steps in shares of cw.
constexpr float kTopRowMargin = 0.05f;  // of cw
// Measured from button centre to button centre, so the gaps you see also depend on the buttons'
// widths.
constexpr float kTopRowStep = 0.105f;   // of cw
constexpr float kTopRowTouchArea = 1.25f;

// Sliding the menu away for a shop.
constexpr float kSlideDrop = 0.5f;  // of ch
constexpr float kSlideSeconds = 0.4f, kSlideRate = 2.3f;
constexpr float kTopRowFadeSeconds = 0.15f;
constexpr float kHeadFadeOutSeconds = 0.35f, kHeadFadeInSeconds = 0.15f;
// Kept apart from kMenuMoveTag and kBlinkTag, so that starting a fade stops neither a slide nor
// the blink.
constexpr int kFadeTag = 13;

// The run starting.
constexpr float kMenuFadeSeconds = 0.1f, kScoreFadeSeconds = 0.3f;

// A boss arriving.
constexpr float kLifeBarY = -0.11f;  // of ch, from the header row
constexpr float kLifeBarHeight = 0.03f;  // of ch
constexpr float kSkullY = -0.2f;     // of ch, from the header row
constexpr float kSkullRestY = -0.03f;
constexpr float kSkullBigWidth = 0.135f, kSkullRestWidth = 0.1f;  // of cw
constexpr float kBossNameHeight = 0.365f;  // of the skull picture's height
constexpr float kBossNameY = -0.6f;        // of the label's height, under the skull
constexpr float kGlowWidth = 5.5f;         // of the skull's width
constexpr uint8_t kGlowOpacity = 70;
constexpr float kRate = 2.3f;

const char* const kSkullPicture = "skull_1123.png";
const char* const kGlowPicture = "glow.png";

// The three large menu buttons, left to right on the screen.
struct MenuEntry {
    const char* picture;
    float x;  // of cw, from the middle
    ve::Color3B fillTint;
};
// The three centres lie 0.23 cw apart (-0.11, 0.12, 0.35); with buttons 0.2 cw wide that leaves
// 0.03 cw between neighbours. Changing kMenuButtonWidth changes this gap.
constexpr MenuEntry kBossListEntry{"menu/black_list.png", -0.11f, {239, 160, 57}};
constexpr MenuEntry kOutfitsEntry{"menu/outfits_btn.png", 0.12f, {196, 129, 252}};
constexpr MenuEntry kShopEntry{"menu/gun_store.png", 0.35f, {0, 176, 237}};

struct TopEntry {
    const char* picture;
    float width;  // of H
};
constexpr TopEntry kSettingsEntry{"menu/settings.png", 0.03f};
constexpr TopEntry kLeaderboardsEntry{"leaderboards.png", 0.05f};
constexpr TopEntry kShareEntry{"share/share_mini.png", 0.035f};

// Returns the action it was given, so the tag can be set inside the runAction call.
ve::Action* tagged(ve::Action* action, int tag) {
    action->setTag(tag);
    return action;
}

// Stops the node's earlier fade first, so two fades never pull at one opacity when a shop is
// opened and closed quickly. A null node is skipped.
void fadeTo(ve::Node* node, float seconds, uint8_t opacity) {
    if (!node) return;
    node->stopActionByTag(kFadeTag);
    node->runAction(tagged(ve::FadeTo::create(seconds, opacity), kFadeTag));
}

// The target is an absolute place, so a slide that cuts off an earlier one still ends exactly
// where it should.
void slideTo(ve::Node* node, const ve::Vec2& place) {
    if (!node) return;
    node->stopActionByTag(HudLayer::kMenuMoveTag);
    auto* move = ve::EaseInOut::create(ve::MoveTo::create(kSlideSeconds, place), kSlideRate);
    node->runAction(tagged(move, HudLayer::kMenuMoveTag));
}

// The fill behind a menu button's picture: as wide as the picture, centred,
// growing upwards.
ve::ProgressTimer* addFill(SPButton* button, const ve::Color3B& tint) {
    ve::Sprite* picture = button->getContentSprite();
    ve::ProgressTimer* fill = screen_parts::barFill(kFillPicture, tint, screen_parts::kFromBottom, screen_parts::kAlongY);
    // Scaled to the picture's unscaled width, because the fill becomes its child and takes on the
    // button's scale from it.
    ContainerLayout::scaleToWidth(fill, picture->getContentSize().width);
    fill->setPosition(ContainerLayout::inside(picture, 0.5f, 0.5f));
    picture->addChild(fill, kFillZ);
    return fill;
}

} // namespace

HudLayer* HudLayer::create() { return ve::createObject<HudLayer>(); }

// The two refresh calls come last because they write to fills that buildMenuRow creates. The boss
// list's fill needs no such call: buildMenuRow sets it itself.
bool HudLayer::init() {
    if (!GameLayer::init()) return false;
    const ContainerLayout l = layout();
    buildLabels(l);
    buildMenuRow(l);
    buildTopRow(l);
    refresh_guns_progress();
    refresh_outfits_progress();
    return true;
}

// The positions form a chain: header row, level bar, logo, best label. Each is worked out from the
// one before, so moving the level bar moves the two below it as well.
void HudLayer::buildLabels(const ContainerLayout& l) {
    const ve::Size screen = l.screen();

    scoreLabel_ = screen_parts::label("0", kBoldFont, kScoreHeight * screen.height);
    // Starts invisible; on_gameplay_start fades it in.
    scoreLabel_->setOpacity(0);
    // Anchored at its left edge, so a score gaining digits grows to the right and its start stays
    // put.
    scoreLabel_->setAnchorPoint({0, 0.5f});
    scoreLabel_->setPosition(l.fromLeft(0) + kScoreX * screen.width, l.headerRow());
    addChild(scoreLabel_.get());

    tapLabel_ = screen_parts::label("TAP TO START", kBoldFont, l.ch(kTapHeight));
    tapLabel_->setPosition(l.fromCentre(0, kTapY));
    auto* blink = ve::Sequence::create({ve::EaseInOut::create(ve::FadeTo::create(kBlinkSeconds, kBlinkLow), kBlinkRate),
                                        ve::EaseInOut::create(ve::FadeTo::create(kBlinkSeconds, 255), kBlinkRate)});
    tapLabel_->runAction(tagged(ve::RepeatForever::create(blink), kBlinkTag));
    addChild(tapLabel_.get());

    levelBar_ = LevelBar::create();
    levelBar_->setPercentage(0, false);
    levelBar_->setPartsOpacity(255);
    l.fitWidth(levelBar_.get(), kLevelBarWidth);
    levelBar_->setPosition(l.fromHeader(0, kLevelBarY));
    addChild(levelBar_.get());

    logo_ = screen_parts::picture("logo_0.png");
    l.fitWidth(logo_.get(), 1);
    // Measured after fitWidth, since the stacking below needs the height as shown. With a logo 200
    // high, its centre lies 190 below the level bar's position and the best label another 190
    // below that.
    const float logoHeight = logo_->getBoundingBox().size.height;
    logo_->setPosition(0.5f * screen.width, levelBar_->getPositionY() - kStackGap * logoHeight);
    addChild(logo_.get());

    char best[32];
    // The best score is read once, here; this class does not rewrite the label during a run.
    std::snprintf(best, sizeof best, "BEST: %i", Game::getScore(0));
    bestLabel_ = screen_parts::label(best, kBoldFont, l.ch(kBestHeight));
    bestLabel_->setPosition(0.5f * screen.width, logo_->getPositionY() - kStackGap * logoHeight);
    addChild(bestLabel_.get());
}

// Takes the call-back's address because init builds the buttons while these members are still
// unset. Scaling happens here, before the caller positions the button, as buildTopRow reads the
// scaled width.
SPButton* HudLayer::addButton(const char* picture, float width, float touchArea, std::function<void()>* callback) {
    SPButton* button = addReportingButton(picture, callback);
    ContainerLayout::scaleToWidth(button, width);
    button->setTouchAreaScale(touchArea);
    return button;
}

void HudLayer::buildMenuRow(const ContainerLayout& l) {
    struct Slot {
        const MenuEntry& entry;
        ve::RefPtr<SPButton>& button;
        ve::RefPtr<ve::ProgressTimer>& fill;
        std::function<void()>* callback;
    };
    // Each slot refers to the members themselves, so the loop below fills in the button and fill
    // fields directly. The order here does not set the order on screen; the entries' x values do.
    const Slot slots[] = {{kShopEntry, shopButton_, shopFill_, &onShop},
                          {kOutfitsEntry, outfitsButton_, outfitsFill_, &onOutfits},
                          {kBossListEntry, bossListButton_, bossListFill_, &onBossList}};
    const float rowY = 0.5f * l.screen().height - menu_buttons_offset();
    for (const Slot& slot : slots) {
        slot.button = addButton(slot.entry.picture, l.cw(kMenuButtonWidth), 1, slot.callback);
        slot.button->setPosition(l.fromCentre(slot.entry.x, 0).x, rowY);
        slot.fill = addFill(slot.button.get(), slot.entry.fillTint);
    }

    // Counts the defeated entries of the whole list: 3 of 12 give 25 per cent. No refresh method
    // repeats this, so the fill keeps the value it had when the HUD was built.
    int defeated = 0;
    const std::vector<BlackListEntry> list = ShopManager::getInstance()->get_all_black_list_items();
    for (const BlackListEntry& entry : list) defeated += entry.defeated ? 1 : 0;
    bossListFill_->setPercentage(defeatedPercent(defeated, int(list.size())));
}

void HudLayer::buildTopRow(const ContainerLayout& l) {
    const float height = l.screen().height;
    settingsButton_ = addButton(kSettingsEntry.picture, kSettingsEntry.width * height, kTopRowTouchArea, &onSettings);
    // Half the scaled width is added so that the button's left edge, not its centre, lies on the
    // margin.
    const float settingsX = l.fromLeft(kTopRowMargin) + 0.5f * settingsButton_->getBoundingBox().size.width;
    settingsButton_->setPosition(settingsX, l.headerRow());

    leaderboardsButton_ =
        addButton(kLeaderboardsEntry.picture, kLeaderboardsEntry.width * height, kTopRowTouchArea, &onLeaderboards);
    leaderboardsButton_->setPosition(settingsX + l.cw(kTopRowStep), l.headerRow());

    shareButton_ = addButton(kShareEntry.picture, kShareEntry.width * height, kTopRowTouchArea, &onShare);
    shareButton_->setPosition(leaderboardsButton_->getPositionX() + l.cw(kTopRowStep), l.headerRow());
}

float HudLayer::menu_buttons_offset() const { return layout().ch(kMenuRowOffset); }

// Multiplies before dividing, in 64 bits, so the product cannot overflow and small shares are not
// lost: 5 of 12 give 500 / 12 = 41, rounded down. 1 of 12 gives 0 rather than 8, and more owned
// than the total gives 100.
int HudLayer::ownedPercent(int owned, int total) {
    if (owned == 1 || total <= 0) return 0;
    const long long percent = static_cast<long long>(owned) * 100 / total;
    return static_cast<int>(std::clamp<long long>(percent, 0, 100));
}

// Works in floats without rounding down, and a single defeat already counts: 1 of 3 gives about
// 33.3. The early return avoids dividing by zero.
float HudLayer::defeatedPercent(int defeated, int entries) {
    if (entries <= 0) return 0;
    return std::clamp(100.0f * static_cast<float>(defeated) / static_cast<float>(entries), 0.0f, 100.0f);
}

// Counts afresh on each call, so it can be repeated after a purchase without adding up.
void HudLayer::refresh_guns_progress() {
    const int owned = int(ShopManager::getInstance()->get_items_purchased(SHOP_ITEMS_CATEGORY_GUNS).size());
    shopFill_->setPercentage(float(ownedPercent(owned, int(Shop::get_guns().size()))));
}

void HudLayer::refresh_outfits_progress() {
    const int owned = int(ShopManager::getInstance()->get_items_purchased(SHOP_ITEMS_CATEGORY_OUTFITS).size());
    outfitsFill_->setPercentage(float(ownedPercent(owned, int(Shop::get_outfits().size()))));
}

// The tap label and the buttons leave the layer, but the fields still hold them, so the getters
// stay valid. The logo and best label are only faded and remain children at opacity 0.
void HudLayer::on_gameplay_start() {
    for (ve::Node* node : std::initializer_list<ve::Node*>{tapLabel_.get(), shopButton_.get(), outfitsButton_.get(),
                                                           bossListButton_.get(), settingsButton_.get(),
                                                           leaderboardsButton_.get(), shareButton_.get()})
        node->removeFromParent();
    fadeTo(bestLabel_.get(), kMenuFadeSeconds, 0);
    fadeTo(logo_.get(), kMenuFadeSeconds, 0);
    fadeTo(scoreLabel_.get(), kScoreFadeSeconds, 255);
}

// The boss's parts are null when no boss has arrived, hence the check. The score label is left
// showing.
void HudLayer::on_gameover() {
    for (ve::Node* node : std::initializer_list<ve::Node*>{levelBar_.get(), bossLifeBar_.get(), bossName_.get(),
                                                           skull_.get()})
        if (node) node->setVisible(false);
}

void HudLayer::change_score_label(int score) {
    char text[16];
    std::snprintf(text, sizeof text, "%i", score);
    scoreLabel_->setString(text);
    // Reaching the best score is enough: with a best of 50, 49 is white and 50 is gold. The test
    // above 0 keeps a first run's 0 white, where score and best are equal.
    const bool best = score > 0 && score >= Game::getScore(0);
    scoreLabel_->setColor(best ? kBestScoreGold : ve::Color3B::white());
}

// A drop of 0 is the resting place; 0.5 sends the tap label from -0.18 to -0.68 ch and the row
// from -0.3 to -0.8 ch from the middle. Places are worked out from the layout, not from where the
// nodes are now, so repeated or interrupted slides do not drift. At 0 the row formula must match
// the one in buildMenuRow.
void HudLayer::slideMenu(float drop) {
    const ContainerLayout l = layout();
    slideTo(tapLabel_.get(), l.fromCentre(0, kTapY - drop));
    const float rowY = 0.5f * l.screen().height - menu_buttons_offset() - l.ch(drop);
    for (SPButton* button : {shopButton_.get(), outfitsButton_.get(), bossListButton_.get()})
        slideTo(button, ve::Vec2(button->getPositionX(), rowY));
}

// The buttons' active state changes as the fade begins, not when it ends.
void HudLayer::fadeTopRow(uint8_t opacity, bool active) {
    for (SPButton* button : {settingsButton_.get(), leaderboardsButton_.get(), shareButton_.get()}) {
        fadeTo(button->getContentSprite(), kTopRowFadeSeconds, opacity);
        button->setActive(active);
    }
}

// The score label is not touched, as it is still invisible on the menu. move_in_all_buttons undoes
// each step here, so a part added to one belongs in the other too.
void HudLayer::move_out_all_buttons() {
    levelBar_->setPartsOpacity(0);
    slideMenu(kSlideDrop);
    fadeTopRow(0, false);
    fadeTo(logo_.get(), kHeadFadeOutSeconds, 0);
    fadeTo(bestLabel_.get(), kHeadFadeOutSeconds, 0);
}

void HudLayer::move_in_all_buttons() {
    levelBar_->setPartsOpacity(255);
    slideMenu(0);
    fadeTopRow(255, true);
    fadeTo(logo_.get(), kHeadFadeInSeconds, 255);
    fadeTo(bestLabel_.get(), kHeadFadeInSeconds, 255);
}

// The parts must exist before bossEntrance, which uses the skull and the life bar without a check.
void HudLayer::enable_boss_hearts_indicator(int hearts, ENEMY_TYPE type) {
    levelBar_->setVisible(false);
    buildBossParts(hearts, type);
    bossEntrance();
    SoundDirector::playSound("voices/ev_voice_boss_fight");
}

void HudLayer::buildBossParts(int hearts, ENEMY_TYPE type) {
    const ContainerLayout l = layout();
    if (!bossLifeBar_) {
        bossLifeBar_ = BossLifeBar::create();
        bossLifeBar_->setPosition(l.fromHeader(0, kLifeBarY));
        addChild(bossLifeBar_.get());
    }
    // A later boss in the same scene gets a bar of its own size.
    bossLifeBar_->prepare(l.ch(kLifeBarHeight), hearts);
    // Hidden at once, without animation; the last step of bossEntrance shows it again.
    bossLifeBar_->hide_indicator(false);

    if (!skull_) {
        skull_ = screen_parts::picture(kSkullPicture);
        skull_->setPosition(l.fromHeader(0, kSkullY));
        // Starts at nothing so that the entrance can grow it.
        skull_->setScale(0);
        addChild(skull_.get());
        // The name is a child of the skull and grows and moves with it, so its size is in the
        // skull's unscaled units. The lower limit of 1 keeps the font size valid for a picture
        // without height.
        bossName_ = screen_parts::label("", kBoldFont, std::max(1.0f, kBossNameHeight * skull_->getContentSize().height));
        skull_->addChild(bossName_.get());
    }
    bossName_->setString(Game::get_boss_name_by_type(type));
    // Placed after the text is set, because the offset depends on the label's new height: a height
    // of 100 gives y = -60, below the skull's bottom edge.
    bossName_->setPosition(ContainerLayout::inside(skull_.get(), 0.5f, 0).x,
                           kBossNameY * bossName_->getContentSize().height);
}

// The skull grows for 0.6 s, settles for 0.3 s and waits 0.25 s, so the life bar appears 1.15 s in
// and takes 0.4 s to grow. The glow runs alongside for 0.9 s and is gone as the skull comes to
// rest. Changing one duration means checking the others.
void HudLayer::bossEntrance() {
    const ContainerLayout l = layout();
    const float skullWidth = skull_->getContentSize().width;

    ve::Sprite* glow = screen_parts::picture(kGlowPicture);
    glow->setPosition(ContainerLayout::inside(skull_.get(), 0.5f, 0.5f));
    glow->setScale(0);
    glow->setOpacity(kGlowOpacity);
    skull_->addChild(glow, -1);
    const float glowWidth = glow->getContentSize().width;
    // In the skull's own units, as the glow is its child: a skull 200 wide and a glow 400 wide
    // give 5.5 * 200 / 400 = 2.75. A glow without width gets scale 0 instead of a division by
    // zero.
    const float glowScale = glowWidth > 0 ? kGlowWidth * skullWidth / glowWidth : 0;
    glow->runAction(ve::Sequence::create({ve::EaseOut::create(ve::ScaleTo::create(0.3f, glowScale), kRate),
                                          ve::DelayTime::create(0.3f),
                                          ve::EaseIn::create(ve::ScaleTo::create(0.3f, 0), kRate),
                                          ve::RemoveSelf::create()}));

    // Turns a share of cw into a scale for the skull: with cw 1000 and a skull 500 wide, 0.135
    // gives 0.27 and 0.1 gives 0.2. It captures by reference, which is fine only because it is
    // called before this method returns.
    auto widthScale = [&](float share) { return skullWidth > 0 ? l.cw(share) / skullWidth : 1.0f; };
    // showBar runs long after this method has returned, so it holds its own counted reference to
    // the bar.
    ve::RefPtr<BossLifeBar> bar = bossLifeBar_;
    auto showBar = [bar] {
        // Reads the full scale before setting it to 0, so the bar grows back to the size it had.
        const float s = bar->getScale();
        bar->setScale(0);
        bar->runAction(ve::EaseInOut::create(ve::ScaleTo::create(0.4f, s), kRate));
        bar->show_indicator(true);
    };
    // One easing wraps both the move and the shrink, so they follow the same curve and end
    // together.
    auto* settle = ve::EaseInOut::create(ve::Spawn::create({ve::MoveTo::create(0.3f, l.fromHeader(0, kSkullRestY)),
                                                            ve::ScaleTo::create(0.3f, widthScale(kSkullRestWidth))}),
                                         kRate);
    skull_->runAction(ve::Sequence::create(
        {ve::EaseElasticOut::create(ve::ScaleTo::create(0.6f, widthScale(kSkullBigWidth)), 0.6f), settle,
         ve::DelayTime::create(0.25f), ve::CallFunc::create(showBar)}));
}

void HudLayer::refresh_boss_hearts_indicator(int hp) {
    // Hit reports before the first boss are ignored, as there is no bar yet.
    if (bossLifeBar_) bossLifeBar_->set_current_hp(hp, true);
}
