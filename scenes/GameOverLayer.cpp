/*
 * Shows the end of a run as labels and buttons over a dark backdrop, with a video offer and a
 * promotion built at the same spot. animateOnEnter makes all parts from a GameOverInfo and slides
 * them up into place; showFollowUp then decides which of the two offers stays visible, and
 * setPromotion which game is promoted. The static helpers turn draws and scores into choices
 * without needing a screen. Taps reach the owner through the public call-back members.
 */
#include "scenes/GameOverLayer.h"

#include <cstdio>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "scenes/ScreenParts.h"

namespace {

using screen_parts::kRegularFont;

const ve::Color3B kGold(251, 230, 77);
constexpr uint8_t kBackdropOpacity = 153;
constexpr float kBackdropSeconds = 0.1f;

// Labels: height in shares of ch, y from the middle.
struct LabelRow {
    float height;
    float y;
};
constexpr LabelRow kBestTitleRow{0.03f, 0.4f};
constexpr LabelRow kBestRow{0.115f, 0.315f};
constexpr LabelRow kLevelRow{0.033f, 0.23f};

// Buttons: width in shares of cw, place from the middle.
struct ButtonRow {
    const char* picture;
    float width;
    float x, y;
};
constexpr ButtonRow kRestartRow{"gameover/restart.png", 0.25f, 0, -0.325f};
constexpr ButtonRow kVideoRow{"gameover/money.png", 0.45f, 0, -0.1f};
constexpr ButtonRow kLeaderboardsRow{"gameover/qwel_leaderboards.png", 0.185f, 0.285f, -0.325f};
constexpr ButtonRow kFacebookRow{"gameover/facebook.png", 0.185f, -0.285f, -0.325f};
constexpr ButtonRow kRateRow{"gameover/star.png", 0.185f, -0.285f, -0.325f};
constexpr ButtonRow kInstagramRow{"gameover/instagram.png", 0.185f, -0.285f, -0.325f};
constexpr const char* kSharePicture = "share/share_button.png";
constexpr float kShareWidth = 0.25f;
constexpr float kShareBelowLevel = 0.75f;  // of the button's height

constexpr float kPromotionWidth = 0.75f, kPromotionNarrow = 0.725f;  // of cw
constexpr float kBreathSeconds = 0.4f, kBreathRate = 2.2f;
constexpr int kFirstPromotion = 9, kLastPromotion = 11;

constexpr float kVideoPulse = 1.05f;
constexpr float kVideoPulseOut = 0.4f, kVideoPulseBack = 0.35f, kVideoPulseRate = 2;
constexpr float kVideoLabelHeight = 0.4f;  // of the picture's height
const ve::Vec2 kVideoLabelPlace(0.715f, 0.5f);

constexpr float kSlideDrop = 0.5f;  // of ch
constexpr float kSlideSeconds = 0.5f, kSlidePeriod = 1.5f;

constexpr int kScoreToShare = 4;

std::string promotionPicture(int promo) { return "promotions/promo_" + std::to_string(promo) + ".png"; }

const ButtonRow& socialRow(GameOverLayer::Social social) {
    switch (social) {
    case GameOverLayer::Social::Facebook: return kFacebookRow;
    case GameOverLayer::Social::Rate: return kRateRow;
    case GameOverLayer::Social::Instagram: return kInstagramRow;
    }
    return kRateRow;
}

// The breath between two widths (points) of a node whose unscaled width is
// `own`, forever.
ve::Action* breath(float own, float wide, float narrow) {
    // The scales below are widths divided by `own`, so a node without a width has none; null tells
    // the caller to run nothing.
    if (own <= 0) return nullptr;
    // For a node 300 wide with ends at 600 and 580 points the scale swings between 2 and about
    // 1.93.
    auto* in = ve::EaseInOut::create(ve::ScaleTo::create(kBreathSeconds, narrow / own), kBreathRate);
    auto* out = ve::EaseInOut::create(ve::ScaleTo::create(kBreathSeconds, wide / own), kBreathRate);
    ve::Action* forever = ve::RepeatForever::create(ve::Sequence::create({in, out}));
    forever->setTag(GameOverLayer::kPulseTag);
    return forever;
}

} // namespace

GameOverLayer* GameOverLayer::create() { return ve::createObject<GameOverLayer>(); }

GameOverLayer::Social GameOverLayer::socialForDraw(int draw) {
    if (draw < 30) return Social::Facebook;
    if (draw < 60) return Social::Rate;
    return Social::Instagram;
}

