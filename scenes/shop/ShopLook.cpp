/*
 * Makes the small effects the shop screens share. The functions keep no state: some return an
 * action for the caller to run, others change the given node at once.
 */
#include "scenes/shop/ShopLook.h"

#include "core/Settings.h"
#include "engine/actions/Actions.h"
#include "engine/scene/Sprite.h"
#include "platform/PlatformManager.h"

namespace shop_look {

namespace {
constexpr float kPulseScale = 1.15f, kPulseSeconds = 0.225f, kPulseRate = 2;
constexpr float kBlinkSeconds = 0.45f;
constexpr uint8_t kBlinkLow = 100;
constexpr float kWhiteSeconds = 0.1f, kWhiteRate = 2.2f;
constexpr unsigned kWhiteTimes = 5;
} // namespace

void vibrate(int strength) {
    if (Settings::getStateOn(SETTINGS_TYPE_HAPTIC)) PlatformManager::vibrate(strength);
}

// The easing spans the whole up-and-down beat of 0.45 s, not each half. Scales are absolute, so
// `base` must be the node's resting scale: 0.8 swells to 0.92 and returns to 0.8.
ve::Action* pulse(float base) {
    ve::Action* beat = ve::RepeatForever::create(ve::EaseInOut::create(
        ve::Sequence::create(
            {ve::ScaleTo::create(kPulseSeconds, kPulseScale * base), ve::ScaleTo::create(kPulseSeconds, base)}),
        kPulseRate));
    beat->setTag(kPulseTag);
    return beat;
}

ve::Action* blink() {
    ve::Action* blinking = ve::RepeatForever::create(ve::Sequence::create(
        {ve::FadeTo::create(kBlinkSeconds, kBlinkLow), ve::FadeTo::create(kBlinkSeconds, 255)}));
    blinking->setTag(kBlinkTag);
    return blinking;
}

// The colour comes second in each round, so the node ends on `colour` after 5 × 0.2 s = 1 s.
ve::Action* blinkWhite(const ve::Color3B& colour) {
    return ve::Repeat::create(ve::Sequence::create({
                                  ve::EaseInOut::create(ve::TintTo::create(kWhiteSeconds, ve::Color3B::white()), kWhiteRate),
                                  ve::EaseInOut::create(ve::TintTo::create(kWhiteSeconds, colour), kWhiteRate),
                              }),
                              kWhiteTimes);
}

ve::Sprite* plainBox(const ve::Size& size, const ve::Color3B& colour) {
    ve::Sprite* box = ve::Sprite::create();
    box->setTextureRect(ve::Rect(ve::Vec2::zero(), size));
    box->setColor(colour);
    return box;
}

// A node 200 wide at scale 0.75 measures 150; for a limit of 100 its scale becomes 0.75 × 100 /
// 150 = 0.5. The test for own > 0 also keeps the division away from zero.
void keepWithinWidth(ve::Node* node, float width) {
    const float own = node->getContentSize().width * node->getScaleX();
    if (own > width && own > 0) node->setScale(node->getScaleX() * width / own);
}

// The scale drops to 0 at once, so the node stays hidden during the delay.
void popIn(ve::Node* node, float scale, float seconds, float period, float delay) {
    node->setScale(0);
    node->runAction(ve::Sequence::create({
        ve::DelayTime::create(delay),
        ve::EaseElasticOut::create(ve::ScaleTo::create(seconds, scale), period),
    }));
}

} // namespace shop_look