GameOverLayer::FollowUp GameOverLayer::followUpFor(int r1, int r2, bool videoAvailable, bool dailyRewardCollected) {
    // With draws of 1..100, r1 passes for 76 to 100 and r2 for 1 to 49. So r1 = 80 and r2 = 10
    // without a video still gives the promotion, once a daily reward was collected.
    if (r1 > 75 && videoAvailable) return FollowUp::Video;
    if (r2 < 50 && dailyRewardCollected) return FollowUp::Promotion;
    // Neither draw settled it, and a video is preferred to an empty spot. With a video ready and
    // no daily reward collected, the answer is therefore the video for any draws.
    return videoAvailable ? FollowUp::Video : FollowUp::None;
}

bool GameOverLayer::sharesFor(const GameOverInfo& info) { return info.score >= kScoreToShare && info.level != 0; }

void GameOverLayer::animateOnEnter(const GameOverInfo& info) {
    // buildButtons sets restart_, so it marks a finished build; a second call keeps the first
    // run's info and nodes.
    if (restart_) return;  // built once
    info_ = info;
    const ContainerLayout l = layout();
    ve::Sprite* backdrop = getBg();
    backdrop->setColor(ve::Color3B::black());
    // Starts clear, so that the fade up to 153 of 255, or 60 percent, can be seen.
    backdrop->setOpacity(0);
    backdrop->runAction(ve::FadeTo::create(kBackdropSeconds, kBackdropOpacity));
    // Labels come first: buildButtons reads the level label's place and height to hang the share
    // button below it.
    buildLabels(l);
    buildButtons(l);
    // This loop must come last, because slideIn takes the position a node has now as the place to
    // end at.
    for (ve::Node* node : std::initializer_list<ve::Node*>{bestTitle_.get(), bestLabel_.get(), levelLabel_.get(),
                                                           socialButton_.get(), restart_.get(), leaderboards_.get(),
                                                           promotion_.get(), video_.get(), share_.get()})
        slideIn(node, l.ch(kSlideDrop));
}

void GameOverLayer::buildLabels(const ContainerLayout& l) {
    auto add = [&](const std::string& text, const LabelRow& row, const ve::Color3B& colour) {
        ve::Label* label = screen_parts::label(text, kRegularFont, l.ch(row.height), colour);
        label->setPosition(l.fromCentre(0, row.y));
        addChild(label, 1);
        return label;
    };
    // Room for the whole int range: -2147483648 needs 12 bytes with its terminator, and the level
    // text at most 19.
    char best[16], level[32];
    std::snprintf(best, sizeof best, "%i", info_.best);
    // Widened: a stored level at the top of the int range must not wrap.
    std::snprintf(level, sizeof level, "LEVEL: %lld", static_cast<long long>(info_.level) + 1);
    bestTitle_ = add("BEST SCORE", kBestTitleRow, kGold);
    bestLabel_ = add(best, kBestRow, kGold);
    levelLabel_ = add(level, kLevelRow, ve::Color3B::white());
}

// `width` is in points and `place` in layer points. A null `callback` leaves the button without a
// tap handler, which suits the video button: it gets its own.
SPButton* GameOverLayer::addButton(const char* picture, float width, const ve::Vec2& place,
                                   std::function<void()>* callback) {
    SPButton* button = addReportingButton(picture, callback, this, 2);
    ContainerLayout::scaleToWidth(button, width);
    button->setPosition(place);
    return button;
}

void GameOverLayer::buildButtons(const ContainerLayout& l) {
    auto place = [&](const ButtonRow& row) { return l.fromCentre(row.x, row.y); };
    restart_ = addButton(kRestartRow.picture, l.cw(kRestartRow.width), place(kRestartRow), &onRestart);
    leaderboards_ =
        addButton(kLeaderboardsRow.picture, l.cw(kLeaderboardsRow.width), place(kLeaderboardsRow), &onLeaderboards);

    // Drawn once and kept, so that picture, place and call-back all follow from the same choice.
    social_ = socialForDraw(ve::Random::intRange(0, 99));
    std::function<void()>* socialReport =
        social_ == Social::Facebook ? &onFacebook : social_ == Social::Rate ? &onRate : &onInstagram;
    const ButtonRow& social = socialRow(social_);
    socialButton_ = addButton(social.picture, l.cw(social.width), place(social), socialReport);

    // The video offer: its coins on the picture, breathing until tapped.
    video_ = addButton(kVideoRow.picture, l.cw(kVideoRow.width), place(kVideoRow), nullptr);
    // The tap has to end the pulse and switch the button off as well as report, so it goes through
    // videoTapped.
    video_->setVoidTouchDownCallback([this] { videoTapped(); });
    ve::Sprite* money = video_->getContentSprite();
    const ve::Size moneySize = money->getContentSize();
    // The label is a child of the picture: it is sized in the picture's unscaled points and grows
    // with the button. The floor of 1 covers a picture without height.
    ve::Label* coins = screen_parts::label("+" + std::to_string(kVideoCoins), kRegularFont,
                                           std::max(1.0f, kVideoLabelHeight * moneySize.height));
    coins->setAnchorPoint({1, 0.5f});
    coins->setPosition(ContainerLayout::inside(money, kVideoLabelPlace.x, kVideoLabelPlace.y));
    money->addChild(coins, 1);
    // The scale that gave the button its width. The pulse has to come back to this and not to 1; a
    // rest of 0.8 swings up to 0.84.
    const float rest = video_->getScale();
    auto* pulse = ve::EaseInOut::create(ve::Sequence::create({ve::ScaleTo::create(kVideoPulseOut, kVideoPulse * rest),
                                                              ve::ScaleTo::create(kVideoPulseBack, rest)}),
                                        kVideoPulseRate);
    ve::Action* pulsing = ve::RepeatForever::create(pulse);
    pulsing->setTag(kPulseTag);
    video_->runAction(pulsing);

    promotionWidth_ = l.cw(kPromotionWidth);
    promotion_ = addButton(promotionPicture(kFirstPromotion).c_str(), promotionWidth_, place(kVideoRow), &onPromotion);
    setPromotion(kFirstPromotion);

    share_ = addButton(kSharePicture, l.cw(kShareWidth), ve::Vec2(), &onShare);
    // The label's lower edge, from its middle and its scaled height. If that is 1200 and the
    // button is 200 high, the button's middle goes to 1050 and its top to 1150, a gap of a quarter
    // of its height.
    const float levelBottom = levelLabel_->getPositionY() - 0.5f * levelLabel_->getBoundingBox().size.height;
    share_->setPosition(0.5f * l.screen().width, levelBottom - kShareBelowLevel * share_->getBoundingBox().size.height);
    share_->setVisible(sharesFor(info_));
}

bool GameOverLayer::setPromotion(int promo) {
    if (!promotion_) return false;
    const bool known = promo >= kFirstPromotion && promo <= kLastPromotion;
    SPButton* button = promotion_.get();
    ve::Sprite* picture = button->getContentSprite();
    // Only when the texture is set does the button take over the picture's size; otherwise the
    // breath below restarts on the size it had.
    if (picture->setTexture(promotionPicture(known ? promo : kFirstPromotion))) {
        picture->setOpacity(255);
        button->setContentSize(picture->getContentSize());
    }
    // Breathes between the two widths of whatever picture it shows now.
    button->stopActionByTag(kPulseTag);
    // The stopped breath may have left the button at any width between the two ends, so it starts
    // again from the wide one.
    ContainerLayout::scaleToWidth(button, promotionWidth_);
    const float narrow = promotionWidth_ * kPromotionNarrow / kPromotionWidth;
    if (ve::Action* breathing = breath(button->getContentSize().width, promotionWidth_, narrow))
        button->runAction(breathing);
    return known;
}

void GameOverLayer::showFollowUp(FollowUp followUp) {
    // The two offers are built together, so video_ stands for both: without it there is nothing to
    // switch.
    if (!video_) return;
    video_->setVisible(followUp == FollowUp::Video);
    promotion_->setVisible(followUp == FollowUp::Promotion);
}

void GameOverLayer::videoTapped() {
    report(onVideo);
    if (!video_) return;
    // Further taps do nothing until GameScene switches the button on again, when a video is
    // reported available.
    video_->setActive(false);
    video_->stopActionByTag(kPulseTag);
    // The pulse can stop anywhere up to 1.05 times the resting scale; this restores the width.
    layout().fitWidth(video_.get(), kVideoRow.width);
}

void GameOverLayer::slideIn(ve::Node* node, float drop) {
    const ve::Vec2 place = node->getPosition();
    // With ch = 1000 a node starts 500 points below its place.
    node->setPosition(place.x, place.y - drop);
    node->runAction(ve::EaseElasticOut::create(ve::MoveTo::create(kSlideSeconds, place), kSlidePeriod));
}
